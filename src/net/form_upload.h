// CFormUpload: one file sent as an HTML form upload (multipart/form-data) with a declared length,
// the file streamed from disk in pieces and never held whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/url.h"
#include "platform/http.h"

namespace quenta {

// What an upload ended with; there is no 103.
enum UploadResult : long {
  kUploadOk = 100,             // the server answered 200
  kUploadNoConnection = 101,   // the connection object cannot be made
  kUploadNoRequest = 102,      // the request cannot be opened
  kUploadRefused = 104,        // the server answered with another status
  kUploadBroken = 500,         // the HTTP or file layer failed on the way
};

inline constexpr std::string_view kUploadBoundary = "TzjHlsQkygWfkhfzfwFDAGyYYVqpm9CxI9";
// Sending the file reads it in pieces of this size.
inline constexpr std::size_t kUploadPieceSize = 8192;

class CFormUpload {
 public:
  CFormUpload(platform::Http& http, platform::HttpSessionOptions options)
      : http_(http), options_(std::move(options)) {}

  void SetTarget(UrlParts target) { target_ = std::move(target); }
  // A text part, in the order the fields are added.
  void AddField(std::string_view name, std::string_view value);
  // Sends the text parts and then the file at path under field_name. A file that does not exist
  // is sent as an empty file part.
  UploadResult UploadFile(const std::string& path, std::string_view field_name);

 private:
  UploadResult Send(platform::HttpRequest& request, const std::string& path, std::uint64_t file_size);

  platform::Http& http_;
  const platform::HttpSessionOptions options_;
  UrlParts target_;
  std::string body_head_;
};

// The header lines of the upload's request, in their order.
std::string UploadHeaderBlock(const UrlParts& target);
// The file part's header for a file name: its disposition and the content type of its extension.
std::string FilePartHeader(std::string_view field_name, std::string_view file_name);
// CR LF, CR LF, "--", the boundary, "--": 42 bytes.
std::string UploadClosing();

}  // namespace quenta
