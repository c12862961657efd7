// Percent-encoded values that pages and servers pass.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = quenta::UrlDecodeUtf8(text);
  FUZZ_CHECK(decoded.size() <= text.size());
  FUZZ_CHECK(quenta::Utf8ToAnsi(decoded) == decoded);  // whatever comes out is valid UTF-8
  return 0;
}
