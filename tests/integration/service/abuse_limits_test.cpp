// What an unauthenticated client can make the service do over and over: log in (each try a costly
// hash), drive the development addresses from a web page, add visits and hand-off reports (each a
// popup at a client).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "service/service_harness.h"
#include "support/raw_http_client.h"

namespace {

using service_test::DemoAccount;
using service_test::DemoAccounts;
using service_test::RunningService;
using service_test::StartOptions;
using test_support::PortOf;
using test_support::RawHttpClient;

// status stays 0 when no connection could be made, which no case expects, so a failed connect
// fails the comparison.
struct Answer {
  int status = 0;
  std::string text;  // head and body
};

// One request on a connection of its own from a loopback address.
Answer Request(const RunningService& service, const std::string& from, const std::string& method,
               const std::string& target, const std::string& form = "", const std::string& extra_headers = "") {
  RawHttpClient client(PortOf(service.web_address()), from);
  if (!client.connected()) return {};
  // Each line in extra_headers must end in \r\n, since it is spliced in before Content-Type;
  // Connection: close makes the server end the connection after answering.
  client.Send(method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extra_headers +
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form.size()) +
              "\r\n\r\n" + form);
  Answer answer;
  answer.status = client.ReadStatus();
  // Waiting for the close before taking received() makes text hold the whole answer, not just what
  // came with the status line.
  client.WaitForClose();
  answer.text = client.received();
  return answer;
}

Answer LogIn(const RunningService& service, const std::string& from, const std::string& account,
             const std::string& password) {
  return Request(service, from, "POST", "/chat/api/login", "account=" + account + "&password=" + password);
}

// A plain read that needs no login, used to show the service still answers while the limits are in
// force.
bool ServesOthers(const RunningService& service) {
  const auto answer = service.Web().Get("/chat/api/avatars");
  return answer && answer->status == 200;
}

