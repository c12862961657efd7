// Owns one reference of a GObject, or any other toolkit value with its own free function (a GLib
// string, a cairo surface, a Pango font description).
#pragma once

#include <utility>

namespace platform::gtk {

template <typename T, auto Free>
class GPtr {
 public:
  GPtr() = default;
  explicit GPtr(T* pointer) : pointer_(pointer) {}
  GPtr(GPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  GPtr& operator=(GPtr&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.pointer_, nullptr));
    return *this;
  }
  GPtr(const GPtr&) = delete;
  GPtr& operator=(const GPtr&) = delete;
  ~GPtr() { Reset(); }

  T* get() const { return pointer_; }
  T* release() { return std::exchange(pointer_, nullptr); }
  explicit operator bool() const { return pointer_ != nullptr; }
  void Reset(T* pointer = nullptr) {
    if (pointer_) Free(pointer_);
    pointer_ = pointer;
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace platform::gtk
