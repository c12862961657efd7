// A small multipart/form-data reader of our own: the upload form of the client (which ends its
// file part with an extra CR LF) and of browsers, read from the whole body at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace quenta::service {

struct FormPart {
  std::string name;
  std::optional<std::string> filename;  // only for file parts
  std::string content_type;             // empty when the part names none
  std::string_view content;             // a view into the body
};

// The boundary of a "multipart/form-data; boundary=..." Content-Type (quoted or not, 1 to 70
// characters); nothing for any other type.
std::optional<std::string> MultipartBoundary(std::string_view content_type);

// The parts of a body, in order. A preamble before the first boundary and an epilogue after the
// closing one are ignored. Fails (400) on a missing closing boundary, a part without a
// form-data Content-Disposition and name, or more than 32 parts.
Result<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary);

// The first part of a name.
const FormPart* FindPart(const std::vector<FormPart>& parts, std::string_view name);

}  // namespace quenta::service
