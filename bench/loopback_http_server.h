// A minimal HTTP server on 127.0.0.1 for the benchmarks: one thread answers every connection with
// the same bytes and closes it, so that its own cost stays small beside the client's.
#pragma once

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

 private:
  void Serve();
  void Answer(int connection) const;

  std::string response_;
  platform::UniqueFd listener_;
  platform::UniqueFd stop_;  // an eventfd, readable once the server stops
  int port_ = 0;
  std::thread thread_;
};

}  // namespace bench
