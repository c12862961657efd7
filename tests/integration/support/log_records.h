// The messages of the records in a log.txt, in order; every record's frame (the empty first line,
// the user id and the time) is checked on the way.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/files.h"

namespace test_support {

inline std::vector<std::string> LogMessages(const std::string& log_path, const std::string& user_id,
                                            const std::string& time_text) {
  const std::string log = quenta::testing::Slurp(log_path);
  const std::string frame = user_id + " " + time_text + "  ";
  std::vector<std::string> messages;
  if (log.empty()) return messages;
  EXPECT_TRUE(log.starts_with("\r\n")) << log;
  std::size_t start = 2;
  while (start <= log.size()) {
    const std::size_t end = std::min(log.find("\r\n", start), log.size());
    const std::string record = log.substr(start, end - start);
    EXPECT_TRUE(record.starts_with(frame)) << record;
    messages.push_back(record.substr(std::min(frame.size(), record.size())));
    start = end + 2;
  }
  return messages;
}

}  // namespace test_support
