#include "platform/gtk/bus_client.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/gtk/bus_folder.h"
#include "platform/gtk/trace.h"
#include "platform/unique_fd.h"

namespace platform::gtk::bus {

namespace {

// Longer than the server's own wait for its UI thread, so that its "failed" still arrives.
constexpr std::chrono::seconds kReplyTimeout{6};

bool ProcessIsGone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

UniqueFd Connect(const std::string& folder, int pid) {
  const std::string path = SocketPath(folder, pid);
  const auto address = SocketAddress(path);
  if (!address) return {};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  // Bounds connect() too, should the server's backlog be full.
  const timeval limit{static_cast<time_t>(kReplyTimeout.count()), 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) return fd;
  // Nobody listens: a socket left behind by a dead process. A live one may be between bind and
  // listen, so its socket stays.
  if (errno == ECONNREFUSED && ProcessIsGone(pid) && ::unlink(path.c_str()) == 0) {
    Trace({"bus", "stale-socket", path});
  }
  return {};
}

// The socket must be served by the very process it is named after, running as this user.
bool IsServedBy(const UniqueFd& fd, int pid) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  if (peer.uid == ::getuid() && peer.pid == pid) return true;
  Trace({"bus", "rejected-peer", std::to_string(peer.uid), std::to_string(peer.pid)});
  return false;
}

}  // namespace

std::optional<std::string> CallInstance(const std::string& folder, int pid, const Request& request) {
  const UniqueFd fd = Connect(folder, pid);
  if (!fd || !IsServedBy(fd, pid) || !WriteFrame(fd.get(), EncodeRequest(request))) return std::nullopt;
  auto reply = ReadFrame(fd.get(), std::chrono::steady_clock::now() + kReplyTimeout);
  if (!reply || reply->kind != FrameKind::kReplyOk) return std::nullopt;
  return std::move(reply->payload);
}

}  // namespace platform::gtk::bus
