/*
 * Runs CClientApp::Run from start to finish on a fake platform. The tests check what start-up does
 * with the stored installation path, the command-line argument, other running instances and the
 * remembered users list. The fixture registers the program's own path as the installed one and
 * moves the current directory into a temporary folder, so files under log/, user/ and config/ land
 * there; the destructor moves back. Each test seeds the fake world with registry values, HTTP
 * answers, bus windows and files, then runs the app. It then inspects message boxes, HTTP
 * requests, modal runs, the log, the fake clock and the files. WatchMainWindow copies the main
 * window's start-up values from inside its modal run, because the window exists only while Run is
 * running it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "app/client_app.h"
#include "net/presence_file.h"
#include "platform/fake/fake_platform.h"
#include "shell/version.h"
#include "shell/window_messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta {
namespace {

using platform::fake::FakePlatform;
using platform::fake::FakeWorld;
using testing::Slurp;
using testing::Spit;

// Another instance's main window, as it answers on the bus.
class RecordingEndpoint final : public platform::BusEndpoint {
 public:
  // Records every message so tests can compare its number, wparam and lparam, and answers 0.
  std::int64_t OnBusMessage(platform::MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override {
    messages.push_back({message, wparam, lparam});
    return 0;
  }
  // Counts bring-to-front requests; a start that yields to a running instance is expected to cause
  // exactly one.
  void OnBringToFront() override { ++fronts; }

  struct Message {
    platform::MessageNumber number;
    std::uint64_t wparam;
    std::uint64_t lparam;
  };
  std::vector<Message> messages;
  int fronts = 0;
};

class StartUpTest : public ::testing::Test {
 protected:
  // Pid of the instance under test. Other fake instances use 50, taken as earlier and first in the
  // process list, and 200, taken as later; the hand-off tests rely on that order.
  static constexpr int kPid = 100;

  // The registry value makes the installation check pass for program_. The config folder exists so
  // the users list can be read and rewritten.
  StartUpTest() {
    world_.registry.SetValue(platform::kInstallationKey, "exepath", program_);
    std::filesystem::create_directories(dir_ / "config");
    // Records written before the log folder is known land in the current directory.
    std::filesystem::current_path(dir_.path());
  }
  // Restores the directory saved at construction, so later tests do not run inside a temporary
  // folder that has been removed.
  ~StartUpTest() override { std::filesystem::current_path(previous_directory_); }

  int Run(std::vector<std::string> arguments) { return app_.Run(arguments); }
  std::string Log() { return Slurp(dir_ / "log/log.txt"); }
  int ModalRuns() { return instance_.ui.modal_runs(); }
  // Captures the main window's start-up values while it runs.
  void WatchMainWindow() {
    instance_.ui.SetModalScript([this](platform::fake::FakeWindow& window) {
      seen_title_ = window.Title();
      seen_login_text_ = app_.main_window()->startup_login_text();
      seen_pending_contact_ = app_.main_window()->pending_contact();
      seen_update_ = app_.main_window()->update_address();
    });
  }

  // Declared first because members initialise in declaration order, so this captures the directory
  // before the constructor body changes it.
  const std::filesystem::path previous_directory_ = std::filesystem::current_path();
  testing::TempDir dir_;
  // Depends on dir_ being built first, and instance_ below depends on world_ and program_, so the
  // order of these declarations matters.
  std::string program_ = dir_ / "Plovex_Quenta";
  FakeWorld world_;
  FakePlatform instance_{world_, kPid, program_};
  CClientUtil util_{instance_.clock, instance_.http};
  CClientApp app_{instance_.platform(), util_};
  std::string seen_title_, seen_login_text_, seen_pending_contact_, seen_update_;
};

// Each case builds its own world, so the fixture's matching registry value does not apply. Run
// still returns 0 but shows exactly one box, opens no window and makes no HTTP request.
TEST_F(StartUpTest, AMissingOrDifferentInstallationEndsWithAMessage) {
  const struct {
    const char* stored;  // nullptr: no value
    const char* message;
  } cases[] = {
      {nullptr, "启动失败，建议立即重新安装。code:102"},
      {"/elsewhere/Plovex_Quenta", "启动失败，请重新安装正确的版本或重新安装。code:102"},
  };
  for (const auto& c : cases) {
    FakeWorld world;
    // A null stored value leaves the registry without any exepath entry.
    if (c.stored) world.registry.SetValue(platform::kInstallationKey, "exepath", c.stored);
    FakePlatform instance(world, kPid, program_);
    CClientUtil util(instance.clock, instance.http);
    EXPECT_EQ(CClientApp(instance.platform(), util).Run({}), 0);
    const auto boxes = instance.ui.message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "Plovex_Quenta");
    EXPECT_EQ(instance.ui.modal_runs(), 0);
    EXPECT_TRUE(instance.http.requests().empty());  // no update check after a failed installation check
  }
}

// The temporary path is absolute, so the extra "/" doubles the leading separator. For example
// "/tmp/t1/" becomes "//TMP/T1/PLOVEX_quenta", which must still match the running program's path.
TEST_F(StartUpTest, TheInstalledPathMatchesIgnoringCaseAndDoubledSeparators) {
  std::string stored = "/" + dir_.path();  // a doubled separator
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : stored) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  world_.registry.SetValue(platform::kInstallationKey, "exepath", stored + "PLOVEX_quenta");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(instance_.ui.message_boxes().empty());
  EXPECT_EQ(ModalRuns(), 1);
}

TEST_F(StartUpTest, EmbeddingSwitchEndsAtOnce) {
  // Emptying the registry would make the installation check show a box, so an empty box list shows
  // that -Embedding returns before that check.
  world_.registry = {};
  EXPECT_EQ(Run({"-Embedding"}), 0);
  EXPECT_TRUE(instance_.ui.message_boxes().empty());
  EXPECT_TRUE(instance_.http.requests().empty());
  EXPECT_EQ(ModalRuns(), 0);
}

TEST_F(StartUpTest, EveryStartAsksForAnUpdateAndKeepsTheAddress) {
  // Only the version-check address built from kVersion is answered; the escaped slashes in the
  // JSON come back unescaped in the address the main window receives.
  instance_.http.Answer(std::string("http://127.0.0.1:18080/chat/win/v.php?v=") + kVersion,
                        platform::fake::FakeHttpAnswer::With(200, R"({"url":"http:\/\/127.0.0.1:18080\/setup\/q.bin"})"));
  WatchMainWindow();
  EXPECT_EQ(Run({}), 0);
  ASSERT_FALSE(instance_.http.requests().empty());
  EXPECT_EQ(instance_.http.requests()[0].verb, "POST");
  EXPECT_EQ(seen_update_, "http://127.0.0.1:18080/setup/q.bin");
  EXPECT_EQ(seen_title_, "PlovexQuenta");
}

// Each case gives the argument, the expected number of modal runs, whether the unused-argument
// message is logged, and how long the fake clock slept. The autorun query must be exactly boot=1
// for the delayed window.
TEST_F(StartUpTest, ArgumentsDecideWhetherTheMainWindowRuns) {
  const struct {
    const char* argument;
    int modal_runs;
    bool logged_unused;
    int slept_ms;
  } cases[] = {
      {"", 1, false, 0},
      {"abc", 1, false, 0},
      {"//autorun/", 1, true, 0},               // no '?': logged, the window opens at once
      {"//autorun/?boot=1", 1, false, 40000},   // after the desktop had 40 s to start
      {"//autorun/?boot=0", 0, false, 0},
      {"//autorun/?boot=1&x=2", 0, false, 0},
      {"//MESSAGETO/?touid=5", 0, true, 0},     // not recognised: logged, no window
      {"//other/?a=1", 0, true, 0},
  };
  for (const auto& c : cases) {
    // A fresh folder and world per case, so each case's log.txt starts empty and earlier cases
    // cannot satisfy the log check.
    testing::TempDir dir;
    const std::string program = dir / "Plovex_Quenta";
    FakeWorld world;
    world.registry.SetValue(platform::kInstallationKey, "exepath", program);
    FakePlatform instance(world, kPid, program);
    CClientUtil util(instance.clock, instance.http);
    EXPECT_EQ(CClientApp(instance.platform(), util).Run({c.argument}), 0) << c.argument;
    EXPECT_EQ(instance.ui.modal_runs(), c.modal_runs) << c.argument;
    EXPECT_EQ(Slurp(dir / "log/log.txt").find("传入无用参数！") != std::string::npos, c.logged_unused) << c.argument;
    // The fake clock advances only through sleeps, so this measures the start-up delay: 40000 ms
    // only for boot=1.
    EXPECT_EQ(instance.clock.ElapsedMs(), c.slept_ms) << c.argument;
  }
}

// The first request is the update check; the second posts the hand-off query to the service
// unchanged.
TEST_F(StartUpTest, HandOffIsReportedWithTheWholeQuery) {
  Run({"//messageto/?touid=5&uk=x"});
  const auto requests = instance_.http.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].verb, "POST");
  EXPECT_EQ(requests[1].url, "http://127.0.0.1:18080/chat/win/v.php?touid=5&uk=x");
}

// With no myuid in the argument, the new start looks for the window titled "PlovexQuenta" of the
// instance that is first in the list. It brings that window to the front without sending the
// contact and runs no window of its own.
TEST_F(StartUpTest, WithoutAUserTheRunningInstanceComesToTheFront) {
  FakePlatform running(world_, 50, "/other/Plovex_Quenta");  // started earlier: first in the process list
  RecordingEndpoint endpoint;
  running.bus.Publish(&endpoint, "PlovexQuenta");
  EXPECT_EQ(Run({"x//messageto/?touid=5"}), 0);
  EXPECT_EQ(endpoint.fronts, 1);
  EXPECT_TRUE(endpoint.messages.empty());  // touid is not passed on
  EXPECT_EQ(ModalRuns(), 0);
}

TEST_F(StartUpTest, WhenThisProcessIsFirstInTheListItRunsItsOwnWindow) {
  // Pid 200 comes after this process, so this process counts as first, runs its own window and
  // keeps touid 5 as its pending contact.
  FakePlatform later(world_, 200, "/other/Plovex_Quenta");
  RecordingEndpoint endpoint;
  later.bus.Publish(&endpoint, "PlovexQuenta");
  WatchMainWindow();
  EXPECT_EQ(Run({"//messageto/?touid=5"}), 0);
  EXPECT_EQ(endpoint.fronts, 0);
  EXPECT_EQ(ModalRuns(), 1);
  EXPECT_EQ(seen_pending_contact_, "5");
}

// A taken presence file marks account 7 as in use. The holder's window is titled with the account,
// so the new start writes the contact into touid_7.txt and sends WM_OPEN_CONTACT, with both
// parameters 0, to tell the holder to read it.
TEST_F(StartUpTest, AHeldUserGetsTheContactThroughItsFileAndMessage) {
  std::filesystem::create_directories(dir_ / "user/7");
  PresenceFile held;
  // held must stay alive through both runs so the account stays in use for each of them.
  ASSERT_TRUE(held.Take(dir_ / "user/7/user_7.txt"));
  FakePlatform holder(world_, 50, "/other/Plovex_Quenta");
  RecordingEndpoint endpoint;
  holder.bus.Publish(&endpoint, "PlovexQuenta-7");

  EXPECT_EQ(Run({"//messageto/?myuid=7&touid=5"}), 0);
  EXPECT_EQ(Slurp(dir_ / "user/7/touid_7.txt"), "5");
  ASSERT_EQ(endpoint.messages.size(), 1u);
  EXPECT_EQ(endpoint.messages[0].number, WM_OPEN_CONTACT);
  EXPECT_EQ(endpoint.messages[0].wparam, 0u);
  EXPECT_EQ(endpoint.messages[0].lparam, 0u);
  EXPECT_EQ(ModalRuns(), 0);

  // Without a window of that title the file is still written, and nothing is sent.
  holder.bus.SetTitle("PlovexQuenta-8");
  EXPECT_EQ(Run({"//messageto/?myuid=7&touid=6"}), 0);
  EXPECT_EQ(Slurp(dir_ / "user/7/touid_7.txt"), "6");
  EXPECT_EQ(endpoint.messages.size(), 1u);
  EXPECT_EQ(ModalRuns(), 0);
}

TEST_F(StartUpTest, AFreeUserMovesToTheTopOfTheListAndLogsInWithTheHandOff) {
  // Lines of the users list are CRLF-terminated records led by the account number. Account 7 is
  // not held by any presence file, so it is free.
  Spit(dir_ / "config/usersinfo.txt", "3:a:1:n3\r\n7:b:1:n7\r\n9:c:1:n9\r\n");
  WatchMainWindow();
  EXPECT_EQ(Run({"//messageto/?myuid=7&touid=5"}), 0);
  EXPECT_EQ(ModalRuns(), 1);
  EXPECT_EQ(seen_login_text_, "7&5&");
  EXPECT_EQ(seen_pending_contact_, "5");
  const std::string list = Slurp(dir_ / "config/usersinfo.txt");
  EXPECT_EQ(list.substr(0, 2), "7:");
  // Moving 7 to the top keeps the remaining lines in their old order: 3 still comes before 9.
  EXPECT_LT(list.find("\r\n3:"), list.find("\r\n9:"));
}

// Account 7 is not in the list, and "../x" must never be used as a path. Both runs open the window
// without login text, leave the list byte for byte unchanged and create no folder x.
TEST_F(StartUpTest, AnUnknownOrUnsafeUserRunsTheWindowWithoutLoginText) {
  Spit(dir_ / "config/usersinfo.txt", "3:a:1:n3\r\n");
  const std::string before = Slurp(dir_ / "config/usersinfo.txt");
  for (const char* argument : {"//messageto/?myuid=7&touid=5", "//messageto/?myuid=../x&touid=5"}) {
    WatchMainWindow();
    EXPECT_EQ(Run({argument}), 0);
    EXPECT_EQ(seen_login_text_, "") << argument;
    EXPECT_EQ(Slurp(dir_ / "config/usersinfo.txt"), before) << argument;
  }
  // One modal run per argument in the loop.
  EXPECT_EQ(ModalRuns(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
}

}  // namespace
}  // namespace quenta
