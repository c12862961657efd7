// An in-memory key store; it can be made unusable to test what happens without one.
#pragma once

#include <map>
#include <string>

#include "platform/keyring.h"

namespace platform::fake {

class FakeKeyring final : public Keyring {
 public:
  std::optional<std::string> SealingKey(std::string_view name, std::size_t size) override;

  void MakeUnusable() { usable_ = false; }
  // Forgets every key, as a reset key store would.
  void Forget() { keys_.clear(); }

 private:
  std::map<std::string, std::string, std::less<>> keys_;
  bool usable_ = true;
  unsigned char next_byte_ = 1;
};

}  // namespace platform::fake
