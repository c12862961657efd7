// The answers a connection gives by itself, before httplib reads the request (or instead of the
// rest of it): a full service, a request head too large or too slow, a body delimited twice.
#pragma once

namespace quenta::service {

class SocketStream;

// Writes a short plain-text answer with "Connection: close"; the caller then closes.
void Refuse(SocketStream& stream, int status);

}  // namespace quenta::service
