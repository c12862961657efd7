/*
 * Keeps login sessions in the sessions table, each keyed by a random id of 32 hex digits and
 * holding a state of 1 (live), 0 or -2, the sync cursors, the open notice and last_seen.
 * StartSession ends the member's live rows, takes the starting cursors and inserts the new row in
 * one transaction. FindSession and LiveSessionMember read a row back, and treat one whose
 * last_seen is older than now minus the idle time as gone. The sync then calls KeepAlive,
 * SaveCursors and the notice functions on the Session it holds; each writes the row and mirrors
 * the change in that Session.
 */
#include "store/sessions.h"

#include <sodium.h>

#include <algorithm>

#include "util/local_time.h"

namespace quenta::service {

namespace {

constexpr std::size_t kIdBytes = 16;
constexpr std::time_t kLongestKeepAliveStep = 60;

// The earliest last_seen that still counts as alive. With now at 1000 and an idle time of 300 s it
// is 700, so a session last seen at 699 reads as gone.
std::int64_t OldestAlive(const SessionTime& time) { return static_cast<std::int64_t>(time.now - time.idle.count()); }

// Turns 16 random bytes into 32 lower-case hex digits, the only form IsSessionId accepts. The hex
// buffer has room for the terminating zero that sodium_bin2hex writes.
std::string NewSessionId() {
  unsigned char bytes[kIdBytes];
  randombytes_buf(bytes, sizeof bytes);
  char hex[kIdBytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

// Just before the oldest unread chat message, so a new session announces what came while the member
// was away; the newest message when everything has been read. Notices wait by their own read mark.
Result<std::int64_t> FirstMessageCursor(Database::Use& use, std::int64_t member) {
  // MIN over no unread rows is NULL, so COALESCE falls back to the newest message and then to 0.
  // Unread ids 7 and 9 give 6, so the sync hands out 7 first. If everything up to 12 is read, the
  // cursor is 12; with no messages it is 0.
  Query query = use.Prepare(
      "SELECT COALESCE((SELECT MIN(id) - 1 FROM messages WHERE recipient = ?1 AND read = 0 AND sender <> ?2),"
      " (SELECT MAX(id) FROM messages WHERE recipient = ?1), 0)");
  query.Bind(member).Bind(kSystemSender);
  if (!query.Next()) return DatabaseFailure();
  return query.Int(0);
}

Result<std::int64_t> NewestVisit(Database::Use& use, std::int64_t member) {
  // The newest visit so far, or 0 when there is none, so the new session is given only the visits
  // that come after it.
  Query query = use.Prepare("SELECT COALESCE(MAX(id), 0) FROM visits WHERE account = ?1");
  query.Bind(member);
  if (!query.Next()) return DatabaseFailure();
  return query.Int(0);
}

Status EndAll(Database::Use& use, std::int64_t member) {
  // Only live rows (state 1) become -2; logged-out and already ended rows keep their state.
  Query end = use.Prepare("UPDATE sessions SET state = -2 WHERE account = ?1 AND state = 1");
  end.Bind(member);
  if (!end.Run()) return DatabaseFailure();
  return Done{};
}

}  // namespace

bool IsSessionId(std::string_view text) {
  if (text.size() != kIdBytes * 2) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Result<std::string> StartSession(Database::Use& use, std::int64_t member, const SessionTime& time) {
  // One transaction, so the old sessions end only if the new row is stored too, and the cursors
  // belong to the row that is inserted.
  Transaction transaction(use);
  if (Status ended = EndAll(use, member); !ended) return ended.failure();
  const auto message_cursor = FirstMessageCursor(use, member);
  if (!message_cursor) return message_cursor.failure();
  const auto visit_cursor = NewestVisit(use, member);
  if (!visit_cursor) return visit_cursor.failure();
  std::string id = NewSessionId();
  Query insert = use.Prepare(
      "INSERT INTO sessions (id, account, state, created, message_cursor, visit_cursor, last_seen)"
      " VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6)");
  insert.Bind(id).Bind(member).Bind(LocalTimeText(time.now)).Bind(*message_cursor).Bind(*visit_cursor);
  insert.Bind(static_cast<std::int64_t>(time.now));
  if (!insert.Run() || !transaction.Commit()) return DatabaseFailure();
  return id;
}

Result<std::optional<Session>> FindSession(Database::Use& use, std::string_view id, const SessionTime& time) {
  // A malformed id never reaches the database and reads as no session.
  if (!IsSessionId(id)) return std::optional<Session>();
  // The CASE reports an idle row's state as 0 (kGone) without writing anything to the row.
  Query query = use.Prepare(
      "SELECT account, CASE WHEN last_seen < ?2 THEN 0 ELSE state END, message_cursor, visit_cursor, open_notice,"
      " last_seen FROM sessions WHERE id = ?1");
  query.Bind(id).Bind(OldestAlive(time));
  if (!query.Next()) {
    if (query.failed()) return DatabaseFailure();
    return std::optional<Session>();
  }
  Session session;
  session.id = std::string(id);
  session.member = query.Int(0);
  session.state = static_cast<LoginState>(query.Int(1));
  session.message_cursor = query.Int(2);
  session.visit_cursor = query.Int(3);
  session.open_notice = query.Int(4);
  session.last_seen = query.Int(5);
  return std::optional<Session>(std::move(session));
}

Result<std::optional<Account>> LiveSessionMember(Database::Use& use, std::string_view id, const SessionTime& time) {
  if (!IsSessionId(id)) return std::optional<Account>();
  std::int64_t member = 0;
  {
    // The live and not-idle tests are both in the WHERE clause. The braces end this query before
    // FindMember prepares its own.
    Query query = use.Prepare("SELECT account FROM sessions WHERE id = ?1 AND state = 1 AND last_seen >= ?2");
    query.Bind(id).Bind(OldestAlive(time));
    if (!query.Next()) {
      if (query.failed()) return DatabaseFailure();
      return std::optional<Account>();
    }
    member = query.Int(0);
  }
  return FindMember(use, member);
}

Result<bool> LogOut(Database::Use& use, std::string_view id) {
  if (!IsSessionId(id)) return false;
  // The CASE lets the UPDATE match the session whatever its state but changes only a live one. An
  // id that exists therefore still counts in Changes after it has been logged out.
  Query query = use.Prepare("UPDATE sessions SET state = CASE state WHEN 1 THEN 0 ELSE state END WHERE id = ?1");
  query.Bind(id);
  if (!query.Run()) return DatabaseFailure();
  return use.Changes() > 0;
}

Result<int> EndLiveSessions(Database::Use& use, std::int64_t member) {
  if (Status ended = EndAll(use, member); !ended) return ended.failure();
  // Changes counts the rows that EndAll just turned from 1 to -2.
  return use.Changes();
}

Status TakeBack(Database::Use& use, Session& session) {
  Transaction transaction(use);
  // Ending every live session first also ends the one that took this one over. Only a row still at
  // -2 is revived, and both steps share one transaction.
  if (Status ended = EndAll(use, session.member); !ended) return ended.failure();
  Query revive = use.Prepare("UPDATE sessions SET state = 1 WHERE id = ?1 AND state = -2");
  revive.Bind(session.id);
  if (!revive.Run() || !transaction.Commit()) return DatabaseFailure();
  session.state = LoginState::kAlive;
  return Done{};
}

Status KeepAlive(Database::Use& use, Session& session, const SessionTime& time) {
  // A write for every poll of every client would cost more than the poll; the idle time is long.
  const std::time_t step = std::min<std::time_t>(kLongestKeepAliveStep, time.idle.count() / 8);
  // With an idle time of 300 s the step is min(60, 37) = 37 s; with an hour it is 60 s. A poll
  // within the step writes nothing, so last_seen lags by at most one step.
  if (time.now - session.last_seen < step) return Done{};
  Query query = use.Prepare("UPDATE sessions SET last_seen = ?1 WHERE id = ?2");
  query.Bind(static_cast<std::int64_t>(time.now)).Bind(session.id);
  if (!query.Run()) return DatabaseFailure();
  // The Session copy follows the row, so the next poll measures its step from this write.
  session.last_seen = time.now;
  return Done{};
}

Status SaveCursors(Database::Use& use, const Session& session) {
  // Stores the cursors exactly as the caller left them in the Session.
  Query query = use.Prepare("UPDATE sessions SET message_cursor = ?1, visit_cursor = ?2 WHERE id = ?3");
  query.Bind(session.message_cursor).Bind(session.visit_cursor).Bind(session.id);
  if (!query.Run()) return DatabaseFailure();
  return Done{};
}

Status GiveNotice(Database::Use& use, Session& session, std::int64_t notice) {
  // The read mark and the open notice change together or not at all. The Session copy changes only
  // after the commit succeeds.
  Transaction transaction(use);
  Query read = use.Prepare("UPDATE messages SET read = 1 WHERE id = ?1");
  read.Bind(notice);
  Query shown = use.Prepare("UPDATE sessions SET open_notice = ?1 WHERE id = ?2");
  shown.Bind(notice).Bind(session.id);
  if (!read.Run() || !shown.Run() || !transaction.Commit()) return DatabaseFailure();
  session.open_notice = notice;
  return Done{};
}

Result<bool> CloseNotice(Database::Use& use, std::string_view id, std::int64_t notice) {
  // Matching on open_notice as well means that closing a notice no longer shown changes no row, so
  // the call returns false.
  Query query = use.Prepare("UPDATE sessions SET open_notice = 0 WHERE id = ?1 AND open_notice = ?2");
  query.Bind(id).Bind(notice);
  if (!query.Run()) return DatabaseFailure();
  return use.Changes() > 0;
}

}  // namespace quenta::service
