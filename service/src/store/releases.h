// Published setup files; the last one published is the current version.
#pragma once

#include <optional>
#include <string>

#include "store/database.h"

namespace quenta::service {

struct Release {
  std::string version;
  std::string name;  // the file under setup/
};

Status AddRelease(Database::Use& use, const Release& release, const std::string& now);
Result<std::optional<Release>> CurrentRelease(Database::Use& use);

}  // namespace quenta::service
