// The exact record format of "log.txt".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace quenta {

// "%Y年%m月%d日 %X" with the time as HH:MM:SS.
std::string FormatLogTime(const platform::CivilTime& time);

// A line break (CR LF), the user id, one space, the time text, two spaces, the message.
std::string FormatLogRecord(std::string_view user_id, const platform::CivilTime& time, std::string_view message);

// The message with session ids removed: every value after "SS_ID=" and every known secret.
std::string RedactForLog(std::string_view message, const std::vector<std::string>& secrets);

}  // namespace quenta
