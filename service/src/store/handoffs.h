// The hand-off reports of the client (myuid, touid, uk), kept as they came.
#pragma once

#include <cstdint>
#include <string>

#include "store/database.h"

namespace quenta::service {

struct Handoff {
  std::int64_t from_member = 0;
  std::int64_t to_member = 0;
  std::string key;
};

Status AddHandoff(Database::Use& use, const Handoff& handoff, const std::string& now);

}  // namespace quenta::service
