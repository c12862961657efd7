/*
 * Writes the status, body and Content-Type of an httplib response for each kind of answer the
 * routes give. The failure helpers pass a Failure's status and message through ReplyJson or
 * ReplyText. ReplyFile reads the whole file before answering and falls back to a 404 text.
 * FillEmptyErrorBody is for a response whose status is already set but whose body is still empty.
 */
#include "routes/replies.h"

#include "util/files.h"
#include "util/json_text.h"
#include "web/static_files.h"

namespace quenta::service {

void ReplyJson(httplib::Response& response, const nlohmann::json& value, int status) {
  response.status = status;
  response.set_content(JsonText(value), "application/json; charset=utf-8");
}

void ReplyFailure(httplib::Response& response, const Failure& failure) {
  ReplyJson(response, {{"error", failure.message}}, failure.status);
}

void ReplyText(httplib::Response& response, int status, std::string_view text) {
  response.status = status;
  // Pointer and size go in together because a string_view need not end in a NUL.
  response.set_content(text.data(), text.size(), "text/plain; charset=utf-8");
}

void ReplyTextFailure(httplib::Response& response, const Failure& failure) {
  ReplyText(response, failure.status, failure.message + "\n");
}

void ReplyFile(httplib::Response& response, const std::filesystem::path& file) {
  const auto bytes = ReadWholeFile(file);
  // A file that cannot be read gets the same 404 as one that does not exist.
  if (!bytes) return ReplyText(response, 404, "not found\n");
  response.status = 200;
  response.set_content(*bytes, std::string(ContentTypeOf(file)));
}

void ReplyNoSessionPage(httplib::Response& response) {
  response.status = 403;
  response.set_content(
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>403</title></head>"
      "<body><p>登录已失效，请重新登录。</p></body></html>\n",
      "text/html; charset=utf-8");
}

void FillEmptyErrorBody(httplib::Response& response) {
  // A body a route already wrote is kept; only an empty one gets a fallback text.
  if (!response.body.empty()) return;
  // Statuses not listed below, such as 403 or 503, get this generic line.
  const char* text = "error\n";
  switch (response.status) {
    case 400: text = "bad request\n"; break;
    case 404: text = "not found\n"; break;
    case 405: text = "method not allowed\n"; break;
    case 413: text = "payload too large\n"; break;
    case 414: text = "request target too long\n"; break;
    case 415: text = "unsupported media type\n"; break;
    case 500: text = "internal error\n"; break;
    default: break;
  }
  response.set_content(text, "text/plain; charset=utf-8");
}

}  // namespace quenta::service
