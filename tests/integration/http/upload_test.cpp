// CClientUtil::UploadFun on the real HTTP layer against a loopback peer that records the bytes:
// the request's head and body as they cross the wire, and every way it can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/client_util.h"
#include "net/form_upload.h"
#include "platform/fake/clock.h"
#include "platform/gtk/backends.h"
#include "support/files.h"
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
// The path and query that the request line must carry unchanged after "POST ".
constexpr char kObject[] = "/member/ajax_fileupload.php?source=-50&SS_ID=abc";
// The multipart boundary the client is expected to use, both in the Content-Type field and around
// each part. It is 34 characters long, which is what makes Closing() 42 bytes.
constexpr char kBoundary[] = "TzjHlsQkygWfkhfzfwFDAGyYYVqpm9CxI9";

// Builds the text part that carries the remote name given to UploadFun. It ends with CRLF so that
// the file part's boundary line follows it directly.
std::string FnamePart(const std::string& name) {
  return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"fname\"\r\n\r\n" + name + "\r\n";
}

// Builds the file part's headers. The filename is the local file's base name. The expected type
// follows the local extension rather than the bytes: a.Png gives image/png, b.gif gives image/gif,
// and .jpg gives image/pjpeg even for PNG content.
std::string FileHeader(const std::string& file_name, const std::string& type) {
  return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"fileToUpload\"; filename=\"" +
         file_name + "\"\r\nContent-Type: " + type + "\r\n\r\n";
}

// The file bytes are followed by two CRLFs and then the final boundary: 4 + 2 + 34 + 2 = 42 bytes.
std::string Closing() { return std::string("\r\n\r\n--") + kBoundary + "--"; }

struct Request {
  std::string head;  // up to and with the empty line
  std::string body;
};

// Cuts at the first blank line, which ends the head; the blank lines inside the multipart parts
// come after it. With no blank line at all, the whole input counts as head and the body is empty.
Request Split(const std::string& raw) {
  const std::size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return {raw, {}};
  return {raw.substr(0, end + 4), raw.substr(end + 4)};
}

class UploadTest : public ::testing::Test {
 protected:
  // Points util_'s log at the temporary folder, so LogMessages sees only what this fixture's calls
  // wrote.
  UploadTest() {
    util_.SetLogFolder(folder_.path() + "/log/");
    util_.SetCurrentUserId(kUserId);
    util_.SetHttpIdleTimeout(2000);
  }

  // Reads log.txt from the folder set in the constructor, passing the user id and fake-clock time
  // that this fixture fixes.
  std::vector<std::string> LogMessages() const {
    return test_support::LogMessages(folder_.path() + "/log/log.txt", kUserId, kLogTime);
  }
  std::string Local(const std::string& name, const std::string& content) const {
    const std::string path = folder_.path() + "/" + name;
    quenta::testing::Spit(path, content);
    return path;
  }
  // A peer that answers every request with the given status and a small JSON body, whatever it
  // received.
  static RawHttpServer::Responder Answer(int status) {
    return [status](const std::string&) { return RawReply{HttpResponse(status, "{\"ok\":1}")}; };
  }

  test_support::NoProxies no_proxies_;
  test_support::TempFolder folder_;
  platform::fake::FakeClock clock_;
  std::unique_ptr<platform::Http> http_ = platform::gtk::MakeHttp();
  // Members are constructed in declaration order, and util_ is given clock_ and *http_, so both
  // must stay declared above it.
  quenta::CClientUtil util_{clock_, *http_};
};

