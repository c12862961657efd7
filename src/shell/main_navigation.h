// Where the main window's view may go: the login page before login, the service's member and chat
// pages after it, and nothing else.
#pragma once

#include <string>

namespace quenta {

enum class MainNavigation {
  kAllow,
  kCancel,
  // A service page without a logged-in user: cancelled and logged; the member pages also show the
  // disconnection notice.
  kCancelNoUser,
  kCancelNoUserWithNotice,
};

struct MainNavigationContext {
  std::string login_page;   // the local login page's path
  std::string server_base;  // the service's web server
  bool logged_in = false;   // the login marker is set
  bool has_user = false;    // the current user id is set
};

MainNavigation DecideMainNavigation(const std::string& url, const MainNavigationContext& context);

}  // namespace quenta
