// The command-line grammar with its query split.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string argument(reinterpret_cast<const char*>(data), size);
  const quenta::StartCommand command = quenta::ParseStartArgument(argument);
  // For these two kinds the query is everything after the first '?'. With no '?', find gives npos,
  // npos + 1 wraps to 0, and the query must then be the whole argument.
  if (command.kind == quenta::StartKind::kHandOff || command.kind == quenta::StartKind::kLogOnStart) {
    FUZZ_CHECK(command.query == argument.substr(argument.find('?') + 1));
  } else {
    FUZZ_CHECK(command.query.empty());
  }
  // Only the exact text "boot=1" may count as a log-on at boot.
  if (quenta::IsLogOnBoot(command.query)) FUZZ_CHECK(command.query == "boot=1");

  // Every value is a piece of the query as it was given.
  for (const auto& pair : quenta::SplitQuery(command.query)) {
    FUZZ_CHECK(command.query.find(pair.key + "=" + pair.value) != std::string::npos ||
               (pair.key.empty() && command.query.find(pair.value) != std::string::npos));
  }
  const quenta::HandOffRequest request = quenta::ParseHandOffQuery(command.query);
  // Each of the three hand-off values must be cut from the query. An empty value is always found,
  // at position 0.
  for (const std::string* value : {&request.myuid, &request.touid, &request.uk}) {
    FUZZ_CHECK(command.query.find(*value) != std::string::npos);
  }
  return 0;
}
