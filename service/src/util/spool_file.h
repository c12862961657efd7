// A request body kept in a file while it comes, instead of in memory. The file has no name from
// the start (it is unlinked at once), so it goes with its descriptor whatever happens.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/unique_fd.h"
#include "util/result.h"

namespace quenta::service {

// The bytes of a file mapped for reading; the view lives as long as this.
class MappedBytes {
 public:
  MappedBytes() = default;
  MappedBytes(void* address, std::size_t size) : address_(address), size_(size) {}
  MappedBytes(MappedBytes&& other) noexcept
      : address_(std::exchange(other.address_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  MappedBytes& operator=(MappedBytes&&) = delete;
  MappedBytes(const MappedBytes&) = delete;
  ~MappedBytes();

  std::string_view view() const { return {static_cast<const char*>(address_), size_}; }

 private:
  void* address_ = nullptr;
  std::size_t size_ = 0;
};

class SpoolFile {
 public:
  // A new file in the folder (mode 0600 while it has a name).
  static Result<SpoolFile> Create(const std::filesystem::path& folder);

  bool Append(std::string_view bytes);
  // What was appended, mapped.
  Result<MappedBytes> Map() const;

 private:
  explicit SpoolFile(platform::UniqueFd fd) : fd_(std::move(fd)) {}

  platform::UniqueFd fd_;
  std::size_t size_ = 0;
};

}  // namespace quenta::service