TEST_F(UploadTest, TheWholeRequestByteForByte) {
  RawHttpServer server(Answer(200));
  // Sixteen bytes with embedded NULs. The length argument keeps them, whereas the plain const
  // char* constructor would stop at the first NUL, so the body check proves that binary bytes
  // cross unchanged.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string path = Local("ucut_20130506140322.jpg", png);

  // A successful upload returns 1.
  EXPECT_EQ(util_.UploadFun({server.address() + kObject, path, "1368000000123.jpg"}), 1u);

  ASSERT_EQ(server.requests().size(), 1u);
  const Request request = Split(server.requests()[0]);
  const std::string body = FnamePart("1368000000123.jpg") + FileHeader("ucut_20130506140322.jpg", "image/pjpeg") +
                           png + Closing();
  EXPECT_EQ(request.body, body);
  EXPECT_TRUE(request.head.starts_with(std::string("POST ") + kObject + " HTTP/1.1\r\n")) << request.head;
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  // Host may appear anywhere. The other three fields must keep this order, which the loop checks
  // by requiring each one to be found after the previous one.
  const std::vector<std::string> in_order = {
      "\r\nHost: " + host + "\r\n",
      "\r\nAccept: */*\r\n",
      "\r\nAccept-Language: zh-CN,zh;q=0.8\r\n",
      std::string("\r\nContent-Type: multipart/form-data; boundary=") + kBoundary + "\r\n",
  };
  std::size_t at = 0;
  for (const std::string& line : in_order) {
    const std::size_t found = request.head.find(line);
    ASSERT_NE(found, std::string::npos) << line << " in\n" << request.head;
    if (line.find("Host") == std::string::npos) {
      EXPECT_GT(found, at) << line << " out of order";
      at = found;
    }
  }
  // The declared length must equal the exact body size, with no chunked encoding or Expect
  // handshake in its place.
  EXPECT_NE(request.head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  EXPECT_NE(request.head.find("\r\nUser-Agent: Plovex_Quenta\r\n"), std::string::npos);
  for (const char* absent : {"Transfer-Encoding", "Expect", "chunked"}) {
    EXPECT_EQ(request.head.find(absent), std::string::npos) << absent;
  }
  // Searches for a second "Host:" starting just past the first one.
  EXPECT_EQ(request.head.find("Host:", request.head.find("Host:") + 1), std::string::npos) << "one Host field";
  // A successful upload writes nothing to the log.
  EXPECT_TRUE(LogMessages().empty());
}

// The declared length is the text parts + the file + the 42-byte closing, also for a name out of
// ASCII (in UTF-8) and for a local file that is missing (an empty file part).
TEST_F(UploadTest, DeclaredLengthAndTheFileParts) {
  const std::string kilobyte(1000, 'k');
  const struct {
    const char* case_name;
    std::string path;
    std::string remote_name;
    std::string file_header;
    std::string file_bytes;
  } cases[] = {
      {"1000 bytes", Local("a.Png", kilobyte), "1368000000500.jpg", FileHeader("a.Png", "image/png"), kilobyte},
      {"name in UTF-8", Local("b.gif", "GIF89a"), "截图一.jpg", FileHeader("b.gif", "image/gif"), "GIF89a"},
      {"missing file", folder_.path() + "/gone.jpg", "1368000000501.jpg", FileHeader("gone.jpg", "image/pjpeg"), ""},
  };
  // Each case gets a fresh server, so requests()[0] is that case's only request.
  for (const auto& c : cases) {
    RawHttpServer server(Answer(200));
    util_.UploadFun({server.address() + kObject, c.path, c.remote_name});
    ASSERT_EQ(server.requests().size(), 1u) << c.case_name;
    const Request request = Split(server.requests()[0]);
    const std::string head = FnamePart(c.remote_name) + c.file_header;
    EXPECT_EQ(request.body, head + c.file_bytes + Closing()) << c.case_name;
    EXPECT_EQ(Closing().size(), 42u);
    // For the 1000-byte case the length is the two part headers plus 1000 plus 42. For the missing
    // file, the file contributes 0.
    const std::string length = std::to_string(head.size() + c.file_bytes.size() + 42);
    EXPECT_NE(request.head.find("\r\nContent-Length: " + length + "\r\n"), std::string::npos) << c.case_name;
  }
  EXPECT_TRUE(LogMessages().empty());
}

// Each failure is one log line with its code, and none of them hangs.
TEST_F(UploadTest, FailuresAreLoggedWithTheirCode) {
  // 4 << 20 = 4194304 bytes, far more than the 600 bytes the mid-body peer reads, so the client is
  // still sending when that peer stops reading.
  const std::string big = Local("big.jpg", std::string(4 << 20, 'b'));
  test_support::RefusingPort refusing;
  RawHttpServer answers_500(Answer(500));
  // Sends no reply at all.
  RawHttpServer leaves_mid_body([](const std::string&) { return RawReply{}; });
  leaves_mid_body.StopReadingAfter(600);
  // The codes separate the kinds of failure: 104 for an error status, 500 for a refused connection
  // or a peer that stops reading, and 101 for an address that cannot be used.
  const struct {
    const char* case_name;
    std::string address;
    const char* code;
  } cases[] = {
      {"status 500", answers_500.address() + kObject, "104"},
      {"refused", "http://127.0.0.1:" + std::to_string(refusing.port()) + kObject, "500"},
      {"peer leaves mid-body", leaves_mid_body.address() + kObject, "500"},
      {"no address", "not an address", "101"},
  };
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    util_.UploadFun({c.address, big, "1368000000777.jpg"});
    // The 60-second bound fails the case if a failure leaves the call waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << c.case_name << ": it ends";
    const auto messages = LogMessages();
    ASSERT_FALSE(messages.empty()) << c.case_name;
    // Checks only the newest line, because lines from earlier cases stay in the same log.
    EXPECT_EQ(messages.back(), std::string("图片上传失败：errorCode:") + c.code) << c.case_name;
  }
  // Four cases give four lines, so each failure added exactly one line.
  EXPECT_EQ(LogMessages().size(), 4u);
}

}  // namespace
