// The presence file of a logged-in user: held with an exclusive lock for the whole session, so
// that other instances see the user as taken. The kernel drops the lock when the holder dies.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace quenta {

class PresenceFile {
 public:
  // Creates or empties the file and locks it. A file already held by this object is kept. False
  // when another holder has it (or it cannot be made); the file held before is then kept too.
  bool Take(const std::string& path);
  const std::string& path() const { return path_; }

  // True when nothing exists at path or its lock can be taken (and is released again at once).
  static bool IsFree(const std::string& path);

 private:
  platform::UniqueFd fd_;
  std::string path_;
};

}  // namespace quenta
