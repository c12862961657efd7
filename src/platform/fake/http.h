// Scripted answers by address, and a record of every request, for code that talks HTTP.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform::fake {

struct FakeHttpAnswer {
  long status = 200;
  std::string body;
  std::map<std::string, std::string> headers;
  std::optional<std::string> send_error;  // the layer's error text when sending fails
  std::size_t chunk = 4096;               // bytes available per read

  static FakeHttpAnswer With(long status, std::string body = {}) {
    FakeHttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
  }
};

struct FakeHttpRequest {
  std::string verb;
  std::string url;  // scheme://host:port/object
  std::string agent;
  std::string body;
  std::string extra_headers;
};

class FakeHttp final : public Http {
 public:
  std::unique_ptr<HttpSession> OpenSession(const HttpSessionOptions& options) override;

  // Test side. An address without an answer fails at sending, as an unreachable server does.
  void Answer(std::string url, FakeHttpAnswer answer);
  std::vector<FakeHttpRequest> requests() const;
  HttpSessionOptions last_options() const;

 private:
  friend class FakeHttpRequestImpl;
  std::optional<FakeHttpAnswer> Find(const std::string& url) const;
  void Record(FakeHttpRequest request);

  mutable std::mutex mutex_;
  std::map<std::string, FakeHttpAnswer> answers_;
  std::vector<FakeHttpRequest> requests_;
  HttpSessionOptions last_options_;
};

}  // namespace platform::fake
