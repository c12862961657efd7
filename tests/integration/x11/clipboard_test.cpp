// The clipboard as other X clients see it: the formats the backend placed, each under its own
// target with exactly its bytes, read by another program while this one keeps running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/support/temp_folder.h"
#include "integration/x11/x11_platform.h"
#include "support/child_process.h"

namespace x11_test {
namespace {

using test_support::ChildProcess;

using ClipboardTest = DisplayTest;

// What another client gets for target, read by xclip while this process serves the selection.
std::string Paste(platform::Platform& platform, const std::string& target, const std::string& folder) {
  const std::string out = folder + "/paste";
  ChildProcess paster({"sh", "-c", "xclip -selection clipboard -o -t '" + target + "' > '" + out + "'; echo done"});
  UiLoop loop(platform, "clipboard");
  loop.KeepOffScreen();
  loop.PollEvery(50, [&] {
    if (paster.ReadLine(0)) loop.Finish();
  });
  EXPECT_TRUE(loop.Run()) << "xclip got no answer for " << target;
  paster.Wait();
  return test_support::ReadFile(out);
}

TEST_F(ClipboardTest, AnotherClientGetsEachTargetWithItsExactBytes) {
  const test_support::TempFolder folder;
  const std::string fragment = "<img src='http://127.0.0.1:18081/qv/201305/1001-1368000000123.jpg' />";
  const std::string html_format = "Version:0.9\r\nStartHTML:00000097\r\n…\r\n截图\r\n";
  ASSERT_TRUE(platform_->clipboard.Place({{"HTML Format", html_format}, {"text/html", fragment}}));

  const std::string targets = Paste(*platform_, "TARGETS", folder.path());
  EXPECT_NE(targets.find("HTML Format\n"), std::string::npos) << targets;
  EXPECT_NE(targets.find("text/html\n"), std::string::npos) << targets;
  EXPECT_EQ(Paste(*platform_, "HTML Format", folder.path()), html_format);
  EXPECT_EQ(Paste(*platform_, "text/html", folder.path()), fragment);

  // New content replaces the old targets.
  ASSERT_TRUE(platform_->clipboard.Place({{"text/html", "<b>2</b>"}}));
  EXPECT_EQ(Paste(*platform_, "text/html", folder.path()), "<b>2</b>");
  EXPECT_EQ(Paste(*platform_, "TARGETS", folder.path()).find("HTML Format"), std::string::npos);
}

}  // namespace
}  // namespace x11_test
