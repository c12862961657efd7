// The version check with its signed setup files, the hand-off report, and the development
// addresses that only --dev opens.
#include <gtest/gtest.h>
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <string>

#include "service/service_harness.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using service_test::RunningService;
using service_test::ServiceProgram;

// An empty form body; the version travels in the query string.
httplib::Result CheckVersion(const RunningService& service, const std::string& version) {
  return service.Web().Post("/chat/win/v.php?v=" + version, "", "application/x-www-form-urlencoded");
}

// The setup file's bytes are the raw body; version and name are in the query.
httplib::Result PublishSetup(const RunningService& service, const std::string& query, const std::string& bytes) {
  return service.Web().Post("/dev/publish?" + query, bytes, "application/octet-stream");
}

class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // libsodium must be initialised before the signing calls the tests make.
    ASSERT_EQ(sodium_init() < 0, false);
    // keygen writes the key to key_file_ and prints the public key as hex on its first line; 64
    // hex digits decode to the 32-byte public key used below.
    const std::string output = test_support::OutputOf({ServiceProgram(), "keygen", key_file_});
    public_key_hex_ = output.substr(0, output.find('\n'));
    ASSERT_EQ(public_key_hex_.size(), 64u) << output;
    // The service is started only after keygen so it can be pointed at the key file, which is why
    // service_ is optional.
    service_.emplace(service_test::StartOptions().Dev().SigningKey(key_file_));
    ASSERT_TRUE(service_->ready()) << ::testing::PrintToString(service_->start_output());
  }

  test_support::TempFolder folder_;
  // Relies on folder_ being declared, and so built, before this member.
  std::string key_file_ = folder_.path() + "/signing.key";
  std::string public_key_hex_;
  std::optional<RunningService> service_;
};

TEST_F(VersionCheckTest, OffersANewerPublishedSetupWithAVerifiableSignature) {
  // Before anything is published every version gets an empty 200.
  auto nothing = CheckVersion(*service_, "1.0.1.2");
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->status, 200);
  EXPECT_EQ(nothing->body, "");

  // Built with an explicit length so the embedded zero byte is kept; the download below must
  // return all these bytes unchanged.
  const std::string setup = "MZ" + std::string(5000, '\x90') + std::string("\0\x01\xFF", 3);
  const auto published = PublishSetup(*service_, "version=1.0.2&name=Quenta%20Setup%201.0.2.exe", setup);
  ASSERT_TRUE(published);
  ASSERT_EQ(published->status, 200) << published->body;
  const nlohmann::json answer = nlohmann::json::parse(published->body);
  // The spaces of the requested name come back as underscores in the stored file's name.
  const std::string name = "Quenta_Setup_1.0.2.exe";
  EXPECT_EQ(answer["url"], service_->web_address() + "/setup/" + name);

  std::string escaped = service_->web_address() + "/setup/" + name;
  // The expected bodies write each slash as \/; the search restarts two characters on, past the
  // inserted pair, so e.g. a/b/c becomes a\/b\/c.
  for (std::size_t at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at + 2)) {
    escaped.replace(at, 1, "\\/");
  }
  struct Case {
    const char* version;
    std::string body;
  };
  const Case cases[] = {
      {"1.0.1.2", "{\"url\":\"" + escaped + "\"}"},
      {"1.0.1.99", "{\"url\":\"" + escaped + "\"}"},
      {"1.0.2", ""},
      {"1.0.2.0", ""},
      {"1.0.10", ""},
      {"2", ""},
  };
  for (const Case& c : cases) {
    const auto check = CheckVersion(*service_, c.version);
    ASSERT_TRUE(check) << c.version;
    EXPECT_EQ(check->status, 200) << c.version;
    EXPECT_EQ(check->body, c.body) << c.version;
  }

  const auto file = service_->Web().Get("/setup/" + name);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->status, 200);
  EXPECT_EQ(file->body, setup);
  const auto signature = service_->Web().Get("/setup/" + name + ".sig");
  ASSERT_TRUE(signature);
  ASSERT_EQ(signature->body.size(), crypto_sign_BYTES);
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  ASSERT_EQ(sodium_hex2bin(public_key, sizeof public_key, public_key_hex_.c_str(), public_key_hex_.size(), nullptr,
                           nullptr, nullptr),
            0);
  // Ed25519ph, which the updater checks piece by piece.
  const auto verify = [&](const std::string& bytes) {
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    auto* sig = reinterpret_cast<unsigned char*>(const_cast<char*>(signature->body.data()));
    return crypto_sign_final_verify(&state, sig, public_key) == 0;
  };
  // One added byte must break the signature.
  EXPECT_TRUE(verify(setup));
  EXPECT_FALSE(verify(setup + "x"));
  EXPECT_EQ(answer["signature"].get<std::string>().size(), 128u);
}

