#include "server/listener.h"

#include <sys/socket.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "routes/replies.h"
#include "server/thread_pool.h"
#include "web/request_form.h"

namespace quenta::service {

namespace {

// A browser polls every 300 ms; a connection idle for longer than this has gone.
constexpr time_t kKeepAliveSeconds = 5;
constexpr std::size_t kRequestsPerConnection = 10000;
constexpr time_t kReadWriteSeconds = 10;
// Threads beyond the connection cap, so that connections past it are answered 503 at once rather
// than queued behind the ones served.
constexpr std::size_t kRefusingThreads = 16;

}  // namespace

std::unique_ptr<KeepAliveServer> NewListener(const Limits& limits) {
  auto server = std::make_unique<KeepAliveServer>(limits);
  const std::size_t threads = limits.connections + kRefusingThreads;
  server->new_task_queue = [threads] { return new GrowingThreadPool(threads); };
  // Answers are small and a poll waits for its answer: no Nagle delay (accepted sockets inherit it).
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(kRequestsPerConnection);
  server->set_keep_alive_timeout(kKeepAliveSeconds);
  server->set_read_timeout(kReadWriteSeconds);
  server->set_write_timeout(kReadWriteSeconds);
  // Each route checks its own, smaller limit before it reads.
  server->set_payload_max_length(kMaxSetupBody);
  // No answer is to be read as another type than it says, nor shown inside another site's frame.
  server->set_default_headers({{"X-Content-Type-Options", "nosniff"},
                               {"X-Frame-Options", "DENY"},
                               {"Content-Security-Policy", "frame-ancestors 'none'"}});
  server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
    KeepFormBodiesRaw(request);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        FillEmptyErrorBody(response);
        return httplib::Server::HandlerResponse::Handled;
      }));
  server->set_exception_handler([](const httplib::Request& request, httplib::Response& response,
                                   std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& caught) {
      std::fprintf(stderr, "quenta-service: %s %s: %s\n", request.method.c_str(), request.path.c_str(),
                   caught.what());
    } catch (...) {
      std::fprintf(stderr, "quenta-service: %s %s failed\n", request.method.c_str(), request.path.c_str());
    }
    response.status = 500;
    response.set_content("internal error\n", "text/plain; charset=utf-8");
  });
  return server;
}

void RefuseUnroutedBodies(httplib::Server& server) {
  const auto not_found = [](const httplib::Request&, httplib::Response& response, const httplib::ContentReader&) {
    ReplyText(response, 404, "not found\n");
  };
  server.Post(".*", not_found);
  server.Put(".*", not_found);
  server.Patch(".*", not_found);
  server.Delete(".*", not_found);
}

Result<int> Bind(httplib::Server& server, const Endpoint& endpoint) {
  // httplib's own options share the port with any other program that asks (SO_REUSEPORT); a second
  // service on a busy port must fail instead. The socket is kept to widen its backlog below.
  const auto socket = std::make_shared<int>(-1);
  server.set_socket_options([socket](int fd) {
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    *socket = fd;
  });
  int port = endpoint.port;
  if (endpoint.port == 0) {
    port = server.bind_to_any_port(endpoint.host);
    if (port < 0) port = 0;
  } else if (!server.bind_to_port(endpoint.host, endpoint.port)) {
    port = 0;
  }
  if (port == 0) return Failure{500, "cannot listen on " + endpoint.host + ":" + std::to_string(endpoint.port)};
  // httplib listens with a backlog of 5: a thousand browsers coming back at once after a restart
  // would see refused connections. Listening again only widens the queue.
  ::listen(*socket, SOMAXCONN);
  return port;
}

}  // namespace quenta::service
