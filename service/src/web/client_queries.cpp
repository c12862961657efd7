/*
 * Checks the sync and upload query strings. Both are decoded by ParseFormFields, each known field
 * or flag is tested for its form, and any failure becomes a 400 with a reason.
 */
#include "web/client_queries.h"

#include "util/text_codec.h"

namespace quenta::service {

namespace {

bool IsInteger(std::string_view text) {
  // One leading '-' is allowed, so "-50" passes while "--5" and a lone "-" do not.
  if (text.starts_with('-')) text.remove_prefix(1);
  return ParseCount(text).has_value();
}

// A flag the client may send: absent, empty or an integer.
bool IsOptionalInteger(const FormFields& fields, std::string_view name) {
  const auto value = fields.Get(name);
  return !value || value->empty() || IsInteger(*value);
}

Failure BadQuery(std::string why) { return {400, "bad query: " + std::move(why)}; }

}  // namespace

Result<SyncQuery> ParseSyncQuery(std::string_view query) {
  const auto fields = ParseFormFields(query);
  if (!fields) return BadQuery("undecodable");
  SyncQuery sync;
  sync.session_id = fields->Get("SS_ID").value_or("");
  // An empty lastid counts as not sent and keeps 0.
  if (const auto last = fields->Get("lastid"); last && !last->empty()) {
    const auto value = ParseCount(*last);
    if (!value) return BadQuery("lastid is not a message id");
    sync.last_id = *value;
  }
  if (const auto uidnow = fields->Get("uidnow"); uidnow && !uidnow->empty()) {
    if (!ParseCount(*uidnow)) return BadQuery("uidnow is not a member number");
    // The number is checked but stored as the text sent, so "007" stays "007".
    sync.uidnow = *uidnow;
  }
  for (const char* flag : {"shown", "active", "reconnect", "idle"}) {
    if (!IsOptionalInteger(*fields, flag)) return BadQuery(std::string(flag) + " is not an integer");
  }
  // Only exactly "1" sets reconnect; "01" or "2" pass the integer check above yet leave it false.
  sync.reconnect = fields->Get("reconnect").value_or("0") == "1";
  return sync;
}

Result<UploadQuery> ParseUploadQuery(std::string_view query) {
  const auto fields = ParseFormFields(query);
  if (!fields) return BadQuery("undecodable");
  if (!IsOptionalInteger(*fields, "source")) return BadQuery("source is not an integer");
  return UploadQuery{fields->Get("SS_ID").value_or("")};
}

}  // namespace quenta::service