TEST_F(VersionCheckTest, RefusesBadPublicationsAndChecks) {
  // 2.0 becomes the current version, so the later 1.9.9 is refused as older.
  ASSERT_EQ(PublishSetup(*service_, "version=2.0&name=setup.exe", "v2")->status, 200);
  struct Case {
    const char* what;
    std::string query;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"older than the current", "version=1.9.9&name=old.exe", "v1", 409},
      {"bad version", "version=2.x&name=a.exe", "x", 400},
      {"no version", "name=a.exe", "x", 400},
      {"no name", "version=3.0", "x", 400},
      {"a name that leaves nothing", "version=3.0&name=...", "x", 400},
      {"a signature's name", "version=3.0&name=a.exe.sig", "x", 400},
      {"empty file", "version=3.0&name=a.exe", "", 400},
  };
  for (const Case& c : cases) {
    const auto answer = PublishSetup(*service_, c.query, c.bytes);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
  }
  // Empty, non-numeric, empty-part and negative versions are refused.
  for (const char* version : {"", "abc", "1..2", "-1"}) {
    const auto check = CheckVersion(*service_, version);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 400) << version;
  }
  // Paths leaving the setup folder or naming a hidden file are answered as missing.
  for (const char* missing : {"/setup/nothing.exe", "/setup/..", "/setup/.hidden"}) {
    const auto answer = service_->Web().Get(missing);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404) << missing;
  }
}

TEST(FixedAddressesTest, TakesTheHandOffReport) {
  RunningService service;
  ASSERT_TRUE(service.ready());
  // uk may be empty but must be present; myuid must be a number.
  const std::pair<const char*, int> cases[] = {
      {"/chat/win/v.php?myuid=1&touid=2&uk=abc", 200},
      {"/chat/win/v.php?myuid=1&touid=2&uk=", 200},
      {"/chat/win/v.php?myuid=1&touid=2", 400},
      {"/chat/win/v.php?myuid=x&touid=2&uk=a", 400},
      {"/chat/win/v.php", 400},
  };
  for (const auto& [target, status] : cases) {
    const auto answer = service.Web().Post(target, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << target;
    EXPECT_EQ(answer->status, status) << target;
    if (status == 200) {
      EXPECT_EQ(answer->body, "") << target;
    }
  }
}

TEST(FixedAddressesTest, DevelopmentAddressesNeedDevAndPublishingNeedsAKey) {
  RunningService plain;
  ASSERT_TRUE(plain.ready());
  // Without --dev each development address answers 404, as if it did not exist.
  for (const char* path : {"/dev/visitor", "/dev/notice", "/dev/end-session", "/dev/publish?version=1&name=a"}) {
    const auto answer = plain.Web().Post(path, "account=1001&text=x&address=a", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
  }
  // With --dev but no signing key, publishing is refused with 409.
  RunningService keyless(service_test::StartOptions().Dev());
  ASSERT_TRUE(keyless.ready());
  const auto refused = PublishSetup(keyless, "version=1.0&name=a.exe", "x");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 409);
}

}  // namespace
