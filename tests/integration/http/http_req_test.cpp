// CClientUtil::HttpReq on the real HTTP layer against loopback peers, good and broken.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/client_util.h"
#include "net/http_req.h"
#include "platform/fake/clock.h"
#include "platform/gtk/backends.h"
#include "support/log_records.h"
#include "support/no_proxies.h"
#include "support/raw_http_server.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawReply;

constexpr char kUserId[] = "10001";
constexpr char kLogTime[] = "2013年05月06日 14:03:22";  // the fake clock's start
constexpr char kIdleError[] = "No data sent or received for 300 milliseconds";

// The request target of a raw request: "/path?query" of "GET /path?query HTTP/1.1".
std::string Target(const std::string& request) {
  const std::size_t start = request.find(' ') + 1;
  return request.substr(start, request.find(' ', start) - start);
}

std::string FirstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

std::string StatusFailure(const std::string& call, long status) {
  return "HttpReq服务器返回失败！" + call + "  statecode:" + std::to_string(status) + "  code:108";
}

std::string UnknownError(const std::string& call, const std::string& detail) {
  return "HttpReq未知错误！" + call + " code:108e:" + detail;
}

class HttpReqTest : public ::testing::Test {
 protected:
  HttpReqTest() {
    util_.SetLogFolder(folder_.path() + "/");
    util_.SetCurrentUserId(kUserId);
    // Silent peers fail fast.
    util_.SetHttpIdleTimeout(300);
  }

  std::vector<std::string> LogMessages() const {
    return test_support::LogMessages(folder_.path() + "/log.txt", kUserId, kLogTime);
  }

  test_support::NoProxies no_proxies_;
  test_support::TempFolder folder_;
  platform::fake::FakeClock clock_;
  std::unique_ptr<platform::Http> http_ = platform::gtk::MakeHttp();
  quenta::CClientUtil util_{clock_, *http_};
};

TEST_F(HttpReqTest, AnswerIsTheBodyWithoutLineEnds) {
  struct Case {
    const char* name;
    std::string reply;
    std::string answer;
  };
  const std::vector<Case> cases = {
      // CR LF and a lone LF both go, and nothing else does.
      {"mixed line ends", HttpResponse(200, "first line\r\nsecond line\n"), "first linesecond line"},
      // A lone CR of an old server goes too.
      {"lone CR", HttpResponse(200, "a\rb\r\n\nc"), "abc"},
      // An empty answer is a success: nothing is logged.
      {"empty body", HttpResponse(200, ""), ""},
      // Chunks arrive decoded, their framing is not part of the answer.
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nab\r\n\r\n3\r\ncd\n\r\n0\r\n\r\n", "abcd"},
      // Without a length the body ends where the server closes.
      {"ended by close", "HTTP/1.1 200 OK\r\n\r\nto the end\r\n", "to the end"},
  };
  RawHttpServer server([&](const std::string& request) {
    return RawReply{cases.at(std::stoul(Target(request).substr(6))).reply};
  });

  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(util_.HttpReq(server.address() + "/case/" + std::to_string(i), "get"), cases[i].answer) << cases[i].name;
  }
  EXPECT_EQ(LogMessages(), std::vector<std::string>{});
}

TEST_F(HttpReqTest, FailuresAreLoggedAndTheNextCallWorks) {
  using Message = std::function<std::string(const std::string& call)>;
  struct Case {
    const char* name;
    RawReply reply;
    Message message;
  };
  const auto status = [](long code) { return [code](const std::string& call) { return StatusFailure(call, code); }; };
  const auto error = [](std::string detail) {
    return [detail](const std::string& call) { return UnknownError(call, detail); };
  };
  const std::string half_body = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf";
  const std::vector<Case> cases = {
      {"404", {HttpResponse(404, "missing")}, status(404)},
      {"500", {HttpResponse(500, "broken")}, status(500)},
      // A 200 whose body is cut short is no answer, not a shorter one.
      {"cut in the body", {half_body}, error("transfer closed with 6 bytes remaining to read")},
      {"closed without a byte", {""}, error("Empty reply from server")},
      // The idle time-out ends a wait for the head and a wait inside the body alike.
      {"silent after accepting", {"", RawReply::Then::kStaySilent}, error(kIdleError)},
      {"silent in the body", {half_body, RawReply::Then::kStaySilent}, error(kIdleError)},
  };
  RawHttpServer server([&](const std::string& request) {
    const std::string target = Target(request);
    if (target == "/ok") return RawReply{HttpResponse(200, "fine")};
    return cases.at(std::stoul(target.substr(6))).reply;
  });

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string url = server.address() + "/case/" + std::to_string(i);
    const std::size_t logged_before = LogMessages().size();

    EXPECT_EQ(util_.HttpReq(url, "get"), "");
    auto messages = LogMessages();
    ASSERT_EQ(messages.size(), logged_before + 1);
    EXPECT_EQ(messages.back(), cases[i].message(url + " get"));

    // Nothing of the failure is left behind for the next call.
    EXPECT_EQ(util_.HttpReq(server.address() + "/ok", "get"), "fine");
    EXPECT_EQ(LogMessages().size(), logged_before + 1);
  }
}

