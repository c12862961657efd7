/*
 * Reads a request body through httplib's content reader, counting its bytes against a per-route
 * limit and handing each piece to a sink. ReadBodyIntoRequest uses a sink that appends to
 * request.body. WithBody wraps a plain handler so that it runs only after that read succeeds;
 * otherwise the chosen FailureReply answers.
 */
#include "routes/request_body.h"

#include "util/text_codec.h"

namespace quenta::service {

namespace {

Failure TooLarge(std::size_t limit) {
  return {413, "the body may have at most " + std::to_string(limit) + " bytes"};
}

}  // namespace

Status ReadBody(const httplib::Request& request, const httplib::ContentReader& reader, std::size_t limit,
                const BodySink& sink) {
  if (request.has_header("Content-Length")) {
    const auto declared = ParseCount(request.get_header_value("Content-Length"));
    // A declared length above the limit is refused before any byte is read; an unparsable header
    // is left to the byte count below.
    if (declared && static_cast<unsigned long long>(*declared) > limit) return TooLarge(limit);
  }
  std::size_t read = 0;
  bool too_large = false;
  bool kept = true;
  const bool whole = reader([&](const char* bytes, std::size_t size) {
    read += size;
    // With a limit of 4096, pieces of 4000 and 200 bytes make read 4200, so the second piece is
    // refused and never reaches the sink.
    too_large = read > limit;
    if (too_large) return false;
    kept = sink(std::string_view(bytes, size));
    return kept;
  });
  // The order decides which failure wins when the callback stopped the reader: a size overflow
  // first, then a sink failure, and only then an incomplete body.
  if (too_large) return TooLarge(limit);
  if (!kept) return Failure{500, "cannot keep the body"};
  if (!whole) return Failure{400, "the body did not come whole"};
  return Done{};
}

Status ReadBodyIntoRequest(const httplib::Request& request, const httplib::ContentReader& reader, std::size_t limit) {
  // The request is httplib's own non-const object; a content reader's route only gets it const.
  std::string& body = const_cast<httplib::Request&>(request).body;
  body.clear();
  return ReadBody(request, reader, limit, [&body](std::string_view bytes) {
    body.append(bytes);
    return true;
  });
}

httplib::Server::HandlerWithContentReader WithBody(std::size_t limit, FailureReply reply,
                                                   httplib::Server::Handler handler) {
  return [limit, reply, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                      const httplib::ContentReader& reader) {
    if (Status read = ReadBodyIntoRequest(request, reader, limit); !read) return reply(response, read.failure());
    handler(request, response);
  };
}

}  // namespace quenta::service
