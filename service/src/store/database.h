// The one SQLite connection of the service. Everything goes through a Database::Use, which holds
// the connection's lock for as long as it lives, so a step made of several statements (a sync,
// a login) is never interleaved with another request's. Statements are prepared once and kept.
// Values are bound parameters only, never pasted into SQL text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/result.h"

namespace quenta::service {

struct SqliteCloser {
  void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// One run of a kept statement: binds, steps, reads columns; reset when it goes.
class Query {
 public:
  explicit Query(sqlite3_stmt* statement) : statement_(statement), failed_(statement == nullptr) {}
  ~Query();
  Query(Query&& other) noexcept;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  Query& operator=(Query&&) = delete;

  // Parameters ?1, ?2, ... in order.
  Query& Bind(std::int64_t value);
  Query& Bind(std::string_view value);

  // True while a row is there to read; false when done or failed (see failed()).
  bool Next();
  // Steps to the end; true when nothing failed.
  bool Run();
  bool failed() const { return failed_; }

  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  void Fail();

  sqlite3_stmt* statement_;
  int next_parameter_ = 1;
  bool failed_;
};

class Database {
 public:
  static Result<std::unique_ptr<Database>> Open(const std::string& path);

  class Use;
  // Waits for the connection and holds it until the Use goes.
  Use Lock();

 private:
  explicit Database(sqlite3* handle) : handle_(handle) {}

  std::mutex mutex_;
  std::unique_ptr<sqlite3, SqliteCloser> handle_;
  // Declared after the handle so that the statements are finalized first.
  std::unordered_map<std::string_view, StatementHandle> statements_;
};

class Database::Use {
 public:
  explicit Use(Database& database) : database_(&database), lock_(database.mutex_) {}

  // A kept statement for this SQL text (a literal: the text's own storage keys the cache).
  Query Prepare(std::string_view sql);
  // Statements without parameters or rows (the schema, transactions).
  bool Execute(const char* sql);
  std::int64_t LastInsertId() const;
  int Changes() const;

 private:
  Database* database_;
  std::unique_lock<std::mutex> lock_;
};

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Database::Use& use) : use_(use), open_(use.Execute("BEGIN IMMEDIATE")) {}
  ~Transaction() {
    if (open_) use_.Execute("ROLLBACK");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Commit() {
    if (!open_) return false;
    open_ = false;
    return use_.Execute("COMMIT");
  }

 private:
  Database::Use& use_;
  bool open_;
};

// What a step reports when the database failed under it.
Failure DatabaseFailure();

}  // namespace quenta::service
