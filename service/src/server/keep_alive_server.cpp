/*
 * Runs each accepted connection through its own request loop. The loop admits the connection
 * against the caps, waits for the next request in a way a stop can interrupt, and reads the
 * request head within bounds. It then lets httplib process the request under a body deadline and
 * checks that the body was consumed exactly. Stop writes to an eventfd that every wait polls
 * alongside the socket, so idle connections end at once.
 */
#include "server/keep_alive_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "server/refusals.h"
#include "server/request_head.h"
#include "server/socket_stream.h"

namespace quenta::service {

namespace {

std::chrono::milliseconds Timeout(time_t seconds, time_t microseconds) {
  // Ten seconds and zero microseconds give 10000 ms; microseconds below 1000 are dropped.
  return std::chrono::milliseconds(seconds * 1000 + microseconds / 1000);
}

// HTTP/1.1 gives a request with neither Content-Length nor Transfer-Encoding no body; httplib
// would read one until the peer closes.
void WithoutLengthNoBody(httplib::Request& request) {
  if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")) {
    request.set_header("Content-Length", "0");
  }
}

int RefusalOf(SocketStream::Head head) {
  switch (head) {
    case SocketStream::Head::kTooLarge: return 431;
    case SocketStream::Head::kTimedOut: return 408;
    default: return 0;
  }
}

}  // namespace

KeepAliveServer::KeepAliveServer(const Limits& limits)
    : limits_(limits),
      admissions_(limits.connections, limits.connections_per_address),
      stopping_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void KeepAliveServer::Stop() {
  const std::uint64_t one = 1;
  // The counter only needs to become nonzero for every poll on it to wake, so the write's result
  // goes unused.
  [[maybe_unused]] const ssize_t written = ::write(stopping_.get(), &one, sizeof one);
  stop();
}

bool KeepAliveServer::WaitForRequest(int socket) const {
  return WaitForSocket(socket, POLLIN, std::chrono::seconds(keep_alive_timeout_sec_), stopping_.get());
}

bool KeepAliveServer::process_and_close_socket(int socket) {
  // Owning the descriptor closes it on every return path, including the refusal.
  const platform::UniqueFd owned(socket);
  SocketStream stream(socket, Timeout(read_timeout_sec_, read_timeout_usec_),
                      Timeout(write_timeout_sec_, write_timeout_usec_), stopping_.get());
  std::string address;
  int port = 0;
  stream.get_remote_ip_and_port(address, port);
  const auto place = admissions_.Enter(address);
  if (!place) {
    Refuse(stream, 503);
    ::shutdown(socket, SHUT_RDWR);
    return false;
  }
  bool served = false;
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    // Bytes already buffered after the previous request belong to a pipelined next one, so the
    // wait is skipped.
    if (!stream.has_buffered() && !WaitForRequest(socket)) break;
    stream.set_deadline(SteadyClock::now() + limits_.head_time);
    const SocketStream::Head head = stream.ReadHead(kMaxHeadBytes);
    if (head != SocketStream::Head::kRead) {
      if (const int refusal = RefusalOf(head)) Refuse(stream, refusal);
      break;
    }
    const HeadCheck check = CheckHead(stream.head());
    if (check.refusal != 0) {
      Refuse(stream, check.refusal);
      break;
    }
    // The offset where this request should end: with 100 bytes consumed before it, a 60-byte head
    // and a Content-Length of 40, that is 200.
    const std::uint64_t request_end = stream.consumed() + stream.head().size() + check.content_length.value_or(0);
    stream.set_deadline(SteadyClock::now() + limits_.body_time);
    bool closed_by_client = false;
    // When this is the last request allowed, httplib treats it as the connection's final one.
    served = process_request(stream, left == 1, closed_by_client, WithoutLengthNoBody);
    if (!served || closed_by_client) break;
    // With a chunked body, or a position other than request_end, the loop drains and stops instead
    // of reading another head.
    if (check.chunked || stream.consumed() != request_end) {
      DropWhatComes(stream);
      break;
    }
  }
  ::shutdown(socket, SHUT_RDWR);
  return served;
}

}  // namespace quenta::service
