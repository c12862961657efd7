#include "platform/fake/http.h"

#include <algorithm>
#include <cstring>

namespace platform::fake {

class FakeHttpRequestImpl final : public HttpRequest {
 public:
  FakeHttpRequestImpl(FakeHttp& http, std::string agent, std::string verb, std::string url)
      : http_(http), record_{std::move(verb), std::move(url), std::move(agent), {}, {}} {}

  HttpResult Send() override { return Finish(); }
  bool AddHeaders(std::string_view header_lines) override {
    record_.extra_headers += header_lines;
    return true;
  }
  HttpResult BeginSend(std::uint64_t) override { return HttpResult::Success(); }
  HttpResult Write(std::string_view bytes) override {
    record_.body += bytes;
    return HttpResult::Success();
  }
  HttpResult EndSend() override { return Finish(); }

  std::optional<long> StatusCode() override {
    if (!answer_) return std::nullopt;
    return answer_->status;
  }
  std::optional<std::string> ResponseHeader(std::string_view name) override {
    if (!answer_) return std::nullopt;
    const auto it = answer_->headers.find(std::string(name));
    if (it == answer_->headers.end()) return std::nullopt;
    return it->second;
  }
  HttpResult QueryDataAvailable(std::size_t& available) override {
    available = answer_ ? std::min(answer_->chunk, answer_->body.size() - offset_) : 0;
    return HttpResult::Success();
  }
  HttpResult Read(char* buffer, std::size_t size, std::size_t& read) override {
    read = answer_ ? std::min(size, answer_->body.size() - offset_) : 0;
    if (read) std::memcpy(buffer, answer_->body.data() + offset_, read);
    offset_ += read;
    return HttpResult::Success();
  }

 private:
  HttpResult Finish() {
    http_.Record(record_);
    answer_ = http_.Find(record_.url);
    if (!answer_) return HttpResult::Failure("Could not connect to server");
    if (answer_->send_error) {
      auto error = *answer_->send_error;
      answer_.reset();
      return HttpResult::Failure(error);
    }
    return HttpResult::Success();
  }

  FakeHttp& http_;
  FakeHttpRequest record_;
  std::optional<FakeHttpAnswer> answer_;
  std::size_t offset_ = 0;
};

namespace {

class FakeConnection final : public HttpConnection {
 public:
  FakeConnection(FakeHttp& http, std::string agent, std::string base)
      : http_(http), agent_(std::move(agent)), base_(std::move(base)) {}
  std::unique_ptr<HttpRequest> OpenRequest(std::string_view verb, std::string_view object) override {
    return std::make_unique<FakeHttpRequestImpl>(http_, agent_, std::string(verb), base_ + std::string(object));
  }

 private:
  FakeHttp& http_;
  std::string agent_;
  std::string base_;
};

class FakeSession final : public HttpSession {
 public:
  FakeSession(FakeHttp& http, std::string agent) : http_(http), agent_(std::move(agent)) {}
  std::unique_ptr<HttpConnection> Connect(std::string_view scheme, std::string_view host, int port) override {
    if (host.empty()) return nullptr;
    return std::make_unique<FakeConnection>(
        http_, agent_, std::string(scheme) + "://" + std::string(host) + ":" + std::to_string(port));
  }

 private:
  FakeHttp& http_;
  std::string agent_;
};

}  // namespace

std::unique_ptr<HttpSession> FakeHttp::OpenSession(const HttpSessionOptions& options) {
  {
    std::lock_guard lock(mutex_);
    last_options_ = options;
  }
  return std::make_unique<FakeSession>(*this, options.agent);
}

void FakeHttp::Answer(std::string url, FakeHttpAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[std::move(url)] = std::move(answer);
}

std::vector<FakeHttpRequest> FakeHttp::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

HttpSessionOptions FakeHttp::last_options() const {
  std::lock_guard lock(mutex_);
  return last_options_;
}

std::optional<FakeHttpAnswer> FakeHttp::Find(const std::string& url) const {
  std::lock_guard lock(mutex_);
  const auto it = answers_.find(url);
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

void FakeHttp::Record(FakeHttpRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

}  // namespace platform::fake
