// The connection's own look at a request head, before httplib parses it.
#include <gtest/gtest.h>

#include <string>

#include "server/request_head.h"

namespace {

using quenta::service::CheckHead;

// The cases cover header names matched in any case, whitespace trimmed around a length, an equal
// length repeated, and lines ended by LF alone. They put 100 lines against 101 for the 431 limit,
// and give 400 for each conflicting or malformed way of framing the body.
TEST(RequestHeadTest, CountsLinesAndFindsHowTheBodyIsDelimited) {
  std::string hundred;
  // hundred holds exactly 100 header lines, each ended by CRLF, so the "101" case only adds "X: y"
  // in front of it.
  for (int i = 0; i < 100; ++i) hundred += "X-" + std::to_string(i) + ": x\r\n";
  struct Case {
    const char* what;
    std::string head;
    int refusal;
    long long length;  // -1: none
    bool chunked;
  };
  const Case cases[] = {
      {"no body", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 0, -1, false},
      {"a length", "POST / HTTP/1.1\r\nContent-Length: 12\r\n\r\n", 0, 12, false},
      {"a length in other case, with spaces", "POST / HTTP/1.1\r\ncontent-LENGTH:   7  \r\n\r\n", 0, 7, false},
      {"the same length twice", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\n", 0, 3, false},
      {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 0, -1, true},
      {"lines ended by LF alone", "POST / HTTP/1.1\nContent-Length: 5\n\r\n", 0, 5, false},
      {"100 header lines", "GET / HTTP/1.1\r\n" + hundred + "\r\n", 0, -1, false},
      {"101 header lines", "GET / HTTP/1.1\r\nX: y\r\n" + hundred + "\r\n", 431, -1, false},
      {"both body headers", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 400, -1, false},
      {"two different lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", 400, -1, false},
      {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -3\r\n\r\n", 400, -1, false},
      {"a length with a sign", "POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\n", 400, -1, false},
      {"a list of lengths", "POST / HTTP/1.1\r\nContent-Length: 3, 3\r\n\r\n", 400, -1, false},
      {"a length too long for any number", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400, -1,
       false},
  };
  for (const Case& c : cases) {
    const auto check = CheckHead(c.head);
    EXPECT_EQ(check.refusal, c.refusal) << c.what;
    // A refused head is judged by its refusal code alone, and nothing else of its check is
    // compared.
    if (c.refusal != 0) continue;
    EXPECT_EQ(check.content_length.has_value(), c.length >= 0) << c.what;
    // The value is compared only when a length is expected and present, so a missing one fails
    // once above and is never dereferenced here.
    if (c.length >= 0 && check.content_length) {
      EXPECT_EQ(*check.content_length, static_cast<unsigned long long>(c.length)) << c.what;
    }
    EXPECT_EQ(check.chunked, c.chunked) << c.what;
  }
}

}  // namespace
