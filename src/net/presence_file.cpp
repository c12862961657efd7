#include "net/presence_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/files.h"

namespace quenta {

bool PresenceFile::Take(const std::string& path) {
  if (fd_ && path == path_) {
    const int emptied = ::ftruncate(fd_.get(), 0);
    static_cast<void>(emptied);  // held either way; its content is never read
    return true;
  }
  platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // Emptied only once it is ours, so a holder's file is never touched.
  if (::ftruncate(fd.get(), 0) != 0) return false;
  fd_ = std::move(fd);
  path_ = path;
  return true;
}

bool PresenceFile::IsFree(const std::string& path) {
  if (!PathExists(path)) return true;
  platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  return fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace quenta
