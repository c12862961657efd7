#include "util/rate_budget.h"

#include <algorithm>

namespace quenta::service {

namespace {

// Past this many keys, those back at their whole burst are dropped (they lose nothing). Should
// that not be enough (keys from more addresses than this at once), the table starts anew: its
// memory stays bounded, at the price of a fresh budget for each key.
constexpr std::size_t kKeysKept = 16384;

}  // namespace

RateBudget::Bucket& RateBudget::Refilled(const std::string& key, Clock::time_point now) {
  if (buckets_.size() >= kKeysKept && !buckets_.contains(key)) ForgetFullBuckets(now);
  const auto [entry, added] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& bucket = entry->second;
  if (!added && now > bucket.at) {
    const double earned = std::chrono::duration<double>(now - bucket.at) / per_token_;
    bucket.tokens = std::min(burst_, bucket.tokens + earned);
    bucket.at = now;
  }
  return bucket;
}

RateBudget::Clock::duration RateBudget::WaitOf(const Bucket& bucket) const {
  if (bucket.tokens >= 1) return Clock::duration::zero();
  return std::chrono::duration_cast<Clock::duration>((1 - bucket.tokens) * per_token_);
}

void RateBudget::ForgetFullBuckets(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const Bucket& bucket = entry.second;
    return bucket.tokens + std::chrono::duration<double>(now - bucket.at) / per_token_ >= burst_;
  });
  if (buckets_.size() >= kKeysKept) buckets_.clear();
}

RateBudget::Clock::duration RateBudget::Wait(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  return WaitOf(Refilled(key, now));
}

void RateBudget::Spend(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Refilled(key, now).tokens -= 1;
}

bool RateBudget::Take(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Bucket& bucket = Refilled(key, now);
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

void RateBudget::Forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  buckets_.erase(key);
}

bool ReportBudget::Take(const std::string& address, const std::string& account, RateBudget::Clock::time_point now) {
  if (by_address_.Wait(address, now) > RateBudget::Clock::duration::zero()) return false;
  if (!by_account_.Take(account, now)) return false;
  by_address_.Spend(address, now);
  return true;
}

}  // namespace quenta::service
