// The instance bus's wire format. Every request and reply is one frame:
//   "QBUS", version (1 byte), kind (1 byte), payload length (2 bytes, little-endian), payload
// and no frame is longer than kMaxFrameBytes. A connection carries one request and its reply.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::gtk::bus {

inline constexpr std::size_t kHeaderBytes = 8;
inline constexpr std::size_t kMaxFrameBytes = 512;
inline constexpr std::size_t kMaxPayloadBytes = kMaxFrameBytes - kHeaderBytes;

enum class FrameKind : std::uint8_t {
  kPing = 1,
  kTitle = 2,
  kSend = 3,
  kPost = 4,
  kFront = 5,
  kReplyOk = 0x80,
  kReplyFailed = 0x81,
};

struct Frame {
  FrameKind kind = FrameKind::kPing;
  std::string payload;
};

struct Request {
  FrameKind kind = FrameKind::kPing;
  // Only for kSend and kPost.
  MessageNumber message = 0;
  std::uint64_t wparam = 0;
  std::uint64_t lparam = 0;
};

using Deadline = std::chrono::steady_clock::time_point;

// The frame's bytes; a payload longer than kMaxPayloadBytes is cut there.
std::string EncodeFrame(FrameKind kind, std::string_view payload);
std::string EncodeRequest(const Request& request);
// The request a frame carries; nothing for a reply kind, an unknown kind or a payload of the wrong size.
std::optional<Request> DecodeRequest(const Frame& frame);

std::string EncodeResult(std::int64_t result);
std::optional<std::int64_t> DecodeResult(std::string_view payload);

// How trace lines name a send, post or front call: its kind and pid and, for messages, the number
// in hex and both parameters, e.g. {"send", "4711", "0x501", "7", "9"}.
std::vector<std::string> DescribeCall(const Request& request, int pid);

enum class Receipt { kPartial, kWhole, kBroken };
// Adds to received what has arrived of its frame on fd, without waiting and never past the
// frame's end, so received stays within kMaxFrameBytes. kBroken when the stream ended early,
// failed, or cannot carry a frame (wrong magic or version, a length over the bound).
Receipt ReceiveFrameBytes(int fd, std::string& received);
// The frame that received holds whole (ReceiveFrameBytes gave kWhole).
Frame DecodeFrame(std::string_view received);

// Reads one frame; nothing when the stream ends early, a header is wrong, the frame is too long
// or the deadline passes.
std::optional<Frame> ReadFrame(int fd, Deadline deadline);
// Writes a whole frame without waiting; a frame always fits a fresh socket's buffer.
bool WriteFrame(int fd, std::string_view frame);

}  // namespace platform::gtk::bus
