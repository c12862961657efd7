#include "platform/fake/keyring.h"

namespace platform::fake {

std::optional<std::string> FakeKeyring::SealingKey(std::string_view name, std::size_t size) {
  if (!usable_) return std::nullopt;
  const auto it = keys_.find(name);
  if (it != keys_.end()) return it->second;
  // Distinct keys after a reset, so a forgotten key really cannot open old seals.
  std::string key(size, static_cast<char>(next_byte_++));
  keys_.emplace(std::string(name), key);
  return key;
}

}  // namespace platform::fake
