/*
 * Writes a time as local time text through one strftime helper.
 */
#include "util/local_time.h"

namespace quenta::service {

namespace {

std::string Format(std::time_t when, const char* format) {
  std::tm parts{};
  ::localtime_r(&when, &parts);
  char text[32];
  // strftime returns 0 when the text does not fit in the 32 bytes, and the result is then empty.
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

}  // namespace

std::string LocalTimeText(std::time_t when) { return Format(when, "%Y-%m-%d %H:%M:%S"); }

std::string LocalMonthText(std::time_t when) { return Format(when, "%Y%m"); }

}  // namespace quenta::service
