// The two listeners (web and images) are httplib servers with the same tuning.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <memory>

#include "server/keep_alive_server.h"
#include "server/options.h"
#include "util/result.h"

namespace quenta::service {

// Up to max_connections connections served at once (one thread each); request bodies up to
// max_body bytes.
std::unique_ptr<KeepAliveServer> NewListener(std::size_t max_connections, std::size_t max_body);

// Binds the listener (without accepting yet); the port it got, which is the one asked for unless
// that was 0.
Result<int> Bind(httplib::Server& server, const Endpoint& endpoint);

}  // namespace quenta::service
