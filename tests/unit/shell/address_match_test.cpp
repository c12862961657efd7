#include "shell/address_match.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

TEST(IsServerAddressTest, MatchesSchemeHostPortAndPathPrefix) {
  const char* server = "http://127.0.0.1:18080";
  const struct {
    const char* url;
    bool expected;
  } cases[] = {
      {"http://127.0.0.1:18080/chat/win/quentawin.html?SS_ID=ab", true},
      {"HTTP://127.0.0.1:18080/CHAT/WIN/x", true},                      // policies fold case
      {"http://127.0.0.1:18080/chat/member/profile.html", false},       // another prefix
      {"http://evil.example/?u=http://127.0.0.1:18080/chat/win/", false},  // only mentioned in the query
      {"http://127.0.0.1:18080@evil.example/chat/win/", false},         // credentials, other host
      {"http://127.0.0.1:18081/chat/win/", false},                      // other port
      {"https://127.0.0.1:18080/chat/win/", false},                     // other scheme
      {"http://127.0.0.1:18080/chat/win", false},                       // the folder itself is not under it
      {"http://127.0.0.1:18080/chat/win/../../member/x", false},        // resolved to /member/x, then compared
      {"http://127.0.0.1:18080/chat/win/%2e%2e/x", false},              // an escaped climb out of the prefix
      {"http://127.0.0.1:18080/chat/win/.%2E/%2e./chat/x", false},      // half-escaped dots climb too
      {"http://127.0.0.1:18080/res/../chat/win/x", true},               // resolved first: lands in the prefix
      {"http://127.0.0.1:18080/chat/./win/x", true},                    // a "." segment is no folder
      {"http://127.0.0.1:18080/chat/win/a%20b.html", true},             // an escaped space is a real page
      {"http://127.0.0.1:18080/%63hat/win/x", true},                    // an escaped letter is the letter
      {"http://127.0.0.1:18080/chat%2fwin/x", false},                   // an escaped slash, read as one or not
      {"http://127.0.0.1:18080/chat/win%2F..%2F..%2Fx", false},         // the same, upper-case
      {"http://127.0.0.1:18080/chat/win/..%5c..%5cx", false},           // an escaped backslash
      {"http://127.0.0.1:18080/chat/win/..\\x", false},                // a raw backslash
      {"http://127.0.0.1:18080/chat/win/../../../x", false},            // climbs above the root
      {"http://127.0.0.1:18080/chat/win/%zz", false},                   // a '%' that starts no escape
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsServerAddress(c.url, server, "/chat/win/"), c.expected) << c.url;
}

TEST(IsServerAddressTest, KeepsThePathOfTheServerBase) {
  EXPECT_TRUE(IsServerAddress("http://host/quenta/chat/win/a", "http://host/quenta/", "/chat/win/"));
  EXPECT_FALSE(IsServerAddress("http://host/chat/win/a", "http://host/quenta", "/chat/win/"));
  EXPECT_TRUE(IsServerAddress("http://host:80/chat/win/a", "http://host", "/chat/win/"));
}

TEST(IsLocalPageTest, MatchesTheWholeFilePath) {
  const char* page = "/opt/quenta/res/quenta_azb_login.html";
  const struct {
    const char* url;
    bool expected;
  } cases[] = {
      {"file:///opt/quenta/res/quenta_azb_login.html", true},
      {"file:///opt/quenta/res/quenta_azb_login.html?x=1#top", true},
      {"file://localhost/opt/quenta/res/quenta_azb_login.html", true},
      {"FILE:///OPT/quenta/res/QUENTA_AZB_LOGIN.html", true},
      {"file:///opt/quenta/res/quenta%5Fazb%5Flogin.html", true},
      {"file:///tmp/opt/quenta/res/quenta_azb_login.html", false},
      {"http://evil.example/opt/quenta/res/quenta_azb_login.html", false},
      {"http://evil.example/?p=file:///opt/quenta/res/quenta_azb_login.html", false},
      {"file:///opt/quenta/res/quenta_azb_login.html.evil", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLocalPage(c.url, page), c.expected) << c.url;
}

}  // namespace
}  // namespace quenta

namespace quenta {
namespace {

TEST(FileUrlTest, EncodesWhatIsNotPlainlyAPathAndRoundTrips) {
  EXPECT_EQ(FileUrl("/opt/quenta/res/xxhz.html"), "file:///opt/quenta/res/xxhz.html");
  EXPECT_EQ(FileUrl("/home/a b/#?%/页.html"), "file:///home/a%20b/%23%3F%25/%E9%A1%B5.html");
  for (const char* path : {"/opt/quenta/res/quenta_azb_login.html", "/home/a b/#?%/页.html"}) {
    EXPECT_TRUE(IsLocalPage(FileUrl(path), path)) << path;
  }
}

}  // namespace
}  // namespace quenta
