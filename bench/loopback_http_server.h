// A minimal HTTP server on 127.0.0.1 for the benchmarks: one thread answers every connection with
// the same bytes and closes it, so that its own cost stays small beside the client's. A request
// body (its Content-Length) is read and dropped, after a "100 Continue" when the client waits for
// one.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "platform/unique_fd.h"

namespace bench {

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(std::string response);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:<port>"; empty when the server could not start.
  std::string address() const;
  // The first bytes of the last request, head and body.
  std::string last_request_start() const;
  // The body bytes of the last request.
  std::size_t last_body_size() const;

 private:
  void Serve();
  void Answer(int connection);

  std::string response_;
  platform::UniqueFd listener_;
  platform::UniqueFd stop_;  // an eventfd, readable once the server stops
  int port_ = 0;
  mutable std::mutex mutex_;
  std::string last_start_;
  std::size_t last_body_ = 0;
  std::thread thread_;
};

}  // namespace bench
