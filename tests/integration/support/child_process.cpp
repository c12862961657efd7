/*
 * Runs a program as a child whose stdin and stdout are pipes, so a test can write lines to it and
 * read its output line by line. ReadLine buffers partial reads in pending_ between calls. Wait
 * closes the input, reaps the child and keeps its exit code. Kill sends SIGKILL and then waits.
 * OutputOf reads until the output ends or a read times out, then waits.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace test_support {

namespace {

struct Pipe {
  platform::UniqueFd read;
  platform::UniqueFd write;
};

Pipe MakePipe() {
  int fds[2];
  // O_CLOEXEC on both ends closes the child's copies at exec, leaving only the descriptors dup2'd
  // onto 0 and 1. On failure an empty Pipe is returned, which the constructor tests.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  return {platform::UniqueFd(fds[0]), platform::UniqueFd(fds[1])};
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& program) {
  Pipe input = MakePipe();
  Pipe output = MakePipe();
  // Returns without starting a child when either pipe failed or argv is empty.
  if (!input.read || !output.read || argv.empty()) return;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.write.get(), STDOUT_FILENO);
  // An empty program makes posix_spawnp search PATH for argv[0]. Otherwise the given path is run,
  // with argv as its arguments.
  const int spawned = program.empty()
                          ? posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ)
                          : posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ);
  if (spawned != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent keeps only the write end of the child's stdin and the read end of its stdout. The
  // other two ends close when the local Pipes go out of scope, so the child sees end of input once
  // input_ is closed.
  input_ = std::move(input.write);
  output_ = std::move(output.read);
}

std::optional<std::string> ChildProcess::ReadLine(int timeout_ms) {
  // Reads 256-byte chunks until a newline is buffered; bytes after it stay in pending_ for the
  // next call. A timeout returns nullopt. At end of output, any unterminated rest is returned
  // once, then nullopt.
  while (pending_.find('\n') == std::string::npos) {
    pollfd readable{output_.get(), POLLIN, 0};
    if (!output_ || ::poll(&readable, 1, timeout_ms) <= 0) return std::nullopt;
    char buffer[256];
    const ssize_t got = ::read(output_.get(), buffer, sizeof buffer);
    if (got <= 0) {
      output_ended_ = true;
      return pending_.empty() ? std::nullopt : std::optional(std::exchange(pending_, {}));
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t end = pending_.find('\n');
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return line;
}

void ChildProcess::WriteLine(std::string_view line) {
  const std::string text = std::string(line) + '\n';
  // One write call; its result is ignored.
  [[maybe_unused]] const ssize_t written = ::write(input_.get(), text.data(), text.size());
}

int ChildProcess::Wait() {
  // Closing the child's stdin first lets a child that reads until end of input finish instead of
  // blocking the waitpid below.
  CloseInput();
  if (pid_ > 0) {
    int status = 0;
    // exit_status_ changes only on a normal exit, so a killed child keeps the earlier value.
    // Setting pid_ to -1 keeps a second Wait or Kill from waiting or signalling again.
    if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
    pid_ = -1;
  }
  return exit_status_;
}

void ChildProcess::Kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
  Wait();
}

std::string OutputOf(const std::vector<std::string>& argv) {
  ChildProcess child(argv);
  std::string output;
  while (const std::optional<std::string> line = child.ReadLine()) output += *line + "\n";
  child.Wait();
  return output;
}

}  // namespace test_support
