// The check of a setup file against its detached Ed25519 signature and the deployment's key.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <string>

#include "platform/unique_fd.h"
#include "support/files.h"
#include "support/signing_key.h"
#include "support/temp_dir.h"
#include "updater/setup_signature.h"

namespace {

// Each case writes its bytes to one file and checks them against the signature and the key in hex;
// the check should hold only for the first two cases.
TEST(SetupSignatureTest, OnlyTheRightSignatureUnderTheRightKeyHolds) {
  const quenta::testing::SigningKey signer, other;
  const auto sign = [&](const std::string& bytes) { return signer.Sign(bytes); };
  const std::string key = signer.PublicKeyHex();
  const std::string setup = "#!/bin/sh\necho installing\n" + std::string(100000, 'x');
  std::string flipped = sign(setup);
  // Flipping the low bit of byte 10 keeps the signature's length, so only its content is wrong.
  flipped[10] = static_cast<char>(flipped[10] ^ 1);

  struct Case {
    const char* name;
    std::string file;
    std::string signature;
    std::string key;
    bool holds;
  };
  // An Ed25519 public key is 32 bytes, 64 hex characters, so the non-hex key keeps that length,
  // while the other key cases are one byte, two hex digits, short or long.
  const Case cases[] = {
      {"the right signature", setup, sign(setup), key, true},
      {"an empty file, signed", "", sign(""), key, true},
      {"another file's signature", setup, sign("#!/bin/sh\necho other\n"), key, false},
      {"a changed byte of the signature", setup, flipped, key, false},
      {"another key", setup, sign(setup), other.PublicKeyHex(), false},
      {"a signature one byte short", setup, sign(setup).substr(1), key, false},
      {"a signature one byte long", setup, sign(setup) + "x", key, false},
      {"no signature", setup, "", key, false},
      {"no key configured", setup, sign(setup), "", false},
      {"a key that is not hex", setup, sign(setup), std::string(64, 'z'), false},
      {"a key with a byte too few", setup, sign(setup), key.substr(2), false},
      {"a key with trailing text", setup, sign(setup), key + "00", false},
  };
  // One folder serves every case, since each case rewrites setup.bin before it is opened.
  quenta::testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quenta::testing::Spit(dir / "setup.bin", c.file);
    // The check is given only the open descriptor, never the path.
    const platform::UniqueFd fd(::open((dir / "setup.bin").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    EXPECT_EQ(quenta::updater::FileSignatureHolds(fd.get(), c.signature, c.key), c.holds);
  }
}

}  // namespace
