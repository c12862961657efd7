// Results of the calls the bus server hands to the UI thread, on their way back to the server's
// loop. Shared with the UI tasks, which may finish after the server has stopped: such a result
// then goes nowhere.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace platform::gtk::bus {

class UiCallResults {
 public:
  // The result of call, nothing when it failed.
  using Result = std::pair<std::uint64_t, std::optional<std::int64_t>>;

  // Nothing when its event descriptor cannot be made.
  static std::shared_ptr<UiCallResults> Make();

  // Readable while results wait to be taken.
  int fd() const { return event_.get(); }
  // From any thread.
  void Put(std::uint64_t call, std::optional<std::int64_t> result);
  // The results put since the last Take, in order.
  std::vector<Result> Take();

 private:
  explicit UiCallResults(UniqueFd event) : event_(std::move(event)) {}

  const UniqueFd event_;
  std::recursive_mutex mutex_;
  std::vector<Result> results_;  // guarded by mutex_
};

}  // namespace platform::gtk::bus
