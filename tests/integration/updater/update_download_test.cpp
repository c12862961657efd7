// The updater's dialog and download thread on the real HTTP layer against loopback peers, good and
// broken, with the UI, the timer's clock and the process start of the fake backend.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/fake/shell.h"
#include "platform/fake/ui.h"
#include "platform/gtk/backends.h"
#include "support/files.h"
#include "support/signing_key.h"
#include "support/no_proxies.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"
#include "updater/update_dlg.h"

namespace {

using platform::fake::ProcessExit;
using quenta::updater::CUpdateDlg;
using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawReply;

// The path every request asks for; the signature is fetched at the same path with '.sig' appended,
// as the responders' checks show.
constexpr char kSetupPath[] = "/setup/quenta_setup.bin";

// Download threads the test waits for at its end, so none outlives what it uses.
class WorkerThreads {
 public:
  ~WorkerThreads() {
    for (auto& worker : workers_) worker.thread.join();
  }
  // A std::list keeps each Worker at a fixed address as more are added, which the thread relies on
  // through its reference to done.
  void Start(std::function<void()> job) {
    auto& worker = workers_.emplace_back();
    worker.thread = std::thread([job = std::move(job), &done = worker.done] {
      job();
      // Set only after the job returns, so WaitUntilDone sees a finished job, not just a started
      // thread.
      done = true;
    });
  }
  // Polls until every thread has finished its job; false when the generous limit passed first.
  bool WaitUntilDone() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      bool all = true;
      for (const auto& worker : workers_) all = all && worker.done;
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::list<Worker> workers_;
};

// Members are destroyed in reverse order: workers_ is joined first, then the dialog goes, and only
// then the platform, HTTP layer, shell, UI and clock it refers to. no_proxies_ keeps the proxy
// variables unset for the fixture's whole life.
class UpdateDownloadTest : public ::testing::Test {
 protected:
  UpdateDownloadTest() { std::filesystem::create_directory(dir_ / "setUp"); }

  std::string LocalPath() const { return dir_ / "setUp/quenta_setup.bin"; }

  void Start(const std::string& address, const std::string& local_path) {
    // The job runner hands the download to workers_, so it runs on a thread the fixture waits for,
    // while the test goes on past DoModal.
    dialog_ = std::make_unique<CUpdateDlg>(
        platform_, quenta::updater::SetupOrder{address, local_path, dir_ / "setUp/", key_.PublicKeyHex()},
        [this](std::function<void()> job) { workers_.Start(std::move(job)); });
    dialog_->DoModal();
  }
  // Once the thread has finished: its failure's message box, or the timer's start of the setup.
  std::optional<int> FinishAfterDownload() {
    EXPECT_TRUE(workers_.WaitUntilDone());
    try {
      // RunPending delivers what the thread posted to the UI, such as a failure's message box; one
      // timer period then lets the timer act. A ProcessExit thrown from either carries the exit
      // code; nullopt means neither ended the process.
      ui_.RunPending();
      clock_.Advance(CUpdateDlg::kTimerPeriodMs);
    } catch (const ProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    // Every box the fake UI has shown so far, oldest first; the fixture does not clear them
    // between cases.
    for (const auto& box : ui_.message_boxes()) texts.push_back(box.text);
    return texts;
  }

  test_support::NoProxies no_proxies_;
  quenta::testing::SigningKey key_;
  quenta::testing::TempDir dir_;
  platform::fake::FakeClock clock_;
  platform::fake::FakeUi ui_{clock_};
  platform::fake::FakeShell shell_;
  std::unique_ptr<platform::Http> http_ = platform::gtk::MakeHttp();
  platform::DialogPlatform platform_{ui_, *http_, shell_};
  std::unique_ptr<CUpdateDlg> dialog_;
  WorkerThreads workers_;  // ended before the dialog they write to
};

TEST_F(UpdateDownloadTest, AWholeFileIsVerifiedMadeExecutableAndStarted) {
  std::string setup = "#!/bin/sh\nexit 0\n";
  // 13 is odd, so i * 13 cycles through all 256 byte values; the file grows past 300000 bytes, and
  // at least two bar positions are expected below.
  for (int i = 0; setup.size() < 300000; ++i) setup += static_cast<char>(i * 13);
  const std::string signature = key_.Sign(setup);
  RawHttpServer server([&](const std::string& request) {
    // The signature is requested at the same path plus '.sig'; every other request gets the file.
    const bool wants_signature = request.starts_with("GET /setup/quenta_setup.bin.sig ");
    return RawReply{HttpResponse(200, wants_signature ? signature : setup)};
  });

  Start(server.address() + kSetupPath, LocalPath());
  // 0 here is the exit that follows the timer's start of the setup, with no message box.
  EXPECT_EQ(FinishAfterDownload(), 0);

  EXPECT_EQ(quenta::testing::Slurp(LocalPath()), setup);
  EXPECT_EQ(quenta::testing::FileMode(LocalPath()), 0700u);
  ASSERT_EQ(shell_.started().size(), 1u);
  EXPECT_EQ(shell_.started()[0].program, LocalPath());
  EXPECT_TRUE(shell_.started()[0].args.empty());
  EXPECT_TRUE(MessageTexts().empty());
  const auto positions = ui_.progress_dialog()->positions();
  ASSERT_GE(positions.size(), 2u);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(positions.back(), 100);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].starts_with("GET /setup/quenta_setup.bin HTTP/1.1\r\n")) << requests[0];
  EXPECT_NE(requests[0].find("\r\nUser-Agent: update\r\n"), std::string::npos) << requests[0];
}