TEST(AbuseLimitsTest, RepeatedWrongLoginsMakeTheAddressAndTheAccountWait) {
  RunningService service;
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const DemoAccount& target = DemoAccounts().at(0);
  const DemoAccount& other = DemoAccounts().at(1);
  // Five wrong passwords in a row still get 401; the sixth, from the same address for the same
  // account, is the first 429.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(LogIn(service, "127.0.0.1", target.account, "wrong").status, 401) << "a few typing mistakes";
  }
  const Answer waiting = LogIn(service, "127.0.0.1", target.account, "wrong");
  EXPECT_EQ(waiting.status, 429);
  EXPECT_NE(waiting.text.find("\r\nRetry-After: "), std::string::npos) << waiting.text;
  struct Case {
    const char* what;
    const char* from;
    const DemoAccount& account;
    int status;
  };
  // Each case tests one side of the back-off: the account is held whatever the address, the
  // address whatever the account, and only when neither was involved does the login pass.
  const Case cases[] = {
      {"the right password from another address: the account waits", "127.0.0.2", target, 429},
      {"another account from the same address: the address waits", "127.0.0.1", other, 429},
      {"another account from another address", "127.0.0.3", other, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(LogIn(service, c.from, c.account.account, c.account.password).status, c.status) << c.what;
}

TEST(AbuseLimitsTest, PasswordHashesAtOnceAreBoundedAndOthersAreServed) {
  RunningService service(StartOptions().Setting("--login-hashes", 1));
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  // Each from an address and for an account of its own, so that no back-off comes into it.
  constexpr int kLogins = 40;
  std::vector<int> statuses(kLogins);
  std::vector<std::thread> logins;
  for (int i = 0; i < kLogins; ++i) {
    // Each thread writes only its own slot of statuses, and the vector is read only after every
    // join.
    logins.emplace_back([&, i] {
      statuses[i] = LogIn(service, "127.0.1." + std::to_string(i + 1), "nobody" + std::to_string(i), "x").status;
    });
  }
  bool served = true;
  // ServesOthers comes first so it is called all five times even after one failure; these checks
  // run while the logins are still queued.
  for (int i = 0; i < 5; ++i) served = ServesOthers(service) && served;
  for (std::thread& login : logins) login.join();
  EXPECT_TRUE(served);
  int refused = 0;
  for (const int status : statuses) {
    // 401 is the refusal of the unknown account after its hash; 503 is the refusal the final check
    // expects at least once when forty logins share one hash slot.
    EXPECT_TRUE(status == 401 || status == 503) << status;
    refused += status == 503;
  }
  EXPECT_GT(refused, 0) << "one hash at a time cannot answer forty logins within the wait";
}

TEST(AbuseLimitsTest, DevelopmentAddressesRefuseOtherOriginsPages) {
  RunningService service(StartOptions().Dev());
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const DemoAccount& demo = DemoAccounts().at(0);
  const std::string own = service.web_address();
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  // Only requests with no browser headers, or with both the service's own Origin and
  // Sec-Fetch-Site same-origin, pass; any cross-site sign, an Origin of null or a same-site fetch
  // is enough to refuse.
  const Case cases[] = {
      {"a tool or test (no browser headers)", "", 200},
      {"a page of the service itself", "Origin: " + own + "\r\nSec-Fetch-Site: same-origin\r\n", 200},
      {"another site's page", "Origin: http://evil.example\r\nSec-Fetch-Site: cross-site\r\n", 403},
      {"another site's page, Origin only", "Origin: http://evil.example\r\n", 403},
      {"a sandboxed or local page", "Origin: null\r\n", 403},
      {"Sec-Fetch-Site only: cross-site", "Sec-Fetch-Site: cross-site\r\n", 403},
      {"another port of this host", "Sec-Fetch-Site: same-site\r\n", 403},
      {"the service's origin with another site's fetch", "Origin: " + own + "\r\nSec-Fetch-Site: cross-site\r\n", 403},
  };
  int recorded = 0;
  for (const Case& c : cases) {
    const Answer answer =
        Request(service, "127.0.0.1", "POST", "/dev/visitor", "account=" + demo.account + "&address=1.2.3.4", c.headers);
    EXPECT_EQ(answer.status, c.status) << c.what;
    recorded += answer.status == 200;
  }
  // A refused request changed nothing.
  const std::string session = service.LogIn(demo.account).id;
  const auto visitors = service.Web().Get("/chat/api/visitors?SS_ID=" + session);
  ASSERT_TRUE(visitors);
  EXPECT_EQ(nlohmann::json::parse(visitors->body).size(), static_cast<std::size_t>(recorded)) << visitors->body;
}

TEST(AbuseLimitsTest, VisitsAndHandOffReportsAreBudgetedPerAddressAndPerAccount) {
  RunningService service;
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const std::string visited = DemoAccounts().at(0).account;
  const std::string visited_by_many = DemoAccounts().at(1).account;
  struct Case {
    const char* what;
    std::string method;
    std::string target;
    bool many_addresses;  // each request from an address of its own
    int count;
    double burst;  // what the budget gives at once; one more every 3 seconds
  };
  const Case cases[] = {
      {"300 visits from one address", "GET", "/u/" + visited, false, 300, 20},
      {"one visit from each of 100 addresses", "GET", "/u/" + visited_by_many, true, 100, 30},
      {"300 hand-off reports from one address", "POST", "/chat/win/v.php?myuid=1&touid=2&uk=k", false, 300, 20},
      {"one hand-off report of one member from each of 100 addresses", "POST",
       "/chat/win/v.php?myuid=2&touid=1&uk=k", true, 100, 30},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    int accepted = 0;
    for (int i = 0; i < c.count; ++i) {
      const std::string from = c.many_addresses ? "127.0.2." + std::to_string(i + 1) : "127.0.0.5";
      const int status = Request(service, from, c.method, c.target).status;
      EXPECT_TRUE(status == 200 || status == 429) << c.what << ": " << status;
      accepted += status == 200;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(accepted, c.burst) << c.what;
    // The burst, one more per 3 seconds elapsed, and one of slack; e.g. 300 requests taking 12 s
    // with a burst of 20 may accept at most 20 + 4 + 1 = 25.
    EXPECT_LE(accepted, c.burst + seconds / 3 + 1) << c.what;
    EXPECT_TRUE(ServesOthers(service)) << c.what;
  }
  // What was refused left no visit behind, so no popup.
  const std::string session = service.LogIn(visited).id;
  const auto visitors = service.Web().Get("/chat/api/visitors?SS_ID=" + session);
  ASSERT_TRUE(visitors);
  int visits = 0;
  for (const auto& visitor : nlohmann::json::parse(visitors->body)) visits += visitor["visits"].get<int>();
  // 40 bounds the visits left behind, far fewer than the 300 requests of the first case.
  EXPECT_LE(visits, 40) << visitors->body;
}

}  // namespace
