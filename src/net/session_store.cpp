/*
 * Keeps the users list and the presence files in step for logins. InvokeUserLogin rewrites the
 * list with the user first and then takes that user's presence file. CheckUserFree only tests a
 * file without keeping it, and MakeCookieListScript turns the list and the user photos into the
 * login page's script call. The vector is shared with its owner, and files are written through the
 * sealer.
 */
#include "net/session_store.h"

#include <algorithm>

#include "core/files.h"
#include "core/folders.h"
#include "core/script_call.h"
#include "net/users_list.h"
#include "platform/redact.h"

namespace quenta {

namespace {

bool IsJpegName(std::string_view name) {
  // Only the last four characters count, in any case: "Me.JPG" matches, and a name shorter than
  // four characters never does.
  if (name.size() < 4) return false;
  std::string extension(name.substr(name.size() - 4));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return extension == ".jpg";
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += separator;
    joined += parts[i];
  }
  return joined;
}

}  // namespace

// Only the first "%s" is replaced; a pattern without one comes back unchanged.
std::string FormatPattern(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string CSessionStore::PresencePath(const std::string& user_folder, std::string_view user_id,
                                        std::string_view presence_pattern) {
  // user_folder must end in '/': folder "u/", id "42" and pattern "%s.txt" give "u/42/42.txt".
  return user_folder + std::string(user_id) + "/" + FormatPattern(presence_pattern, user_id);
}

int CSessionStore::InvokeUserLogin(const std::string& skip_save, std::string& user_id, const std::string& password,
                                   const std::string& remember, const std::string& config_folder,
                                   const std::string& user_folder, std::string_view presence_pattern,
                                   const std::string& list_file_name, const std::string& nickname) {
  user_id.erase(std::remove(user_id.begin(), user_id.end(), ' '), user_id.end());
  if (!IsSafeNamePart(user_id)) {
    // Refused the way a presence file that cannot be opened is refused.
    util_.WriteLog("InvokeUserLogin 打开infotxt 失败！code:100");
    return 0;
  }
  const std::string presence_path = PresencePath(user_folder, user_id, presence_pattern);
  util_.EnsureFolder(user_folder, true);
  util_.EnsureFolder(user_folder + user_id + "/", true);

  if (skip_save.empty()) {
    // An empty id that the name check let through counts as success, with no list line written and
    // no presence file taken.
    if (user_id.empty()) return 1;
    util_.EnsureFolder(config_folder, true);
    // Works on a copy: this user's old line is removed and the new one goes to the front, so the
    // list is ordered by last login.
    std::vector<std::string> updated = users_list_;
    if (const int index = FindUser(user_id); index >= 0) updated.erase(updated.begin() + index);
    // With remember "0" the password is left out of the stored line.
    const UsersListLine line{user_id, remember == "0" ? std::string() : password, remember, nickname};
    updated.insert(updated.begin(), FormatUsersListLine(line));
    if (!quenta::SaveUsersList(config_folder + list_file_name, updated, sealer_)) {
      // The list in memory stays as it was, like the file.
      util_.WriteLog("InvokeUserLogin 打开configpath + userinfoName失败！code:101");
      return -1;
    }
    users_list_ = std::move(updated);
  }

  // Taken after the save, so a login refused here still leaves the user at the top of the saved
  // list.
  if (!presence_.Take(presence_path)) {
    util_.WriteLog("InvokeUserLogin 打开infotxt 失败！code:100");
    return 0;
  }
  return 1;
}

int CSessionStore::FindUser(std::string_view user_id) const {
  for (std::size_t i = 0; i < users_list_.size(); ++i) {
    if (UsersListKey(users_list_[i]) == user_id) return static_cast<int>(i);
  }
  return -1;
}

void CSessionStore::DeleteUserInfo(std::string_view user_id, const std::string& path) {
  const int index = FindUser(user_id);
  if (index < 0) return;
  users_list_.erase(users_list_.begin() + index);
  // The save's result is not checked; the line is gone from memory either way.
  SaveUsersList(path);
}

bool CSessionStore::CheckUserFree(std::string_view user_id, const std::string& user_folder,
                                  std::string_view presence_pattern) const {
  if (!IsSafeNamePart(user_id)) return true;
  return PresenceFile::IsFree(PresencePath(user_folder, user_id, presence_pattern));
}

std::string CSessionStore::MakeCookieListScript(const CookieListValues& values, bool hide_passwords) const {
  std::vector<std::string> photos;
  for (const auto& name : ListFolder(values.temp_user_folder)) {
    if (IsJpegName(name)) photos.push_back(values.temp_user_folder + name);
  }
  std::vector<std::string> lines = users_list_;
  if (hide_passwords) {
    for (std::string& line : lines) {
      auto parsed = ParseUsersListLine(line);
      // Lines that do not parse or hold no password stay as they are.
      if (!parsed || parsed->password.empty()) continue;
      parsed->password = platform::kRedacted;
      line = FormatUsersListLine(*parsed);
    }
  }
  const std::string users = Joined(lines, "+");
  const std::string photo_list = Joined(photos, "?");
  // Users are joined with "+" and photo paths with "?", and each flag becomes "1" or "0".
  return ScriptCall("initCookieList", {users, values.autorun ? "1" : "0", photo_list, values.startup_login_text,
                                       values.version, values.update_available ? "1" : "0"});
}

bool CSessionStore::SaveUsersList(const std::string& path) const {
  return quenta::SaveUsersList(path, users_list_, sealer_);
}

}  // namespace quenta
