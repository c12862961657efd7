// The real key store without a Secret Service: a key file only its user can reach.

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "integration/platform/support/scratch_environment.h"
#include "support/files.h"
#include "platform/gtk/backends.h"
#include "support/scoped_env.h"

namespace {

class KeyringTest : public ::testing::Test {
 protected:
  quenta::test::ScratchEnvironment env_;
  test_support::ScopedEnv no_session_bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  std::string key_file_ = env_.config() + "/quenta/keys/usersinfo.key";
};

TEST_F(KeyringTest, TheKeyIsMadeOnceInAPrivateFileAndStaysTheSame) {
  const auto first = platform::gtk::MakeKeyring()->SealingKey("usersinfo", 32);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 32u);
  EXPECT_EQ(quenta::testing::FileMode(key_file_), 0600u);
  EXPECT_EQ(quenta::testing::FileMode(env_.config() + "/quenta/keys"), 0700u);
  // Another run of the program gets the same key, so sealed values keep opening.
  EXPECT_EQ(platform::gtk::MakeKeyring()->SealingKey("usersinfo", 32), first);
  EXPECT_NE(platform::gtk::MakeKeyring()->SealingKey("other", 32), first);
}

TEST_F(KeyringTest, AFolderOthersCanEnterHoldsNoKey) {
  std::filesystem::create_directories(env_.config() + "/quenta/keys");
  ::chmod((env_.config() + "/quenta").c_str(), 0755);
  EXPECT_FALSE(platform::gtk::MakeKeyring()->SealingKey("usersinfo", 32));
  EXPECT_FALSE(std::filesystem::exists(key_file_));
}

}  // namespace
