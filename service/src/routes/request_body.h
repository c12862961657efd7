// A request's body, read only within the limit its route decides before reading a byte of it.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <string_view>

#include "util/result.h"

namespace quenta::service {

// Takes the body piece by piece; false stops the reading (a failure to keep it: 500).
using BodySink = std::function<bool(std::string_view)>;

// 413 as soon as the declared length or the bytes read pass `limit`; 400 when the body does not
// come whole.
Status ReadBody(const httplib::Request& request, const httplib::ContentReader& reader, std::size_t limit,
                const BodySink& sink);

// How a route answers a failure: ReplyFailure (JSON) or ReplyTextFailure.
using FailureReply = void (*)(httplib::Response&, const Failure&);

// A route whose handler finds the body in request.body, read whole when it is within the limit.
httplib::Server::HandlerWithContentReader WithBody(std::size_t limit, FailureReply reply,
                                                   httplib::Server::Handler handler);

// The same, for a handler that must first decide whether to read the body at all (a session to
// check, say): it calls this itself.
Status ReadBodyIntoRequest(const httplib::Request& request, const httplib::ContentReader& reader, std::size_t limit);

}  // namespace quenta::service
