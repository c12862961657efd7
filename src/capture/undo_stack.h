// The selection's pictures before the last strokes, newest last; at most three are kept.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/types.h"

namespace quenta {

class UndoStack {
 public:
  static constexpr std::size_t kDepth = 3;

  // Keeps 'before'; when three are kept already the oldest is dropped first.
  void Push(platform::Image before);
  // The newest state, which leaves the stack; nothing when the stack is empty.
  std::optional<platform::Image> TakeNewest();
  void Clear() { states_.clear(); }
  std::size_t size() const { return states_.size(); }

 private:
  std::deque<platform::Image> states_;
};

}  // namespace quenta
