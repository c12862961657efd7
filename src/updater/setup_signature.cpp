#include "updater/setup_signature.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "core/url.h"

namespace quenta::updater {

namespace {

// The file is read in pieces of this size, from its start.
constexpr std::size_t kPieceBytes = 64 * 1024;

std::optional<std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>> DecodeKey(std::string_view hex) {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
      length != key.size() || end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  return key;
}

// The signature file's bytes, no more than one past a signature's length (a longer one is wrong
// anyway); nothing when it cannot be fetched.
std::optional<std::string> FetchSignature(platform::HttpSession& session, const std::string& address) {
  const auto parts = SplitUrl(address + ".sig");
  if (!parts) return std::nullopt;
  const auto connection = session.Connect(parts->scheme, parts->host, parts->port);
  if (!connection) return std::nullopt;
  const auto request = connection->OpenRequest("GET", parts->object);
  if (!request || !request->Send() || request->StatusCode().value_or(0) != 200) return std::nullopt;
  std::string signature;
  std::array<char, crypto_sign_BYTES + 1> piece{};
  while (signature.size() <= crypto_sign_BYTES) {
    std::size_t read = 0;
    if (!request->Read(piece.data(), piece.size() - signature.size(), read)) return std::nullopt;
    if (read == 0) break;
    signature.append(piece.data(), read);
  }
  return signature;
}

}  // namespace

bool FileSignatureHolds(int fd, std::string_view signature, std::string_view public_key_hex) {
  if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES) return false;
  const auto key = DecodeKey(public_key_hex);
  if (!key) return false;
  // The prehashed form: the file goes through the hash piece by piece, never held whole.
  crypto_sign_state state;
  crypto_sign_init(&state);
  std::vector<unsigned char> piece(kPieceBytes);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, piece.data(), piece.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    crypto_sign_update(&state, piece.data(), static_cast<std::size_t>(got));
    offset += got;
  }
  std::array<unsigned char, crypto_sign_BYTES> expected{};
  std::copy(signature.begin(), signature.end(), expected.begin());
  return crypto_sign_final_verify(&state, expected.data(), key->data()) == 0;
}

bool SetupSignatureHolds(platform::HttpSession& session, const std::string& address, int fd,
                         std::string_view public_key_hex) {
  const auto signature = FetchSignature(session, address);
  return signature && FileSignatureHolds(fd, *signature, public_key_hex);
}

}  // namespace quenta::updater
