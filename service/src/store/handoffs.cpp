/*
 * Appends one hand-off report to the handoffs table with the caller's time; a failed insert gives
 * DatabaseFailure.
 */
#include "store/handoffs.h"

namespace quenta::service {

Status AddHandoff(Database::Use& use, const Handoff& handoff, const std::string& now) {
  Query query = use.Prepare("INSERT INTO handoffs (from_member, to_member, key, time) VALUES (?1, ?2, ?3, ?4)");
  query.Bind(handoff.from_member).Bind(handoff.to_member).Bind(handoff.key).Bind(now);
  if (!query.Run()) return DatabaseFailure();
  return Done{};
}

}  // namespace quenta::service
