#include "integration/platform/support/bus_peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quenta::test {

namespace {

// Far above anything the peer needs, even behind its 5-second wait for a blocked UI thread.
constexpr int kHungAfterMs = 20000;

}  // namespace

BusPeerProcess::BusPeerProcess(const std::string& title) {
  int to_peer[2];
  int from_peer[2];
  if (::pipe2(to_peer, O_CLOEXEC) != 0) return;
  if (::pipe2(from_peer, O_CLOEXEC) != 0) {
    ::close(to_peer[0]);
    ::close(to_peer[1]);
    return;
  }
  const platform::UniqueFd peer_stdin(to_peer[0]);
  const platform::UniqueFd peer_stdout(from_peer[1]);
  to_peer_.Reset(to_peer[1]);
  from_peer_.Reset(from_peer[0]);
  process_.emplace(BUS_PEER_PATH, std::vector<std::string>{"bus_peer", title}, peer_stdin.get(), peer_stdout.get());
}

std::optional<std::string> BusPeerProcess::NextLine() {
  for (;;) {
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd readable{from_peer_.get(), POLLIN, 0};
    if (::poll(&readable, 1, kHungAfterMs) <= 0) return std::nullopt;
    char buffer[256];
    const ssize_t got = ::read(from_peer_.get(), buffer, sizeof buffer);
    if (got <= 0) {
      ended_ = true;
      return std::nullopt;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

void BusPeerProcess::Command(std::string_view line) {
  const std::string command = std::string(line) + '\n';
  [[maybe_unused]] const ssize_t written = ::write(to_peer_.get(), command.data(), command.size());
}

int BusPeerProcess::Finish() {
  if (!process_) return -1;
  to_peer_.Reset();
  while (NextLine()) {
  }
  // A peer that hangs instead of exiting is killed rather than waited for.
  if (!ended_) process_->Kill();
  return process_->Wait();
}

}  // namespace quenta::test
