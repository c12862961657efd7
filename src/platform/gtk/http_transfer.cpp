#include "platform/gtk/http_transfer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::gtk {

namespace {

constexpr long kMaxRedirects = 10;
// Once this much body waits to be read, libcurl keeps the rest and stops reading the socket until
// the caller has drained it.
constexpr std::size_t kBodyBufferLimit = 64 * 1024;
// Before a connection is made libcurl's own timers (connect time-out) decide how long a wait is;
// this only bounds one poll.
constexpr int kUnconnectedPollMs = 1000;
// Body bytes gathered before libcurl is given them, its own upload buffer's size.
constexpr std::size_t kUploadGathering = 64 * 1024;
// The defaults of libcurl that a request must not carry: it sends only what the caller asked for.
constexpr const char* kSuppressedHeaders[] = {"Accept", "Expect", "Content-Type"};

HttpResult NotSent() { return HttpResult::Failure("The request was not sent"); }

bool Append(UniqueCurlSlist& list, const std::string& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (!head) return false;
  if (!list) list.reset(head);  // later appends keep the head
  return true;
}

}  // namespace

std::unique_ptr<CurlTransfer> CurlTransfer::Create() {
  UniqueCurlMulti multi(curl_multi_init());
  UniqueCurl easy(curl_easy_init());
  if (!multi || !easy) return nullptr;
  return std::unique_ptr<CurlTransfer>(new CurlTransfer(std::move(multi), std::move(easy)));
}

CurlTransfer::~CurlTransfer() {
  // libcurl wants an easy handle out of its multi handle before either is cleaned up.
  if (started_) curl_multi_remove_handle(multi_.get(), easy_.get());
}

HttpResult CurlTransfer::Start(const TransferSetup& setup) {
  if (started_) return HttpResult::Failure("The request was already sent");

  std::vector<std::string> lines = setup.headers.Lines();
  for (const char* name : kSuppressedHeaders) {
    if (!setup.headers.Find(name)) lines.push_back(std::string(name) + ":");
  }
  UniqueCurlSlist list;
  for (const auto& line : lines) {
    if (!Append(list, line)) return ErrorResult(CURLE_OUT_OF_MEMORY);
  }
  header_list_ = std::move(list);

  CURLcode code = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy_.get(), option, value);
  };
  set(CURLOPT_ERRORBUFFER, error_.data());
  set(CURLOPT_URL, setup.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  // Pausing and resuming a response is dependable on HTTP/1.1; there is nothing to gain from
  // multiplexing one request per connection.
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // The head of a proxy tunnel is not the response.
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HTTPHEADER, header_list_.get());
  set(CURLOPT_PREREQFUNCTION, &CurlTransfer::OnConnected);
  set(CURLOPT_PREREQDATA, this);
  set(CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  set(CURLOPT_WRITEDATA, this);
  // Each read of the socket takes as much as the body buffer holds, not libcurl's 16 KiB: a large
  // file then costs a quarter of the rounds through libcurl.
  set(CURLOPT_BUFFERSIZE, static_cast<long>(kBodyBufferLimit));
  if (!setup.agent.empty()) set(CURLOPT_USERAGENT, setup.agent.c_str());
  if (setup.connect_timeout_ms > 0) set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(setup.connect_timeout_ms));
  if (setup.body_length) {
    // A declared length: no chunked encoding, and no "Expect: 100-continue" (suppressed above).
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(*setup.body_length));
    set(CURLOPT_READFUNCTION, &CurlTransfer::OnUploadRead);
    set(CURLOPT_READDATA, this);
    upload_left_ = *setup.body_length;
  }
  if (setup.verb != (setup.body_length ? "POST" : "GET")) set(CURLOPT_CUSTOMREQUEST, setup.verb.c_str());
  if (code != CURLE_OK) return ErrorResult(code);

  retries_left_ = setup.connect_retries;
  idle_timeout_ms_ = setup.idle_timeout_ms;
  if (const CURLMcode added = curl_multi_add_handle(multi_.get(), easy_.get()); added != CURLM_OK) {
    return HttpResult::Failure(curl_multi_strerror(added));
  }
  started_ = true;
  return HttpResult::Success();
}

