#include "shell/main_navigation.h"

#include "core/text.h"
#include "shell/address_match.h"

namespace quenta {

MainNavigation DecideMainNavigation(const std::string& url, const MainNavigationContext& context) {
  if (IsLocalPage(url, context.login_page)) {
    return context.logged_in ? MainNavigation::kCancel : MainNavigation::kAllow;
  }
  if (IsServerAddress(url, context.server_base, "/chat/member/")) {
    return context.has_user ? MainNavigation::kAllow : MainNavigation::kCancelNoUserWithNotice;
  }
  if (IsServerAddress(url, context.server_base, "/chat/win/")) {
    return context.has_user ? MainNavigation::kAllow : MainNavigation::kCancelNoUser;
  }
  // A script address runs in the page that is shown; an address that merely mentions one is not.
  if (AsciiLower(url.substr(0, 11)) == "javascript:") return MainNavigation::kAllow;
  return MainNavigation::kCancel;
}

}  // namespace quenta
