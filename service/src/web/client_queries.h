// The query strings of the two busiest addresses the client itself builds: the sync poll and the
// picture upload. Checked here, before anything reaches the store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace quenta::service {

struct SyncQuery {
  std::string session_id;   // as sent; may name no session
  std::int64_t last_id = 0;  // 0 when not sent
  std::string uidnow = "0";  // a member number, "0" when not sent
  bool reconnect = false;    // the client logs back in after its session was taken over
};

// SS_ID, lastid, uidnow; the flags shown, active, reconnect and idle, when sent, are integers.
Result<SyncQuery> ParseSyncQuery(std::string_view query);

struct UploadQuery {
  std::string session_id;
};

// SS_ID; source, when sent, is an integer (the client sends -50).
Result<UploadQuery> ParseUploadQuery(std::string_view query);

}  // namespace quenta::service
