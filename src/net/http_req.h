// Fixed settings of the client's plain requests, and the log-out notice.
#pragma once

#include <string>

#include "net/client_util.h"

namespace quenta {

inline constexpr const char* kAgentName = "Plovex_Quenta";
inline constexpr int kConnectTimeoutMs = 5000;
inline constexpr int kConnectRetries = 1;

// Tells the server that the session ends: a GET of base_address followed by the session id; the
// answer is not used.
void SendLogoutNotice(CClientUtil& util, const std::string& base_address, const std::string& session_id);

}  // namespace quenta
