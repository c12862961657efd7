// Website visitors and their visits to members' public pages. A visitor is "v" and a number; a
// browser keeps its visitor through a cookie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace quenta::service {

// "v12" for visitor 12.
std::string VisitorName(std::int64_t visitor);
// The number of "v12"; nothing for anything else.
std::optional<std::int64_t> VisitorNumber(std::string_view name);

Result<std::int64_t> NewVisitor(Database::Use& use, const std::string& now);
Result<bool> VisitorExists(Database::Use& use, std::int64_t visitor);

struct Visit {
  std::int64_t id = 0;
  std::int64_t visitor = 0;
  std::string address;
  std::string place;
  std::string time;
};

Result<std::int64_t> AddVisit(Database::Use& use, std::int64_t member, std::int64_t visitor,
                              const std::string& address, const std::string& place, const std::string& now);

// The member's visits newer than `after`, oldest first, at most `limit`.
Result<std::vector<Visit>> VisitsAfter(Database::Use& use, std::int64_t member, std::int64_t after, int limit);

struct VisitorSummary {
  std::int64_t visitor = 0;
  std::string address;  // of the latest visit
  std::string place;
  std::string time;
  std::int64_t visits = 0;
};

// One line per visitor of the member, the most recent first.
Result<std::vector<VisitorSummary>> VisitorsOf(Database::Use& use, std::int64_t member);

}  // namespace quenta::service
