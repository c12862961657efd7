/*
 * Opens a Unix stream socket to a path and does blocking byte I/O on it, for tests that act as bus
 * peers. SendRaw chains ConnectRaw and Exchange, which writes, half-closes the writing side and
 * reads until the server closes. The lower calls can also be used one by one to stall or trickle a
 * request, with AnsweredOrClosed checking for a reply in between.
 */
#include "integration/platform/support/raw_bus_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace quenta::test {

platform::UniqueFd ConnectRaw(const std::string& path) {
  platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  const timeval limit{20, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  return fd;
}

void WriteRaw(const platform::UniqueFd& fd, const std::string& bytes) {
  [[maybe_unused]] const ssize_t written = ::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::string ReadToEnd(const platform::UniqueFd& fd) {
  std::string received;
  char buffer[600];
  // Stops on 0, the server's close, or on -1, which includes the receive timeout set in
  // ConnectRaw; either way what arrived so far is returned.
  for (ssize_t got; (got = ::read(fd.get(), buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

std::string Exchange(const platform::UniqueFd& fd, const std::string& bytes) {
  WriteRaw(fd, bytes);
  ::shutdown(fd.get(), SHUT_WR);
  return ReadToEnd(fd);
}

std::string SendRaw(const std::string& path, const std::string& bytes) {
  const platform::UniqueFd fd = ConnectRaw(path);
  return fd ? Exchange(fd, bytes) : "(no connection)";
}

bool AnsweredOrClosed(const platform::UniqueFd& fd) {
  pollfd watched{fd.get(), POLLIN, 0};
  // POLLIN is also reported at end of stream, so a closed connection counts as well as waiting
  // data.
  return ::poll(&watched, 1, 0) > 0;
}

}  // namespace quenta::test
