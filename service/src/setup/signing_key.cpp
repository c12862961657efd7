/*
 * Loads, uses and creates the Ed25519 key that signs setup files, with libsodium. Load fills a
 * SigningKey from the key file; Sign and PublicKeyHex work from its secret; GenerateSigningKey
 * writes a new key file. Each stack copy of the secret is zeroed before returning, on failure
 * paths too, and a SigningKey wipes its secret when destroyed or moved from.
 */
#include "setup/signing_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.h"

namespace quenta::service {

std::string Hex(std::string_view bytes) {
  // Two hex digits per byte plus the NUL that sodium_bin2hex writes; the NUL is dropped below, so
  // 32 bytes give 64 characters.
  std::string hex(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  hex.pop_back();
  return hex;
}

Result<SigningKey> SigningKey::Load(const std::string& file) {
  const platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return Failure{500, "cannot open the signing key " + file + ": " + std::strerror(errno)};
  SigningKey key;
  // One byte more than a key, to tell a longer file from a key.
  unsigned char buffer[crypto_sign_SECRETKEYBYTES + 1];
  std::size_t got = 0;
  // read may return fewer bytes than asked, so this loops until the buffer is full or read gives 0
  // or less.
  while (got < sizeof buffer) {
    const ssize_t n = ::read(fd.get(), buffer + got, sizeof buffer - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != crypto_sign_SECRETKEYBYTES) {
    sodium_memzero(buffer, sizeof buffer);
    return Failure{500, file + " is not a signing key (64 bytes, made by quenta-service keygen)"};
  }
  std::memcpy(key.secret_.data(), buffer, crypto_sign_SECRETKEYBYTES);
  sodium_memzero(buffer, sizeof buffer);
  return key;
}

SigningKey::SigningKey(SigningKey&& other) noexcept : secret_(other.secret_) {
  sodium_memzero(other.secret_.data(), other.secret_.size());
}

SigningKey::~SigningKey() { sodium_memzero(secret_.data(), secret_.size()); }

// The prehashed form, so that the updater checks a setup file of any size piece by piece, never
// holding it whole.
std::string SigningKey::Sign(std::string_view bytes) const {
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_state state;
  crypto_sign_init(&state);
  crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The init, update and final_create calls are libsodium's Ed25519ph, so the signature checks
  // only with crypto_sign_final_verify, not the one-shot verify.
  crypto_sign_final_create(&state, signature, nullptr, secret_.data());
  return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
}

std::string SigningKey::PublicKeyHex() const {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  // The secret's last 32 bytes are the public key; this reads them out.
  crypto_sign_ed25519_sk_to_pk(public_key, secret_.data());
  return Hex(std::string_view(reinterpret_cast<const char*>(public_key), sizeof public_key));
}

Result<std::string> GenerateSigningKey(const std::string& file) {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(public_key, secret);
  const platform::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) {
    sodium_memzero(secret, sizeof secret);
    return Failure{500, "cannot create " + file + ": " + std::strerror(errno)};
  }
  const ssize_t written = ::write(fd.get(), secret, sizeof secret);
  sodium_memzero(secret, sizeof secret);
  if (written != static_cast<ssize_t>(sizeof secret) || ::fsync(fd.get()) != 0) {
    ::unlink(file.c_str());
    return Failure{500, "cannot write " + file};
  }
  return Hex(std::string_view(reinterpret_cast<const char*>(public_key), sizeof public_key));
}

}  // namespace quenta::service
