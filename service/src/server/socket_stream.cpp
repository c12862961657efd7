#include "server/socket_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenta::service {

namespace {

using AddressOf = int (*)(int, sockaddr*, socklen_t*);

void Describe(int socket, AddressOf address_of, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (address_of(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host;
  port = std::atoi(service);
}

}  // namespace

bool WaitForSocket(int socket, short events, std::chrono::milliseconds timeout) {
  pollfd wanted{socket, events, 0};
  int ready;
  do {
    ready = ::poll(&wanted, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (wanted.revents & events) != 0;
}

bool SocketStream::is_readable() const { return has_buffered() || WaitForSocket(socket_, POLLIN, read_timeout_); }

bool SocketStream::is_writable() const { return WaitForSocket(socket_, POLLOUT, write_timeout_); }

ssize_t SocketStream::read(char* bytes, size_t size) {
  if (!has_buffered()) {
    if (!WaitForSocket(socket_, POLLIN, read_timeout_)) return -1;
    // Large reads (a body) go straight to the caller; small ones (the header lines) through the
    // buffer, so that a request costs a few system calls instead of one per line.
    if (size >= sizeof buffer_) {
      ssize_t got;
      do {
        got = ::recv(socket_, bytes, size, 0);
      } while (got < 0 && errno == EINTR);
      return got;
    }
    ssize_t got;
    do {
      got = ::recv(socket_, buffer_, sizeof buffer_, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return got;
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
  }
  const std::size_t taken = std::min(size, end_ - begin_);
  std::memcpy(bytes, buffer_ + begin_, taken);
  begin_ += taken;
  return static_cast<ssize_t>(taken);
}

ssize_t SocketStream::write(const char* bytes, size_t size) {
  if (!WaitForSocket(socket_, POLLOUT, write_timeout_)) return -1;
  ssize_t sent;
  do {
    sent = ::send(socket_, bytes, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  Describe(socket_, ::getpeername, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  Describe(socket_, ::getsockname, ip, port);
}

}  // namespace quenta::service
