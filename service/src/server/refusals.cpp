#include "server/refusals.h"

#include <sys/socket.h>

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

// How long, and how much, a refused client's bytes are read and dropped.
constexpr std::chrono::milliseconds kLingerTime{500};
constexpr std::size_t kLingerBytes = 256 * 1024;

}  // namespace

void DropWhatComes(SocketStream& stream) {
  ::shutdown(stream.socket(), SHUT_WR);
  stream.set_deadline(SteadyClock::now() + kLingerTime);
  char bytes[16 * 1024];
  for (std::size_t dropped = 0; dropped < kLingerBytes;) {
    const ssize_t got = stream.read(bytes, sizeof bytes);
    if (got <= 0) return;
    dropped += static_cast<std::size_t>(got);
  }
}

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
    return DropWhatComes(stream);
  }
}

}  // namespace quenta::service
