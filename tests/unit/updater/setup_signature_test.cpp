// The check of a setup file against its detached Ed25519 signature and the deployment's key.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sodium.h>

#include <string>

#include "platform/unique_fd.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "updater/setup_signature.h"

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
  std::string hex(2 * size + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

TEST(SetupSignatureTest, OnlyTheRightSignatureUnderTheRightKeyHolds) {
  ASSERT_GE(sodium_init(), 0);
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES], secret_key[crypto_sign_SECRETKEYBYTES];
  unsigned char other_public[crypto_sign_PUBLICKEYBYTES], other_secret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(public_key, secret_key);
  crypto_sign_keypair(other_public, other_secret);
  const auto sign = [&](const std::string& bytes) {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), secret_key);
    return signature;
  };
  const std::string key = Hex(public_key, sizeof public_key);
  const std::string setup = "#!/bin/sh\necho installing\n" + std::string(100000, 'x');
  std::string flipped = sign(setup);
  flipped[10] = static_cast<char>(flipped[10] ^ 1);

  struct Case {
    const char* name;
    std::string file;
    std::string signature;
    std::string key;
    bool holds;
  };
  const Case cases[] = {
      {"the right signature", setup, sign(setup), key, true},
      {"an empty file, signed", "", sign(""), key, true},
      {"another file's signature", setup, sign("#!/bin/sh\necho other\n"), key, false},
      {"a changed byte of the signature", setup, flipped, key, false},
      {"another key", setup, sign(setup), Hex(other_public, sizeof other_public), false},
      {"a signature one byte short", setup, sign(setup).substr(1), key, false},
      {"a signature one byte long", setup, sign(setup) + "x", key, false},
      {"no signature", setup, "", key, false},
      {"no key configured", setup, sign(setup), "", false},
      {"a key that is not hex", setup, sign(setup), std::string(64, 'z'), false},
      {"a key with a byte too few", setup, sign(setup), key.substr(2), false},
      {"a key with trailing text", setup, sign(setup), key + "00", false},
  };
  quenta::testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quenta::testing::Spit(dir / "setup.bin", c.file);
    const platform::UniqueFd fd(::open((dir / "setup.bin").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    EXPECT_EQ(quenta::updater::FileSignatureHolds(fd.get(), c.signature, c.key), c.holds);
  }
}

}  // namespace
