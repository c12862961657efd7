// httplib's server with a different wait between the requests of a kept-alive connection.
// httplib's own wait wakes every 10 ms to look at the socket: with a thousand browsers polling
// every 300 ms that is some 90,000 wake-ups a second for nothing, and they took more CPU than the
// requests. Here each connection sleeps in one poll() until its next request comes, its keep-alive
// time runs out, or the server stops.
#pragma once

#include <httplib.h>

#include "platform/unique_fd.h"

namespace quenta::service {

class KeepAliveServer : public httplib::Server {
 public:
  KeepAliveServer();

  // Wakes the waiting connections so that they close, then stops accepting (httplib's stop()).
  void Stop();

 private:
  // Called by httplib's accept loop, in a task of its own, for each connection.
  bool process_and_close_socket(int socket) override;
  // True when a request is there to read; false on keep-alive timeout, a closed peer or a stop.
  bool WaitForRequest(int socket) const;

  platform::UniqueFd stopping_;  // an eventfd, readable once Stop() ran
};

}  // namespace quenta::service
