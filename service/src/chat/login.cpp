#include "chat/login.h"

#include "store/sessions.h"
#include "util/passwords.h"

namespace quenta::service {

namespace {

// The hash an unknown account's password is checked against, so that it takes as long as a wrong
// password of a real account and the answer's time does not tell which accounts exist.
const std::string& StandInHash() {
  static const std::string hash = [] {
    const auto made = HashPassword("");
    return made ? *made : std::string();
  }();
  return hash;
}

}  // namespace

Result<LoggedIn> LogIn(Database& database, std::string_view account, std::string_view password,
                       const SessionTime& time) {
  std::optional<std::pair<Account, std::string>> found;
  {
    Database::Use use = database.Lock();
    auto login = FindLogin(use, account);
    if (!login) return login.failure();
    found = std::move(*login);
  }
  // Checked without the database: a hash takes a good part of a second on purpose.
  if (!found) {
    PasswordMatches(StandInHash(), password);
    return Failure{401, kWrongLogin};
  }
  if (!PasswordMatches(found->second, password)) return Failure{401, kWrongLogin};
  Database::Use use = database.Lock();
  auto session = StartSession(use, found->first.number, time);
  if (!session) return session.failure();
  return LoggedIn{std::move(found->first), std::move(*session)};
}

}  // namespace quenta::service
