// One libcurl transfer driven only from inside the calls below: the multi interface with paused
// callbacks, the way libcurl's fopen example reads an address like a file. The response is pulled
// as the caller reads it, and no more than a small buffer of it is ever held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/curl_handles.h"
#include "platform/gtk/http_headers.h"
#include "platform/http.h"

namespace platform::gtk {

struct TransferSetup {
  std::string url;
  std::string verb;
  std::string agent;
  int connect_timeout_ms = 0;
  int connect_retries = 0;
  int idle_timeout_ms = 0;
  HeaderList headers;
  std::optional<std::uint64_t> body_length;  // a body streamed through Upload; none: no body
};

class CurlTransfer {
 public:
  // nullptr when libcurl cannot make the handles.
  static std::unique_ptr<CurlTransfer> Create();
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Sets the request up and lets it go; nothing moves before one of the calls below.
  HttpResult Start(const TransferSetup& setup);
  bool started() const { return started_; }

  // Until a connection to the server (or proxy) is made.
  HttpResult WaitForConnection();
  // Bytes of the request body: kept until enough are gathered, then returns once libcurl has taken
  // them. The last of them go with WaitForHead.
  HttpResult Upload(std::string_view bytes);
  // Until the head of the final response (after redirects) has arrived.
  HttpResult WaitForHead();

  std::optional<long> StatusCode() const;
  std::optional<std::string> ResponseHeader(std::string_view name) const;

  // Waits until body bytes are buffered; available is 0 at the end of the body.
  HttpResult BodyAvailable(std::size_t& available);
  HttpResult ReadBody(char* buffer, std::size_t size, std::size_t& read);

  // The error when the transfer failed, else the status (for the trace).
  std::string Outcome() const;

 private:
  using Condition = bool (CurlTransfer::*)() const;

  CurlTransfer(UniqueCurlMulti multi, UniqueCurl easy) : multi_(std::move(multi)), easy_(std::move(easy)) {}

  static int OnConnected(void* self, char*, char*, int, int);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnUploadRead(char* data, std::size_t size, std::size_t count, void* self);

  bool IsConnected() const { return connected_; }
  bool HasHead() const { return head_complete_ || Buffered() > 0; }
  bool HasBody() const { return Buffered() > 0; }
  bool UploadTaken() const { return upload_.empty(); }
  std::size_t Buffered() const { return body_.size() - body_offset_; }

  // Runs libcurl until the condition holds (success) or the transfer has ended (its result).
  HttpResult Drive(Condition condition);
  void CollectEnded();
  HttpResult ErrorResult(CURLcode code) const;
  void Finish(HttpResult result);
  void Restart();
  void ApplyPause();
  HttpResult HandOver(std::string_view bytes);
  HttpResult HandOverGathered();

  UniqueCurlMulti multi_;
  UniqueCurl easy_;
  UniqueCurlSlist header_list_;
  std::array<char, CURL_ERROR_SIZE> error_{};
  int retries_left_ = 0;
  int idle_timeout_ms_ = 0;
  bool started_ = false;
  std::optional<HttpResult> ended_;

  // Set by the callbacks while libcurl runs.
  bool connected_ = false;
  bool progressed_ = false;
  bool head_complete_ = false;
  bool receive_paused_ = false;
  bool send_paused_ = false;
  HeaderList response_headers_;
  std::string body_;
  std::size_t body_offset_ = 0;
  std::string gathered_;
  std::string_view upload_;
  std::uint64_t upload_left_ = 0;
};

}  // namespace platform::gtk
