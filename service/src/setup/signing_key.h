// The Ed25519 key that signs published setup files. The key file holds the 64-byte secret key as
// libsodium writes it (seed and public key).
#pragma once

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

#include "util/result.h"

namespace quenta::service {

class SigningKey {
 public:
  static Result<SigningKey> Load(const std::string& file);

  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;
  SigningKey(SigningKey&& other) noexcept;
  SigningKey& operator=(SigningKey&&) = delete;
  ~SigningKey();

  // The 64-byte detached signature of the bytes, Ed25519 over their SHA-512 (Ed25519ph).
  std::string Sign(std::string_view bytes) const;
  std::string PublicKeyHex() const;

 private:
  SigningKey() = default;

  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_{};
};

// Writes a new secret key to the file (0600; an existing file is never replaced) and gives back
// the public key in hex.
Result<std::string> GenerateSigningKey(const std::string& file);

std::string Hex(std::string_view bytes);

}  // namespace quenta::service
