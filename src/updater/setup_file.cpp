#include "updater/setup_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/folders.h"

namespace quenta::updater {

platform::UniqueFd CreateSetupFile(const std::string& setup_folder, const std::string& local_path) {
  if (setup_folder.empty() || setup_folder.back() != '/' || !local_path.starts_with(setup_folder)) return {};
  const std::string name = local_path.substr(setup_folder.size());
  if (name.empty() || !IsSafeNamePart(name)) return {};

  // Neither the folder nor the file may be a symbolic link: either would lead the bytes elsewhere.
  const std::string folder_path = setup_folder.substr(0, setup_folder.size() - 1);
  const platform::UniqueFd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return {};
  // Not blocking: a FIFO put in the file's place must not hold the updater.
  platform::UniqueFd file(
      ::openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  // Opened only once nobody else holds the file, so a setup file in use is left as it was.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 || ::ftruncate(file.get(), 0) != 0) return {};
  return file;
}

}  // namespace quenta::updater
