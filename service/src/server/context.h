// What every route works with, set up once at start and shared by both listeners.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "chat/login_guard.h"

#include "server/addresses.h"
#include "server/pictures.h"
#include "setup/signing_key.h"
#include "store/database.h"
#include "store/sessions.h"
#include "util/rate_budget.h"

namespace quenta::service {

struct Context {
  std::unique_ptr<Database> database;
  Addresses addresses;
  Pictures pictures;
  std::optional<SigningKey> signing_key;
  std::filesystem::path www;
  std::filesystem::path uploads;  // DATA/uploads
  std::filesystem::path setup;    // DATA/setup
  std::chrono::seconds session_idle{0};
  std::unique_ptr<LoginGuard> logins;
  // What unauthenticated clients may add for an account: visits of its page, hand-off reports.
  std::unique_ptr<ReportBudget> visits;
  std::unique_ptr<ReportBudget> handoffs;

  SessionTime SessionNow() const { return {std::time(nullptr), session_idle}; }
};

}  // namespace quenta::service
