#include "server/keep_alive_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "server/socket_stream.h"

namespace quenta::service {

namespace {

std::chrono::milliseconds Timeout(time_t seconds, time_t microseconds) {
  return std::chrono::milliseconds(seconds * 1000 + microseconds / 1000);
}

}  // namespace

KeepAliveServer::KeepAliveServer() : stopping_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void KeepAliveServer::Stop() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopping_.get(), &one, sizeof one);
  stop();
}

bool KeepAliveServer::WaitForRequest(int socket) const {
  pollfd waits[2] = {{socket, POLLIN, 0}, {stopping_.get(), POLLIN, 0}};
  int ready;
  do {
    ready = ::poll(waits, 2, static_cast<int>(keep_alive_timeout_sec_ * 1000));
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && waits[1].revents == 0 && (waits[0].revents & POLLIN) != 0;
}

bool KeepAliveServer::process_and_close_socket(int socket) {
  SocketStream stream(socket, Timeout(read_timeout_sec_, read_timeout_usec_),
                      Timeout(write_timeout_sec_, write_timeout_usec_));
  bool served = false;
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.has_buffered() && !WaitForRequest(socket)) break;
    bool closed_by_client = false;
    served = process_request(stream, left == 1, closed_by_client, {});
    if (!served || closed_by_client) break;
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return served;
}

}  // namespace quenta::service
