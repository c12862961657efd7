// A global hot key, held by one program at a time.
#pragma once

#include <functional>

namespace platform {

struct KeyChord {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  char letter = 0;  // 'a'..'z'
};

class HotKey {
 public:
  virtual ~HotKey() = default;

  // False when another program holds the chord.
  virtual bool Register(int id, KeyChord chord, std::function<void(int id)> on_pressed) = 0;
  virtual void Unregister(int id) = 0;
};

}  // namespace platform
