// What bounds logging in: password hashes computed at once (each takes 64 MiB and a good part of a
// second), and a back-off per client address and per account after repeated failures.
#pragma once

#include <chrono>
#include <cstddef>
#include <semaphore>
#include <string>
#include <string_view>

#include "chat/login.h"
#include "util/rate_budget.h"

namespace quenta::service {

class LoginGuard {
 public:
  explicit LoginGuard(std::size_t hashes);

  // How many seconds the address or the account must wait before it may try again; 0 when both
  // may now.
  int SecondsToWait(const std::string& address, const std::string& account);

  // LogIn, counting a wrong login against the address and the account; 503 when no hash could
  // start within a short wait.
  Result<LoggedIn> LogIn(Database& database, const std::string& address, const std::string& account,
                         std::string_view password, const SessionTime& time);

 private:
  std::counting_semaphore<> hashes_;
  RateBudget by_address_;
  RateBudget by_account_;
};

}  // namespace quenta::service
