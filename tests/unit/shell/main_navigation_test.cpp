#include "shell/main_navigation.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

TEST(MainNavigationTest, FirstMatchingRuleDecides) {
  const std::string login = "/opt/quenta/res/quenta_azb_login.html";
  const std::string login_url = "file:///opt/quenta/res/quenta_azb_login.html?server=x";
  const std::string server = "http://127.0.0.1:18080";
  const std::string member = server + "/chat/member/profile.html?id=3";
  const std::string chat = server + "/chat/win/quentawin.html?SS_ID=ab";
  using N = MainNavigation;
  const struct {
    std::string url;
    bool logged_in;
    bool has_user;
    MainNavigation expected;
  } cases[] = {
      {login_url, false, false, N::kAllow},
      {login_url, true, true, N::kCancel},  // no way back to the login page after login
      {member, true, false, N::kCancelNoUserWithNotice},
      {member, true, true, N::kAllow},
      {server + "/chat/member/a%20b.html", true, true, N::kAllow},       // an escape in a real page's name
      {server + "/chat/member/%2e%2e/%2e%2e/res/x", true, true, N::kCancel},  // an escaped climb out
      {chat, false, false, N::kCancelNoUser},
      {chat, true, true, N::kAllow},
      {"javascript:void(0)", false, false, N::kAllow},
      {"JavaScript:void(0)", true, true, N::kAllow},
      {"http://evil.example/?next=javascript:x", true, true, N::kCancel},
      {"http://evil.example/?u=" + chat, true, true, N::kCancel},      // mentions the server only
      {"http://evil.example/?p=" + login_url, false, false, N::kCancel},
      {server + "/about/quenta/", true, true, N::kCancel},               // the service, but no page of ours
      {"https://example.com/", true, true, N::kCancel},
  };
  for (const auto& c : cases) {
    const MainNavigationContext context{login, server, c.logged_in, c.has_user};
    EXPECT_EQ(DecideMainNavigation(c.url, context), c.expected) << c.url;
  }
}

}  // namespace
}  // namespace quenta
