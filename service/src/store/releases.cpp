/*
 * Appends published setup files and reads back the current one: the row with the highest id,
 * whatever its version text.
 */
#include "store/releases.h"

namespace quenta::service {

Status AddRelease(Database::Use& use, const Release& release, const std::string& now) {
  Query query = use.Prepare("INSERT INTO releases (version, name, time) VALUES (?1, ?2, ?3)");
  query.Bind(release.version).Bind(release.name).Bind(now);
  if (!query.Run()) return DatabaseFailure();
  return Done{};
}

Result<std::optional<Release>> CurrentRelease(Database::Use& use) {
  Query query = use.Prepare("SELECT version, name FROM releases ORDER BY id DESC LIMIT 1");
  if (query.Next()) return std::optional<Release>(Release{query.Text(0), query.Text(1)});
  // No row without failure: nothing has been published yet.
  if (query.failed()) return DatabaseFailure();
  return std::optional<Release>();
}

}  // namespace quenta::service
