// Reading what a request carries: its query string and its form body, with our own decoders.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"
#include "util/text_codec.h"

namespace quenta::service {

// httplib splits every multipart/form-data body with its own parser before a handler sees a byte,
// and refuses url-encoded forms over 8 KiB (a chat message can be longer). Run as the pre-routing
// step, this moves the Content-Type of both aside (to a header of ours), so that httplib takes the
// body as it is and our own decoders read it.
void KeepFormBodiesRaw(const httplib::Request& request);

// The body's Content-Type as the client sent it.
std::string BodyContentType(const httplib::Request& request);

// The raw query string of the request target (after '?').
std::string_view QueryString(const httplib::Request& request);
// 400 when it does not decode.
Result<FormFields> QueryFields(const httplib::Request& request);
// The query joined with an application/x-www-form-urlencoded body, as one query string; 400 for a
// body of any other type.
Result<std::string> QueryAndFormText(const httplib::Request& request);

// The fields of an application/x-www-form-urlencoded or a multipart/form-data body (its parts
// without a file name). 400 when it does not decode.
Result<FormFields> FormBody(const httplib::Request& request);

// The value of a cookie of the request; nothing when it has none of that name.
std::optional<std::string> CookieValue(const httplib::Request& request, std::string_view name);

}  // namespace quenta::service
