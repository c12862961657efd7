/*
 * Derives every client folder from the program file's path by appending fixed names to its folder,
 * and builds the hand-off file names below the user folder.
 */
#include "core/folders.h"

namespace quenta {

ClientFolders ClientFolders::ForProgram(std::string_view program_path) {
  ClientFolders folders;
  const std::size_t slash = program_path.rfind('/');
  // "/opt/q/client" gives program "/opt/q/" and res "/opt/q/res/"; a bare name with no '/' gives
  // "./".
  folders.program = slash == std::string_view::npos ? std::string("./") : std::string(program_path.substr(0, slash + 1));
  folders.res = folders.program + "res/";
  folders.config = folders.program + "config/";
  folders.setup = folders.program + "setUp/";
  folders.user = folders.program + "user/";
  folders.temp = folders.program + "temp/";
  folders.temp_screenshot = folders.temp + "screenshot/";
  folders.temp_user = folders.temp + "user/";
  folders.temp_msg = folders.temp + "msg/";
  folders.log = folders.program + "log/";
  return folders;
}

bool IsSafeNamePart(std::string_view value) {
  // Rejecting '/' and the two dot names keeps the value within one folder level; NUL is rejected
  // because the C file calls end a name at the first NUL.
  return value != "." && value != ".." && value.find('/') == std::string_view::npos &&
         value.find('\0') == std::string_view::npos;
}

std::string FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ContactHandOffFile(const ClientFolders& folders, std::string_view user_id) {
  const std::string id(user_id);
  // User id "7" gives the user folder followed by "7/touid_7.txt".
  return folders.user + id + "/touid_" + id + ".txt";
}

std::string CaptureHandOffFile(const ClientFolders& folders) { return folders.user + "cutjpg_path.txt"; }

}  // namespace quenta
