// The folders below the program folder, and the check for values that become file names.
#pragma once

#include <string>
#include <string_view>

namespace quenta {

struct ClientFolders {
  std::string program;  // the program file's folder, with a trailing '/'
  std::string res;
  std::string config;
  std::string setup;
  std::string user;
  std::string temp;
  std::string temp_screenshot;
  std::string temp_user;
  std::string temp_msg;
  std::string log;

  // Folders for the program file at program_path (its folder keeps its case).
  static ClientFolders ForProgram(std::string_view program_path);
};

// The file through which a second start hands a contact to the instance that serves user_id.
std::string ContactHandOffFile(const ClientFolders& folders, std::string_view user_id);
// The file through which a screenshot taken from the hot key reaches the instance that was active.
std::string CaptureHandOffFile(const ClientFolders& folders);

// A value that becomes part of a file name (user, sender and contact ids) may not leave its
// folder: no '/', no NUL, not "." or "..".
bool IsSafeNamePart(std::string_view value);

// The program file's name without its folder.
std::string FileNameOf(std::string_view path);

}  // namespace quenta
