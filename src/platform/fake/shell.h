// Records what the program opened and started.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace platform::fake {

struct StartedProgram {
  std::string program;
  std::vector<std::string> args;
};

// Every call is recorded, in order, even when it reports failure.
class FakeShell final : public Shell {
 public:
  bool Open(std::string_view path_or_url) override {
    opened_.emplace_back(path_or_url);
    return succeed_;
  }
  bool StartProgram(std::string_view program, const std::vector<std::string>& args) override {
    // The argument list is copied, so the caller's vector may change afterwards.
    started_.push_back({std::string(program), args});
    return succeed_;
  }

  // Test side.
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<StartedProgram>& started() const { return started_; }
  // Permanent for this shell: both calls then return false but are still recorded.
  void FailEverything() { succeed_ = false; }

 private:
  std::vector<std::string> opened_;
  std::vector<StartedProgram> started_;
  bool succeed_ = true;
};

}  // namespace platform::fake
