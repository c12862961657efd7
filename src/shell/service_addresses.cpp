#include "shell/service_addresses.h"

namespace quenta {

ServiceAddresses ServiceAddresses::ForServer(std::string_view server, std::string_view version) {
  ServiceAddresses addresses;
  addresses.server = std::string(server);
  addresses.main_page = addresses.server + "/chat/win/quentawin.html?SS_ID=";
  addresses.version_check = addresses.server + "/chat/win/v.php?v=" + std::string(version);
  addresses.hand_off_report = addresses.server + "/chat/win/v.php?";
  addresses.about_page = addresses.server + "/about/quenta/";
  addresses.logout = addresses.server + "/?pv_action=member.mem_logout&SS_ID=";
  addresses.upload = addresses.server + "/member/ajax_fileupload.php?source=-50&SS_ID=";
  addresses.read_message = addresses.server + "/member/quenta_readmsg.php?id=%s&SS_ID=%s";
  addresses.member_pages_prefix = addresses.server + "/chat/member/";
  addresses.win_pages_prefix = addresses.server + "/chat/win/";
  return addresses;
}

}  // namespace quenta
