// The addresses of the service that the client fixes, on the deployment's web server.
#pragma once

#include <string>
#include <string_view>

namespace quenta {

struct ServiceAddresses {
  std::string server;              // base address: scheme, host, port
  std::string main_page;           // + session id
  std::string version_check;       // with the version
  std::string hand_off_report;     // + the hand-off query
  std::string about_page;
  std::string logout;              // + session id
  std::string upload;              // + session id
  std::string read_message;        // pattern with id and session id
  std::string member_pages_prefix;
  std::string win_pages_prefix;

  static ServiceAddresses ForServer(std::string_view server, std::string_view version);
};

}  // namespace quenta
