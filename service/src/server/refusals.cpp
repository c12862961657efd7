#include "server/refusals.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "server/socket_stream.h"

namespace quenta::service {

namespace {

struct Refusal {
  int status;
  const char* reason;
  const char* text;
};

constexpr Refusal kRefusals[] = {
    {400, "Bad Request", "Content-Length is not one number, or comes with a Transfer-Encoding\n"},
    {408, "Request Timeout", "the request head came too slowly\n"},
    {431, "Request Header Fields Too Large", "the request head is too large\n"},
    {503, "Service Unavailable", "too many connections; try again later\n"},
};

// How long, and how much, a refused client's bytes are read and dropped. A connection past the
// caps gets no wait: what it sent so far is dropped, so that a flood of them is answered quickly.
constexpr std::chrono::milliseconds kLingerTime{500};
constexpr std::size_t kLingerBytes = 256 * 1024;

void Drop(SocketStream& stream, std::chrono::milliseconds wait) {
  ::shutdown(stream.socket(), SHUT_WR);
  const auto until = SteadyClock::now() + wait;
  char bytes[16 * 1024];
  for (std::size_t dropped = 0; dropped < kLingerBytes;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
    if (!WaitForSocket(stream.socket(), POLLIN, std::max(left, std::chrono::milliseconds::zero()))) return;
    const ssize_t got = ::recv(stream.socket(), bytes, sizeof bytes, MSG_DONTWAIT);
    if (got <= 0) return;
    dropped += static_cast<std::size_t>(got);
  }
}

}  // namespace

void DropWhatComes(SocketStream& stream) { Drop(stream, kLingerTime); }

void Refuse(SocketStream& stream, int status) {
  for (const Refusal& refusal : kRefusals) {
    if (refusal.status != status) continue;
    const std::string text = refusal.text;
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + refusal.reason +
                               "\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff"
                               "\r\nContent-Length: " + std::to_string(text.size()) +
                               "\r\nConnection: close\r\n\r\n" + text;
    for (std::size_t sent = 0; sent < answer.size();) {
      const ssize_t wrote = stream.write(answer.data() + sent, answer.size() - sent);
      if (wrote <= 0) return;
      sent += static_cast<std::size_t>(wrote);
    }
    return Drop(stream, status == 503 ? std::chrono::milliseconds::zero() : kLingerTime);
  }
}

}  // namespace quenta::service
