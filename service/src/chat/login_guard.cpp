#include "chat/login_guard.h"

#include <algorithm>

namespace quenta::service {

namespace {

// A few wrong passwords are typing; past them, one more try every so often.
constexpr double kFreeFailures = 5;
constexpr std::chrono::seconds kPerFailure{20};
// Long enough to ride out a burst of logins, short enough that a waiting client is answered.
constexpr std::chrono::seconds kHashWait{2};

}  // namespace

LoginGuard::LoginGuard(std::size_t hashes)
    : hashes_(static_cast<std::ptrdiff_t>(hashes)),
      by_address_(kFreeFailures, kPerFailure),
      by_account_(kFreeFailures, kPerFailure) {}

int LoginGuard::SecondsToWait(const std::string& address, const std::string& account) {
  const auto now = RateBudget::Clock::now();
  const auto wait = std::max(by_address_.Wait(address, now), by_account_.Wait(account, now));
  return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(wait).count());
}

Result<LoggedIn> LoginGuard::LogIn(Database& database, const std::string& address, const std::string& account,
                                   std::string_view password, const SessionTime& time) {
  if (!hashes_.try_acquire_for(kHashWait)) return Failure{503, "too many logins at once; try again"};
  auto login = quenta::service::LogIn(database, account, password, time);
  hashes_.release();
  if (login) {
    by_account_.Forget(account);
  } else if (login.failure().status == 401) {
    const auto at = RateBudget::Clock::now();
    by_address_.Spend(address, at);
    by_account_.Spend(account, at);
  }
  return login;
}

}  // namespace quenta::service
