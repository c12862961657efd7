/*
 * Post appends under the mutex and wakes Run. Run takes one task at a time and calls it with the
 * lock released, so a task may Post more. RunPending drains the queue as it is at the moment of
 * the call.
 */
#include "integration/platform/support/queue_ui.h"

namespace quenta::test {

void QueueUi::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.notify_one();
}

void QueueUi::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [this] { return quitting_ || !tasks_.empty(); });
      // Once Quit has been called, tasks still queued are left unrun.
      if (quitting_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void QueueUi::Quit() {
  std::lock_guard lock(mutex_);
  quitting_ = true;
  posted_.notify_one();
}

int QueueUi::RunPending() {
  std::deque<std::function<void()>> waiting;
  {
    std::lock_guard lock(mutex_);
    // Swapping leaves tasks posted while these run for a later call.
    waiting.swap(tasks_);
  }
  for (auto& task : waiting) task();
  return static_cast<int>(waiting.size());
}

}  // namespace quenta::test
