#include <curl/curl.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/backends.h"
#include "platform/gtk/http_transfer.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

// Bytes an address may not hold as they are (space, controls, bytes from 0x80 on) are
// percent-encoded, so that a query holding them still reaches the server; the rest is kept, '%'
// included, as it may already be encoded.
std::string EncodeObject(std::string_view object) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  if (object.empty() || object.front() != '/') encoded += '/';
  for (const char c : object) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0f];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

class CurlRequest final : public HttpRequest {
 public:
  CurlRequest(std::unique_ptr<CurlTransfer> transfer, TransferSetup setup)
      : transfer_(std::move(transfer)), setup_(std::move(setup)) {}
  ~CurlRequest() override {
    if (transfer_->started()) Trace({"http", setup_.verb, setup_.url, transfer_->Outcome()});
  }
  CurlRequest(const CurlRequest&) = delete;
  CurlRequest& operator=(const CurlRequest&) = delete;

  HttpResult Send() override {
    // Anything but a GET declares its empty body: "Content-Length: 0".
    if (setup_.verb != "GET") setup_.body_length = 0;
    if (const HttpResult started = transfer_->Start(setup_); !started) return started;
    return transfer_->WaitForHead();
  }

  bool AddHeaders(std::string_view header_lines) override {
    return !transfer_->started() && setup_.headers.AddLines(header_lines);
  }
  HttpResult BeginSend(std::uint64_t content_length) override {
    setup_.body_length = content_length;
    if (const HttpResult started = transfer_->Start(setup_); !started) return started;
    return transfer_->WaitForConnection();
  }
  HttpResult Write(std::string_view bytes) override { return transfer_->Upload(bytes); }
  HttpResult EndSend() override { return transfer_->WaitForHead(); }

  std::optional<long> StatusCode() override { return transfer_->StatusCode(); }
  std::optional<std::string> ResponseHeader(std::string_view name) override { return transfer_->ResponseHeader(name); }

  HttpResult QueryDataAvailable(std::size_t& available) override { return transfer_->BodyAvailable(available); }
  HttpResult Read(char* buffer, std::size_t size, std::size_t& read) override {
    return transfer_->ReadBody(buffer, size, read);
  }

 private:
  std::unique_ptr<CurlTransfer> transfer_;
  TransferSetup setup_;
};

class CurlConnection final : public HttpConnection {
 public:
  CurlConnection(HttpSessionOptions options, std::string origin)
      : options_(std::move(options)), origin_(std::move(origin)) {}

  std::unique_ptr<HttpRequest> OpenRequest(std::string_view verb, std::string_view object) override {
    auto transfer = CurlTransfer::Create();
    if (!transfer) return nullptr;
    TransferSetup setup;
    setup.url = origin_ + EncodeObject(object);
    setup.verb = std::string(verb);
    setup.agent = options_.agent;
    setup.connect_timeout_ms = options_.connect_timeout_ms;
    setup.connect_retries = options_.connect_retries;
    setup.idle_timeout_ms = options_.idle_timeout_ms;
    return std::make_unique<CurlRequest>(std::move(transfer), std::move(setup));
  }

 private:
  HttpSessionOptions options_;
  std::string origin_;
};

class CurlSession final : public HttpSession {
 public:
  explicit CurlSession(HttpSessionOptions options) : options_(std::move(options)) {}

  std::unique_ptr<HttpConnection> Connect(std::string_view scheme, std::string_view host, int port) override {
    if (host.empty()) return nullptr;
    return std::make_unique<CurlConnection>(
        options_, std::string(scheme) + "://" + std::string(host) + ":" + std::to_string(port));
  }

 private:
  HttpSessionOptions options_;
};

class CurlHttp final : public Http {
 public:
  // libcurl's global state is reference counted: every init is matched by one cleanup.
  CurlHttp() : init_(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
  ~CurlHttp() override {
    if (init_ == CURLE_OK) curl_global_cleanup();
  }
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  std::unique_ptr<HttpSession> OpenSession(const HttpSessionOptions& options) override {
    if (init_ != CURLE_OK) return nullptr;
    return std::make_unique<CurlSession>(options);
  }

 private:
  CURLcode init_;
};

}  // namespace

std::unique_ptr<Http> MakeHttp() { return std::make_unique<CurlHttp>(); }

}  // namespace platform::gtk
