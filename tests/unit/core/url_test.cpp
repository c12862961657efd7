/*
 * Checks that SplitUrl gives the scheme, host, port and object a request needs, with default ports
 * and "/" filled in, and refuses what it cannot split.
 */
#include "core/url.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

TEST(SplitUrl, SplitsWhatAConnectionAndARequestNeed) {
  const struct {
    const char* url;
    const char* scheme;
    const char* host;
    int port;
    const char* object;
  } cases[] = {
      {"http://127.0.0.1:8080/chat/win/v.php?v=1.0.1.2", "http", "127.0.0.1", 8080, "/chat/win/v.php?v=1.0.1.2"},
      {"http://host", "http", "host", 80, "/"},
      {"https://host/a", "https", "host", 443, "/a"},
      {"HTTP://host?x=1", "http", "host", 80, "/?x=1"},
      {"http://user:pw@host:81/p", "http", "host", 81, "/p"},  // credentials are not used
      {"http://[::1]:9000/p#frag", "http", "[::1]", 9000, "/p"},  // no fragment on the wire
  };
  for (const auto& c : cases) {
    const auto parts = SplitUrl(c.url);
    // ASSERT, not EXPECT: the lines below dereference parts.
    ASSERT_TRUE(parts) << c.url;
    EXPECT_EQ(parts->scheme, c.scheme) << c.url;
    EXPECT_EQ(parts->host, c.host) << c.url;
    EXPECT_EQ(parts->port, c.port) << c.url;
    EXPECT_EQ(parts->object, c.object) << c.url;
  }
}

TEST(SplitUrl, RefusesAddressesItCannotSplit) {
  // Refused: no scheme, schemes besides http and https, an empty host, port 0 or above 65535, a
  // non-digit port and an unclosed bracket.
  for (const char* url : {"127.0.0.1/chat", "ftp://host/x", "http://", "http://:80/", "http://host:0/",
                          "http://host:65536/", "http://host:8a/", "http://[::1/", "javascript:alert(1)"}) {
    EXPECT_FALSE(SplitUrl(url)) << url;
  }
}

}  // namespace
}  // namespace quenta
