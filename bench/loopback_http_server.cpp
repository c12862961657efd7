#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

LoopbackHttpServer::LoopbackHttpServer(std::string response) : response_(std::move(response)) {
  platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (!listener || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  stop_ = platform::UniqueFd(::eventfd(0, EFD_CLOEXEC));
  if (!stop_) return;
  listener_ = std::move(listener);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  if (!thread_.joinable()) return;
  ::eventfd_write(stop_.get(), 1);
  thread_.join();
}

std::string LoopbackHttpServer::address() const {
  if (!listener_) return {};
  return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::Serve() {
  while (true) {
    pollfd fds[] = {{listener_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0) return;
    const platform::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection) Answer(connection.get());
  }
}

std::string LoopbackHttpServer::last_request_start() const {
  std::lock_guard lock(mutex_);
  return last_start_;
}

std::size_t LoopbackHttpServer::last_body_size() const {
  std::lock_guard lock(mutex_);
  return last_body_;
}

namespace {

constexpr std::size_t kKeptBytes = 1024;

// The value of a head's field, its name matched without regard to case; empty when there is none.
std::string FieldValue(const std::string& head, std::string_view name) {
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find("\r\n" + std::string(name) + ":");
  if (at == std::string::npos) return {};
  const std::size_t start = lower.find_first_not_of(' ', at + 3 + name.size());
  return lower.substr(start, lower.find("\r\n", start) - start);
}

bool SendAll(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

void LoopbackHttpServer::Answer(int connection) {
  std::string request;
  std::vector<char> storage(256 * 1024);
  char* const buffer = storage.data();
  const std::size_t buffer_size = storage.size();
  std::size_t head_end = std::string::npos;
  while ((head_end = request.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t got = ::recv(connection, buffer, buffer_size, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string head = request.substr(0, head_end + 2);
  const std::size_t declared = std::strtoull(FieldValue(head, "content-length").c_str(), nullptr, 10);
  if (FieldValue(head, "expect") == "100-continue" && !SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n")) return;
  std::size_t body = request.size() - head_end - 4;
  while (body < declared) {
    const ssize_t got = ::recv(connection, buffer, buffer_size, 0);
    if (got <= 0) return;
    if (request.size() < kKeptBytes) request.append(buffer, std::min<std::size_t>(got, kKeptBytes - request.size()));
    body += static_cast<std::size_t>(got);
  }
  {
    std::lock_guard lock(mutex_);
    last_start_ = request.substr(0, kKeptBytes);
    last_body_ = body;
  }
  SendAll(connection, response_);
}

}  // namespace bench
