// One hot key holder per fake world, as the desktop allows only one.
#pragma once

#include <functional>
#include <map>

#include "platform/hot_key.h"

namespace platform::fake {

class FakeHotKeyHub {
 public:
  // Presses the chord: the holder's callback runs. False when nobody holds it.
  bool Press();
  int holder() const { return holder_pid_; }

 private:
  friend class FakeHotKey;
  int holder_pid_ = 0;
  int holder_id_ = 0;
  std::function<void(int)> on_pressed_;
};

class FakeHotKey final : public HotKey {
 public:
  FakeHotKey(FakeHotKeyHub& hub, int pid) : hub_(hub), pid_(pid) {}
  ~FakeHotKey() override;

  bool Register(int id, KeyChord chord, std::function<void(int id)> on_pressed) override;
  void Unregister(int id) override;

 private:
  FakeHotKeyHub& hub_;
  int pid_;
};

}  // namespace platform::fake
