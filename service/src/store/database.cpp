#include "store/database.h"

#include <cstdio>
#include <utility>

namespace quenta::service {

namespace {

void Report(sqlite3* handle, const char* what) {
  std::fprintf(stderr, "quenta-service: database: %s: %s\n", what, handle ? sqlite3_errmsg(handle) : "?");
}

}  // namespace

Query::~Query() {
  if (statement_) {
    // The statement stays in the cache, so it is reset and unbound for the next Query over the
    // same SQL.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
}

Query::Query(Query&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      next_parameter_(other.next_parameter_),
      failed_(other.failed_) {}

void Query::Fail() {
  if (!failed_ && statement_) Report(sqlite3_db_handle(statement_), sqlite3_sql(statement_));
  failed_ = true;
}

Query& Query::Bind(std::int64_t value) {
  if (!failed_ && sqlite3_bind_int64(statement_, next_parameter_, value) != SQLITE_OK) Fail();
  // The index moves on even after a failure, keeping later binds on their own numbers.
  ++next_parameter_;
  return *this;
}

Query& Query::Bind(std::string_view value) {
  if (!failed_ && sqlite3_bind_text64(statement_, next_parameter_, value.data(), value.size(),
                                      SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    Fail();
  }
  ++next_parameter_;
  return *this;
}

bool Query::Next() {
  if (failed_) return false;
  const int step = sqlite3_step(statement_);
  if (step == SQLITE_ROW) return true;
  if (step != SQLITE_DONE) Fail();
  return false;
}

bool Query::Run() {
  while (Next()) {
  }
  return !failed_;
}

std::int64_t Query::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // A NULL column reads as empty; the byte count keeps any embedded NUL.
  if (!text) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

Result<std::unique_ptr<Database>> Database::Open(const std::string& path) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                              SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned at once, since SQLite may return a handle that must still be closed when opening fails.
  std::unique_ptr<sqlite3, SqliteCloser> handle(raw);
  if (opened != SQLITE_OK) {
    return Failure{500, "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory")};
  }
  // The write-ahead log lets a reader and the writer overlap on disk and makes a commit one append;
  // NORMAL syncs at checkpoints, which is what a chat service can afford to lose at a power cut.
  for (const char* setting : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                              "PRAGMA foreign_keys=ON", "PRAGMA busy_timeout=5000"}) {
    if (sqlite3_exec(handle.get(), setting, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return Failure{500, std::string(setting) + " failed: " + sqlite3_errmsg(handle.get())};
    }
  }
  return std::unique_ptr<Database>(new Database(handle.release()));
}

Database::Use Database::Lock() { return Use(*this); }

Query Database::Use::Prepare(std::string_view sql) {
  // operator[] inserts an empty entry first; it is erased when preparing fails, so a later call
  // tries again.
  auto& kept = database_->statements_[sql];
  if (!kept) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(database_->handle_.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      Report(database_->handle_.get(), std::string(sql).c_str());
      database_->statements_.erase(sql);
      // A null statement makes a Query that starts failed, so its binds and steps do nothing.
      return Query(nullptr);
    }
    kept.reset(statement);
  }
  return Query(kept.get());
}

bool Database::Use::Execute(const char* sql) {
  if (sqlite3_exec(database_->handle_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Report(database_->handle_.get(), sql);
  return false;
}

std::int64_t Database::Use::LastInsertId() const { return sqlite3_last_insert_rowid(database_->handle_.get()); }

int Database::Use::Changes() const { return sqlite3_changes(database_->handle_.get()); }

Failure DatabaseFailure() { return {500, "database failure"}; }

}  // namespace quenta::service