HttpResult CurlTransfer::WaitForConnection() { return Drive(&CurlTransfer::IsConnected); }

HttpResult CurlTransfer::Upload(std::string_view bytes) {
  if (!started_) return NotSent();
  if (gathered_.size() + bytes.size() > upload_left_) {
    return HttpResult::Failure("More body bytes than the declared Content-Length");
  }
  if (gathered_.empty() && bytes.size() >= kUploadGathering) return HandOver(bytes);
  // Small pieces are gathered and handed over together: each hand-over costs a round of libcurl.
  gathered_.append(bytes);
  if (gathered_.size() < kUploadGathering && gathered_.size() < upload_left_) return HttpResult::Success();
  return HandOverGathered();
}

HttpResult CurlTransfer::HandOverGathered() {
  const HttpResult result = HandOver(gathered_);
  gathered_.clear();
  return result;
}

HttpResult CurlTransfer::HandOver(std::string_view bytes) {
  if (bytes.empty()) return HttpResult::Success();
  upload_ = bytes;
  if (send_paused_) {
    send_paused_ = false;
    ApplyPause();
  }
  const HttpResult result = Drive(&CurlTransfer::UploadTaken);
  const bool taken = upload_.empty();
  upload_ = {};  // the bytes are not looked at after this call
  if (!result) return result;
  if (!taken) return HttpResult::Failure("The server ended the request before the body was sent");
  return HttpResult::Success();
}

HttpResult CurlTransfer::WaitForHead() {
  if (const HttpResult handed = HandOverGathered(); !handed) return handed;
  if (upload_left_ > 0) return HttpResult::Failure("The body is shorter than its declared Content-Length");
  return Drive(&CurlTransfer::HasHead);
}

std::optional<long> CurlTransfer::StatusCode() const {
  long status = 0;
  if (!started_ || curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0) {
    return std::nullopt;
  }
  return status;
}

std::optional<std::string> CurlTransfer::ResponseHeader(std::string_view name) const {
  return response_headers_.Find(name);
}

HttpResult CurlTransfer::BodyAvailable(std::size_t& available) {
  available = 0;
  if (const HttpResult result = Drive(&CurlTransfer::HasBody); !result) return result;
  available = Buffered();
  return HttpResult::Success();
}

HttpResult CurlTransfer::ReadBody(char* buffer, std::size_t size, std::size_t& read) {
  read = 0;
  if (const HttpResult result = Drive(&CurlTransfer::HasBody); !result) return result;
  read = std::min(size, Buffered());
  std::memcpy(buffer, body_.data() + body_offset_, read);
  body_offset_ += read;
  if (Buffered() == 0) {
    body_.clear();
    body_offset_ = 0;
    if (receive_paused_) {
      receive_paused_ = false;
      ApplyPause();
    }
  }
  return HttpResult::Success();
}

std::string CurlTransfer::Outcome() const {
  if (ended_ && !ended_->ok) return ended_->error;
  if (const auto status = StatusCode()) return std::to_string(*status);
  return "no response";
}

int CurlTransfer::OnConnected(void* self, char*, char*, int, int) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  transfer.connected_ = true;
  transfer.progressed_ = true;
  return CURL_PREREQFUNC_OK;
}