TEST_F(UpdateDownloadTest, FailuresShowTheirTextAndEndWithCodeZero) {
  const std::string setup = "#!/bin/sh\nexit 0\n" + std::string(50000, 'q');
  const std::string good = HttpResponse(200, setup);
  struct Case {
    const char* name;
    std::string reply;            // to the setup file's request
    std::optional<std::string> signature_reply;  // nothing: the peer closes without a word
    std::string local_path;       // relative to the program folder
    std::string text;             // of the message box; "@" stands for the local path
    std::optional<std::string> file_after;  // nothing: no local file
    std::string address = {};     // another than the peer's
  };
  const test_support::RefusingPort refusing;
  // Declares 100000 bytes but sends 5000, then closes, as the default kClose does after the bytes.
  std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + std::string(5000, 'p');
  std::string flipped = key_.Sign(setup);
  // Flipping the lowest bit of the first byte keeps the length but breaks the signature.
  flipped[0] = static_cast<char>(flipped[0] ^ 1);
  const std::vector<Case> cases = {
      {"404", HttpResponse(404, "gone"), std::nullopt, "setUp/quenta_setup.bin", "服务器未响应，请重试。", std::nullopt},
      // What arrived before the cut stays on disk.
      {"closed mid-body", cut, std::nullopt, "setUp/quenta_setup.bin", "下载出错，请重试。", std::string(5000, 'p')},
      {"no setUp folder", good, std::nullopt, "gone/quenta_setup.bin", "@创建本地文件失败，请重试。", std::nullopt},
      {"leaving setUp", good, std::nullopt, "setUp/../quenta_setup.bin", "@创建本地文件失败，请重试。", std::nullopt},
      {"no signature", good, HttpResponse(404, "no"), "setUp/quenta_setup.bin", "安装包签名无效，请重试。", std::nullopt},
      {"a wrong signature", good, HttpResponse(200, flipped), "setUp/quenta_setup.bin", "安装包签名无效，请重试。",
       std::nullopt},
      {"a signature cut short", good, HttpResponse(200, flipped.substr(0, 40)), "setUp/quenta_setup.bin",
       "安装包签名无效，请重试。", std::nullopt},
      // A refused connection is an error of the HTTP layer, as the client's own downloads count it.
      {"a refused connection", good, std::nullopt, "setUp/quenta_setup.bin", "下载出错，请重试。", std::nullopt,
       "http://127.0.0.1:" + std::to_string(refusing.port()) + kSetupPath},
      {"an address without a scheme", good, std::nullopt, "setUp/quenta_setup.bin", "程序出错，请重试。", std::nullopt,
       "127.0.0.1/setup/quenta_setup.bin"},
  };
  // Read by the server's connection threads; set before each case starts its download.
  std::atomic<std::size_t> current{0};
  RawHttpServer server([&](const std::string& request) {
    const Case& c = cases.at(current);
    if (request.find(".sig ") == std::string::npos) return RawReply{c.reply};
    // A case without a signature reply sends no bytes, and kClose then closes the connection at
    // once.
    return RawReply{c.signature_reply.value_or("")};
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    current = i;
    // Clears what the previous case left, so file_after checks only this case.
    std::filesystem::remove(LocalPath());
    const std::string local_path = dir_.path() + c.local_path;
    std::string text = c.text;
    // '@' is replaced by the absolute local path: for 'no setUp folder' the expected text begins
    // with the temp folder's path followed by 'gone/quenta_setup.bin'.
    if (text.starts_with("@")) text = local_path + text.substr(1);

    const std::size_t boxes_before = ui_.message_boxes().size();
    Start(c.address.empty() ? server.address() + kSetupPath : c.address, local_path);
    EXPECT_EQ(FinishAfterDownload(), 0);
    const auto texts = MessageTexts();
    // Boxes pile up over the cases, so only those shown since this case began are compared:
    // exactly one, with the case's text.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(boxes_before), texts.end()),
              std::vector<std::string>{text});
    EXPECT_EQ(ui_.message_boxes().back().caption, "update");
    EXPECT_TRUE(shell_.started().empty());
    EXPECT_EQ(std::filesystem::exists(LocalPath()), c.file_after.has_value());
    if (c.file_after) {
      EXPECT_EQ(quenta::testing::Slurp(LocalPath()), *c.file_after);
    }
    // The 'leaving setUp' path resolves to this file; nothing may appear there in any case.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "quenta_setup.bin"));
    // Every thread has been waited for above, so the dialog can go before the next case starts a
    // new one.
    dialog_.reset();
  }
}

TEST_F(UpdateDownloadTest, ASilentPeerMeetsTheWatchdogAfterSixPointFourSeconds) {
  RawHttpServer server([](const std::string&) { return RawReply{"", RawReply::Then::kStaySilent}; });
  Start(server.address() + kSetupPath, LocalPath());
  // The request has reached the peer: the thread now waits for an answer that never comes.
  for (int i = 0; i < 6000 && server.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server.requests().size(), 1u);

  // Only the fake clock drives the watchdog: at 6000 ms nothing is shown, and 400 ms more, 6400 in
  // all, must raise the box and end the process.
  clock_.Advance(6000);
  EXPECT_TRUE(ui_.message_boxes().empty());
  try {
    clock_.Advance(400);
    FAIL() << "the watchdog did not end the wait";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"连接超时，与服务器连接失败！"});
  EXPECT_FALSE(std::filesystem::exists(LocalPath()));
  EXPECT_EQ(dialog_->state(), quenta::updater::kConnecting);
}

}  // namespace
