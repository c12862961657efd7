// Records the sounds played.
#pragma once

#include <vector>

#include "platform/sound.h"

namespace platform::fake {

// Plays are kept in order, repeats included. Clear lets a test check only the sounds that come
// after it.
class FakeSound final : public Sound {
 public:
  void Play(ResourceId sound) override { played_.push_back(sound); }
  const std::vector<ResourceId>& played() const { return played_; }
  void Clear() { played_.clear(); }

 private:
  std::vector<ResourceId> played_;
};

}  // namespace platform::fake
