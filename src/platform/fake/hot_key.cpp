#include "platform/fake/hot_key.h"

namespace platform::fake {

bool FakeHotKeyHub::Press() {
  if (!holder_pid_ || !on_pressed_) return false;
  on_pressed_(holder_id_);
  return true;
}

FakeHotKey::~FakeHotKey() {
  if (hub_.holder_pid_ == pid_) Unregister(hub_.holder_id_);
}

bool FakeHotKey::Register(int id, KeyChord, std::function<void(int)> on_pressed) {
  if (hub_.holder_pid_ && hub_.holder_pid_ != pid_) return false;
  hub_.holder_pid_ = pid_;
  hub_.holder_id_ = id;
  hub_.on_pressed_ = std::move(on_pressed);
  return true;
}

void FakeHotKey::Unregister(int id) {
  if (hub_.holder_pid_ != pid_ || hub_.holder_id_ != id) return;
  hub_.holder_pid_ = 0;
  hub_.holder_id_ = 0;
  hub_.on_pressed_ = nullptr;
}

}  // namespace platform::fake
