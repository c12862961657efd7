#include "capture/capture_names.h"

#include <cstdio>

namespace quenta {
namespace {

constexpr int kFirstDigits = 111;
constexpr int kLastDigits = 998;

}  // namespace

std::string PictureFileName(const platform::CivilTime& now) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                now.second);
  return "ucut_" + std::string(stamp) + ".jpg";
}

UploadNames::UploadNames() : random_(std::random_device{}()) {}

std::string UploadNames::Next(std::int64_t unix_seconds) {
  if (unix_seconds != second_ || used_.size() == static_cast<std::size_t>(kLastDigits - kFirstDigits + 1)) {
    second_ = unix_seconds;
    used_.clear();
  }
  // Drawn from the digits not yet used in this second, each of them equally likely.
  std::uniform_int_distribution<int> draw(0, kLastDigits - kFirstDigits - static_cast<int>(used_.size()));
  int digits = kFirstDigits + draw(random_);
  for (const int used : used_) {
    if (used <= digits) ++digits;
  }
  used_.insert(digits);
  return std::to_string(unix_seconds) + std::to_string(digits) + ".jpg";
}

std::string MakeImageUrl(std::string_view image_server, const platform::CivilTime& now, std::string_view login_id,
                         std::string_view remote_name) {
  char month[16];
  std::snprintf(month, sizeof month, "%04d%02d", now.year, now.month);
  return std::string(image_server) + "/qv/" + month + "/" + std::string(login_id) + "-" + std::string(remote_name);
}

}  // namespace quenta
