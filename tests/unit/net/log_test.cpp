#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/client_util.h"
#include "platform/fake/clock.h"
#include "platform/fake/http.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta {
namespace {

using testing::Slurp;
using testing::TempDir;

class WriteLogTest : public ::testing::Test {
 protected:
  platform::fake::FakeClock clock_{{2013, 5, 6, 14, 3, 22}};
  platform::fake::FakeHttp http_;
  CClientUtil util_{clock_, http_};
  TempDir dir_;
  std::string log_folder_ = dir_ / "log/";
  std::string LogText() { return Slurp(log_folder_ + "log.txt"); }
};

TEST_F(WriteLogTest, RecordsStartWithALineBreakThenUserTimeAndMessage) {
  util_.SetLogFolder(log_folder_);
  util_.WriteLog("before login");
  util_.SetCurrentUserId("10025");
  clock_.Advance(61000);
  util_.WriteLog("第一行\r\n第二行");
  // The folder is made on first use; the file starts with an empty line; a message of several lines
  // is written unchanged.
  EXPECT_EQ(LogText(),
            "\r\n 2013年05月06日 14:03:22  before login"
            "\r\n10025 2013年05月06日 14:04:23  第一行\r\n第二行");
}

TEST_F(WriteLogTest, LogFileIsPrivateToItsUser) {
  util_.SetLogFolder(log_folder_);
  util_.WriteLog("x");
  EXPECT_EQ(testing::FileMode(log_folder_ + "log.txt"), 0600u);
}

TEST_F(WriteLogTest, EarlyRecordsGoToTheCurrentDirectory) {
  const std::string previous = std::filesystem::current_path();
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  util_.WriteLog("a request failed before the log folder was known");
  ASSERT_EQ(::chdir(previous.c_str()), 0);
  EXPECT_NE(Slurp(dir_ / "log.txt").find("before the log folder was known"), std::string::npos);
}

TEST_F(WriteLogTest, SessionIdsNeverReachTheFile) {
  util_.SetLogFolder(log_folder_);
  util_.WriteLog("HttpReq服务器返回失败！http://h/?pv_action=member.mem_logout&SS_ID=abc123XYZ get  statecode:500");
  util_.WriteLog("http://h/chat/win/quentawin.html?SS_ID=s3cr3t&x=1");
  util_.AddSecret("f00dfeedcafe");
  util_.WriteLog("f00dfeedcafe");
  const std::string text = LogText();
  for (const char* secret : {"abc123XYZ", "s3cr3t", "f00dfeedcafe"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  // What is around a session id stays readable.
  EXPECT_NE(text.find("SS_ID=*** get  statecode:500"), std::string::npos);
  EXPECT_NE(text.find("SS_ID=***&x=1"), std::string::npos);
}

TEST_F(WriteLogTest, ConcurrentWritersLoseAndTearNothing) {
  util_.SetLogFolder(log_folder_);
  constexpr int kThreads = 8;
  constexpr int kRecords = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kRecords; ++i) util_.WriteLog("thread " + std::to_string(t) + " record " + std::to_string(i));
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<std::string> seen;
  const std::string text = LogText();
  std::size_t start = 0;
  while ((start = text.find("\r\n", start)) != std::string::npos) {
    start += 2;
    const std::size_t end = text.find("\r\n", start);
    const std::string record = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t message = record.find("  thread ");
    ASSERT_NE(message, std::string::npos) << "torn record: " << record;
    seen.insert(record.substr(message + 2));
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kRecords));
}

TEST(EnsureFolder, ReportsExistenceAndMakesOneLevel) {
  platform::fake::FakeClock clock;
  platform::fake::FakeHttp http;
  CClientUtil util(clock, http);
  TempDir dir;
  EXPECT_FALSE(util.EnsureFolder(dir / "a", true));  // made now, still reported missing
  EXPECT_TRUE(util.EnsureFolder(dir / "a", false));
  EXPECT_FALSE(util.EnsureFolder(dir / "b/c", true));  // the parent is missing: nothing is made
  EXPECT_FALSE(util.EnsureFolder(dir / "b", false));
  // A path ending in the separator never matches, and making it again does no harm.
  EXPECT_FALSE(util.EnsureFolder(dir / "a/", true));
  EXPECT_TRUE(util.EnsureFolder(dir / "a", false));
}

}  // namespace
}  // namespace quenta
