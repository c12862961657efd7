// The real HTTP layer's own contract, below the request client: pulled bodies, streamed uploads,
// the final response's headers, connect retries and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gtk/backends.h"
#include "platform/http.h"
#include "support/no_proxies.h"
#include "support/raw_http_server.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawReply;

// Body and headers of a raw request.
std::string BodyOf(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }
// Keeps the CRLF of the last header line, so a head compares as whole lines.
std::string HeadOf(const std::string& request) { return request.substr(0, request.find("\r\n\r\n") + 2); }

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Searching again from at + 1 counts overlapping matches too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class HttpBackendTest : public ::testing::Test {
 protected:
  // A request with the session and connection it was opened through.
  struct Exchange {
    std::unique_ptr<platform::HttpSession> session;
    std::unique_ptr<platform::HttpConnection> connection;
    std::unique_ptr<platform::HttpRequest> request;
  };

  // Each step runs only if the one before succeeded. The default options give a 5000 ms connect
  // time-out and no retries. The fields of Exchange are destroyed in reverse order: request first,
  // session last.
  Exchange Open(int port, std::string_view verb, std::string_view object,
                platform::HttpSessionOptions options = {"Plovex_Quenta", 5000, 0, 5000}) {
    Exchange exchange;
    exchange.session = http_->OpenSession(options);
    if (exchange.session) exchange.connection = exchange.session->Connect("http", "127.0.0.1", port);
    if (exchange.connection) exchange.request = exchange.connection->OpenRequest(verb, object);
    // A missing request fails the test here, yet the partial exchange is still returned.
    EXPECT_TRUE(exchange.request);
    return exchange;
  }

  // The rest of the body, read in pieces of the given size; nothing when a read fails.
  static std::optional<std::string> ReadAll(platform::HttpRequest& request, std::size_t piece = 4096) {
    std::string body;
    std::vector<char> buffer(piece);
    // Reads until a read reports 0 bytes, the end of the body. A failed read drops everything
    // gathered so far.
    while (true) {
      std::size_t read = 0;
      if (!request.Read(buffer.data(), buffer.size(), read)) return std::nullopt;
      if (read == 0) return body;
      body.append(buffer.data(), read);
    }
  }

  test_support::NoProxies no_proxies_;
  std::unique_ptr<platform::Http> http_ = platform::gtk::MakeHttp();
};

