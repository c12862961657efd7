// A bus client that speaks raw bytes, for tests that play broken, silent or slow peers.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace quenta::test {

// A connection to the socket at path; an empty one when nobody listens. Its waits give up after
// 20 s, only so that a server that never answers fails the test instead of stopping it.
platform::UniqueFd ConnectRaw(const std::string& path);

// Writes bytes on the connection without ending it.
void WriteRaw(const platform::UniqueFd& fd, const std::string& bytes);
// Everything the server sends before it closes the connection.
std::string ReadToEnd(const platform::UniqueFd& fd);
// Writes bytes as the rest of the request and ends it; the server's answer.
std::string Exchange(const platform::UniqueFd& fd, const std::string& bytes);
// Exchange on a new connection; "(no connection)" when there is none.
std::string SendRaw(const std::string& path, const std::string& bytes);

// True once the server has answered on the connection or closed it; never waits.
bool AnsweredOrClosed(const platform::UniqueFd& fd);

}  // namespace quenta::test
