/*
 * Starts a program found on PATH with its standard input and output on pipes, reads what it writes
 * line by line, and reaps or terminates it. Its standard error is inherited. The parent keeps only
 * the far end of each pipe; the child's ends close when the constructor returns. OutputOf runs a
 * program to completion and collects its whole output.
 */
#include "integration/x11/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace x11_test {

namespace {

struct Pipe {
  platform::UniqueFd read;
  platform::UniqueFd write;
};

Pipe MakePipe() {
  int fds[2];
  // O_CLOEXEC keeps these ends out of the child except where dup2 places them on stdin and stdout.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  return {platform::UniqueFd(fds[0]), platform::UniqueFd(fds[1])};
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  Pipe input = MakePipe();
  Pipe output = MakePipe();
  // With no pipes or no program, nothing is started and each later read sees end of input.
  if (!input.read || !output.read || argv.empty()) return;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.write.get(), STDOUT_FILENO);
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  input_ = std::move(input.write);
  output_ = std::move(output.read);
}

// A child still running when the test is over (a failed test's tray host) must not outlive it.
ChildProcess::~ChildProcess() { Stop(); }

std::optional<std::string> ChildProcess::ReadLine() {
  while (pending_.find('\n') == std::string::npos) {
    char buffer[256];
    const ssize_t got = output_ ? ::read(output_.get(), buffer, sizeof buffer) : 0;
    // At end of output a last line without a newline is still returned once; after that, nullopt.
    if (got <= 0) return pending_.empty() ? std::nullopt : std::optional(std::exchange(pending_, {}));
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t end = pending_.find('\n');
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return line;
}

int ChildProcess::Wait() {
  // Closing stdin first lets a child that reads until end of input finish instead of blocking the
  // wait.
  CloseInput();
  if (pid_ <= 0) return -1;
  int status = 0;
  const pid_t waited = ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child killed by a signal, Stop's included, yields -1 rather than an exit code.
  return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Stop() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  Wait();
}

std::string OutputOf(const std::vector<std::string>& argv) {
  ChildProcess child(argv);
  std::string output;
  while (const std::optional<std::string> line = child.ReadLine()) output += *line + "\n";
  child.Wait();
  return output;
}

}  // namespace x11_test
