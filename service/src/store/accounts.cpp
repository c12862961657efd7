/*
 * Reads and writes the accounts table through kept statements of a Database::Use. Every SELECT
 * begins with ACCOUNT_COLUMNS, whose order Read decodes by index, and FindLogin adds password_hash
 * as column 8. A lookup gives an empty optional when no row matches and DatabaseFailure only when
 * the query failed.
 */
#include "store/accounts.h"

namespace quenta::service {

namespace {

constexpr std::size_t kMaxAccountName = 32;

// Read takes these by position, so a change in order must be matched there and in FindLogin's
// column 8.
#define ACCOUNT_COLUMNS "number, account, nickname, logo, msg_sound, msg_popup, visit_sound, visit_popup"

Account Read(const Query& row) {
  Account account;
  account.number = row.Int(0);
  account.account = row.Text(1);
  account.nickname = row.Text(2);
  account.logo = row.Text(3);
  account.msg_sound = static_cast<int>(row.Int(4));
  account.msg_popup = static_cast<int>(row.Int(5));
  account.visit_sound = static_cast<int>(row.Int(6));
  account.visit_popup = static_cast<int>(row.Int(7));
  return account;
}

Result<std::optional<Account>> One(Query& query) {
  // Next is false both at the end and on failure; failed() tells them apart. Only the first row is
  // read.
  if (query.Next()) return std::optional<Account>(Read(query));
  if (query.failed()) return DatabaseFailure();
  return std::optional<Account>();
}

}  // namespace

bool IsAccountName(std::string_view text) {
  // Examples: ".hidden" fails on the leading dot, "a/b" on the slash, a 33-byte name on length;
  // non-ASCII bytes are refused.
  if (text.empty() || text.size() > kMaxAccountName || text.front() == '.') return false;
  for (const char c : text) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '-' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

Result<std::optional<Account>> FindAccount(Database::Use& use, std::string_view account) {
  Query query = use.Prepare("SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE account = ?1");
  query.Bind(account);
  return One(query);
}

Result<std::optional<Account>> FindMember(Database::Use& use, std::int64_t number) {
  Query query = use.Prepare("SELECT " ACCOUNT_COLUMNS " FROM accounts WHERE number = ?1");
  query.Bind(number);
  return One(query);
}

Result<std::optional<std::pair<Account, std::string>>> FindLogin(Database::Use& use, std::string_view account) {
  Query query = use.Prepare("SELECT " ACCOUNT_COLUMNS ", password_hash FROM accounts WHERE account = ?1");
  query.Bind(account);
  using Found = std::optional<std::pair<Account, std::string>>;
  if (query.Next()) return Found(std::pair(Read(query), query.Text(8)));
  if (query.failed()) return DatabaseFailure();
  return Found();
}

Result<std::vector<Account>> AllAccounts(Database::Use& use) {
  Query query = use.Prepare("SELECT " ACCOUNT_COLUMNS " FROM accounts ORDER BY number");
  std::vector<Account> accounts;
  while (query.Next()) accounts.push_back(Read(query));
  if (query.failed()) return DatabaseFailure();
  return accounts;
}

Result<bool> HasAccounts(Database::Use& use) {
  Query query = use.Prepare("SELECT EXISTS (SELECT 1 FROM accounts)");
  // EXISTS yields exactly one row, so no row means the step failed.
  if (!query.Next()) return DatabaseFailure();
  return query.Int(0) != 0;
}

Status AddAccount(Database::Use& use, const NewAccount& account) {
  Query query = use.Prepare(
      "INSERT INTO accounts (account, password_hash, nickname, logo) VALUES (?1, ?2, ?3, ?4)");
  query.Bind(account.account).Bind(account.password_hash).Bind(account.nickname).Bind(account.logo);
  // A second account with a taken name breaks the UNIQUE column and comes back as DatabaseFailure.
  if (!query.Run()) return DatabaseFailure();
  return Done{};
}

Status SaveSettings(Database::Use& use, const Account& account) {
  Query query = use.Prepare(
      "UPDATE accounts SET nickname = ?1, logo = ?2, msg_sound = ?3, msg_popup = ?4, visit_sound = ?5, "
      "visit_popup = ?6 WHERE number = ?7");
  query.Bind(account.nickname).Bind(account.logo).Bind(account.msg_sound).Bind(account.msg_popup);
  // Binding order matters: nickname to visit_popup fill ?1 to ?6 and number fills ?7. An unknown
  // number updates nothing and still gives Done.
  query.Bind(account.visit_sound).Bind(account.visit_popup).Bind(account.number);
  if (!query.Run()) return DatabaseFailure();
  return Done{};
}

}  // namespace quenta::service
