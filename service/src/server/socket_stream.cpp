#include "server/socket_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenta::service {

namespace {

// What one recv asks for: a request head usually comes whole in one.
constexpr std::size_t kReadSize = 4096;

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

ssize_t Receive(int socket, char* bytes, std::size_t size) {
  ssize_t got;
  do {
    got = ::recv(socket, bytes, size, 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

bool WaitForSocket(int socket, short events, std::chrono::milliseconds timeout, int stopping) {
  // poll() passes over a negative descriptor.
  pollfd wanted[2] = {{socket, events, 0}, {stopping, POLLIN, 0}};
  int ready;
  do {
    ready = ::poll(wanted, 2, static_cast<int>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 0)));
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && wanted[1].revents == 0 && (wanted[0].revents & events) != 0;
}

bool SocketStream::WaitToRead() const {
  std::chrono::milliseconds timeout = read_timeout_;
  if (deadline_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - SteadyClock::now());
    if (left.count() <= 0) return false;
    timeout = std::min(timeout, left);
  }
  return WaitForSocket(socket_, POLLIN, timeout, stopping_);
}

ssize_t SocketStream::Fill() {
  if (begin_ == buffer_.size()) {
    buffer_.clear();
    begin_ = 0;
    head_ = {};
  }
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadSize);
  const ssize_t got = Receive(socket_, buffer_.data() + old_size, kReadSize);
  buffer_.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  return got;
}

bool SocketStream::is_readable() const { return has_buffered() || WaitToRead(); }

bool SocketStream::is_writable() const { return WaitForSocket(socket_, POLLOUT, write_timeout_); }

SocketStream::Head SocketStream::ReadHead(std::size_t max_bytes) {
  // Only what is still to be handed out counts; the buffer is moved down to it first, so that the
  // head's text stays where it is while httplib reads it.
  buffer_.erase(0, begin_);
  begin_ = 0;
  std::size_t searched = 0;
  while (true) {
    // The blank line: the end of the last header line (or of the request line) and CR LF.
    const std::size_t end = buffer_.find("\n\r\n", searched > 2 ? searched - 2 : 0);
    if (end != std::string::npos && end + 3 <= max_bytes) {
      head_ = std::string_view(buffer_).substr(0, end + 3);
      return Head::kRead;
    }
    if (buffer_.size() >= max_bytes) return Head::kTooLarge;
    searched = buffer_.size();
    if (!WaitToRead()) return Head::kTimedOut;
    if (Fill() <= 0) return Head::kClosed;
  }
}

ssize_t SocketStream::read(char* bytes, size_t size) {
  if (!has_buffered()) {
    if (!WaitToRead()) return -1;
    // Large reads (a body) go straight to the caller; small ones (the header lines) through the
    // buffer, so that a request costs a few system calls instead of one per line.
    if (size >= kReadSize) {
      const ssize_t got = Receive(socket_, bytes, size);
      if (got > 0) consumed_ += static_cast<std::uint64_t>(got);
      return got;
    }
    const ssize_t got = Fill();
    if (got <= 0) return got;
  }
  const std::size_t taken = std::min(size, buffer_.size() - begin_);
  std::memcpy(bytes, buffer_.data() + begin_, taken);
  begin_ += taken;
  consumed_ += taken;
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
