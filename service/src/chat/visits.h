// Website visits of members' public pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

namespace quenta::service {

inline constexpr std::size_t kMaxVisitTextBytes = 100;

// Records a visit of the account's page by a visitor the browser already had (kept when it still
// exists) or by a new one; the visitor. 404 for an unknown account; 400 for an address or place
// that is too long or holds '|', '*' or control characters (they would break the sync's list).
Result<std::int64_t> RecordVisit(Database& database, std::string_view account, std::optional<std::int64_t> visitor,
                                 const std::string& address, const std::string& place, const std::string& now);

}  // namespace quenta::service
