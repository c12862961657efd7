// CClientUtil::DownloadFun on the real HTTP layer against loopback peers, good and broken.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/client_util.h"
#include "core/locks.h"
#include "platform/fake/clock.h"
#include "platform/gtk/backends.h"
#include "support/log_records.h"
#include "support/no_proxies.h"
#include "support/raw_http_server.h"
#include "support/temp_folder.h"

namespace {

using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawReply;

constexpr char kUserId[] = "10001";
constexpr char kLogTime[] = "2013年05月06日 14:03:22";  // the fake clock's start

// Builds the suffix DownloadFun appends to each failure log: the order's URL and local path, then
// a fixed code.
std::string Where(const std::string& url, const std::string& path) {
  return ",strFileURLInServer:" + url + " strFileLocalFullPath:" + path + "  code:108";
}

class DownloadTest : public ::testing::Test {
 protected:
  // Logs go to a log folder inside the temporary folder, created here. The user id and the fake
  // clock fix the prefix LogMessages strips, and a 300 ms idle time-out makes silent peers fail
  // fast.
  DownloadTest() {
    util_.SetLogFolder(folder_.path() + "/log/");
    std::filesystem::create_directories(folder_.path() + "/log");
    util_.SetCurrentUserId(kUserId);
    util_.SetHttpIdleTimeout(300);
  }

  std::vector<std::string> LogMessages() const {
    return test_support::LogMessages(folder_.path() + "/log/log.txt", kUserId, kLogTime);
  }
  std::string Local(const std::string& name) const { return folder_.path() + "/" + name; }

  test_support::NoProxies no_proxies_;
  test_support::TempFolder folder_;
  platform::fake::FakeClock clock_;
  std::unique_ptr<platform::Http> http_ = platform::gtk::MakeHttp();
  // Declared after clock_ and http_, since members are built in declaration order and util_ takes
  // references to both.
  quenta::CClientUtil util_{clock_, *http_};
};

TEST_F(DownloadTest, ABodyArrivesWholeInTheLocalFile) {
  std::string body(100000, '\0');
  // Since 7 is odd, i * 7 cycles through all 256 byte values, zeros included, so any text handling
  // of the body would show in the file.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
  RawHttpServer server([&](const std::string&) { return RawReply{HttpResponse(200, body)}; });
  // With debug mode on, a success logs one line, whose end carries the downloaded length.
  util_.SetDebugMode(true);

  // A finished download returns 1.
  EXPECT_EQ(util_.DownloadFun({server.address() + "/pic/avatar1", Local("uphoto_1.jpg")}), 1u);

  EXPECT_EQ(test_support::ReadFile(Local("uphoto_1.jpg")), body);
  const auto messages = LogMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("原长度：")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with(",下载长度：100000")) << messages[0];
}

TEST_F(DownloadTest, FailuresLeaveWhatTheyFoundAndAreLogged) {
  struct Case {
    const char* name;
    RawReply reply;
    const char* failure;        // the log text before the order's fields
    unsigned result;
    const char* file_after;     // the local file's bytes afterwards; nullptr: no file
  };
  const std::vector<Case> cases = {
      // The local file is opened only after a 200: an older copy stays.
      {"404", {HttpResponse(404, "missing")}, "DownloadFun,服务器不接受请求", 0, "older copy"},
      // What arrived before the cut stays on disk.
      {"cut in the body", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf"}, "DownloadFun,未知错误", 0, "half"},
      {"silent after accepting", {"", RawReply::Then::kStaySilent}, "DownloadFun,未知错误", 0, "older copy"},
  };
  // Each request picks its case by the number after "/case/" in its request line.
  RawHttpServer server([&](const std::string& request) {
    const std::size_t at = request.find("/case/") + 6;
    return cases.at(std::stoul(request.substr(at, request.find(' ', at) - at))).reply;
  });
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string url = server.address() + "/case/" + std::to_string(i);
    const std::string path = Local("case" + std::to_string(i));
    // Each case starts from a file holding "older copy", so the test sees whether the download
    // replaced, cut or kept it.
    std::ofstream(path) << "older copy";
    EXPECT_EQ(util_.DownloadFun({url, path}), cases[i].result);
    EXPECT_EQ(LogMessages().back(), cases[i].failure + Where(url, path));
    // For the cut body, the file keeps the 4 bytes that came of the 10 declared.
    EXPECT_EQ(test_support::ReadFile(path), cases[i].file_after);
  }
}

