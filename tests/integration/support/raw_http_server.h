// A small raw-socket HTTP peer on 127.0.0.1 for tests of the network code: it answers each
// connection with exactly the bytes a test scripts, including broken answers (silent, cut short,
// wrong lengths, odd line ends), and records the raw requests it received.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"

namespace test_support {

struct RawReply {
  std::string bytes;  // sent as they are
  // After the bytes: close the connection, or stay silent (and open) until the client leaves.
  enum class Then { kClose, kStaySilent } then = Then::kClose;
  std::chrono::milliseconds delay{0};  // before the first byte
};

// "HTTP/1.1 <status> <reason>", a Content-Length of the body, "Connection: close", the extra
// header lines (each ended by CR LF), then the body.
std::string HttpResponse(int status, std::string_view body, std::string_view extra_header_lines = {});

class RawHttpServer {
 public:
  // Called once per connection with the raw request (head and the body its Content-Length
  // declares).
  using Responder = std::function<RawReply(const std::string& request)>;

  explicit RawHttpServer(Responder responder);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  // A peer that leaves mid-request: each connection reads no more than this many bytes, then the
  // responder gets what was read. Set before the first connection.
  void StopReadingAfter(std::size_t bytes) { read_limit_ = bytes; }
  // "http://127.0.0.1:<port>"
  std::string address() const;
  // Every request received so far, in the order they were complete.
  std::vector<std::string> requests() const;
  // The most requests that were ever received but not yet fully answered at the same moment.
  int most_requests_in_flight() const;

 private:
  void AcceptLoop();
  void Serve(platform::UniqueFd connection);
  // Waits for events on fd; false when the server stops or the time-out passes first.
  bool WaitFor(int fd, short events, int timeout_ms) const;
  std::string ReadRequest(int fd) const;
  bool SendAll(int fd, std::string_view bytes) const;

  Responder responder_;
  std::size_t read_limit_ = std::string::npos;
  platform::UniqueFd listener_;
  platform::UniqueFd stop_;  // an eventfd, readable once the server stops
  int port_ = 0;

  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  int in_flight_ = 0;
  int most_in_flight_ = 0;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A loopback port that refuses connections: bound, never listening, held for the object's life.
class RefusingPort {
 public:
  RefusingPort();
  int port() const { return port_; }

 private:
  platform::UniqueFd socket_;
  int port_ = 0;
};

// A loopback port where a connect is never answered: it listens with a queue of one that a
// connection of its own keeps full, so the kernel drops every further connection request.
class UnansweredPort {
 public:
  UnansweredPort();
  int port() const { return port_; }

 private:
  platform::UniqueFd listener_;
  platform::UniqueFd filler_;
  int port_ = 0;
};

}  // namespace test_support
