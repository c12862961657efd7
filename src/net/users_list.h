// The users list file "usersinfo.txt": one line per remembered user, "user id:password:remember
// mark:nickname", the last login first, CR LF line ends. In memory the password is clear text (the
// login page gets it); on disk it is sealed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/password_seal.h"

namespace quenta {

struct UsersListLine {
  std::string user_id;
  std::string password;
  std::string remember;  // "0": the password is not kept
  std::string nickname;  // URL-encoded UTF-8, as the login page gave it
};

// The key of a line: its text before the first ':'; the empty text when it has no ':'.
std::string UsersListKey(std::string_view line);

// A line's fields. The password may itself hold ':' (nothing is escaped), so it is everything
// between the first ':' and the last two. Nothing for a line with fewer than three ':'.
std::optional<UsersListLine> ParseUsersListLine(std::string_view line);
std::string FormatUsersListLine(const UsersListLine& line);

// The lines of the file with their passwords opened; empty lines are skipped. Nothing when the file
// cannot be read.
std::optional<std::vector<std::string>> LoadUsersList(const std::string& path, PasswordSealer& sealer);

// Replaces the file with the lines, passwords sealed. A password that cannot be sealed is not
// written at all. False when the file cannot be written.
bool SaveUsersList(const std::string& path, const std::vector<std::string>& lines, PasswordSealer& sealer);

}  // namespace quenta
