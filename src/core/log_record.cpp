/*
 * Formats log records and strips session ids and registered secrets from messages before they are
 * written.
 */
#include "core/log_record.h"

#include <cstdio>

#include "core/text.h"
#include "platform/redact.h"

namespace quenta {

std::string FormatLogTime(const platform::CivilTime& time) {
  char text[64];
  // Fields are zero-padded, so month 3 prints as "03" and hour 7 as "07".
  std::snprintf(text, sizeof text, "%04d年%02d月%02d日 %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  return text;
}

std::string FormatLogRecord(std::string_view user_id, const platform::CivilTime& time, std::string_view message) {
  // Starting each record with CR LF, rather than ending it, puts every appended record on its own
  // line.
  std::string record = "\r\n";
  record += user_id;
  record += ' ';
  record += FormatLogTime(time);
  record += "  ";
  record += message;
  return record;
}

std::string RedactForLog(std::string_view message, const std::vector<std::string>& secrets) {
  std::string redacted = platform::RedactSessionIds(message);
  for (const auto& secret : secrets) {
    // Secrets are replaced after the session-id pass, each one wherever it occurs.
    if (!secret.empty()) redacted = ReplaceAll(redacted, secret, platform::kRedacted);
  }
  return redacted;
}

}  // namespace quenta
