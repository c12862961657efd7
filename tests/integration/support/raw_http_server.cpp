#include "support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace test_support {

namespace {

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Must follow the failing call directly, as it reads errno for the error it throws.
[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

platform::UniqueFd TcpSocket() {
  platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) Fail("socket");
  return socket;
}

// A socket bound to an ephemeral port of 127.0.0.1, and that port.
std::pair<platform::UniqueFd, int> BindLoopback() {
  platform::UniqueFd socket = TcpSocket();
  sockaddr_in address = LoopbackAddress(0);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  socklen_t length = sizeof address;
  // Port 0 asks the kernel for a free port; getsockname reads back the one it chose.
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) Fail("getsockname");
  return {std::move(socket), ntohs(address.sin_port)};
}

// The Content-Length a request head declares, 0 when none.
std::size_t DeclaredLength(std::string head) {
  // Lowercased so any spelling of the field name matches; 17 is the length of CR LF plus
  // 'content-length:', and strtoull skips the spaces after the colon.
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t field = head.find("\r\ncontent-length:");
  if (field == std::string::npos) return 0;
  return std::strtoull(head.c_str() + field + 17, nullptr, 10);
}

}  // namespace

std::string HttpResponse(int status, std::string_view body, std::string_view extra_header_lines) {
  return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n" + std::string(extra_header_lines) + "\r\n" +
         std::string(body);
}

RawHttpServer::RawHttpServer(Responder responder) : responder_(std::move(responder)) {
  auto [listener, port] = BindLoopback();
  if (::listen(listener.get(), SOMAXCONN) != 0) Fail("listen");
  listener_ = std::move(listener);
  port_ = port;
  stop_ = platform::UniqueFd(::eventfd(0, EFD_CLOEXEC));
  if (!stop_) Fail("eventfd");
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
  ::eventfd_write(stop_.get(), 1);
  // stop_ is never read back, so after the write it stays readable and every WaitFor in every
  // thread returns false, ending the acceptor and all connection threads.
  acceptor_.join();
  // The acceptor has ended: no connection thread is added any more.
  for (auto& connection : connections_) connection.join();
}

std::string RawHttpServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int RawHttpServer::most_requests_in_flight() const {
  std::lock_guard lock(mutex_);
  return most_in_flight_;
}

void RawHttpServer::AcceptLoop() {
  while (WaitFor(listener_.get(), POLLIN, -1)) {
    // Connections are non-blocking, so Serve's reads and writes wait only through WaitFor; a
    // failed accept is skipped.
    platform::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!connection) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd = std::move(connection)]() mutable { Serve(std::move(fd)); });
  }
}

void RawHttpServer::Serve(platform::UniqueFd connection) {
  const int fd = connection.get();
  const std::string request = ReadRequest(fd);
  // A request with no bytes, the peer gone or the server stopping, is neither recorded nor
  // answered.
  if (request.empty()) return;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    most_in_flight_ = std::max(most_in_flight_, ++in_flight_);
  }
  const RawReply reply = responder_(request);
  // A sleep on the stop eventfd, which a stopping server cuts short.
  if (reply.delay.count() > 0) WaitFor(-1, 0, static_cast<int>(reply.delay.count()));
  {
    // Counted as answered before the first byte leaves, so a client that goes on after the answer
    // can never be seen overlapping with it.
    std::lock_guard lock(mutex_);
    --in_flight_;
  }
  if (!SendAll(fd, reply.bytes) || reply.then == RawReply::Then::kClose) return;
  char byte;
  // With kStaySilent the connection stays open, discarding whatever the client sends, until the
  // client closes or the server stops.
  while (WaitFor(fd, POLLIN, -1) && ::recv(fd, &byte, 1, 0) > 0) {
  }
}

bool RawHttpServer::WaitFor(int fd, short events, int timeout_ms) const {
  // poll() skips a negative fd, so WaitFor(-1, 0, ms) is a sleep that the stop ends early.
  pollfd fds[] = {{fd, events, 0}, {stop_.get(), POLLIN, 0}};
  int ready;
  do {
    ready = ::poll(fds, 2, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  // A timeout (0) and the stop both give false, even when fd became ready as well.
  return ready > 0 && fds[1].revents == 0;
}

std::string RawHttpServer::ReadRequest(int fd) const {
  std::string request;
  std::size_t wanted = std::string::npos;
  // wanted stays npos until the head is complete, so reading goes on up to read_limit_ or the
  // peer's end; then it becomes the head plus the declared body.
  while (request.size() < std::min(wanted, read_limit_) && WaitFor(fd, POLLIN, -1)) {
    char buffer[16 * 1024];
    const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, read_limit_ - request.size()), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
    const std::size_t head_end = request.find("\r\n\r\n");
    if (wanted == std::string::npos && head_end != std::string::npos) {
      // For 'POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello', head_end is 34 and wanted is 34 +
      // 4 + 5 = 43, the whole request.
      wanted = head_end + 4 + DeclaredLength(request.substr(0, head_end + 2));
    }
  }
  return request;
}

bool RawHttpServer::SendAll(int fd, std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // EAGAIN means the send buffer is full: wait for room, or give up when the server stops.
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd, POLLOUT, -1)) return false;
      continue;
    }
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

RefusingPort::RefusingPort() {
  auto [socket, port] = BindLoopback();
  // Keeping the bound socket holds the port, so no other socket takes it while connects to it are
  // refused.
  socket_ = std::move(socket);
  port_ = port;
}

UnansweredPort::UnansweredPort() {
  auto [listener, port] = BindLoopback();
  // Backlog 0 and the filler's connection, never accepted, keep the queue full.
  if (::listen(listener.get(), 0) != 0) Fail("listen");
  listener_ = std::move(listener);
  port_ = port;
  filler_ = TcpSocket();
  const sockaddr_in address = LoopbackAddress(port_);
  if (::connect(filler_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Fail("connect");
}

}  // namespace test_support
