#include "store/schema.h"

#include <string>

namespace quenta::service {

namespace {

// Never edit a step once released; add one.
constexpr const char* kSteps[] = {
    R"(
CREATE TABLE accounts(
  number INTEGER PRIMARY KEY,
  account TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  nickname TEXT NOT NULL,
  logo TEXT NOT NULL,
  msg_sound INTEGER NOT NULL DEFAULT 2,
  msg_popup INTEGER NOT NULL DEFAULT 2,
  visit_sound INTEGER NOT NULL DEFAULT 2,
  visit_popup INTEGER NOT NULL DEFAULT 2);

-- state: 1 alive, -2 ended by a login at another terminal, 0 logged out. The cursors are the
-- newest message and visit this session has been given.
CREATE TABLE sessions(
  id TEXT PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(number),
  state INTEGER NOT NULL,
  created TEXT NOT NULL,
  message_cursor INTEGER NOT NULL,
  visit_cursor INTEGER NOT NULL);
CREATE INDEX sessions_of_account ON sessions(account, state);

-- sender is a member number, or 2147483647 for a system notice.
CREATE TABLE messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sender INTEGER NOT NULL,
  recipient INTEGER NOT NULL REFERENCES accounts(number),
  kind TEXT NOT NULL,
  text TEXT NOT NULL,
  time TEXT NOT NULL,
  read INTEGER NOT NULL DEFAULT 0);
CREATE INDEX messages_to ON messages(recipient, id);
CREATE INDEX messages_between ON messages(sender, recipient, id);

CREATE TABLE visitors(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  created TEXT NOT NULL);
CREATE TABLE visits(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account INTEGER NOT NULL REFERENCES accounts(number),
  visitor INTEGER NOT NULL REFERENCES visitors(id),
  address TEXT NOT NULL,
  place TEXT NOT NULL,
  time TEXT NOT NULL);
CREATE INDEX visits_of_account ON visits(account, id);

-- name is the published "ACCOUNT-FNAME"; the file is uploads/<number>/<file>.
CREATE TABLE uploads(
  name TEXT PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(number),
  file TEXT NOT NULL,
  time TEXT NOT NULL);

CREATE TABLE releases(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  version TEXT NOT NULL,
  name TEXT NOT NULL,
  time TEXT NOT NULL);

CREATE TABLE handoffs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  from_member INTEGER NOT NULL,
  to_member INTEGER NOT NULL,
  key TEXT NOT NULL,
  time TEXT NOT NULL);
)",
    // A system notice is read once it has been given to a session, so it is shown once per account.
    // open_notice: the notice a session shows and has not closed yet; the next waits for it. Notices
    // a session was given before are read.
    R"(
ALTER TABLE sessions ADD COLUMN open_notice INTEGER NOT NULL DEFAULT 0;
UPDATE messages SET read = 1
  WHERE sender = 2147483647 AND read = 0
    AND id <= (SELECT COALESCE(MAX(message_cursor), 0) FROM sessions WHERE account = messages.recipient);
)",
    // When a sync last asked for a session: one idle for too long has ended. The sessions there
    // already count from the upgrade.
    R"(
ALTER TABLE sessions ADD COLUMN last_seen INTEGER NOT NULL DEFAULT 0;
UPDATE sessions SET last_seen = CAST(strftime('%s', 'now') AS INTEGER);
)",
};

}  // namespace

Status Migrate(Database& database) {
  Database::Use use = database.Lock();
  std::int64_t done = 0;
  {
    Query version = use.Prepare("PRAGMA user_version");
    if (!version.Next()) return DatabaseFailure();
    done = version.Int(0);
  }
  const auto known = static_cast<std::int64_t>(std::size(kSteps));
  if (done > known) return Failure{500, "the database is newer than this program"};
  for (std::int64_t step = done; step < known; ++step) {
    Transaction transaction(use);
    // PRAGMA takes no bound parameters; the number is our own step count.
    const std::string mark = "PRAGMA user_version=" + std::to_string(step + 1);
    if (!use.Execute(kSteps[step]) || !use.Execute(mark.c_str()) || !transaction.Commit()) {
      return Failure{500, "migration " + std::to_string(step + 1) + " failed"};
    }
  }
  return Done{};
}

}  // namespace quenta::service
