// One connection as httplib reads and writes it: buffered reads, and waits for the socket (with
// poll, never by polling) bounded by the read and write timeouts and by the deadline of the part
// of the request being read.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenta::service {

using SteadyClock = std::chrono::steady_clock;

class SocketStream : public httplib::Stream {
 public:
  // A read also ends when `stopping` (an eventfd, or -1 for none) becomes readable.
  SocketStream(int socket, std::chrono::milliseconds read_timeout, std::chrono::milliseconds write_timeout,
               int stopping = -1)
      : socket_(socket), stopping_(stopping), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* bytes, size_t size) override;
  ssize_t write(const char* bytes, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return socket_; }

  // True when bytes already read from the socket wait here (a pipelined request).
  bool has_buffered() const { return begin_ < buffer_.size(); }
  // Bytes handed to the reader so far, over the connection's life.
  std::uint64_t consumed() const { return consumed_; }

  // No read waits past this point.
  void set_deadline(SteadyClock::time_point deadline) { deadline_ = deadline; }

  enum class Head { kRead, kTooLarge, kTimedOut, kClosed };
  // Reads until the buffer holds a whole request head (up to its blank line) of at most max_bytes,
  // without handing it out yet; head() is its text.
  Head ReadHead(std::size_t max_bytes);
  std::string_view head() const { return head_; }

 private:
  // Waits for the socket within the read timeout and the deadline.
  bool WaitToRead() const;
  // Fills the buffer from the socket; what recv gave.
  ssize_t Fill();

  int socket_;
  int stopping_;
  std::chrono::milliseconds read_timeout_;
  std::chrono::milliseconds write_timeout_;
  std::optional<SteadyClock::time_point> deadline_;
  std::string buffer_;
  std::size_t begin_ = 0;
  std::string_view head_;
  std::uint64_t consumed_ = 0;
};

// Waits until the socket is ready for `events` (POLLIN, POLLOUT); false on a timeout, an error,
// or when `stopping` (-1 for none) became readable first.
bool WaitForSocket(int socket, short events, std::chrono::milliseconds timeout, int stopping = -1);

}  // namespace quenta::service
