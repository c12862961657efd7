// The service's clock as its answers write it: local time.
#pragma once

#include <ctime>
#include <string>

namespace quenta::service {

// "YYYY-MM-DD hh:mm:ss".
std::string LocalTimeText(std::time_t when);
// "YYYYMM", the month folder of an image address.
std::string LocalMonthText(std::time_t when);

}  // namespace quenta::service
