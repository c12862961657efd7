#include "server/refusals.h"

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

}  // namespace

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
    return;
  }
}

}  // namespace quenta::service
