// What the service lets one client or all of them take: its settings (from the command line) and
// the fixed bounds of a request. service/README.md lists them.
#pragma once

#include <chrono>
#include <cstddef>

namespace quenta::service {

struct Limits {
  // Connections served at once by each listener, and from one client address.
  std::size_t connections = 4096;
  std::size_t connections_per_address = 256;
  // The whole request head must come within this time of its first byte, and the body within
  // its own time after the head.
  std::chrono::seconds head_time{10};
  std::chrono::seconds body_time{60};
  // A session nobody synchronised for this long has ended.
  std::chrono::seconds session_idle{12 * 60 * 60};
  // Password hashes computed at once; each takes 64 MiB for a good part of a second.
  std::size_t login_hashes = 2;
};

// A request head: the request line and its header lines, up to the blank line.
inline constexpr std::size_t kMaxHeadBytes = 32 * 1024;
inline constexpr std::size_t kMaxHeaderLines = 100;

// Bodies of the small forms (sync, login, settings, the version check, the development forms) and
// of a chat message (16 KiB of text, which percent-encoding makes up to three times longer).
inline constexpr std::size_t kMaxFormBody = 4 * 1024;
inline constexpr std::size_t kMaxMessageBody = 64 * 1024;
// A setup file published through the development address: the largest body any route takes.
inline constexpr std::size_t kMaxSetupBody = 64 * 1024 * 1024;

}  // namespace quenta::service
