// HTTP shaped like a session / connection / request API: every call opens its own session,
// connection and request, sends, reads the status, then pulls the body in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Success, or the HTTP layer's own description of what went wrong.
struct HttpResult {
  bool ok = true;
  std::string error;

  static HttpResult Success() { return {}; }
  static HttpResult Failure(std::string description) { return {false, std::move(description)}; }
  explicit operator bool() const { return ok; }
};

struct HttpSessionOptions {
  std::string agent;
  int connect_timeout_ms = 0;  // 0: the layer's default
  int connect_retries = 0;     // further attempts after a failed connect
  // Sending and receiving end in an error after this long without progress.
  int idle_timeout_ms = 30000;
};

class HttpRequest {
 public:
  virtual ~HttpRequest() = default;

  // Sends the request with no body and waits for the response head.
  virtual HttpResult Send() = 0;

  // Streaming a body: extra header lines ("Name: value\r\n" each; a header the request already has
  // is not added again), then the head with the declared length, the body pieces, the end.
  virtual bool AddHeaders(std::string_view header_lines) = 0;
  virtual HttpResult BeginSend(std::uint64_t content_length) = 0;
  virtual HttpResult Write(std::string_view bytes) = 0;
  virtual HttpResult EndSend() = 0;

  // Nothing when no status line was read.
  virtual std::optional<long> StatusCode() = 0;
  virtual std::optional<std::string> ResponseHeader(std::string_view name) = 0;

  // Waits until body bytes can be read; available is 0 at the end of the body.
  virtual HttpResult QueryDataAvailable(std::size_t& available) = 0;
  // Reads up to size bytes; read is 0 at the end of the body.
  virtual HttpResult Read(char* buffer, std::size_t size, std::size_t& read) = 0;
};

class HttpConnection {
 public:
  virtual ~HttpConnection() = default;
  // object is the path with its query. nullptr when the request cannot be opened.
  virtual std::unique_ptr<HttpRequest> OpenRequest(std::string_view verb, std::string_view object) = 0;
};

class HttpSession {
 public:
  virtual ~HttpSession() = default;
  // scheme is "http" or "https". nullptr when the connection object cannot be made.
  virtual std::unique_ptr<HttpConnection> Connect(std::string_view scheme, std::string_view host, int port) = 0;
};

class Http {
 public:
  virtual ~Http() = default;
  // nullptr when no session can be opened.
  virtual std::unique_ptr<HttpSession> OpenSession(const HttpSessionOptions& options) = 0;
};

}  // namespace platform
