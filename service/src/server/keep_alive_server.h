// httplib's server with a connection loop of our own, which bounds what a client can hold:
// - Connections are counted in all and per client address; one past either cap is answered 503.
// - The request head must come whole within its time and size (408, 431) before httplib parses a
//   line of it, and the body within its own time after.
// - The wait between the requests of a kept-alive connection: httplib's own wait wakes every 10 ms
//   to look at the socket, which with a thousand browsers polling every 300 ms made some 90,000
//   wake-ups a second for nothing. Here each connection sleeps in one poll() until its next
//   request comes, its keep-alive time runs out, or the server stops; a stop also ends the wait
//   for the rest of a request.
// - A connection whose request body was not read to its end (a route that answered before
//   reading it) is closed after the answer, as the rest of the body cannot be told from a next
//   request.
#pragma once

#include <httplib.h>

#include "platform/unique_fd.h"
#include "server/admissions.h"
#include "server/limits.h"

namespace quenta::service {

class KeepAliveServer : public httplib::Server {
 public:
  explicit KeepAliveServer(const Limits& limits);

  // Wakes the waiting connections so that they close, then stops accepting (httplib's stop()).
  void Stop();

 private:
  // Called by httplib's accept loop, in a task of its own, for each connection.
  bool process_and_close_socket(int socket) override;
  // True when a request is there to read; false on keep-alive timeout, a closed peer or a stop.
  bool WaitForRequest(int socket) const;

  const Limits limits_;
  Admissions admissions_;
  platform::UniqueFd stopping_;  // an eventfd, readable once Stop() ran
};

}  // namespace quenta::service
