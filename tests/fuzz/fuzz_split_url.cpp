// Addresses, some of which come from the server (the update address).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "core/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  // Checks run only for addresses SplitUrl accepts: http or https, a host, a port from 1 to 65535,
  // and an object that starts with '/' and has no fragment left in it.
  if (const auto parts = quenta::SplitUrl(url)) {
    FUZZ_CHECK(parts->scheme == "http" || parts->scheme == "https");
    FUZZ_CHECK(!parts->host.empty());
    FUZZ_CHECK(parts->port >= 1 && parts->port <= 65535);
    FUZZ_CHECK(!parts->object.empty() && parts->object[0] == '/');
    FUZZ_CHECK(parts->object.find('#') == std::string::npos);
  }
  return 0;
}
