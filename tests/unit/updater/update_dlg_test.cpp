// CUpdateDlg on the fake backend: its layout, the timer's reading of the download state with the
// watchdog on the virtual clock, the bar's positions, and the early end of the command line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/http.h"
#include "platform/fake/shell.h"
#include "platform/fake/ui.h"
#include "support/files.h"
#include "support/signing_key.h"
#include "support/temp_dir.h"
#include "updater/update_app.h"
#include "updater/update_dlg.h"

namespace {

using platform::fake::ProcessExit;
using quenta::updater::CUpdateDlg;
using quenta::updater::SetupOrder;

constexpr char kAddress[] = "http://127.0.0.1:18080/setup/quenta_setup.bin";

class UpdateDlgTest : public ::testing::Test {
 protected:
  UpdateDlgTest() { std::filesystem::create_directory(dir_ / "setUp"); }

  std::string LocalPath() const { return dir_ / "setUp/quenta_setup.bin"; }

  // The dialog with its download thread held back: the test runs it when it wants.
  void Start() {
    dialog_ = std::make_unique<CUpdateDlg>(platform_, SetupOrder{kAddress, LocalPath(), dir_ / "setUp/", key_.PublicKeyHex()},
                                           [this](std::function<void()> job) { held_download_ = std::move(job); });
    dialog_->DoModal();
  }
  // What the UI thread was posted, run; the exit code when it ended the process.
  std::optional<int> RunPosted() {
    try {
      ui_.RunPending();
    } catch (const ProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }
  std::optional<int> Advance(int ms) {
    try {
      clock_.Advance(ms);
    } catch (const ProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }

  quenta::testing::SigningKey key_;
  quenta::testing::TempDir dir_;
  platform::fake::FakeClock clock_;
  platform::fake::FakeUi ui_{clock_};
  platform::fake::FakeShell shell_;
  platform::fake::FakeHttp http_;
  platform::DialogPlatform platform_{ui_, http_, shell_};
  std::function<void()> held_download_;
  std::unique_ptr<CUpdateDlg> dialog_;
};

TEST_F(UpdateDlgTest, TheTemplateBecomesAFixedLayoutInPixels) {
  const auto setup = quenta::updater::UpdateDialogSetup();
  EXPECT_EQ(setup.title, "PlovexQuenta更新程序");
  EXPECT_EQ(setup.text, "正在下载..");
  EXPECT_EQ(setup.cancel_text, "取消");
  EXPECT_EQ(setup.icon, 128);
  // 320 x 87 units at 1.5 pixels each, halves rounded up.
  EXPECT_EQ(setup.client_size, (platform::Size{480, 131}));
  EXPECT_EQ(setup.text_rect, (platform::Rect{29, 24, 29 + 71, 24 + 12}));
  EXPECT_EQ(setup.bar_rect, (platform::Rect{33, 50, 33 + 414, 50 + 21}));
  EXPECT_EQ(setup.cancel_rect, (platform::Rect{374, 99, 374 + 75, 99 + 21}));
}

TEST_F(UpdateDlgTest, TheWatchdogEndsAStillConnectingDownloadAtTheSixteenthTick) {
  Start();
  ASSERT_NE(ui_.progress_dialog(), nullptr);
  EXPECT_TRUE(ui_.progress_dialog()->visible());
  // 15 ticks (6 s) pass without a word.
  EXPECT_EQ(Advance(15 * 400), std::nullopt);
  EXPECT_TRUE(ui_.message_boxes().empty());
  EXPECT_TRUE(ui_.progress_dialog()->HasTimer(CUpdateDlg::kTimerId));
  // The 16th, 6.4 s after the timer started.
  EXPECT_EQ(Advance(400), 0);
  ASSERT_EQ(ui_.message_boxes().size(), 1u);
  EXPECT_EQ(ui_.message_boxes()[0].text, "连接超时，与服务器连接失败！");
  EXPECT_EQ(ui_.message_boxes()[0].caption, "update");
  EXPECT_EQ(ui_.message_boxes()[0].owner_title, "PlovexQuenta更新程序");
  EXPECT_FALSE(ui_.progress_dialog()->HasTimer(CUpdateDlg::kTimerId));
  EXPECT_TRUE(shell_.started().empty());
}

TEST_F(UpdateDlgTest, TheTimerReadsTheState) {
  struct Case {
    const char* name;
    int state;
    bool ends;     // the process ends at the next tick
    bool starts;   // the setup file is started
  };
  const Case cases[] = {
      // A slow but running download is never cut off, however long it takes.
      {"receiving", quenta::updater::kReceiving, false, false},
      // The thread shows its own failures; the timer must not end the program first.
      {"failed", quenta::updater::kNotOk, false, false},
      {"bad signature", quenta::updater::kBadSignature, false, false},
      {"done", quenta::updater::kDone, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    dialog_->state() = c.state;
    EXPECT_EQ(Advance(60 * 1000), c.ends ? std::optional<int>(0) : std::nullopt);
    EXPECT_TRUE(ui_.message_boxes().empty());
    ASSERT_EQ(shell_.started().size(), c.starts ? 1u : 0u);
    if (c.starts) {
      EXPECT_EQ(shell_.started()[0].program, LocalPath());
      EXPECT_TRUE(shell_.started()[0].args.empty());
      EXPECT_TRUE(shell_.opened().empty());
    }
    dialog_.reset();
  }
}

TEST_F(UpdateDlgTest, CancellingEndsAtOnceAndStartsNothing) {
  Start();
  try {
    ui_.progress_dialog()->events()->OnCancel();
    FAIL() << "the process went on";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_TRUE(ui_.message_boxes().empty());
  EXPECT_TRUE(shell_.started().empty());
}

TEST_F(UpdateDlgTest, TheBarFollowsTheCountOfChunks) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t chunk;
    std::optional<std::string> content_length;
    std::vector<int> positions;  // after the first 0 of the dialog's start
  };
  const std::vector<Case> cases = {
      // The short last read and the empty one count as whole chunks: 4096, 8192, 12288 (capped), 16384.
      {"10000 in chunks of 4096", 10000, 4096, "10000", {40, 81, 100}},
      {"an even number of chunks", 8192, 4096, "8192", {50, 100}},
      {"one chunk", 100, 100, "100", {100}},
      // Without a total the bar has no share to show; the download still completes.
      {"no Content-Length", 10000, 4096, std::nullopt, {}},
      {"a Content-Length of 0", 10000, 4096, "0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body(c.size, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31);
    auto answer = platform::fake::FakeHttpAnswer::With(200, body);
    answer.chunk = c.chunk;
    if (c.content_length) answer.headers["Content-Length"] = *c.content_length;
    http_.Answer(std::string(kAddress), answer);
    http_.Answer(std::string(kAddress) + ".sig", platform::fake::FakeHttpAnswer::With(200, key_.Sign(body)));

    Start();
    held_download_();
    EXPECT_EQ(RunPosted(), std::nullopt);
    std::vector<int> expected{0};
    expected.insert(expected.end(), c.positions.begin(), c.positions.end());
    EXPECT_EQ(ui_.progress_dialog()->positions(), expected);
    EXPECT_EQ(dialog_->state(), quenta::updater::kDone);
    EXPECT_EQ(quenta::testing::Slurp(LocalPath()), body);
    dialog_.reset();
  }
  EXPECT_EQ(http_.last_options().agent, "update");
  EXPECT_EQ(http_.last_options().connect_timeout_ms, 5000);
  EXPECT_EQ(http_.last_options().connect_retries, 1);
}

TEST(BarPositionTest, LargeFilesDoNotOverflowTheShare) {
  // 30 MB times 100 is past the 32-bit range.
  EXPECT_EQ(quenta::updater::BarPosition(30'000'000, 60'000'000), 50);
  EXPECT_EQ(quenta::updater::BarPosition(5'000'000'000, 4'000'000'000), 100);
}

TEST_F(UpdateDlgTest, AShortOrMissingLocalPathEndsBeforeAnyWindow) {
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {kAddress},
      {kAddress, "12345"},   // 5 characters
      {kAddress, ""},
  };
  for (const auto& arguments : command_lines) {
    SCOPED_TRACE(arguments.size() > 1 ? arguments[1] : "(none)");
    try {
      quenta::updater::RunUpdater(platform_, arguments, dir_.path());
    } catch (const ProcessExit& exit) {
      EXPECT_EQ(exit.code, 0);
    }
    EXPECT_EQ(ui_.progress_dialog(), nullptr);
    EXPECT_TRUE(http_.requests().empty());
  }
}

}  // namespace