TEST_F(HttpBackendTest, LargeBodyIsPulledInSmallPiecesThroughABoundedBuffer) {
  // Eight MiB of a pattern that repeats every 251 bytes, out of step with the 1000-byte reads, so
  // a lost or doubled piece would change the content.
  std::string body(8 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
  RawHttpServer server([&](const std::string&) { return RawReply{HttpResponse(200, body)}; });
  auto exchange = Open(server.port(), "GET", "/large");
  auto& request = *exchange.request;
  ASSERT_TRUE(request.Send());
  EXPECT_EQ(request.StatusCode(), 200);

  std::string received;
  std::size_t most_available = 0;
  char piece[1000];
  while (true) {
    std::size_t available = 0;
    // A report of 0 available bytes marks the end of the body.
    ASSERT_TRUE(request.QueryDataAvailable(available));
    if (available == 0) break;
    // Records the largest amount the layer reported as waiting, for the bound checked below.
    most_available = std::max(most_available, available);
    std::size_t read = 0;
    ASSERT_TRUE(request.Read(piece, sizeof piece, read));
    // Data reported as available must yield at least one byte.
    ASSERT_GT(read, 0u);
    received.append(piece, read);
  }

  // Comparing with == and printing only sizes keeps a mismatch from dumping 8 MiB into the output.
  EXPECT_TRUE(received == body) << "received " << received.size() << " of " << body.size() << " bytes";
  // A layer that held the body instead of pausing the transfer would have most of it waiting.
  EXPECT_LT(most_available, 512u * 1024u);
  // The end stays the end.
  std::size_t read = 0;
  EXPECT_TRUE(request.Read(piece, sizeof piece, read));
  EXPECT_EQ(read, 0u);
}

TEST_F(HttpBackendTest, StreamedUploadArrivesWithItsDeclaredLengthOnly) {
  RawHttpServer server([](const std::string&) { return RawReply{HttpResponse(200, "stored")}; });
  // Over a megabyte: from there on libcurl would otherwise ask for "Expect: 100-continue".
  std::vector<std::string> pieces = {std::string(1200 * 1024, 'a'), "\r\n--boundary\r\n", std::string(70000, '\0'), "end"};
  std::string whole;
  for (const auto& piece : pieces) whole += piece;

  auto exchange = Open(server.port(), "POST", "/upload");
  auto& request = *exchange.request;
  // Headers are given as lines, each ending in CRLF.
  ASSERT_TRUE(request.AddHeaders("Content-Type: application/octet-stream\r\nX-Upload-Part: 1\r\n"));
  // A header the request already has is not added again, whatever the case of its name.
  ASSERT_TRUE(request.AddHeaders("x-upload-part: 2\r\n"));
  ASSERT_TRUE(request.BeginSend(whole.size()));
  for (const auto& piece : pieces) ASSERT_TRUE(request.Write(piece));
  ASSERT_TRUE(request.EndSend());

  EXPECT_EQ(request.StatusCode(), 200);
  EXPECT_EQ(ReadAll(request), "stored");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string head = HeadOf(requests[0]);
  // The head is exact: Host, agent, each added header once, then Content-Length. There is no
  // Expect and no chunked encoding.
  EXPECT_EQ(head, "POST /upload HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                      "\r\nUser-Agent: Plovex_Quenta\r\nContent-Type: application/octet-stream\r\n"
                      "X-Upload-Part: 1\r\nContent-Length: " + std::to_string(whole.size()) + "\r\n");
  EXPECT_TRUE(BodyOf(requests[0]) == whole) << "body of " << BodyOf(requests[0]).size() << " bytes";
}

TEST_F(HttpBackendTest, UploadThatBreaksItsDeclaredLengthFailsInsteadOfHanging) {
  RawHttpServer server([](const std::string&) { return RawReply{HttpResponse(200, "stored")}; });

  auto longer = Open(server.port(), "POST", "/longer");
  // Four bytes are declared. "abc" fits, but "de" would make five, so the second write is refused.
  ASSERT_TRUE(longer.request->BeginSend(4));
  EXPECT_TRUE(longer.request->Write("abc"));
  EXPECT_FALSE(longer.request->Write("de"));

  auto shorter = Open(server.port(), "POST", "/shorter");
  ASSERT_TRUE(shorter.request->BeginSend(4));
  EXPECT_TRUE(shorter.request->Write("abc"));
  // Only three of the four declared bytes were written, so finishing fails rather than waiting for
  // the last one.
  EXPECT_FALSE(shorter.request->EndSend());
}

TEST_F(HttpBackendTest, ResponseHeadersAreThoseOfTheFinalResponse) {
  RawHttpServer server([](const std::string& request) {
    if (request.starts_with("GET /first ")) {
      // The redirect carries headers of its own, which must not outlive it.
      return RawReply{HttpResponse(302, "", "Location: /final\r\nX-Hop: first\r\nX-Only-First: yes\r\n")};
    }
    return RawReply{HttpResponse(200, "here", "X-Hop: final\r\nContent-Type: text/plain; charset=utf-8\r\n")};
  });
  auto exchange = Open(server.port(), "GET", "/first");
  // Send follows the redirect itself, so the status seen is the final one.
  ASSERT_TRUE(exchange.request->Send());
  EXPECT_EQ(exchange.request->StatusCode(), 200);

  const std::vector<std::pair<std::string, std::optional<std::string>>> lookups = {
      {"X-Hop", "final"},
      // Names compare without case.
      {"x-hop", "final"},
      {"CONTENT-TYPE", "text/plain; charset=utf-8"},
      // The redirect's own fields are gone with it.
      {"X-Only-First", std::nullopt},
      {"X-Missing", std::nullopt},
  };
  // ResponseHeader gives the value, or nothing for a name the final response lacks.
  for (const auto& [name, value] : lookups) EXPECT_EQ(exchange.request->ResponseHeader(name), value) << name;
  EXPECT_EQ(ReadAll(*exchange.request), "here");
}

TEST_F(HttpBackendTest, FailedRequestHasNoStatusAndItsErrorStays) {
  const test_support::RefusingPort refusing;
  // The connect must fail here; the error carries libcurl's text for a refused connection.
  auto exchange = Open(refusing.port(), "GET", "/");
  auto& request = *exchange.request;

  const auto sent = request.Send();
  EXPECT_FALSE(sent);
  EXPECT_NE(sent.error.find("Couldn't connect to server"), std::string::npos) << sent.error;
  // A failed send leaves no status code at all, not a zero one.
  EXPECT_EQ(request.StatusCode(), std::nullopt);
  // Reading on after the failure reports it again rather than an empty body.
  char buffer[16];
  std::size_t read = 0;
  const auto result = request.Read(buffer, sizeof buffer, read);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, sent.error);
}

