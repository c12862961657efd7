// Short notification sounds, by resource id.
#pragma once

#include "platform/types.h"

namespace platform {

class Sound {
 public:
  virtual ~Sound() = default;
  // Plays asynchronously; silently nothing when there is no sound device or no such sound.
  virtual void Play(ResourceId sound) = 0;
};

}  // namespace platform
