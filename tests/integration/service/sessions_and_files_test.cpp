// Sessions that nobody synchronises end after the idle time, and what the service keeps on disk
// is readable by its own user only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "service/service_harness.h"
#include "support/temp_folder.h"

namespace {

using service_test::DemoAccounts;
using service_test::RunningService;
using service_test::StartOptions;
using service_test::Sync;
using service_test::ValueOf;

// Idle time handed to the service. The polling loop below runs two seconds past it, so the test
// waits about six seconds in all.
constexpr int kIdleSeconds = 4;

// Gives the HTTP status of a GET on the web server, or 0 when no answer came at all, so a failed
// connection never matches an expected status.
int StatusOf(const RunningService& service, const std::string& path) {
  const auto answer = service.Web().Get(path);
  return answer ? answer->status : 0;
}

// Logging alice in twice takes over her first session, which each sync then reports as -2. The
// third session, of another account, is checked once and then left alone, like the newer session
// of alice.
TEST(SessionsAndFilesTest, IdleSessionsEndWhileASyncKeepsATakenOverOneForItsClient) {
  RunningService service(StartOptions().Setting("--session-idle-seconds", kIdleSeconds));
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const std::string alice = DemoAccounts().at(0).account;
  const std::string taken_over = service.LogIn(alice).id;
  const std::string newer = service.LogIn(alice).id;
  const std::string idle = service.LogIn(DemoAccounts().at(1).account).id;
  ASSERT_EQ(ValueOf(Sync(service, taken_over), "ie_islogin"), "-2");
  ASSERT_EQ(StatusOf(service, "/chat/api/me?SS_ID=" + idle), 200);

  // The client of the taken-over session keeps polling, as it does while it shows its notice;
  // nobody asks for the other two.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kIdleSeconds + 2);
  // Polls the taken-over session every 200 ms for the idle time plus two seconds. That session is
  // never idle long enough to end, while the other two are.
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_EQ(ValueOf(Sync(service, taken_over), "ie_islogin"), "-2");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  struct Case {
    const char* what;
    std::string path;
    int status;
  };
  const Case idle_cases[] = {
      {"a member address", "/chat/api/me?SS_ID=" + idle, 401},
      {"the main page", "/chat/win/quentawin.html?SS_ID=" + idle, 403},
  };
  // An ended session gets 401 from the member API but 403 for the page. The description is printed
  // with any failure.
  for (const Case& c : idle_cases) EXPECT_EQ(StatusOf(service, c.path), c.status) << c.what;
  EXPECT_EQ(ValueOf(Sync(service, idle), "ie_islogin"), "0") << "ended, and a sync does not bring it back";
  EXPECT_EQ(ValueOf(Sync(service, idle), "ie_islogin"), "0");

  // The user presses reconnect: the polled session is taken back, though the newer one idled.
  EXPECT_EQ(ValueOf(Sync(service, taken_over, "&reconnect=1"), "ie_islogin"), "1");
  EXPECT_EQ(StatusOf(service, "/chat/api/me?SS_ID=" + taken_over), 200);
  // The newer session got no request after its login, so it ended in the loop although it was the
  // account's live one. Reconnect takes back only a session that is still there.
  EXPECT_EQ(ValueOf(Sync(service, newer, "&reconnect=1"), "ie_islogin"), "0") << "an idle session stays ended";
}

// Keeps only the bits in perms::mask, dropping flags such as perms::unknown, so the value compares
// equal to a plain mode like perms(0700).
std::filesystem::perms ModeOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

TEST(SessionsAndFilesTest, TheDataFolderIsPrivateAlsoWhenAnOlderVersionMadeItOpen) {
  using std::filesystem::perms;
  test_support::TempFolder folder;
  const std::filesystem::path data = folder.path() + "/data";
  const std::filesystem::path old_file = data / "setup" / "old.bin";
  std::filesystem::create_directories(old_file.parent_path());
  { std::ofstream(old_file) << "x"; }
  // The folder and a file that already exist are opened to group and others before the start. The
  // checks below then show that the service tightens what it finds, not only what it creates.
  std::filesystem::permissions(data, perms(0755));
  std::filesystem::permissions(old_file, perms(0644));

  RunningService service(StartOptions().DataDir(data.string()));
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const auto session = service.LogIn(DemoAccounts().at(0).account);
  // A two-part form with boundary "b": fname, then the file itself. The upload makes the service
  // create the uploads folder and the member's file checked below.
  const std::string form = "--b\r\nContent-Disposition: form-data; name=\"fname\"\r\n\r\nshot.gif\r\n--b\r\n"
                           "Content-Disposition: form-data; name=\"fileToUpload\"; filename=\"shot.gif\"\r\n\r\n"
                           "GIF89a\x01\x02\x01\x02\r\n--b--\r\n";
  const auto upload = service.Web().Post("/member/ajax_fileupload.php?source=-50&SS_ID=" + session.id, form,
                                         "multipart/form-data; boundary=b");
  ASSERT_TRUE(upload);
  ASSERT_EQ(upload->status, 200) << upload->body;

  struct Case {
    std::filesystem::path path;
    perms mode;
  };
  // Every path must exist and carry exactly this mode: 0700 for folders and 0600 for files, the
  // old file included.
  const Case cases[] = {
      {data, perms(0700)},
      {data / "quenta.db", perms(0600)},
      {data / "quenta.db-wal", perms(0600)},
      {data / "uploads", perms(0700)},
      {data / "uploads" / session.member / "shot.gif", perms(0600)},
      {old_file, perms(0600)},
  };
  for (const Case& c : cases) {
    // ASSERT stops at the first missing path, since the mode of a missing file would only add a
    // second, misleading failure.
    ASSERT_TRUE(std::filesystem::exists(c.path)) << c.path;
    EXPECT_EQ(ModeOf(c.path), c.mode) << c.path;
  }
}

}  // namespace