TEST_F(DownloadTest, AnEmptyBodyLeavesNoFile) {
  RawHttpServer server([&](const std::string&) { return RawReply{HttpResponse(200, "")}; });
  const std::string url = server.address() + "/pic/empty";
  // An empty 200 still counts as done. Yet no file is created, and the log names only the URL.
  EXPECT_EQ(util_.DownloadFun({url, Local("empty.jpg")}), 1u);
  EXPECT_FALSE(std::filesystem::exists(Local("empty.jpg")));
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"下载的文件大小小雨服务器大小,url:" + url});
}

TEST_F(DownloadTest, AFileInUseElsewhereIsNotTouched) {
  RawHttpServer server([&](const std::string&) { return RawReply{HttpResponse(200, "new bytes")}; });
  const std::string path = Local("held.jpg");
  std::ofstream(path) << "in use";
  std::FILE* holder = std::fopen(path.c_str(), "r");
  // Another handle holds an exclusive lock on the file while the download runs. The lock is
  // released only after the call returns.
  ASSERT_EQ(::flock(fileno(holder), LOCK_EX), 0);
  const std::string url = server.address() + "/pic/held";
  EXPECT_EQ(util_.DownloadFun({url, path}), 0u);
  std::fclose(holder);
  EXPECT_EQ(test_support::ReadFile(path), "in use");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"DownloadFun,创建本地文件失败" + Where(url, path)});
}

TEST_F(DownloadTest, AddressesThatCannotBeReached) {
  const test_support::RefusingPort refusing;
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/pic/a";
  // An address without a scheme fails at splitting and a refused connection fails at transfer.
  // Neither leaves a file behind.
  EXPECT_EQ(util_.DownloadFun({"127.0.0.1/pic/a", Local("a")}), 0u);
  EXPECT_EQ(util_.DownloadFun({refused, Local("b")}), 0u);
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "DownloadFun,解析失败，该Url不正确" + Where("127.0.0.1/pic/a", Local("a")),
                               "DownloadFun,未知错误" + Where(refused, Local("b")),
                           }));
  EXPECT_FALSE(std::filesystem::exists(Local("b")));
}

TEST_F(DownloadTest, DownloadsStartedTogetherRunOneAfterTheOther) {
  RawHttpServer server([&](const std::string& request) {
    // The body echoes the request's path: "GET /first HTTP/1.1" gives "/first". Each reply waits
    // 200 ms, long enough for an overlap to be seen.
    RawReply reply{HttpResponse(200, request.substr(4, request.find(' ', 4) - 4))};
    reply.delay = std::chrono::milliseconds(200);
    return reply;
  });
  util_.StartDownload({server.address() + "/first", Local("first")});
  util_.StartDownload({server.address() + "/second", Local("second")});
  // Polls for at most 200 × 50 ms, ten seconds, until both files exist and both requests have
  // arrived.
  for (int i = 0; i < 200 && !(std::filesystem::exists(Local("first")) && std::filesystem::exists(Local("second")) &&
                               server.requests().size() == 2);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The threads own their orders and are never waited for; the lock is what orders them.
  std::lock_guard wait_for_both(quenta::DownloadLock());
  EXPECT_EQ(test_support::ReadFile(Local("first")), "/first");
  EXPECT_EQ(test_support::ReadFile(Local("second")), "/second");
  // At most one request in flight shows that the second download waited for the first.
  EXPECT_EQ(server.most_requests_in_flight(), 1);
}

}  // namespace
