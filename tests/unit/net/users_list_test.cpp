#include "net/users_list.h"

#include <gtest/gtest.h>

#include "platform/fake/keyring.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta {
namespace {

using testing::Slurp;
using testing::Spit;

TEST(UsersListLine, ThePasswordMayHoldColons) {
  const auto line = ParseUsersListLine("10025:a:b:c:1:%E5%BC%A0");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->user_id, "10025");
  EXPECT_EQ(line->password, "a:b:c");
  EXPECT_EQ(line->remember, "1");
  EXPECT_EQ(line->nickname, "%E5%BC%A0");
  EXPECT_EQ(FormatUsersListLine(*line), "10025:a:b:c:1:%E5%BC%A0");
  EXPECT_FALSE(ParseUsersListLine("1:2"));
  EXPECT_EQ(UsersListKey("1:2"), "1");
  EXPECT_EQ(UsersListKey("nocolon"), "");
}

class SealedListTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::string path_ = dir_ / "usersinfo.txt";
  platform::fake::FakeKeyring keyring_;
  PasswordSealer sealer_{keyring_};
};

TEST_F(SealedListTest, PasswordsAreSealedOnDiskAndClearInMemory) {
  const std::vector<std::string> lines{"1:hunter2:1:nick", "2::0:other"};
  ASSERT_TRUE(SaveUsersList(path_, lines, sealer_));
  const std::string file = Slurp(path_);
  EXPECT_EQ(file.find("hunter2"), std::string::npos);
  EXPECT_EQ(file.substr(0, 2), "1:");
  EXPECT_NE(file.find(":1:nick\r\n2::0:other\r\n"), std::string::npos);  // CR LF, the rest unchanged
  EXPECT_EQ(LoadUsersList(path_, sealer_).value(), lines);
}

TEST_F(SealedListTest, OldClearTextLinesAreReadAndSealedWhenTheFileIsNextWritten) {
  Spit(path_, "1:hunter2:1:nick\n\n2:pw:1:other\r\n");  // LF and CR LF, an empty line
  const auto lines = LoadUsersList(path_, sealer_).value();
  EXPECT_EQ(lines, (std::vector<std::string>{"1:hunter2:1:nick", "2:pw:1:other"}));
  ASSERT_TRUE(SaveUsersList(path_, lines, sealer_));
  EXPECT_EQ(Slurp(path_).find("hunter2"), std::string::npos);
  EXPECT_EQ(LoadUsersList(path_, sealer_).value(), lines);
}

TEST_F(SealedListTest, ALostKeyForgetsPasswordsButKeepsTheAccounts) {
  ASSERT_TRUE(SaveUsersList(path_, {"1:hunter2:1:nick"}, sealer_));
  keyring_.Forget();
  EXPECT_EQ(LoadUsersList(path_, sealer_).value(), std::vector<std::string>{"1::1:nick"});
}

TEST_F(SealedListTest, WithoutAKeyStoreNoPasswordIsWritten) {
  keyring_.MakeUnusable();
  ASSERT_TRUE(SaveUsersList(path_, {"1:hunter2:1:nick"}, sealer_));
  EXPECT_EQ(Slurp(path_), "1::1:nick\r\n");
}

TEST_F(SealedListTest, AMissingFileIsNothingToLoad) { EXPECT_FALSE(LoadUsersList(path_, sealer_)); }

}  // namespace
}  // namespace quenta