TEST_F(HttpReqTest, RefusedConnectionLogsTheLayersOwnError) {
  const test_support::RefusingPort refusing;
  const std::string port = std::to_string(refusing.port());
  const std::string url = "http://127.0.0.1:" + port + "/x";

  EXPECT_EQ(util_.HttpReq(url, "get"), "");

  const auto messages = LogMessages();
  ASSERT_EQ(messages.size(), 1u);
  // libcurl's own text names the address; its middle holds the milliseconds it took.
  EXPECT_TRUE(messages[0].starts_with(UnknownError(url + " get", "Failed to connect to 127.0.0.1 port " + port)))
      << messages[0];
  EXPECT_TRUE(messages[0].ends_with(": Couldn't connect to server")) << messages[0];
}

TEST_F(HttpReqTest, AddressThatCannotBeSplitIsLogged) {
  const std::vector<std::string> urls = {
      "127.0.0.1:8080/no-scheme",
      "ftp://127.0.0.1/other-scheme",
      "http:///no-host",
      "http://127.0.0.1:99999/bad-port",
  };
  for (const auto& url : urls) {
    EXPECT_EQ(util_.HttpReq(url, "get"), "") << url;
  }
  std::vector<std::string> expected;
  for (const auto& url : urls) expected.push_back("HttpReq解析失败，该Url不正确," + url + " get  code:108");
  EXPECT_EQ(LogMessages(), expected);
}

TEST_F(HttpReqTest, RequestCarriesOnlyWhatTheCallAskedFor) {
  RawHttpServer server([](const std::string&) { return RawReply{HttpResponse(200, "ok")}; });
  const std::string head_end = "\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\nUser-Agent: Plovex_Quenta\r\n";
  struct Case {
    const char* method;
    std::string object;
    std::string request;
  };
  const std::vector<Case> cases = {
      {"get", "/a?b=1", "GET /a?b=1 HTTP/1.1" + head_end + "\r\n"},
      // Only "post" in lower case posts.
      {"POST", "/a", "GET /a HTTP/1.1" + head_end + "\r\n"},
      // A post without a body says so, and claims no content type.
      {"post", "/a?b=1", "POST /a?b=1 HTTP/1.1" + head_end + "Content-Length: 0\r\n\r\n"},
      {"get", "", "GET / HTTP/1.1" + head_end + "\r\n"},
      // Bytes an address may not hold reach the server encoded, instead of failing the call.
      {"get", "/q?name=a b\x01\xc3\xa9", "GET /q?name=a%20b%01%C3%A9 HTTP/1.1" + head_end + "\r\n"},
  };

  for (const auto& c : cases) {
    EXPECT_EQ(util_.HttpReq(server.address() + c.object, c.method), "ok") << c.method << " " << c.object;
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(requests[i], cases[i].request);
}

TEST_F(HttpReqTest, RedirectIsFollowed) {
  RawHttpServer server([](const std::string& request) {
    if (Target(request) == "/old") return RawReply{HttpResponse(302, "", "Location: /new\r\n")};
    return RawReply{HttpResponse(200, "moved")};
  });

  EXPECT_EQ(util_.HttpReq(server.address() + "/old", "get"), "moved");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(FirstLine(requests[0]), "GET /old HTTP/1.1");
  EXPECT_EQ(FirstLine(requests[1]), "GET /new HTTP/1.1");
}

TEST_F(HttpReqTest, ProxyOfTheEnvironmentIsUsed) {
  RawHttpServer proxy([](const std::string&) { return RawReply{HttpResponse(200, "via proxy")}; });
  const test_support::ScopedEnv http_proxy("http_proxy", proxy.address());

  EXPECT_EQ(util_.HttpReq("http://chat.quenta.invalid:8080/p?x=1", "get"), "via proxy");

  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(FirstLine(requests[0]), "GET http://chat.quenta.invalid:8080/p?x=1 HTTP/1.1");
}

TEST_F(HttpReqTest, CallsOfTwoThreadsNeverOverlapOnTheWire) {
  // The answer waits a little, so that a second request sent meanwhile would be seen in flight.
  RawHttpServer server([](const std::string&) {
    return RawReply{HttpResponse(200, "done"), RawReply::Then::kClose, std::chrono::milliseconds(50)};
  });
  constexpr int kCallsPerThread = 3;
  std::vector<std::string> answers[2];
  std::vector<std::thread> threads;
  for (auto& answers_of_thread : answers) {
    threads.emplace_back([&] {
      for (int i = 0; i < kCallsPerThread; ++i) answers_of_thread.push_back(util_.HttpReq(server.address() + "/", "get"));
    });
  }
  for (auto& thread : threads) thread.join();

  const std::vector<std::string> all_done(kCallsPerThread, "done");
  EXPECT_EQ(answers[0], all_done);
  EXPECT_EQ(answers[1], all_done);
  EXPECT_EQ(server.requests().size(), 2u * kCallsPerThread);
  EXPECT_EQ(server.most_requests_in_flight(), 1);
}

TEST_F(HttpReqTest, LogoutNoticeIsAGetOfBaseAndSessionId) {
  RawHttpServer server([](const std::string&) { return RawReply{HttpResponse(200, "bye")}; });

  quenta::SendLogoutNotice(util_, server.address() + "/logout.php?id=", "S123");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(FirstLine(requests[0]), "GET /logout.php?id=S123 HTTP/1.1");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{});
}

}  // namespace
