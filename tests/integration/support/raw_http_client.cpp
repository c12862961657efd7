#include "support/raw_http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace test_support {

namespace {

sockaddr_in Loopback(const std::string& address, int port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &result.sin_addr);
  return result;
}

}  // namespace

RawHttpClient::RawHttpClient(int port, const std::string& from_address)
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (!fd_) return;
  const sockaddr_in from = Loopback(from_address, 0);
  const sockaddr_in to = Loopback("127.0.0.1", port);
  // Binding first fixes the source address, with port 0 left to the kernel; if bind fails, connect
  // is not tried and connected_ stays false.
  connected_ = ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
               ::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

bool RawHttpClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE in
    // the test process.
    const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool RawHttpClient::ReadMore(int timeout_ms) {
  if (closed_) return false;
  pollfd wanted{fd_.get(), POLLIN, 0};
  if (::poll(&wanted, 1, timeout_ms) <= 0) return false;
  char buffer[16 * 1024];
  const ssize_t got = ::recv(fd_.get(), buffer, sizeof buffer, 0);
  if (got <= 0) {
    closed_ = true;
    return false;
  }
  received_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

int RawHttpClient::ReadStatus(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const std::size_t head_end = received_.find("\r\n\r\n", answer_start_);
    if (head_end != std::string::npos) {
      // "HTTP/1.1 200 OK"
      const int status = std::atoi(received_.c_str() + answer_start_ + 9);
      answer_start_ = head_end + 4;
      return status;
    }
    // The remaining time is recomputed on each pass, so all the reads of one call together stay
    // within timeout_ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadMore(static_cast<int>(left.count()))) return 0;
  }
}

bool RawHttpClient::WaitForClose(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!closed_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    ReadMore(static_cast<int>(left.count()));
  }
  return true;
}

int PortOf(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
}

}  // namespace test_support
