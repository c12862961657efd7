// What the connection checks of a request head before httplib parses it: how many lines it has,
// and how its body is delimited.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quenta::service {

struct HeadCheck {
  int refusal = 0;  // the status to answer instead of serving the request; 0 to serve it
  std::optional<std::uint64_t> content_length;
  bool chunked = false;  // a Transfer-Encoding delimits the body
};

// `head` runs up to and with its blank line. 431 for more than kMaxHeaderLines header lines; 400
// for a Content-Length that is not one number, or for both Content-Length and Transfer-Encoding
// (the two could be read differently by a proxy in front, which is how requests are smuggled).
HeadCheck CheckHead(std::string_view head);

}  // namespace quenta::service
