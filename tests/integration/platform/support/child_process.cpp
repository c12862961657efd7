/*
 * Starts a test's program with posix_spawn, optionally putting given descriptors in place of its
 * stdin and stdout. It keeps the pid until Kill or Wait reaps it. reaped_ stops a second waitpid
 * or kill on a pid that may already be reused.
 */
#include "integration/platform/support/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace quenta::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, int stdin_fd,
                           int stdout_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  // The arguments are copied because argv needs non-const char pointers that outlive the spawn
  // call.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // When the spawn fails, pid_ stays 0, and Kill and Wait then do nothing.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

void ChildProcess::Kill() {
  if (pid_ == 0 || reaped_) return;
  ::kill(pid_, SIGKILL);
  Wait();
}

int ChildProcess::Wait() {
  // status_ keeps its last value, 0 at first, when there is no child or waitpid fails.
  if (pid_ != 0 && !reaped_ && ::waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
  return status_;
}

}  // namespace quenta::test
