// A program started by a test, its standard input and output piped to the test. A child still
// running when its object goes (a failed test's helper) is killed, so none outlives its test.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace test_support {

class ChildProcess {
 public:
  // argv[0] is a path, or a name looked up in PATH. When program is given, that file runs and
  // argv[0] is only the name it sees.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::string& program = {});
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_ > 0 ? pid_ : 0; }

  // The next line of output without its line end. Nothing once the output has ended, or when
  // nothing came for timeout_ms, so that a hung child fails a test instead of stopping it.
  std::optional<std::string> ReadLine(int timeout_ms = 20000);
  // True once ReadLine has seen the end of the output: the child has exited.
  bool output_ended() const { return output_ended_; }
  void WriteLine(std::string_view line);
  // Ends the child's input, which tells a waiting child to finish.
  void CloseInput() { input_.Reset(); }

  // Waits for the child to end; its exit status, or -1 when it did not exit normally.
  int Wait();
  // Ends it now and waits for it.
  void Kill();

 private:
  pid_t pid_ = -1;
  int exit_status_ = -1;
  platform::UniqueFd input_;
  platform::UniqueFd output_;
  std::string pending_;
  bool output_ended_ = false;
};

// Runs a program to its end and returns everything it wrote to standard output.
std::string OutputOf(const std::vector<std::string>& argv);

}  // namespace test_support
