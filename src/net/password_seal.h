// Remembered passwords never reach the users list file in the clear: the file holds a sealed value
// (secret-key authenticated encryption) whose key lives in the user's key store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/keyring.h"

namespace quenta {

class PasswordSealer {
 public:
  explicit PasswordSealer(platform::Keyring& keyring) : keyring_(keyring) {}

  // The sealed form of a password (the empty text stays empty); nothing when no key is usable.
  std::optional<std::string> Seal(std::string_view password);
  // A sealed field opened; a field that is not sealed is an old clear-text password and comes back
  // as it is. A seal that no longer opens (the key is gone) gives the empty text.
  std::string Open(std::string_view field);

  static bool IsSealed(std::string_view field);

 private:
  std::optional<std::string> Key();

  platform::Keyring& keyring_;
};

}  // namespace quenta
