// CMainDlg: the program's one main window. Its construction lays out the folders, addresses and
// texts every other part uses, loads the users list and reads "config.ini".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/client_util.h"
#include "app/deployment.h"
#include "app/folders.h"
#include "net/password_seal.h"
#include "net/session_store.h"
#include "platform/platform.h"
#include "shell/service_addresses.h"
#include "shell/window_messages.h"

namespace quenta {

inline constexpr const char* kVersion = "1.0.1.2";
inline constexpr const char* kMainCaption = "PlovexQuenta";
inline constexpr const char* kTitlePattern = "PlovexQuenta-%s";
inline constexpr const char* kTrayTipPattern = "昵称：%s\n工号：%s";
inline constexpr const char* kUserPhotoPattern = "uphoto_%s.jpg";
inline constexpr const char* kContactIconPattern = "uico_%s.ico";
inline constexpr const char* kUsersListFileName = "usersinfo.txt";
inline constexpr const char* kPresencePattern = "user_%s.txt";
inline constexpr const char* kConfigFileName = "config.ini";

// The login dialog is 294 x 194 dialog units; a dialog unit is 1.5 pixels.
inline constexpr platform::Size kLoginWindowSize{441, 291};

struct PagePaths {
  std::string login;
  std::string tip;
  std::string cut_menu;
  std::string cut_menu_tool;
  std::string message_box;
  std::string visitor;
  std::string image_view;
  std::string image_view_menu;

  static PagePaths InFolder(const std::string& res_folder);
};

class CMainDlg final : public platform::BusEndpoint, public platform::WindowEvents {
 public:
  CMainDlg(platform::Platform& platform, CClientUtil& util, std::string program_path,
           const DeploymentSettings& settings);
  ~CMainDlg() override;
  CMainDlg(const CMainDlg&) = delete;
  CMainDlg& operator=(const CMainDlg&) = delete;

  // Runs the main window; returns when it has ended.
  void DoModal();

  const ClientFolders& folders() const { return folders_; }
  const std::string& program_path() const { return program_path_; }
  const ServiceAddresses& addresses() const { return addresses_; }
  const PagePaths& pages() const { return pages_; }
  const DeploymentSettings& settings() const { return settings_; }
  std::vector<std::string>& users_list() { return users_list_; }
  CSessionStore& session_store() { return session_store_; }
  platform::Size screen_size() const { return screen_size_; }
  int work_area_bottom() const { return work_area_bottom_; }
  const platform::Rect& main_size() const { return main_size_; }
  const std::string& online() const { return online_; }

  void SetUpdateAddress(std::string address);
  const std::string& update_address() const { return update_address_; }
  bool update_available() const { return update_available_; }
  void SetPendingContact(std::string contact) { pending_contact_ = std::move(contact); }
  const std::string& pending_contact() const { return pending_contact_; }
  void SetStartupLoginText(std::string text) { startup_login_text_ = std::move(text); }
  const std::string& startup_login_text() const { return startup_login_text_; }

  // Shows the window in front, restoring it when it is minimised or hidden.
  void ShowMainWindow();
  platform::Window* window() { return window_.get(); }

  // Other instances.
  std::int64_t OnBusMessage(platform::MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override;
  void OnBringToFront() override;

  // The window.
  void OnCloseRequest() override;

 private:
  platform::Platform& platform_;
  CClientUtil& util_;
  const std::string program_path_;
  const DeploymentSettings settings_;
  const ClientFolders folders_;
  const ServiceAddresses addresses_;
  const PagePaths pages_;
  const platform::Size screen_size_;
  const int work_area_bottom_;
  const platform::Rect main_size_{0, 0, 960, 720};

  PasswordSealer sealer_;
  std::vector<std::string> users_list_;
  CSessionStore session_store_;

  std::string update_address_;
  bool update_available_ = false;
  std::string pending_contact_;
  std::string startup_login_text_;
  std::string online_ = "0";

  std::unique_ptr<platform::Window> window_;
};

}  // namespace quenta
