// An Ed25519 key pair of a test, signing setup files the way the service does (64-byte detached
// Ed25519ph signatures); tests that use it link libsodium.
#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

namespace quenta::testing {

class SigningKey {
 public:
  SigningKey() {
    if (sodium_init() >= 0) crypto_sign_keypair(public_key_, secret_key_);
  }

  std::string PublicKeyHex() const {
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    return sodium_bin2hex(hex, sizeof hex, public_key_, sizeof public_key_);
  }

  std::string Sign(std::string_view bytes) const {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr, secret_key_);
    return signature;
  }

 private:
  unsigned char public_key_[crypto_sign_PUBLICKEYBYTES] = {};
  unsigned char secret_key_[crypto_sign_SECRETKEYBYTES] = {};
};

}  // namespace quenta::testing
