#include "net/session_store.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "net/users_list.h"
#include "platform/fake/clock.h"
#include "platform/fake/http.h"
#include "platform/fake/keyring.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta {
namespace {

using testing::Slurp;
using testing::Spit;

class SessionStoreTest : public ::testing::Test {
 protected:
  SessionStoreTest() { util_.SetLogFolder(dir_ / "log/"); }

  int Login(std::string& user_id, const std::string& password = "pw", const std::string& remember = "1",
            const std::string& skip_save = "", const std::string& nickname = "%E5%BC%A0") {
    return store_.InvokeUserLogin(skip_save, user_id, password, remember, config_, user_folder_, "user_%s.txt",
                                  "usersinfo.txt", nickname);
  }
  std::string ListFile() { return Slurp(config_ + "usersinfo.txt"); }
  std::string Log() { return Slurp(dir_ / "log/log.txt"); }
  // The list as it comes back from disk.
  std::vector<std::string> Reloaded() { return LoadUsersList(config_ + "usersinfo.txt", sealer_).value(); }

  testing::TempDir dir_;
  std::string config_ = dir_ / "config/";
  std::string user_folder_ = dir_ / "user/";
  platform::fake::FakeClock clock_;
  platform::fake::FakeHttp http_;
  platform::fake::FakeKeyring keyring_;
  CClientUtil util_{clock_, http_};
  PasswordSealer sealer_{keyring_};
  std::vector<std::string> users_;
  CSessionStore store_{users_, util_, sealer_};
};

TEST_F(SessionStoreTest, LoginStripsSpacesRecordsTheUserFirstAndTakesThePresenceFile) {
  std::string user_id = "12 34";
  EXPECT_EQ(Login(user_id), 1);
  EXPECT_EQ(user_id, "1234");  // the caller goes on with the stripped id
  EXPECT_EQ(users_, std::vector<std::string>{"1234:pw:1:%E5%BC%A0"});
  EXPECT_EQ(Reloaded(), users_);
  EXPECT_TRUE(std::filesystem::exists(user_folder_ + "1234/user_1234.txt"));
  EXPECT_FALSE(store_.CheckUserFree("1234", user_folder_, "user_%s.txt"));  // held by this store
}

TEST_F(SessionStoreTest, ANotRememberedPasswordLeavesTheFieldEmpty) {
  std::string user_id = "7";
  EXPECT_EQ(Login(user_id, "secret", "0"), 1);
  EXPECT_EQ(users_, std::vector<std::string>{"7::0:%E5%BC%A0"});
  EXPECT_EQ(ListFile(), "7::0:%E5%BC%A0\r\n");
}

TEST_F(SessionStoreTest, ALaterLoginMovesTheLineToTheTopWithoutDuplicates) {
  for (const char* id : {"1", "2", "3", "2"}) {
    std::string user_id = id;
    ASSERT_EQ(Login(user_id, std::string("pw") + id), 1);
  }
  EXPECT_EQ(users_, (std::vector<std::string>{"2:pw2:1:%E5%BC%A0", "3:pw3:1:%E5%BC%A0", "1:pw1:1:%E5%BC%A0"}));
  EXPECT_EQ(store_.FindUser("3"), 1);
  EXPECT_EQ(store_.FindUser("4"), -1);
  EXPECT_EQ(Reloaded(), users_);
}

TEST_F(SessionStoreTest, SkipSaveTakesOnlyThePresenceFile) {
  std::string first = "1";
  ASSERT_EQ(Login(first), 1);
  const std::string before = ListFile();
  std::string second = "2";
  EXPECT_EQ(Login(second, "pw", "1", "skip"), 1);
  EXPECT_EQ(ListFile(), before);
  EXPECT_EQ(users_.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(user_folder_ + "2/user_2.txt"));
}

TEST_F(SessionStoreTest, UserIdsThatWouldLeaveTheirFolderAreRefused) {
  for (const char* id : {"..", "../evil", "a/b"}) {
    std::string user_id = id;
    EXPECT_EQ(Login(user_id), 0) << id;
  }
  EXPECT_TRUE(users_.empty());
  EXPECT_FALSE(std::filesystem::exists(config_ + "usersinfo.txt"));
  EXPECT_NE(Log().find("InvokeUserLogin 打开infotxt 失败！code:100"), std::string::npos);
  EXPECT_TRUE(store_.CheckUserFree("../evil", user_folder_, "user_%s.txt"));
}

TEST_F(SessionStoreTest, AnUnwritableListFailsTheLoginAndChangesNothing) {
  std::string first = "1";
  ASSERT_EQ(Login(first), 1);
  const std::string before = ListFile();
  // The list's place is taken by a folder: the file cannot be replaced.
  std::filesystem::remove(config_ + "usersinfo.txt");
  std::filesystem::create_directory(config_ + "usersinfo.txt");
  std::string second = "2";
  EXPECT_EQ(Login(second), -1);
  EXPECT_EQ(users_.size(), 1u);
  EXPECT_NE(Log().find("InvokeUserLogin 打开configpath + userinfoName失败！code:101"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(user_folder_ + "2/user_2.txt"));  // presence not taken
}

TEST_F(SessionStoreTest, DeleteUserInfoRewritesOnlyForAListedUser) {
  for (const char* id : {"1", "2"}) {
    std::string user_id = id;
    ASSERT_EQ(Login(user_id), 1);
  }
  const std::string path = config_ + "usersinfo.txt";
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  store_.DeleteUserInfo("9", path);
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not rewritten
  store_.DeleteUserInfo("1", path);
  EXPECT_EQ(users_, std::vector<std::string>{"2:pw:1:%E5%BC%A0"});
  EXPECT_EQ(Reloaded(), users_);
}

// The child takes the presence file and waits; the parent sees it taken until the child dies.
TEST_F(SessionStoreTest, PresenceHeldByAnotherProcessIsFreeAgainWhenItIsKilled) {
  const std::string presence = user_folder_ + "5/user_5.txt";
  std::filesystem::create_directories(user_folder_ + "5");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PresenceFile file;
    const char taken = file.Take(presence) ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &taken, 1);
    ::pause();
    ::_exit(0);
  }
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');
  EXPECT_FALSE(store_.CheckUserFree("5", user_folder_, "user_%s.txt"));
  std::string user_id = "5";
  EXPECT_EQ(Login(user_id), 0);  // a second client of the same user cannot log in
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(std::filesystem::exists(presence));  // the empty file stays behind...
  EXPECT_TRUE(store_.CheckUserFree("5", user_folder_, "user_%s.txt"));  // ...but nobody holds it
  EXPECT_EQ(Login(user_id), 1);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(SessionStoreTest, ASecondOpenInTheSameProcessSeesThePresenceTaken) {
  PresenceFile holder;
  std::filesystem::create_directories(user_folder_ + "8");
  ASSERT_TRUE(holder.Take(user_folder_ + "8/user_8.txt"));
  EXPECT_FALSE(PresenceFile::IsFree(user_folder_ + "8/user_8.txt"));
  PresenceFile second;
  EXPECT_FALSE(second.Take(user_folder_ + "8/user_8.txt"));
  EXPECT_TRUE(PresenceFile::IsFree(user_folder_ + "missing/user_missing.txt"));
}

TEST_F(SessionStoreTest, AnotherUsersLoginInTheSameRunReleasesTheFirstPresence) {
  std::string first = "1";
  std::string second = "2";
  ASSERT_EQ(Login(first), 1);
  ASSERT_EQ(Login(first), 1);  // the same user again keeps what it holds
  ASSERT_EQ(Login(second), 1);
  EXPECT_TRUE(store_.CheckUserFree("1", user_folder_, "user_%s.txt"));
  EXPECT_FALSE(store_.CheckUserFree("2", user_folder_, "user_%s.txt"));
}

TEST_F(SessionStoreTest, CookieListScriptCarriesUsersAutorunPhotosHandOffVersionAndUpdate) {
  std::string user_id = "1";
  ASSERT_EQ(Login(user_id, "p'w"), 1);
  std::string other = "2";
  ASSERT_EQ(Login(other, "x", "0"), 1);
  CookieListValues values;
  values.temp_user_folder = dir_ / "temp/user/";
  values.version = "1.0.1.2";
  std::filesystem::create_directories(values.temp_user_folder);
  EXPECT_EQ(store_.MakeCookieListScript(values),
            R"(initCookieList('2::0:%E5%BC%A0+1:p\'w:1:%E5%BC%A0','0','','','1.0.1.2','0'))");

  Spit(values.temp_user_folder + "uphoto_2.jpg", "j");
  Spit(values.temp_user_folder + "uphoto_1.JPG", "j");
  Spit(values.temp_user_folder + "notes.txt", "t");
  values.autorun = true;
  values.startup_login_text = "7&5&";
  values.update_available = true;
  const std::string photos = values.temp_user_folder + "uphoto_1.JPG?" + values.temp_user_folder + "uphoto_2.jpg";
  EXPECT_EQ(store_.MakeCookieListScript(values),
            R"(initCookieList('2::0:%E5%BC%A0+1:p\'w:1:%E5%BC%A0','1',')" + photos + R"(','7&5&','1.0.1.2','1'))");
}

}  // namespace
}  // namespace quenta
