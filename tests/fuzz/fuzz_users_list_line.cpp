// Lines of the users list file, which other programs and older versions may have written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "net/users_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string key = quenta::UsersListKey(line);
  if (const auto fields = quenta::ParseUsersListLine(line)) {
    FUZZ_CHECK(quenta::FormatUsersListLine(*fields) == line);
    FUZZ_CHECK(fields->user_id == key);
    FUZZ_CHECK(fields->remember.find(':') == std::string::npos);
    FUZZ_CHECK(fields->nickname.find(':') == std::string::npos);
  }
  return 0;
}