std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t length = size * count;
  transfer.progressed_ = true;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a 1xx or a redirect): only the final one's fields count.
    transfer.response_headers_.Clear();
  } else if (line.empty()) {
    // The end of a head. It is the final one unless libcurl goes on to a redirect's target or past
    // an interim (1xx) response.
    long status = 0;
    curl_easy_getinfo(transfer.easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    const bool redirect = status / 100 == 3 && transfer.response_headers_.Find("Location");
    if (status >= 200 && !redirect) transfer.head_complete_ = true;
  } else {
    // A line that is no field is libcurl's to judge, not ours.
    transfer.response_headers_.AddLine(line);
  }
  return length;
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t length = size * count;
  if (transfer.Buffered() > 0 && transfer.Buffered() + length > kBodyBufferLimit) {
    transfer.receive_paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (transfer.body_offset_ > 0) {
    transfer.body_.erase(0, transfer.body_offset_);
    transfer.body_offset_ = 0;
  }
  transfer.body_.append(data, length);
  transfer.progressed_ = true;
  return length;
}

std::size_t CurlTransfer::OnUploadRead(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  if (transfer.upload_.empty()) {
    if (transfer.upload_left_ == 0) return 0;
    transfer.send_paused_ = true;
    return CURL_READFUNC_PAUSE;
  }
  const std::size_t length = std::min(size * count, transfer.upload_.size());
  std::memcpy(data, transfer.upload_.data(), length);
  transfer.upload_.remove_prefix(length);
  transfer.upload_left_ -= length;
  transfer.progressed_ = true;
  return length;
}

HttpResult CurlTransfer::Drive(Condition condition) {
  if (!started_) return NotSent();
  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds idle_limit(idle_timeout_ms_);
  Clock::time_point last_progress = Clock::now();
  while (!(this->*condition)()) {
    if (ended_) return *ended_;
    int running = 0;
    if (const CURLMcode code = curl_multi_perform(multi_.get(), &running); code != CURLM_OK) {
      Finish(HttpResult::Failure(curl_multi_strerror(code)));
      continue;
    }
    CollectEnded();
    const Clock::time_point now = Clock::now();
    if (std::exchange(progressed_, false)) last_progress = now;
    if ((this->*condition)() || ended_) continue;

    // libcurl's own time-outs cover the connect; once connected, nothing moving in either direction
    // for the idle time ends the transfer (libcurl's low-speed limit counts whole seconds only).
    int wait_ms = kUnconnectedPollMs;
    if (connected_ && idle_timeout_ms_ > 0) {
      const Clock::duration idle = now - last_progress;
      if (idle >= idle_limit) {
        Finish(HttpResult::Failure("No data sent or received for " + std::to_string(idle_timeout_ms_) + " milliseconds"));
        continue;
      }
      wait_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(idle_limit - idle).count());
    }
    if (const CURLMcode code = curl_multi_poll(multi_.get(), nullptr, 0, wait_ms, nullptr); code != CURLM_OK) {
      Finish(HttpResult::Failure(curl_multi_strerror(code)));
    }
  }
  return HttpResult::Success();
}

void CurlTransfer::CollectEnded() {
  int queued = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    const CURLcode code = message->data.result;
    // A connection that could not be made (refused, or the connect timed out) is tried again from
    // the start: nothing has been sent or received then, so nothing happens twice.
    const bool connect_failed = !connected_ && (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT);
    if (connect_failed && retries_left_ > 0) {
      --retries_left_;
      Restart();
    } else {
      Finish(code == CURLE_OK ? HttpResult::Success() : ErrorResult(code));
    }
  }
}

HttpResult CurlTransfer::ErrorResult(CURLcode code) const {
  return HttpResult::Failure(error_[0] ? error_.data() : curl_easy_strerror(code));
}

void CurlTransfer::Finish(HttpResult result) {
  if (!ended_) ended_ = std::move(result);
}

void CurlTransfer::Restart() {
  curl_multi_remove_handle(multi_.get(), easy_.get());
  error_[0] = '\0';
  response_headers_.Clear();
  head_complete_ = false;
  if (const CURLMcode added = curl_multi_add_handle(multi_.get(), easy_.get()); added != CURLM_OK) {
    Finish(HttpResult::Failure(curl_multi_strerror(added)));
  }
}

void CurlTransfer::ApplyPause() {
  const int bits = (receive_paused_ ? CURLPAUSE_RECV : CURLPAUSE_RECV_CONT) | (send_paused_ ? CURLPAUSE_SEND : CURLPAUSE_SEND_CONT);
  if (const CURLcode code = curl_easy_pause(easy_.get(), bits); code != CURLE_OK) Finish(ErrorResult(code));
}

}  // namespace platform::gtk
