// One connection as httplib reads and writes it: buffered reads, and waits for the socket (with
// poll, never by polling) bounded by the read and write timeouts.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace quenta::service {

class SocketStream : public httplib::Stream {
 public:
  SocketStream(int socket, std::chrono::milliseconds read_timeout, std::chrono::milliseconds write_timeout)
      : socket_(socket), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* bytes, size_t size) override;
  ssize_t write(const char* bytes, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return socket_; }

  // True when bytes already read from the socket wait here (a pipelined request).
  bool has_buffered() const { return begin_ < end_; }

 private:
  int socket_;
  std::chrono::milliseconds read_timeout_;
  std::chrono::milliseconds write_timeout_;
  char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// Waits until the socket is ready for `events` (POLLIN, POLLOUT); false on a timeout or an error.
bool WaitForSocket(int socket, short events, std::chrono::milliseconds timeout);

}  // namespace quenta::service
