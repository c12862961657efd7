// Logging in with an account and its password.
#pragma once

#include <string>
#include <string_view>

#include "store/accounts.h"
#include "store/database.h"
#include "store/sessions.h"

namespace quenta::service {

inline constexpr char kWrongLogin[] = "账号或密码错误";

struct LoggedIn {
  Account account;
  std::string session_id;
};

// A new live session (ending the account's older ones); 401 kWrongLogin for an unknown account or
// a wrong password.
Result<LoggedIn> LogIn(Database& database, std::string_view account, std::string_view password,
                       const SessionTime& time);

}  // namespace quenta::service
