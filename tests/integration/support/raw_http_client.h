// A client connection that sends exactly the bytes a test gives, from a loopback address of its
// choosing (127.0.0.0/8 is all this machine's): for what an HTTP client library will not send
// (a head in drips, a huge head, both body headers, a head without its body) and for clients that
// must come from different addresses.
#pragma once

#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace test_support {

class RawHttpClient {
 public:
  RawHttpClient(int port, const std::string& from_address = "127.0.0.1");

  bool connected() const { return connected_; }
  bool Send(std::string_view bytes);
  // The status of the next answer, read up to the end of its head; 0 when none came within the
  // time or the connection closed first.
  int ReadStatus(int timeout_ms = 20000);
  // The rest of what the service sends until it closes the connection; false when it did not
  // close it within the time.
  bool WaitForClose(int timeout_ms = 20000);
  // All that came so far.
  const std::string& received() const { return received_; }

 private:
  // Reads what is there within the time; false on a timeout, the end or an error.
  bool ReadMore(int timeout_ms);

  platform::UniqueFd fd_;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
  std::size_t answer_start_ = 0;
};

// The port of an address "http://HOST:PORT".
int PortOf(const std::string& address);

}  // namespace test_support
