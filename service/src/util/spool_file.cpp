/*
 * Keeps a request body in an unnamed temporary file. Create makes the file, Append writes to it
 * and counts its size, and Map gives the bytes back read-only; they are unmapped when MappedBytes
 * is destroyed.
 */
#include "util/spool_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace quenta::service {

MappedBytes::~MappedBytes() {
  if (address_) ::munmap(address_, size_);
}

Result<SpoolFile> SpoolFile::Create(const std::filesystem::path& folder) {
  std::string name = (folder / ".incoming.XXXXXX").string();
  platform::UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return Failure{500, "cannot keep the body"};
  ::unlink(name.c_str());
  return SpoolFile(std::move(fd));
}

bool SpoolFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd_.get(), bytes.data(), bytes.size());
    // A write cut short by a signal is retried; a return of 0 or any other error stops the append.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    size_ += static_cast<std::size_t>(wrote);
  }
  return true;
}

Result<MappedBytes> SpoolFile::Map() const {
  // An empty body gets an empty MappedBytes without calling mmap, which refuses a length of 0.
  if (size_ == 0) return MappedBytes();
  void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
  if (address == MAP_FAILED) return Failure{500, "cannot read the body back"};
  return MappedBytes(address, size_);
}

}  // namespace quenta::service
