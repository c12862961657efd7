// The version-check answer, which comes from the network.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/update_check.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  // For any answer, the extracted address is no longer than the answer and holds neither a double
  // quote nor a backslash.
  const std::string address = quenta::ExtractUpdateAddress(answer);
  FUZZ_CHECK(address.size() <= answer.size());
  FUZZ_CHECK(address.find('"') == std::string::npos);
  FUZZ_CHECK(address.find('\\') == std::string::npos);
  return 0;
}
