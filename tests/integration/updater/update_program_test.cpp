// The real update program on a display of its own, looked at from another X client: its window's
// size and pixels, and its ways out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "updater/x11_client.h"
#include "support/files.h"
#include "support/no_proxies.h"
#include "support/raw_http_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "x11/screen_pixels.h"

namespace {

using test_support::RawHttpServer;
using test_support::RawReply;

constexpr char kCaption[] = "PlovexQuenta更新程序";

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class UpdateProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    held_display_ = std::make_unique<updater_test::HeldDisplay>();
    // The program folder is the folder of the running program file: a copy of it of the test's own.
    std::filesystem::copy_file(UPDATE_PROGRAM, program_);
    std::filesystem::create_directory(dir_ / "setUp");
  }

  std::unique_ptr<test_support::ChildProcess> StartUpdate(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{program_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<test_support::ChildProcess>(argv);
  }
  std::string Trace() const { return quenta::testing::Slurp(trace_); }
  // The bar's last position in the trace, -1 before the first.
  int LastPosition() const {
    const std::string prefix = "progress\t" + std::string(kCaption) + "\t";
    int shown = -1;
    std::istringstream lines(Trace());
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(prefix)) shown = std::stoi(line.substr(prefix.size()));
    }
    return shown;
  }

  std::unique_ptr<updater_test::HeldDisplay> held_display_;
  quenta::testing::TempDir dir_;
  std::string program_ = dir_ / "update";
  std::string local_path_ = dir_ / "setUp/quenta_setup.bin";
  std::string trace_ = dir_ / "trace.txt";
  test_support::NoProxies no_proxies_;
  test_support::ScopedEnv trace_env_{"QUENTA_TRACE", trace_};
  // The toolkit keeps allocations for the life of the process.
  test_support::ScopedEnv asan_{"ASAN_OPTIONS", "detect_leaks=0"};
  test_support::ScopedEnv no_bridge_{"NO_AT_BRIDGE", "1"};
};

TEST_F(UpdateProgramTest, TheDialogShowsTheBarAndItsCloseBoxEndsTheProgramWithCodeZero) {
  // Half of the file, then nothing more: the bar stands between half and all.
  RawHttpServer server([](const std::string&) {
    return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(50000, 'h'),
                    RawReply::Then::kStaySilent};
  });
  auto update = StartUpdate({server.address() + "/setup/quenta_setup.bin", local_path_});
  ASSERT_TRUE(WaitFor([&] { return x11_test::FindWindow(kCaption).viewable; }));
  // 320 x 87 dialog units at 1.5 pixels each.
  const auto window = x11_test::FindWindow(kCaption);
  EXPECT_EQ(window.rect.Width(), 480);
  EXPECT_EQ(window.rect.Height(), 131);
  // However the body came in pieces, half of it or more shows, and never all.
  ASSERT_TRUE(WaitFor([&] {
    const int shown = LastPosition();
    return shown >= 50 && shown < 100;
  })) << Trace();

  // The bar (33, 50, 414 x 21 inside the window) is filled on its left and empty on its right.
  const platform::Rect bar = platform::Rect::FromOriginSize({window.rect.left + 33, window.rect.top + 50}, {414, 21});
  ASSERT_TRUE(WaitFor([&] {
    const platform::Image pixels = x11_test::ScreenPixels(bar);
    const std::uint32_t filled = pixels.Row(10)[414 / 5];
    const std::uint32_t empty = pixels.Row(10)[414 * 19 / 20];
    return filled != empty;
  }));

  ASSERT_TRUE(updater_test::RequestClose(kCaption));
  EXPECT_EQ(update->Wait(), 0);
  // What arrived stays; nothing was started.
  EXPECT_EQ(quenta::testing::Slurp(local_path_), std::string(50000, 'h'));
  EXPECT_EQ(Trace().find("program\tstart"), std::string::npos) << Trace();
}

TEST_F(UpdateProgramTest, TheWatchdogsMessageBoxDismissedEndsTheProgramWithCodeZero) {
  RawHttpServer server([](const std::string&) { return RawReply{"", RawReply::Then::kStaySilent}; });
  auto update = StartUpdate({server.address() + "/setup/quenta_setup.bin", local_path_});
  ASSERT_TRUE(WaitFor([&] { return x11_test::FindWindow(kCaption).viewable; }));
  // 6.4 s after the dialog came up, the box with the program's name as its caption; the program
  // waits for it.
  ASSERT_TRUE(WaitFor([&] { return Trace().find("messagebox\tupdate\t连接超时，与服务器连接失败！\n") != std::string::npos; }))
      << Trace();
  ASSERT_TRUE(WaitFor([&] { return updater_test::RequestClose("update"); })) << Trace();
  EXPECT_EQ(update->Wait(), 0);
  EXPECT_NE(Trace().find("process\texit\t0\n"), std::string::npos) << Trace();
}

TEST_F(UpdateProgramTest, AShortCommandLineEndsBeforeAnyWindow) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"http://127.0.0.1:9/setup/x.bin"},
                                                                     {"http://127.0.0.1:9/setup/x.bin", "a.bin"}}) {
    EXPECT_EQ(StartUpdate(arguments)->Wait(), 0);
  }
  EXPECT_EQ(Trace().find("window\t"), std::string::npos) << Trace();
}

}  // namespace
