// Where the key that seals stored secrets lives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Keyring {
 public:
  virtual ~Keyring() = default;
  // The named key of exactly size bytes, created on first use; nothing when no key store is usable.
  virtual std::optional<std::string> SealingKey(std::string_view name, std::size_t size) = 0;
};

}  // namespace platform
