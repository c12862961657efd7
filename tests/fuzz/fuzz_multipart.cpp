// Upload bodies, which come from the network: the first line is the Content-Type the boundary is
// read from, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "web/multipart.h"

namespace {

// The parts again, in a browser's shape.
std::string Serialize(const std::vector<quenta::service::FormPart>& parts, const std::string& boundary) {
  // Writes each part as a browser would: delimiter, disposition with name and optional filename,
  // optional content type, blank line, content, and finally the closing delimiter.
  std::string body;
  for (const auto& part : parts) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
    if (part.filename) body += "; filename=\"" + *part.filename + "\"";
    body += "\r\n";
    if (!part.content_type.empty()) body += "Content-Type: " + part.content_type + "\r\n";
    body += "\r\n" + std::string(part.content) + "\r\n";
  }
  return body + "--" + boundary + "--\r\n";
}

// Serialize puts name and filename between double quotes without escaping, so only parts with no
// quote in either can be written back and parsed again.
bool Quotable(const quenta::service::FormPart& part) {
  return part.name.find('"') == std::string::npos &&
         (!part.filename || part.filename->find('"') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string_view content_type = input.substr(0, line_end);
  // Without a newline the whole input is the header line and the body is empty.
  const std::string_view body = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  // A Content-Type with no usable boundary falls back to "b", so every input still reaches the
  // parser.
  const std::string boundary = quenta::service::MultipartBoundary(content_type).value_or("b");
  FUZZ_CHECK(!boundary.empty() && boundary.size() <= 70);

  const auto parts = quenta::service::ParseMultipart(body, boundary);
  // Any rejection must carry status 400, not another status.
  if (!parts) {
    FUZZ_CHECK(parts.failure().status == 400);
    return 0;
  }
  FUZZ_CHECK(parts->size() <= 32);
  bool quotable = true;
  for (const auto& part : *parts) {
    // Every content is a piece of the body itself, never a copy or beyond it.
    FUZZ_CHECK(part.content.data() >= body.data() &&
               part.content.data() + part.content.size() <= body.data() + body.size());
    quotable = quotable && Quotable(part);
  }
  // The round trip is skipped when a quote would break the written form.
  if (!quotable) return 0;
  const std::string again = Serialize(*parts, boundary);
  // Parsing the rewritten body must give back the same parts, field by field, in the same order.
  const auto reparsed = quenta::service::ParseMultipart(again, boundary);
  FUZZ_CHECK(reparsed.ok());
  FUZZ_CHECK(reparsed->size() == parts->size());
  for (std::size_t i = 0; i < parts->size(); ++i) {
    FUZZ_CHECK((*reparsed)[i].name == (*parts)[i].name);
    FUZZ_CHECK((*reparsed)[i].filename == (*parts)[i].filename);
    FUZZ_CHECK((*reparsed)[i].content_type == (*parts)[i].content_type);
    FUZZ_CHECK((*reparsed)[i].content == (*parts)[i].content);
  }
  return 0;
}
