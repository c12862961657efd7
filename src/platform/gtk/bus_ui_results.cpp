#include "platform/gtk/bus_ui_results.h"

#include <sys/eventfd.h>

namespace platform::gtk::bus {

std::shared_ptr<UiCallResults> UiCallResults::Make() {
  // An eventfd, not a pipe: it cannot fill up and block the UI thread, and writing to it never
  // raises SIGPIPE once the server has stopped reading.
  UniqueFd event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!event) return nullptr;
  return std::shared_ptr<UiCallResults>(new UiCallResults(std::move(event)));
}

void UiCallResults::Put(std::uint64_t call, std::optional<std::int64_t> result) {
  std::lock_guard lock(mutex_);
  results_.emplace_back(call, result);
  const eventfd_t one = 1;
  [[maybe_unused]] const int written = ::eventfd_write(event_.get(), one);
}

std::vector<UiCallResults::Result> UiCallResults::Take() {
  eventfd_t count = 0;
  [[maybe_unused]] const int read = ::eventfd_read(event_.get(), &count);
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

}  // namespace platform::gtk::bus
