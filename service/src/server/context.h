// What every route works with, set up once at start and shared by both listeners.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "server/addresses.h"
#include "server/pictures.h"
#include "setup/signing_key.h"
#include "store/database.h"

namespace quenta::service {

struct Context {
  std::unique_ptr<Database> database;
  Addresses addresses;
  Pictures pictures;
  std::optional<SigningKey> signing_key;
  std::filesystem::path www;
  std::filesystem::path uploads;  // DATA/uploads
  std::filesystem::path setup;    // DATA/setup
};

}  // namespace quenta::service
