/*
 * Builds and parses the bus's frames. Requests and results are encoded little-endian into a
 * payload, then wrapped with magic, version, kind and a two-byte length. Reading is incremental:
 * MissingFrameBytes tells how far the current frame still reaches, and ReceiveFrameBytes asks the
 * socket for just that many bytes without blocking. ReadFrame polls between such attempts until
 * the frame is whole or the deadline passes. DecodeFrame and DecodeRequest then take the kind and
 * payload apart.
 */
#include "platform/gtk/bus_wire.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform::gtk::bus {

namespace {

constexpr std::string_view kMagic = "QBUS";
constexpr std::uint8_t kVersion = 1;
// The send and post payload is a 4-byte message number followed by an 8-byte wparam and an 8-byte
// lparam, 20 bytes in all.
constexpr std::size_t kMessagePayloadBytes = 4 + 8 + 8;

// Appends the low 'bytes' bytes of value, lowest first; for example, 0x0102 with 2 bytes appends
// 0x02, then 0x01.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t GetLittleEndian(std::string_view in, std::size_t offset, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    // The cast to unsigned char comes first so that a byte such as 0xff does not sign-extend into
    // the high bits.
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
  }
  return value;
}

// How many more bytes the frame that received begins still needs, 0 once it is whole; nothing
// when received cannot begin a frame.
std::optional<std::size_t> MissingFrameBytes(std::string_view received) {
  // Until the header is whole, asks only for the rest of it, so nothing past the header is read
  // before the length is known.
  if (received.size() < kHeaderBytes) return kHeaderBytes - received.size();
  if (!received.starts_with(kMagic) || static_cast<std::uint8_t>(received[4]) != kVersion) return std::nullopt;
  // The length sits in bytes 6 and 7, after the magic (0-3), version (4) and kind (5). With a
  // length of 20 and 8 bytes received, 8 + 20 - 8 = 20 bytes are still missing.
  const std::size_t length = GetLittleEndian(received, 6, 2);
  // The size check keeps the subtraction below from wrapping around.
  if (length > kMaxPayloadBytes || received.size() > kHeaderBytes + length) return std::nullopt;
  return kHeaderBytes + length - received.size();
}

}  // namespace

std::string EncodeFrame(FrameKind kind, std::string_view payload) {
  // The payload is cut before its length is written, so the two-byte length and the bytes sent
  // always agree.
  payload = payload.substr(0, kMaxPayloadBytes);
  std::string frame(kMagic);
  frame += static_cast<char>(kVersion);
  frame += static_cast<char>(kind);
  PutLittleEndian(frame, payload.size(), 2);
  frame += payload;
  return frame;
}

std::string EncodeRequest(const Request& request) {
  std::string payload;
  // Every other kind carries an empty payload, which DecodeRequest requires.
  if (request.kind == FrameKind::kSend || request.kind == FrameKind::kPost) {
    PutLittleEndian(payload, request.message, 4);
    PutLittleEndian(payload, request.wparam, 8);
    PutLittleEndian(payload, request.lparam, 8);
  }
  return EncodeFrame(request.kind, payload);
}

std::optional<Request> DecodeRequest(const Frame& frame) {
  switch (frame.kind) {
    case FrameKind::kPing:
    case FrameKind::kTitle:
    case FrameKind::kFront:
      if (!frame.payload.empty()) return std::nullopt;
      return Request{frame.kind};
    case FrameKind::kSend:
    case FrameKind::kPost:
      if (frame.payload.size() != kMessagePayloadBytes) return std::nullopt;
      return Request{frame.kind, static_cast<MessageNumber>(GetLittleEndian(frame.payload, 0, 4)),
                     GetLittleEndian(frame.payload, 4, 8), GetLittleEndian(frame.payload, 12, 8)};
    default:
      return std::nullopt;
  }
}

std::string EncodeResult(std::int64_t result) {
  std::string payload;
  // Two's complement: -1 goes out as eight 0xff bytes and comes back as -1 through the cast in
  // DecodeResult.
  PutLittleEndian(payload, static_cast<std::uint64_t>(result), 8);
  return payload;
}

std::optional<std::int64_t> DecodeResult(std::string_view payload) {
  if (payload.size() != 8) return std::nullopt;
  return static_cast<std::int64_t>(GetLittleEndian(payload, 0, 8));
}

std::vector<std::string> DescribeCall(const Request& request, int pid) {
  if (request.kind == FrameKind::kFront) return {"front", std::to_string(pid)};
  char number[16];
  // A 32-bit value prints in at most 10 characters with "0x", so 16 bytes leave room for the
  // terminator.
  std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(request.message));
  return {request.kind == FrameKind::kSend ? "send" : "post", std::to_string(pid), number,
          std::to_string(request.wparam), std::to_string(request.lparam)};
}

Frame DecodeFrame(std::string_view received) {
  // Only valid after kWhole: the header has been checked by then, and received holds at least
  // kHeaderBytes.
  return {static_cast<FrameKind>(static_cast<std::uint8_t>(received[5])), std::string(received.substr(kHeaderBytes))};
}

Receipt ReceiveFrameBytes(int fd, std::string& received) {
  for (;;) {
    const auto missing = MissingFrameBytes(received);
    if (!missing) return Receipt::kBroken;
    if (*missing == 0) return Receipt::kWhole;
    const std::size_t had = received.size();
    // Grows the buffer by the missing count, then shrinks it back to what recv gave, so received
    // never keeps unread filler.
    received.resize(had + *missing);
    const ssize_t got = ::recv(fd, received.data() + had, *missing, MSG_DONTWAIT);
    received.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    // A zero-byte read means the peer closed before the frame was whole.
    if (got == 0) return Receipt::kBroken;
    if (got < 0) {
      if (errno == EINTR) continue;
      // No data yet counts as partial; any other error breaks the connection.
      return errno == EAGAIN || errno == EWOULDBLOCK ? Receipt::kPartial : Receipt::kBroken;
    }
  }
}

std::optional<Frame> ReadFrame(int fd, Deadline deadline) {
  std::string received;
  for (;;) {
    switch (ReceiveFrameBytes(fd, received)) {
      case Receipt::kWhole: return DecodeFrame(received);
      case Receipt::kBroken: return std::nullopt;
      case Receipt::kPartial: break;
    }
    // Rounded up, so a wait of under a millisecond still polls rather than ending early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{fd, POLLIN, 0};
    // An interrupted poll and a timeout both loop back, and the deadline check above then ends the
    // loop.
    if (::poll(&watched, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return std::nullopt;
  }
}

bool WriteFrame(int fd, std::string_view frame) {
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A short write counts as failure and is
  // not retried.
  return ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(frame.size());
}

}  // namespace platform::gtk::bus
