/*
 * Reads and replaces whole files through POSIX descriptors, which platform::UniqueFd closes when
 * they go out of scope.
 */
#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/unique_fd.h"

namespace quenta::service {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // The type is checked with fstat on the descriptor already open, so the file checked is the file
  // read. A folder or a device gives nothing.
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes;
  // The size only reserves room. The loop reads until read returns 0, so a file that grows
  // meanwhile is still read to its end.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  // A name of its own, so that two writers of one file never mix their bytes.
  std::string temporary = path.string() + ".XXXXXX";
  {
    // mkostemp fills in the XXXXXX and creates the file in the target's folder, where rename can
    // replace the target in one step.
    const platform::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
      const ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      written = wrote > 0;
      if (written) done += static_cast<std::size_t>(wrote);
    }
    if (!written) {
      ::unlink(temporary.c_str());
      return false;
    }
  }
  // The descriptor was closed at the end of the block above, before the rename.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace quenta::service
