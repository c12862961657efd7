// CMainDlg: the program's one main window. Its construction lays out the folders, addresses and
// texts every other part uses, loads the users list and reads "config.ini"; its run owns the tray
// icon, the popups, the timers, the hot key and the messages between instances.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/client_util.h"
#include "core/deployment.h"
#include "core/folders.h"
#include "bridge/external_dispatch.h"
#include "bridge/image_view_dlg.h"
#include "capture/capture_dlg.h"
#include "capture/capture_output.h"
#include "bridge/message_sync.h"
#include "net/password_seal.h"
#include "net/session_store.h"
#include "platform/platform.h"
#include "shell/about_window.h"
#include "shell/popups.h"
#include "shell/service_addresses.h"
#include "shell/session_state.h"
#include "shell/tray_icon.h"
#include "shell/web_popup_dlg.h"
#include "shell/window_messages.h"

namespace quenta {

inline constexpr const char* kVersion = "1.0.1.2";
inline constexpr const char* kMainCaption = "PlovexQuenta";
inline constexpr const char* kTitlePattern = "PlovexQuenta-%s";
inline constexpr const char* kUserPhotoPattern = "uphoto_%s.jpg";
inline constexpr const char* kContactIconPattern = "uico_%s.ico";
inline constexpr const char* kUsersListFileName = "usersinfo.txt";
inline constexpr const char* kPresencePattern = "user_%s.txt";
inline constexpr const char* kConfigFileName = "config.ini";

// The login dialog is 294 x 194 dialog units; a dialog unit is 1.5 pixels.
inline constexpr platform::Size kLoginWindowSize{441, 291};


// Tray menu commands and the about command.
inline constexpr int IDM_ABOUTBOX = 0x0010;
inline constexpr int IDM_TRAY_SHOW = 1002;
inline constexpr int IDM_TRAY_AUTORUN = 1003;
inline constexpr int IDM_TRAY_ABOUT = 1004;
inline constexpr int IDM_TRAY_EXIT = 1006;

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
  std::vector<std::string> All() const;
};

