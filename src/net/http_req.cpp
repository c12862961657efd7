/*
 * Runs one plain GET or POST through the bound HTTP layer and returns the answer body as a single
 * line. Each step that fails writes one log record ending in code:108 and gives the empty text.
 * The log-out notice is one such GET whose answer is dropped.
 */
#include "net/http_req.h"

#include <array>
#include <mutex>

#include "core/locks.h"
#include "core/url.h"

namespace quenta {

std::string CClientUtil::HttpReq(const std::string& url, const std::string& method) {
  // Held for the whole request, so calls that take the same lock run one after another.
  std::lock_guard lock(RequestLock());
  const std::string call = url + " " + method;

  auto session = http_->OpenSession({kAgentName, kConnectTimeoutMs, kConnectRetries, http_idle_timeout_ms_.load()});
  if (!session) {
    WriteLog("HttpReq未知错误！" + call + " code:108" + "e:" + "no HTTP session");
    return {};
  }
  const auto parts = SplitUrl(url);
  if (!parts) {
    WriteLog("HttpReq解析失败，该Url不正确," + call + "  code:108");
    return {};
  }
  auto connection = session->Connect(parts->scheme, parts->host, parts->port);
  if (!connection) {
    WriteLog("HttpReq建立网络连接失败" + call + "  code:108");
    return {};
  }
  // Only the exact text "post" makes a POST; "POST", "get" or anything else is sent as GET.
  auto request = connection->OpenRequest(method == "post" ? "POST" : "GET", parts->object);
  if (!request) {
    WriteLog("HttpReq发起服务器请求失败" + call + "  code:108");
    return {};
  }
  if (const auto sent = request->Send(); !sent) {
    // The HTTP layer's error text is cut to its first 254 characters in the record.
    WriteLog("HttpReq未知错误！" + call + " code:108" + "e:" + sent.error.substr(0, 254));
    return {};
  }
  // A status that cannot be read counts as a failed one.
  const long status = request->StatusCode().value_or(0);
  if (status != 200) {
    WriteLog("HttpReq服务器返回失败！" + call + "  statecode:" + std::to_string(status) + "  code:108");
    return {};
  }

  std::string answer;
  std::array<char, 4096> buffer;
  while (true) {
    std::size_t read = 0;
    if (const auto result = request->Read(buffer.data(), buffer.size(), read); !result) {
      WriteLog("HttpReq未知错误！" + call + " code:108" + "e:" + result.error.substr(0, 254));
      return {};
    }
    if (read == 0) break;
    // Line breaks are dropped byte by byte, so a body "a\r\nb" comes back as "ab".
    for (std::size_t i = 0; i < read; ++i) {
      if (buffer[i] != '\r' && buffer[i] != '\n') answer += buffer[i];
    }
  }
  return answer;
}

void SendLogoutNotice(CClientUtil& util, const std::string& base_address, const std::string& session_id) {
  util.HttpReq(base_address + session_id, "get");
}

}  // namespace quenta
