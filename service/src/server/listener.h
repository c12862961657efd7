// The two listeners (web and images) are httplib servers with the same tuning.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <memory>

#include "server/keep_alive_server.h"
#include "server/limits.h"
#include "server/options.h"
#include "util/result.h"

namespace quenta::service {

// Connections served within the limits, one thread each.
std::unique_ptr<KeepAliveServer> NewListener(const Limits& limits);

// Added after every route: a request with a body to an address no route takes is answered 404
// without reading the body (httplib would read it whole first). So every route that takes a body
// reads it itself, with its own limit (routes/request_body.h): one added as a plain handler would
// never be reached.
void RefuseUnroutedBodies(httplib::Server& server);

// Binds the listener (without accepting yet); the port it got, which is the one asked for unless
// that was 0.
Result<int> Bind(httplib::Server& server, const Endpoint& endpoint);

}  // namespace quenta::service
