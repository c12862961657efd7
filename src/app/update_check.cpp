#include "app/update_check.h"

#include "net/client_util.h"
#include "core/text.h"

namespace quenta {

std::string ExtractUpdateAddress(std::string_view answer) {
  // The quoted key, the colon and the opening quote are seven characters. A missing key behaves as
  // a find at position -1 does: the first six characters go.
  const std::size_t key = answer.find("\"url\"");
  const std::size_t start = key == std::string_view::npos ? 6 : key + 7;
  if (start >= answer.size()) return {};
  std::string_view address = answer.substr(start);
  const std::size_t quote = address.find('"');
  if (quote != std::string_view::npos) address = address.substr(0, quote);
  return ReplaceAll(address, "\\", "");
}

std::string CheckForUpdate(CClientUtil& util, const std::string& version_check_address) {
  const std::string answer = util.HttpReq(version_check_address, "post");
  if (answer.empty()) return {};
  return ExtractUpdateAddress(answer);
}

}  // namespace quenta