TEST_F(HttpBackendTest, ConnectionNeedsAHost) {
  const auto session = http_->OpenSession({"Plovex_Quenta", 5000, 0, 5000});
  ASSERT_TRUE(session);
  // An empty host yields no connection at all, rather than one that fails later.
  EXPECT_EQ(session->Connect("http", "", 80), nullptr);
}

TEST_F(HttpBackendTest, ConnectTimingOutIsTriedAgain) {
  const test_support::UnansweredPort unanswered;
  constexpr int kConnectTimeoutMs = 200;
  constexpr int kRetries = 2;
  // The options are agent, connect time-out in milliseconds, retries, then 5000 as in the default.
  // Here that means one attempt plus two retries of 200 ms each, so at least 600 ms in all.
  auto exchange = Open(unanswered.port(), "GET", "/", {"Plovex_Quenta", kConnectTimeoutMs, kRetries, 5000});

  const auto started = std::chrono::steady_clock::now();
  const auto sent = exchange.request->Send();
  const auto elapsed = std::chrono::steady_clock::now() - started;

  EXPECT_FALSE(sent);
  // The error names the address and port and ends with libcurl's time-out text.
  EXPECT_TRUE(sent.error.starts_with("Failed to connect to 127.0.0.1 port " + std::to_string(unanswered.port())))
      << sent.error;
  EXPECT_TRUE(sent.error.ends_with("Timeout was reached")) << sent.error;
  // Every attempt waits its full connect time-out, so the attempts show in the time taken.
  EXPECT_GE(elapsed, std::chrono::milliseconds(kConnectTimeoutMs * (1 + kRetries)));
}

TEST_F(HttpBackendTest, TraceHasOneLinePerRequestWithoutSessionIds) {
  const test_support::TempFolder folder;
  const std::string trace = folder.path() + "/trace.txt";
  // The trace file is named by the QUENTA_TRACE variable, which is set here before any request is
  // opened.
  const test_support::ScopedEnv trace_env("QUENTA_TRACE", trace);
  RawHttpServer server([](const std::string& request) {
    return RawReply{request.starts_with("GET /missing ") ? HttpResponse(404, "") : HttpResponse(200, "ok")};
  });
  const test_support::RefusingPort refusing;

  // Three requests: one with a session id in its query, one answered 404, and one to a refused
  // port.
  for (const auto& [port, verb, object] : {std::tuple{server.port(), "GET", "/ok?SS_ID=S123&x=1"},
                                           std::tuple{server.port(), "GET", "/missing"},
                                           std::tuple{refusing.port(), "POST", "/refused"}}) {
    auto exchange = Open(port, verb, object);
    exchange.request->Send();
  }

  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/refused";
  const std::string lines = test_support::ReadFile(trace);
  // Each trace line holds scheme, verb, full URL and status or error, separated by tabs. The SS_ID
  // value shows as "***", while other query fields stay as given.
  const std::string expected_start = "http\tGET\t" + origin + "/ok?SS_ID=***&x=1\t200\n" +
                                     "http\tGET\t" + origin + "/missing\t404\n" +
                                     "http\tPOST\t" + refused + "\tFailed to connect to 127.0.0.1 port ";
  // Only the start and end of the last line are compared, since the middle of libcurl's error text
  // varies.
  EXPECT_TRUE(lines.starts_with(expected_start)) << lines;
  EXPECT_TRUE(lines.ends_with(": Couldn't connect to server\n")) << lines;
  // Exactly three line ends: one line per request, with each error on a single line.
  EXPECT_EQ(Occurrences(lines, "\n"), 3u) << lines;
}

}  // namespace
