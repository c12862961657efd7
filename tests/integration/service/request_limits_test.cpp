// What a client can hold of the service: connections in all and per address, the time and size of
// a request head, the body each address takes; and that others are served meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/service_harness.h"
#include "support/raw_http_client.h"

namespace {

using service_test::DemoAccounts;
using service_test::RunningService;
using service_test::StartOptions;
using test_support::PortOf;
using test_support::RawHttpClient;

// A request everybody may make, to see that the service still answers.
bool ServesOthers(const RunningService& service) {
  const auto answer = service.Web().Get("/chat/api/avatars");
  // A null answer means the connection or the read failed, which counts as not serving.
  return answer && answer->status == 200;
}

std::unique_ptr<RawHttpClient> Connect(const RunningService& service, const std::string& from = "127.0.0.1") {
  auto client = std::make_unique<RawHttpClient>(PortOf(service.web_address()), from);
  // A failed connection is recorded but the client is still returned. Its Send then fails and
  // StatusOf gives -1 instead of a status.
  EXPECT_TRUE(client->connected()) << from;
  return client;
}

// The status of the answer to one request sent whole.
int StatusOf(const RunningService& service, const std::string& request, const std::string& from = "127.0.0.1") {
  const auto client = Connect(service, from);
  if (!client->Send(request)) return -1;
  return client->ReadStatus();
}

// The caps are 6 connections in all and 3 per address. The head timeout is 120 s, so held half
// heads outlive the test and no place is freed early.
TEST(RequestLimitsTest, ConnectionsPastEitherCapAre503AndOthersAreServed) {
  RunningService service(StartOptions()
                             .Setting("--max-connections", 6)
                             .Setting("--max-connections-per-address", 3)
                             .Setting("--head-seconds", 120));
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  // Each connection is served once (so it surely has its place), then held in the middle of its
  // next head.
  std::vector<std::unique_ptr<RawHttpClient>> held;
  // A full request is answered first, which proves the connection holds a place. A head without
  // its blank line then keeps it open. A refused attempt waits 50 ms and tries again, up to 100
  // times.
  const auto hold = [&](const std::string& from) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto client = Connect(service, from);
      if (!client->Send("GET /chat/api/avatars HTTP/1.1\r\nHost: x\r\n\r\n") || client->ReadStatus() != 200) {
        // The place of a connection that just ended may not be free yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      client->Send("GET /chat/api/avatars HTTP/1.1\r\nHost: x\r\n");
      held.push_back(std::move(client));
      return true;
    }
    return false;
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(hold("127.0.0.2"));
  EXPECT_EQ(StatusOf(service, "GET /chat/api/avatars HTTP/1.1\r\nHost: x\r\n\r\n", "127.0.0.2"), 503);
  EXPECT_TRUE(ServesOthers(service)) << "another address has its own places";

  for (int i = 0; i < 2; ++i) ASSERT_TRUE(hold("127.0.0.3"));
  ASSERT_TRUE(hold("127.0.0.4"));
  // Address .2 holds 3, .3 holds 2 and .4 holds 1, six in all. So .5 gets 503 from the total cap,
  // though it holds nothing itself.
  EXPECT_EQ(StatusOf(service, "GET /chat/api/avatars HTTP/1.1\r\nHost: x\r\n\r\n", "127.0.0.5"), 503)
      << "all six places are held";

  // The places come back when their connections end.
  held.clear();
  // Closing the sockets frees the places only when the service notices, so address .2 is polled
  // every 50 ms for up to 20 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool served = false;
  while (!served && std::chrono::steady_clock::now() < deadline) {
    served = StatusOf(service, "GET /chat/api/avatars HTTP/1.1\r\nHost: x\r\n\r\n", "127.0.0.2") == 200;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served);
}

TEST(RequestLimitsTest, AHeadThatComesTooSlowlyIs408AndOthersAreServed) {
  RunningService service(StartOptions().Setting("--head-seconds", 2));
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const auto slow = Connect(service);
  ASSERT_TRUE(slow->Send("GET /chat/api/avatars HTTP/1.1\r\n"));
  // One byte of a header line every 300 ms: each read is quick, the head never ends in time.
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  // Each round sends one byte, checks that others are still answered, and waits up to 300 ms for a
  // status, which stays 0 until one comes. 200 rounds bound the loop at about a minute.
  for (int i = 0; i < 200 && status == 0; ++i) {
    if (!slow->Send("X")) break;
    EXPECT_TRUE(ServesOthers(service));
    status = slow->ReadStatus(300);
  }
  EXPECT_EQ(status, 408);
  EXPECT_TRUE(slow->WaitForClose());
  // At least 2 s must pass, and the head keeps arriving throughout. So the limit counts from the
  // start of the head and is not renewed by each read.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "not before its time";
}

TEST(RequestLimitsTest, AStopDoesNotWaitForHalfSentRequests) {
  // Both timeouts are 600 s, so only the stop can close these connections within the test.
  RunningService service(StartOptions().Setting("--head-seconds", 600).Setting("--body-seconds", 600));
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const auto half_head = Connect(service);
  ASSERT_TRUE(half_head->Send("GET /chat/api/avatars HTTP/1.1\r\nHost: x\r\n"));
  const auto half_body = Connect(service);
  // Content-Length promises 100 bytes but only the 8 of "account=" follow, which leaves the body
  // half sent.
  ASSERT_TRUE(half_body->Send("POST /chat/api/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\naccount="));
  ASSERT_TRUE(ServesOthers(service)) << "both are in";
  int status = -1;
  // Stop blocks until the child exits, so it runs on its own thread while the closes are awaited.
  // status is read only after join.
  std::thread stop([&] { status = service.Stop(); });
  // Long before their times run out.
  EXPECT_TRUE(half_head->WaitForClose());
  EXPECT_TRUE(half_body->WaitForClose());
  stop.join();
  EXPECT_EQ(status, 0);
}

TEST(RequestLimitsTest, HeadsAndBodyHeadersOutsideTheRulesAreRefused) {
  RunningService service;
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  std::string many_lines;
  for (int i = 0; i < 101; ++i) many_lines += "X-Line-" + std::to_string(i) + ": x\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  // The 32 KiB case sends five lines of about 8 KB each. The endless case sends 2 MiB with no
  // blank line. Both must be answered 431 without the service waiting for more.
  const Case cases[] = {
      {"more than 100 header lines", "GET /chat/api/avatars HTTP/1.1\r\n" + many_lines + "\r\n", 431},
      {"a head over 32 KiB in lines of 8 KiB",
       "GET /chat/api/avatars HTTP/1.1\r\n" + std::string("X-A: ") + std::string(8000, 'a') + "\r\nX-B: " +
           std::string(8000, 'b') + "\r\nX-C: " + std::string(8000, 'c') + "\r\nX-D: " + std::string(8000, 'd') +
           "\r\nX-E: " + std::string(8000, 'e') + "\r\n\r\n",
       431},
      {"a head that never ends (megabytes without a blank line)",
       "GET /chat/api/avatars HTTP/1.1\r\nX-A: " + std::string(2 * 1024 * 1024, 'a'), 431},
      {"Content-Length with Transfer-Encoding (a smuggled request)",
       "POST /chat/api/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       400},
      {"two different Content-Lengths",
       "POST /chat/api/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\n", 400},
      {"a Content-Length that is no number", "POST /chat/api/sync HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n",
       400},
      {"a POST without a length has an empty body (not a wait for the end of the connection)",
       "POST /chat/api/sync?SS_ID=0 HTTP/1.1\r\nHost: x\r\n\r\n", 200},
      {"100 header lines are fine", "GET /chat/api/avatars HTTP/1.1\r\n" + many_lines.substr(many_lines.find('\n') + 1) +
                                        "\r\n",
       200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusOf(service, c.request), c.status) << c.what;
    EXPECT_TRUE(ServesOthers(service)) << c.what;
  }
}

TEST(RequestLimitsTest, BodiesAreRefusedByTheirRouteBeforeTheyAreRead) {
  RunningService service;
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  // A real session lets the size cases be told apart from the cases refused for no session.
  const std::string session = service.LogIn(DemoAccounts().at(0).account).id;
  ASSERT_FALSE(session.empty());
  const std::string nobody = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    std::string target;
    std::string length;
    int status;
  };
  // Only the head is sent: an answer proves the body was not waited for.
  const Case cases[] = {
      {"an upload without a session", "/member/ajax_fileupload.php?source=-50&SS_ID=" + nobody, "20000000", 401},
      {"an upload over its 20 MiB", "/member/ajax_fileupload.php?source=-50&SS_ID=" + session, "30000000", 413},
      {"a message without a session", "/chat/api/send?SS_ID=" + nobody, "60000", 401},
      {"a message over its limit", "/chat/api/send?SS_ID=" + session, "70000", 413},
      {"settings over the form limit", "/chat/api/settings?SS_ID=" + session, "5000", 413},
      {"a login form over the form limit", "/chat/api/login", "5000", 413},
      {"a sync form over the form limit", "/chat/api/sync?SS_ID=" + session, "5000", 413},
      {"the version check over the form limit", "/chat/win/v.php?v=1.0", "5000", 413},
      {"an address without a route for bodies", "/nowhere", "60000000", 404},
  };
  for (const Case& c : cases) {
    // Only the head is sent, with a Content-Length and no body bytes. Each status, 401, 413 or
    // 404, must come from the route's checks on the head alone.
    EXPECT_EQ(StatusOf(service, "POST " + c.target + " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                    "application/x-www-form-urlencoded\r\nContent-Length: " + c.length + "\r\n\r\n"),
              c.status)
        << c.what;
  }
  // A body without a declared length is cut off as soon as it passes the limit.
  const auto chunked = Connect(service);
  ASSERT_TRUE(chunked->Send("POST /chat/api/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n\r\n"));
  int status = 0;
  // Each chunk is 0x400 bytes, or 1024. From the fifth chunk on, after 5 KiB, a status is awaited
  // for 100 ms. A failed send means the service closed the connection, so its answer is awaited
  // for up to 20 s.
  for (int i = 0; i < 100 && status == 0; ++i) {
    const bool sent = chunked->Send("400\r\n" + std::string(0x400, 'a') + "\r\n");
    if (i >= 4 || !sent) status = chunked->ReadStatus(sent ? 100 : 20000);
    if (!sent) break;
  }
  EXPECT_EQ(status, 413) << "after a little over 4 KiB";
  EXPECT_TRUE(ServesOthers(service));
}

TEST(RequestLimitsTest, AnswersAreNotSniffedNorFramed) {
  RunningService service;
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  struct Case {
    bool images;
    const char* path;
  };
  const Case cases[] = {
      {false, "/"}, {false, "/chat/api/avatars"}, {false, "/nowhere"}, {true, "/qv/202401/nobody-x.png"}};
  for (const Case& c : cases) {
    // The image path leads to nothing, so the headers are checked on an error answer from the
    // image server as well as on the web pages.
    const auto answer = (c.images ? service.Images() : service.Web()).Get(c.path);
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff") << c.path;
    EXPECT_EQ(answer->get_header_value("X-Frame-Options"), "DENY") << c.path;
    EXPECT_EQ(answer->get_header_value("Content-Security-Policy"), "frame-ancestors 'none'") << c.path;
  }
}

}  // namespace
