// CSessionStore: the remembered users of this computer (the users list) and the presence files
// that tell whether a user is already logged in here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/client_util.h"
#include "net/password_seal.h"
#include "net/presence_file.h"

namespace quenta {

// What the login page gets besides the users list.
struct CookieListValues {
  bool autorun = false;
  std::string temp_user_folder;    // the user photos ("*.jpg") are listed from here
  std::string startup_login_text;  // myuid&touid&uk of a hand-off, or empty
  std::string version;
  bool update_available = false;
};

class CSessionStore {
 public:
  // users_list is owned by the main window; the store edits it in place.
  CSessionStore(std::vector<std::string>& users_list, CClientUtil& util, PasswordSealer& sealer)
      : users_list_(users_list), util_(util), sealer_(sealer) {}

  // Records a login: 1 on success, 0 when the presence file cannot be taken (also for a user id
  // that would leave its folder), -1 when the users list file cannot be written. user_id loses its
  // spaces in place. With a non-empty skip_save only the presence file is taken.
  int InvokeUserLogin(const std::string& skip_save, std::string& user_id, const std::string& password,
                      const std::string& remember, const std::string& config_folder, const std::string& user_folder,
                      std::string_view presence_pattern, const std::string& list_file_name,
                      const std::string& nickname);

  // Index of the first line whose key is user_id, or -1.
  int FindUser(std::string_view user_id) const;

  // Removes user_id's line and rewrites the file at path; nothing happens for an unknown user id.
  void DeleteUserInfo(std::string_view user_id, const std::string& path);

  // True when the user's presence file does not exist or nobody holds it. A user id that would
  // leave its folder names no presence file anybody could hold: free.
  bool CheckUserFree(std::string_view user_id, const std::string& user_folder, std::string_view presence_pattern) const;

  // The initCookieList(...) call that fills the login page; with hide_passwords, the same with every
  // remembered password shown as "***" (for what is traced of it).
  std::string MakeCookieListScript(const CookieListValues& values, bool hide_passwords = false) const;

  // Writes the users list to path (passwords sealed, the file replaced as a whole).
  bool SaveUsersList(const std::string& path) const;

  static std::string PresencePath(const std::string& user_folder, std::string_view user_id,
                                  std::string_view presence_pattern);

 private:
  std::vector<std::string>& users_list_;
  CClientUtil& util_;
  PasswordSealer& sealer_;
  PresenceFile presence_;
};

// pattern with its "%s" replaced by value.
std::string FormatPattern(std::string_view pattern, std::string_view value);

}  // namespace quenta
