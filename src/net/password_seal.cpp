/*
 * Seals and opens remembered passwords with libsodium's secretbox, under a key asked of the
 * keyring. A sealed field is the prefix followed by the URL-safe, unpadded base64 of nonce, tag
 * and ciphertext, and Open undoes Seal step by step. Both fail softly: Seal gives nothing, and
 * Open gives the empty text.
 */
#include "net/password_seal.h"

#include <sodium.h>

#include <string>

namespace quenta {

namespace {

// Marks a sealed field; base64 in its URL-safe form never contains the list's ':' separator.
constexpr std::string_view kSealedPrefix = "~q1~";
constexpr const char* kKeyName = "usersinfo";
constexpr int kBase64Variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

bool SodiumReady() {
  // sodium_init runs once, on the first call. If it fails, every later seal gives nothing and
  // every sealed field opens as empty.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

bool PasswordSealer::IsSealed(std::string_view field) { return field.substr(0, kSealedPrefix.size()) == kSealedPrefix; }

std::optional<std::string> PasswordSealer::Key() {
  if (!SodiumReady()) return std::nullopt;
  return keyring_.SealingKey(kKeyName, crypto_secretbox_KEYBYTES);
}

std::optional<std::string> PasswordSealer::Seal(std::string_view password) {
  if (password.empty()) return std::string();
  const auto key = Key();
  if (!key) return std::nullopt;
  // The box holds the random nonce first, then the tag and ciphertext that crypto_secretbox_easy
  // writes after it: a 5-byte password gives 24 + 16 + 5 = 45 bytes.
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(password.data()),
                        password.size(), nonce, reinterpret_cast<const unsigned char*>(key->data()));
  std::string encoded(sodium_base64_encoded_len(box.size(), kBase64Variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(box.data()), box.size(),
                    kBase64Variant);
  // The encoded length counts a closing NUL, so 45 bytes give a 61-char buffer and this cut leaves
  // 60 characters before the prefix is added.
  encoded.resize(encoded.find('\0'));
  return std::string(kSealedPrefix) + encoded;
}

std::string PasswordSealer::Open(std::string_view field) {
  if (!IsSealed(field)) return std::string(field);
  const std::string_view encoded = field.substr(kSealedPrefix.size());
  std::string box(encoded.size(), '\0');
  std::size_t box_size = 0;
  // A box too short to hold nonce and tag is refused here, before the sizes below are subtracted
  // from it.
  if (!SodiumReady() ||
      sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), encoded.data(), encoded.size(),
                        nullptr, &box_size, nullptr, kBase64Variant) != 0 ||
      box_size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return {};
  }
  const auto key = Key();
  if (!key) return {};
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
  const std::size_t cipher_size = box_size - crypto_secretbox_NONCEBYTES;
  std::string password(cipher_size - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()), nonce + crypto_secretbox_NONCEBYTES,
                                 cipher_size, nonce, reinterpret_cast<const unsigned char*>(key->data())) != 0) {
    return {};
  }
  return password;
}

}  // namespace quenta
