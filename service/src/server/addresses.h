// The public addresses written into answers: logos, pictures and setup files.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quenta::service {

class Addresses {
 public:
  Addresses() = default;
  // Both without a trailing '/'.
  Addresses(std::string web, std::string images) : web_(std::move(web)), images_(std::move(images)) {}

  const std::string& web() const { return web_; }
  const std::string& images() const { return images_; }

  // PUBLIC_WEB/pic/NAME
  std::string Logo(std::string_view picture) const;
  // PUBLIC_IMAGES/qv/YYYYMM/NAME
  std::string Picture(std::string_view month, std::string_view name) const;
  // PUBLIC_WEB/setup/NAME
  std::string Setup(std::string_view name) const;
  // True for an address Picture() could have made.
  bool IsPicture(std::string_view address) const;

 private:
  std::string web_;
  std::string images_;
};

// "http://HOST:PORT" of a listener, with brackets around an IPv6 host.
std::string ListenerAddress(const std::string& host, int port);

}  // namespace quenta::service
