/*
 * Keeps up to kDepth earlier pictures in a deque, dropping the oldest when full and handing back
 * the newest first.
 */
#include "capture/undo_stack.h"

#include <utility>

namespace quenta {

void UndoStack::Push(platform::Image before) {
  if (states_.size() >= kDepth) states_.pop_front();
  states_.push_back(std::move(before));
}

std::optional<platform::Image> UndoStack::TakeNewest() {
  if (states_.empty()) return std::nullopt;
  platform::Image newest = std::move(states_.back());
  states_.pop_back();
  return newest;
}

}  // namespace quenta
