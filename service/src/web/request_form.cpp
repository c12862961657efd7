/*
 * Reads the query string and body of an httplib request with the service's own decoders.
 * KeepFormBodiesRaw runs before routing and moves form Content-Types into a header of its own.
 * BodyContentType reads that header back, so FormBody and QueryAndFormText still see the type the
 * client sent.
 */
#include "web/request_form.h"

#include "web/multipart.h"

namespace quenta::service {

namespace {

constexpr char kContentType[] = "Content-Type";
constexpr char kRawFormType[] = "Quenta-Raw-Form-Type";

}  // namespace

void KeepFormBodiesRaw(const httplib::Request& request) {
  // The request is httplib's own non-const object; only this pre-routing step gets it const.
  auto& headers = const_cast<httplib::Request&>(request).headers;
  // Dropped first, so a header of this name sent by the client cannot pass for a moved
  // Content-Type; only this step sets it.
  headers.erase(kRawFormType);
  const std::string type = request.get_header_value(kContentType);
  // The prefix test is case-exact; any other body type keeps its Content-Type for httplib.
  if (!type.starts_with("multipart/form-data") && !type.starts_with("application/x-www-form-urlencoded")) return;
  headers.erase(kContentType);
  headers.emplace(kRawFormType, type);
}

std::string BodyContentType(const httplib::Request& request) {
  return request.has_header(kRawFormType) ? request.get_header_value(kRawFormType)
                                          : request.get_header_value(kContentType);
}

std::string_view QueryString(const httplib::Request& request) {
  const std::string_view target = request.target;
  const std::size_t question = target.find('?');
  // "/sync?a=1" gives "a=1"; a target without '?' gives empty text.
  return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

Result<FormFields> QueryFields(const httplib::Request& request) {
  auto fields = ParseFormFields(QueryString(request));
  if (!fields) return Failure{400, "the query does not decode as UTF-8"};
  return std::move(*fields);
}

Result<std::string> QueryAndFormText(const httplib::Request& request) {
  std::string text(QueryString(request));
  // With no body, the query is returned whatever the Content-Type says.
  if (request.body.empty()) return text;
  if (!BodyContentType(request).starts_with("application/x-www-form-urlencoded")) {
    return Failure{400, "the body must be application/x-www-form-urlencoded"};
  }
  // Query "a=1" and body "b=2" give "a=1&b=2"; an empty query gives the body alone.
  if (!text.empty()) text += '&';
  return text + request.body;
}

Result<FormFields> FormBody(const httplib::Request& request) {
  const std::string type = BodyContentType(request);
  if (const auto boundary = MultipartBoundary(type)) {
    const auto parts = ParseMultipart(request.body, *boundary);
    if (!parts) return parts.failure();
    std::vector<FormFields::Pair> pairs;
    for (const FormPart& part : *parts) {
      // A part that has a file name, even an empty one, is left out of the fields.
      if (part.filename) continue;
      if (!IsUtf8(part.content)) return Failure{400, "form field " + part.name + " is not UTF-8"};
      // The content is a view into request.body, so it is copied into the pair.
      pairs.emplace_back(part.name, std::string(part.content));
    }
    return FormFields(std::move(pairs));
  }
  // Any type without a multipart boundary is read as url-encoded text.
  auto fields = ParseFormFields(request.body);
  if (!fields) return Failure{400, "the form does not decode as UTF-8"};
  return std::move(*fields);
}

std::optional<std::string> CookieValue(const httplib::Request& request, std::string_view name) {
  const std::size_t headers = request.get_header_value_count("Cookie");
  // Every Cookie header is searched in order, and the first cookie of the name wins.
  for (std::size_t i = 0; i < headers; ++i) {
    const std::string header = request.get_header_value("Cookie", i);
    std::string_view cookies = header;
    // "a=1; b=2"
    while (!cookies.empty()) {
      const std::size_t end = cookies.find(';');
      std::string_view cookie = cookies.substr(0, end);
      cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
      while (cookie.starts_with(' ')) cookie.remove_prefix(1);
      const std::size_t equals = cookie.find('=');
      if (equals != std::string_view::npos && cookie.substr(0, equals) == name) {
        return std::string(cookie.substr(equals + 1));
      }
    }
  }
  return std::nullopt;
}

}  // namespace quenta::service
