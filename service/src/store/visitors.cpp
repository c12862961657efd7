/*
 * Numbers website visitors and records their visits to members in the visitors and visits tables,
 * whose row ids serve as visitor numbers and visit cursors. VisitorName and VisitorNumber convert
 * between a number and "v12". VisitsAfter pages through a member's visits after a cursor, and
 * VisitorsOf sums them up per visitor.
 */
#include "store/visitors.h"

#include "util/text_codec.h"

namespace quenta::service {

std::string VisitorName(std::int64_t visitor) { return "v" + std::to_string(visitor); }

std::optional<std::int64_t> VisitorNumber(std::string_view name) {
  if (!name.starts_with('v')) return std::nullopt;
  const auto number = ParseCount(name.substr(1));
  // 0 is refused as well, so "v0" names no visitor.
  if (!number || *number == 0) return std::nullopt;
  return *number;
}

Result<std::int64_t> NewVisitor(Database::Use& use, const std::string& now) {
  Query query = use.Prepare("INSERT INTO visitors (created) VALUES (?1)");
  query.Bind(now);
  if (!query.Run()) return DatabaseFailure();
  // The id of the new row is the visitor number.
  return use.LastInsertId();
}

Result<bool> VisitorExists(Database::Use& use, std::int64_t visitor) {
  Query query = use.Prepare("SELECT EXISTS (SELECT 1 FROM visitors WHERE id = ?1)");
  query.Bind(visitor);
  if (!query.Next()) return DatabaseFailure();
  return query.Int(0) != 0;
}

Result<std::int64_t> AddVisit(Database::Use& use, std::int64_t member, std::int64_t visitor,
                              const std::string& address, const std::string& place, const std::string& now) {
  Query query = use.Prepare(
      "INSERT INTO visits (account, visitor, address, place, time) VALUES (?1, ?2, ?3, ?4, ?5)");
  query.Bind(member).Bind(visitor).Bind(address).Bind(place).Bind(now);
  if (!query.Run()) return DatabaseFailure();
  return use.LastInsertId();
}

Result<std::vector<Visit>> VisitsAfter(Database::Use& use, std::int64_t member, std::int64_t after, int limit) {
  // Rows are ordered by id and taken strictly after `after`, so passing the id of the last visit
  // returned continues where the previous call stopped.
  Query query = use.Prepare(
      "SELECT id, visitor, address, place, time FROM visits WHERE account = ?1 AND id > ?2"
      " ORDER BY id LIMIT ?3");
  query.Bind(member).Bind(after).Bind(limit);
  std::vector<Visit> visits;
  while (query.Next()) {
    visits.push_back(Visit{query.Int(0), query.Int(1), query.Text(2), query.Text(3), query.Text(4)});
  }
  if (query.failed()) return DatabaseFailure();
  return visits;
}

Result<std::vector<VisitorSummary>> VisitorsOf(Database::Use& use, std::int64_t member) {
  // The subquery finds each visitor's newest visit id and visit count; joining on that id takes
  // the address, place and time of that newest visit. A visitor with visits 4 and 9 gives one line
  // from visit 9 with a count of 2.
  Query query = use.Prepare(
      "SELECT v.visitor, v.address, v.place, v.time, c.visits FROM visits v"
      " JOIN (SELECT visitor, MAX(id) AS latest, COUNT(*) AS visits FROM visits WHERE account = ?1"
      "       GROUP BY visitor) c ON v.id = c.latest"
      " ORDER BY v.id DESC");
  query.Bind(member);
  std::vector<VisitorSummary> visitors;
  while (query.Next()) {
    visitors.push_back(
        VisitorSummary{query.Int(0), query.Text(1), query.Text(2), query.Text(3), query.Int(4)});
  }
  if (query.failed()) return DatabaseFailure();
  return visitors;
}

}  // namespace quenta::service
