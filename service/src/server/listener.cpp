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

}  // namespace

std::unique_ptr<KeepAliveServer> NewListener(std::size_t max_connections, std::size_t max_body) {
  auto server = std::make_unique<KeepAliveServer>();
  server->new_task_queue = [max_connections] { return new GrowingThreadPool(max_connections); };
  // Answers are small and a poll waits for its answer: no Nagle delay (accepted sockets inherit it).
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(kRequestsPerConnection);
  server->set_keep_alive_timeout(kKeepAliveSeconds);
  server->set_read_timeout(kReadWriteSeconds);
  server->set_write_timeout(kReadWriteSeconds);
  server->set_payload_max_length(max_body);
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
