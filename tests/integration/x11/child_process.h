// A program started by a test, its standard input and output piped to the test.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace x11_test {

class ChildProcess {
 public:
  // argv[0] is a path, or a name looked up in PATH.
  explicit ChildProcess(const std::vector<std::string>& argv);
  // Stops the child if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line of output without its line end; nothing once the output has ended.
  std::optional<std::string> ReadLine();
  // Ends the child's input, which tells a waiting child to finish.
  void CloseInput() { input_.Reset(); }
  // The exit status, or -1 when the child did not exit normally.
  int Wait();
  // Ends a child that does not end by itself, and waits for it.
  void Stop();

 private:
  pid_t pid_ = -1;
  platform::UniqueFd input_;
  platform::UniqueFd output_;
  std::string pending_;
};

// Runs a program to its end and returns everything it wrote to standard output.
std::string OutputOf(const std::vector<std::string>& argv);

}  // namespace x11_test
