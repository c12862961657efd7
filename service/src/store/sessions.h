// Login sessions. One account has at most one live session: a new login ends the older ones as
// "logged in at another terminal". Each session remembers what the sync has given it, and when a
// sync last asked for it: one nobody synchronised for the idle time has ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "store/accounts.h"
#include "store/database.h"
#include "sync/sync_answer.h"

namespace quenta::service {

struct SessionTime {
  std::time_t now = 0;
  std::chrono::seconds idle{0};
};

struct Session {
  std::string id;
  std::int64_t member = 0;
  LoginState state = LoginState::kGone;
  std::int64_t message_cursor = 0;  // the newest message given
  std::int64_t visit_cursor = 0;    // the newest visit given
  std::int64_t open_notice = 0;     // the system notice shown and not closed yet; 0 for none
  std::time_t last_seen = 0;        // the last sync of it
};

// 32 lower-case hex digits.
bool IsSessionId(std::string_view text);

// A new live session of the member; the member's other live sessions end as kEndedElsewhere. Its
// sync starts with the member's unread messages (the oldest first) and with visits from now on.
Result<std::string> StartSession(Database::Use& use, std::int64_t member, const SessionTime& time);

// Any session, live or not; one idle for too long is kGone, whatever it was.
Result<std::optional<Session>> FindSession(Database::Use& use, std::string_view id, const SessionTime& time);
// The member of a live session that is not idle for too long.
Result<std::optional<Account>> LiveSessionMember(Database::Use& use, std::string_view id, const SessionTime& time);

// A sync of the session: it is not idle from now on.
Status KeepAlive(Database::Use& use, Session& session, const SessionTime& time);

// Logs a live session out; false when the id names no session at all.
Result<bool> LogOut(Database::Use& use, std::string_view id);
// Ends the member's live sessions as kEndedElsewhere; how many there were.
Result<int> EndLiveSessions(Database::Use& use, std::int64_t member);

// A session taken over at another terminal becomes the member's live one again; the session that
// took it over ends the same way.
Status TakeBack(Database::Use& use, Session& session);

Status SaveCursors(Database::Use& use, const Session& session);

// The session is given a system notice: it is read for good, and the session shows it until
// CloseNotice.
Status GiveNotice(Database::Use& use, Session& session, std::int64_t notice);
// The session closed the notice it showed; false when it showed another one or none.
Result<bool> CloseNotice(Database::Use& use, std::string_view id, std::int64_t notice);

}  // namespace quenta::service
