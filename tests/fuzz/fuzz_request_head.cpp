// Request heads, which come from the network: what the connection checks before httplib parses
// them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "server/request_head.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  const quenta::service::HeadCheck check = quenta::service::CheckHead(head);
  FUZZ_CHECK(check.refusal == 0 || check.refusal == 400 || check.refusal == 431);
  // A body is delimited one way only.
  if (check.refusal == 0) FUZZ_CHECK(!(check.content_length && check.chunked));
  return 0;
}
