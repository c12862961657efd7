// A budget per key (a client address, an account): up to `burst` at once, one more back every
// `per_token`. What a key has not used for a while is forgotten, so the table stays small however
// many keys come.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quenta::service {

class RateBudget {
 public:
  using Clock = std::chrono::steady_clock;

  RateBudget(double burst, Clock::duration per_token) : burst_(burst), per_token_(per_token) {}
  RateBudget(const RateBudget&) = delete;
  RateBudget& operator=(const RateBudget&) = delete;

  // How long until the key may spend again; zero when it may now.
  Clock::duration Wait(const std::string& key, Clock::time_point now);
  // Spends one, even when nothing is left (the wait then grows).
  void Spend(const std::string& key, Clock::time_point now);
  // Spends one when the key may; false (and nothing spent) otherwise.
  bool Take(const std::string& key, Clock::time_point now);
  // The key starts again with its whole burst.
  void Forget(const std::string& key);

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  // The key's bucket, refilled up to now.
  Bucket& Refilled(const std::string& key, Clock::time_point now);
  Clock::duration WaitOf(const Bucket& bucket) const;
  void ForgetFullBuckets(Clock::time_point now);

  const double burst_;
  const Clock::duration per_token_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// A report an unauthenticated client adds for an account (a visit, a hand-off): each needs the
// budget of the client's address and that of the account.
class ReportBudget {
 public:
  ReportBudget(double per_address, double per_account, RateBudget::Clock::duration per_token)
      : by_address_(per_address, per_token), by_account_(per_account, per_token) {}

  // Spends from both when both may; false (and nothing spent) otherwise.
  bool Take(const std::string& address, const std::string& account, RateBudget::Clock::time_point now);

 private:
  RateBudget by_address_;
  RateBudget by_account_;
};

}  // namespace quenta::service
