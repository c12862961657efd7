/*
 * Checks the update check. ExtractUpdateAddress pulls the download address out of the service's
 * answer, and CheckForUpdate posts to the version address through CClientUtil and returns what
 * that extraction gives.
 */
#include "app/update_check.h"

#include <gtest/gtest.h>

#include "net/client_util.h"
#include "platform/fake/clock.h"
#include "platform/fake/http.h"

namespace quenta {
namespace {

// Without a "url" key the value is read from the seventh character up to the next quote:
// abcdefghij"k gives ghij. Five-character text gives empty, and a value with no closing quote runs
// to the end.
TEST(ExtractUpdateAddress, CutsTheUrlValueOutOfTheAnswer) {
  const struct {
    const char* answer;
    const char* address;
  } cases[] = {
      {R"({"url":"http:\/\/h:1\/setup\/q_1.0.2.bin"})", "http://h:1/setup/q_1.0.2.bin"},  // slashes unescaped
      {R"({"v":"1.0.2","url":"http:\/\/h\/s.bin","x":1})", "http://h/s.bin"},
      {R"({"url":""})", ""},                                 // an empty url is no update
      {R"({"u":"http:\/\/h\/a"})", "http://h/a"},          // no url key: after the first six characters
      {R"(abcdefghij"k)", "ghij"},
      {"short", ""},
      {R"({"url":"http://h/no-closing-quote)", "http://h/no-closing-quote"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractUpdateAddress(c.answer), c.address) << c.answer;
}

// The request must be a POST carrying the agent "Plovex_Quenta".
TEST(CheckForUpdate, PostsTheVersionAndReadsTheAnswer) {
  platform::fake::FakeClock clock;
  platform::fake::FakeHttp http;
  CClientUtil util(clock, http);
  const std::string address = "http://127.0.0.1:9/chat/win/v.php?v=1.0.1.2";
  http.Answer("http://127.0.0.1:9/chat/win/v.php?v=1.0.1.2", platform::fake::FakeHttpAnswer::With(200, R"({"url":"http:\/\/h\/s.bin"})"));
  EXPECT_EQ(CheckForUpdate(util, address), "http://h/s.bin");
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(http.requests()[0].verb, "POST");
  EXPECT_EQ(http.requests()[0].agent, "Plovex_Quenta");

  // Answering the same address again replaces the earlier answer; an empty body yields an empty
  // address, which means no update.
  http.Answer("http://127.0.0.1:9/chat/win/v.php?v=1.0.1.2", platform::fake::FakeHttpAnswer::With(200, ""));
  EXPECT_EQ(CheckForUpdate(util, address), "");
}

}  // namespace
}  // namespace quenta
