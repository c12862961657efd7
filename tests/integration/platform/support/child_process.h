// A program started for a test, killed and reaped at the end of it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quenta::test {

class ChildProcess {
 public:
  // Starts program with args (args[0] is the name it sees); its stdin and stdout become the given
  // descriptors when they are not -1.
  ChildProcess(const std::string& program, const std::vector<std::string>& args, int stdin_fd = -1,
               int stdout_fd = -1);
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // 0 when the program could not be started.
  pid_t pid() const { return pid_; }
  // Kills it now (if it still runs) and reaps it, so that its pid is free again.
  void Kill();
  // Waits until it ends; its wait status.
  int Wait();

 private:
  pid_t pid_ = 0;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace quenta::test
