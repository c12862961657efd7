/*
 * Hashes and checks passwords with libsodium's pwhash string functions.
 */
#include "util/passwords.h"

#include <sodium.h>

namespace quenta::service {

Result<std::string> HashPassword(std::string_view password) {
  char hash[crypto_pwhash_STRBYTES];
  // The hash string carries the algorithm, the salt and the costs, so PasswordMatches needs only
  // that string and the password.
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return Failure{500, "out of memory hashing a password"};
  }
  return std::string(hash);
}

bool PasswordMatches(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace quenta::service
