/*
 * Builds public URLs by joining the configured web or image base with fixed path segments, and
 * checks whether an address has the shape Picture() produces.
 */
#include "server/addresses.h"

#include "util/file_names.h"

namespace quenta::service {

std::string Addresses::Logo(std::string_view picture) const { return web_ + "/pic/" + std::string(picture); }

std::string Addresses::Picture(std::string_view month, std::string_view name) const {
  return images_ + "/qv/" + std::string(month) + "/" + std::string(name);
}

std::string Addresses::Setup(std::string_view name) const { return web_ + "/setup/" + std::string(name); }

bool Addresses::IsPicture(std::string_view address) const {
  const std::string prefix = images_ + "/qv/";
  if (!address.starts_with(prefix)) return false;
  address.remove_prefix(prefix.size());
  // After the prefix, "123456/a.png" passes: six digits, a slash at index 6 and a name from index
  // 7; a size of at least 8 leaves room for a non-empty name.
  if (address.size() < 8 || address[6] != '/') return false;
  for (std::size_t i = 0; i < 6; ++i) {
    if (address[i] < '0' || address[i] > '9') return false;
  }
  return IsSafeFileName(address.substr(7));
}

std::string ListenerAddress(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace quenta::service