class CMainDlg final : public platform::BusEndpoint,
                       public platform::WindowEvents,
                       public platform::BrowserEvents,
                       public platform::TrayEvents {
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
  platform::Platform& platform() { return platform_; }
  CClientUtil& util() { return util_; }
  const DeploymentSettings& settings() const { return settings_; }
  std::vector<std::string>& users_list() { return users_list_; }
  CSessionStore& session_store() { return session_store_; }
  CExternalDispatch& dispatch() { return dispatch_; }
  SessionState& session() { return session_; }
  CMessageSync& message_sync() { return message_sync_; }
  // Fetches a file on a worker thread (the sender pictures, the user's logo).
  // Starts order unless `name`, the part of its local file name that comes from outside, would
  // leave the folder; a refused one is logged as a local file that cannot be created.
  void StartDownload(std::string_view name, DownloadOrder order);
  void SetDownloadStarter(std::function<void(DownloadOrder)> starter) { download_starter_ = std::move(starter); }
  platform::Size screen_size() const { return screen_size_; }
  int work_area_bottom() const { return work_area_bottom_; }
  const platform::Rect& main_size() const { return main_size_; }
  const std::string& online() const { return online_; }
  const std::string& idle_text() const { return idle_text_; }
  bool autorun() const { return autorun_; }
  bool active() const { return active_; }
  bool active_at_hot_key() const { return active_at_hot_key_; }

  void SetUpdateAddress(std::string address);
  const std::string& update_address() const { return update_address_; }
  bool update_available() const { return update_available_; }
  void SetPendingContact(std::string contact) { pending_contact_ = std::move(contact); }
  const std::string& pending_contact() const { return pending_contact_; }
  void SetStartupLoginText(std::string text) { startup_login_text_ = std::move(text); }
  const std::string& startup_login_text() const { return startup_login_text_; }

  // Parts of the running window; null outside DoModal.
  platform::Window* window() { return window_.get(); }
  CTrayIcon* tray_icon() { return tray_icon_.get(); }
  CMessageBoxPopup& message_box_popup() { return message_box_popup_; }
  CVisitorPopup& visitor_popup() { return visitor_popup_; }
  CSystemTipPopup& system_tip_popup() { return system_tip_popup_; }
  CWebPopupDlg& tip_popup() { return tip_popup_; }
  CWebPopupDlg& cut_menu_popup() { return cut_menu_popup_; }
  CWebPopupDlg& cut_menu_tool_popup() { return cut_menu_tool_popup_; }
  CWebPopupDlg& image_view_menu_popup() { return image_view_menu_popup_; }
  CImageViewDlg& image_viewer() { return image_viewer_; }
  CCaptureDlg& capture() { return capture_; }
  CCaptureOutput& capture_output() { return capture_output_; }

  // Shows the window in front, restoring it when it is minimised or hidden.
  void ShowMainWindow();
  bool IsShownNormally() const;
  void ShowMainWindowNotTopmost();
  void OpenMainPage(const std::string& address, const platform::Rect& placement);
  void ShowBlockingNotice(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
  void ShowUpdateNotice(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
  void ResumeOnline();
  void StartFlash();
  // Nothing waits to be read: the tray stops blinking with its normal icon back, the message box goes.
  void EndMessageNotice();
  void QueueVisitorNotice(const std::string& id, const std::string& address, const std::string& place);
  void RunScript(std::string_view script);
  // A call repeated all day with new values; see platform::Browser::CallFunction.
  void CallPage(std::string_view function, const std::vector<std::string>& args);
  void OnCommand(int command);
  // Hides the window, hands the hot key on, logs out and ends the run.
  void ExitSequence();

  // Other instances.
  std::int64_t OnBusMessage(platform::MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override;
  void OnBringToFront() override;

  // The window.
  void OnTimer(int timer_id) override;
  void OnCloseRequest() override;
  void OnMinimised() override;
  void OnActivate(bool active) override;
  bool OnKeyDown(unsigned key_symbol, bool ctrl, bool alt) override;
  void OnMenuCommand(int command) override { OnCommand(command); }

  // Its view.
  bool OnBeforeNavigate(const std::string& url) override;
  void OnDocumentComplete(const std::string& url) override;
  void OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) override;

  // The tray icon.
  void OnTrayMouseMove() override;
  void OnTrayLeftUp() override;
  void OnTrayRightUp() override;
  void OnTrayHostRestarted() override;

 private:
  void OnInitDialog();
  void CreatePopups();
  // The popups' pages load once the window's first page has: the page the user waits for comes
  // first. Whichever of the two comes last, the popups' creation or that load, starts them.
  void LoadPopupPagesOnce();
  void RegisterHotKey();
  void OnHotKey();
  void OnOpenContact();
  void OnCaptureDone();
  void OnHoverCheck();
  void OnUpdateTip();
  // The about page in the desktop's browser, or in a window of our own where there is none.
  void ShowAbout();
  bool IsPopupPage(const std::string& url) const;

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
  CExternalDispatch dispatch_;
  std::unique_ptr<CCallbackHandler> callbacks_;
  SessionState session_;
  CMessageSync message_sync_;
  std::function<void(DownloadOrder)> download_starter_;

  CMessageBoxPopup message_box_popup_;
  CWebPopupDlg tip_popup_;
  CVisitorPopup visitor_popup_;
  CSystemTipPopup system_tip_popup_;
  CWebPopupDlg cut_menu_popup_;
  CWebPopupDlg cut_menu_tool_popup_;
  CWebPopupDlg image_view_menu_popup_;
  CImageViewDlg image_viewer_;
  CAboutWindow about_window_;
  CCaptureDlg capture_;
  CCaptureOutput capture_output_{*this};

  std::string update_address_;
  bool update_available_ = false;
  std::string pending_contact_;
  std::string startup_login_text_;
  std::string online_ = "0";
  std::string idle_text_ = "0";
  bool hover_armed_ = true;
  bool caption_flashed_ = false;
  bool active_ = true;
  bool active_at_hot_key_ = false;
  bool autorun_ = false;
  bool hot_key_held_ = false;
  bool first_page_loaded_ = false;
  bool popup_pages_asked_ = false;
  platform::Rect placement_;

  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<CTrayIcon> tray_icon_;
};

}  // namespace quenta
