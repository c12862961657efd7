// The answers a connection gives by itself, before httplib reads the request (or instead of the
// rest of it): a full service, a request head too large or too slow, a body delimited twice.
#pragma once

namespace quenta::service {

class SocketStream;

// Writes a short plain-text answer with "Connection: close", and ends the sending side. What the
// client still sends is then read and dropped for a moment: closing with unread bytes would reset
// the connection, and the client could lose the answer before it read it.
void Refuse(SocketStream& stream, int status);

// The same ending for a connection closed with bytes of its request still unread.
void DropWhatComes(SocketStream& stream);

}  // namespace quenta::service
