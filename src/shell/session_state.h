// What the main window knows of the logged-in user and the session; the login callback fills it
// and the synchronisation keeps it.
#pragma once

#include <string>

namespace quenta {

struct SessionState {
  std::string session_id;
  std::string login_marker;  // set once a user has logged in
  std::string account;       // the current user id
  std::string nickname;
  std::string member_number;
  std::string message_sound;
  std::string message_popup;
  std::string visitor_sound;
  std::string visitor_popup;
  std::string login_state;  // "ie_islogin": above 0 while the session lives
  std::string reconnect_mark = "0";
  std::string open_contact;
  std::string last_id;
  std::string own_id;
};

}  // namespace quenta
