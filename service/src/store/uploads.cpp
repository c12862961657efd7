/*
 * Maps published picture names to an account and a stored file in the uploads table.
 * ClaimUploadName looks the name up through FindUpload and refuses it with 409 when another
 * account holds it. Otherwise INSERT OR REPLACE writes the row, so a name the member already owns
 * now points to the new file and time.
 */
#include "store/uploads.h"

namespace quenta::service {

Status ClaimUploadName(Database::Use& use, const std::string& name, const Upload& upload, const std::string& now) {
  auto existing = FindUpload(use, name);
  if (!existing) return existing.failure();
  if (*existing && (*existing)->member != upload.member) {
    return Failure{409, "the picture name " + name + " belongs to another account"};
  }
  Query query = use.Prepare("INSERT OR REPLACE INTO uploads (name, account, file, time) VALUES (?1, ?2, ?3, ?4)");
  query.Bind(name).Bind(upload.member).Bind(upload.file).Bind(now);
  if (!query.Run()) return DatabaseFailure();
  return Done{};
}

Result<std::optional<Upload>> FindUpload(Database::Use& use, std::string_view name) {
  Query query = use.Prepare("SELECT account, file FROM uploads WHERE name = ?1");
  query.Bind(name);
  if (query.Next()) return std::optional<Upload>(Upload{query.Int(0), query.Text(1)});
  if (query.failed()) return DatabaseFailure();
  return std::optional<Upload>();
}

}  // namespace quenta::service
