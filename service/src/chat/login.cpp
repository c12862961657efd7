#include "chat/login.h"

#include "store/sessions.h"
#include "util/passwords.h"

namespace quenta::service {

Result<LoggedIn> LogIn(Database& database, std::string_view account, std::string_view password,
                       const std::string& now) {
  std::optional<std::pair<Account, std::string>> found;
  {
    Database::Use use = database.Lock();
    auto login = FindLogin(use, account);
    if (!login) return login.failure();
    found = std::move(*login);
  }
  // Checked without the database: a hash takes a good part of a second on purpose.
  if (!found || !PasswordMatches(found->second, password)) return Failure{401, kWrongLogin};
  Database::Use use = database.Lock();
  auto session = StartSession(use, found->first.number, now);
  if (!session) return session.failure();
  return LoggedIn{std::move(found->first), std::move(*session)};
}

}  // namespace quenta::service
