#include "shell/main_dlg.h"

#include "core/config_ini.h"
#include "shell/installation_check.h"
#include "core/text.h"
#include "bridge/callback_handlers.h"
#include "core/script_call.h"
#include "net/users_list.h"
#include "shell/address_match.h"
#include "shell/autorun.h"
#include "shell/resources.h"

namespace quenta {
namespace {

constexpr platform::Size kTipPopupSize{402, 172};

// The login page learns the service's address from its own address.
std::string LoginPageUrl(const std::string& login_page, const std::string& web_server) {
  return FileUrl(login_page) + "?server=" + PercentEncoded(web_server);
}

platform::Rect Placed(const platform::Rect& main, int dx, int dy, platform::Size size) {
  return platform::Rect::FromOriginSize({main.left + dx, main.top + dy}, size);
}

}  // namespace

PagePaths PagePaths::InFolder(const std::string& res_folder) {
  return {res_folder + "quenta_azb_login.html", res_folder + "quenta_tip.html",
          res_folder + "quenta_cutmenu.html",   res_folder + "quenta_cutmenutool.html",
          res_folder + "xxhz.html",             res_folder + "visitor.html",
          res_folder + "imgview.html",          res_folder + "imageviewmenu.html"};
}

std::vector<std::string> PagePaths::All() const {
  return {login, tip, cut_menu, cut_menu_tool, message_box, visitor, image_view, image_view_menu};
}

CMainDlg::CMainDlg(platform::Platform& platform, CClientUtil& util, std::string program_path,
                   const DeploymentSettings& settings)
    : platform_(platform),
      util_(util),
      program_path_(std::move(program_path)),
      settings_(settings),
      folders_(ClientFolders::ForProgram(program_path_)),
      addresses_(ServiceAddresses::ForServer(settings.web_server, kVersion)),
      pages_(PagePaths::InFolder(folders_.res)),
      screen_size_(platform.screen.PrimarySize()),
      work_area_bottom_(platform.screen.WorkArea().bottom),
      sealer_(platform.keyring),
      users_list_(LoadUsersList(folders_.config + kUsersListFileName, sealer_).value_or(std::vector<std::string>{})),
      session_store_(users_list_, util, sealer_),
      dispatch_(folders_.res, pages_.All(), settings.web_server),
      callbacks_(std::make_unique<CMainCallbacks>(*this)),
      download_starter_([&util](DownloadOrder order) { util.StartDownload(std::move(order)); }),
      message_box_popup_(platform.ui, dispatch_, [this](const std::string& url) { return IsPopupPage(url); }, "xxhz"),
      tip_popup_(platform.ui, dispatch_, [this](const std::string& url) { return IsPopupPage(url); }, "tip"),
      visitor_popup_(platform.ui, dispatch_, [this](const std::string& url) { return IsPopupPage(url); }, "visitor"),
      system_tip_popup_(platform.ui, dispatch_, [this](const std::string& url) { return IsPopupPage(url); },
                        "systip", screen_size_.width, work_area_bottom_),
      cut_menu_popup_(platform.ui, dispatch_, [this](const std::string& url) { return IsPopupPage(url); }, "cutmenu"),
      cut_menu_tool_popup_(platform.ui, dispatch_, [this](const std::string& url) { return IsPopupPage(url); },
                           "cutmenutool"),
      image_view_menu_popup_(platform.ui, dispatch_, [this](const std::string& url) { return IsPopupPage(url); },
                             "imageviewmenu"),
      image_viewer_(platform.ui, dispatch_, pages_.image_view, screen_size_),
      about_window_(platform.ui, addresses_.about_page, settings.web_server),
      capture_(platform, cut_menu_popup_, cut_menu_tool_popup_, [this] {
        if (window_) window_->Hide();
      }) {
  dispatch_.SetHandler(callbacks_.get());
  capture_.SetOutput(
      [this](CapturedPicture picture) { capture_output_.FinishCapture(std::move(picture), capture_.upload_address()); });
  // Escape in the screenshot menu ends the capture, as it does in the capture window.
  cut_menu_popup_.SetKeyTranslation([this](unsigned key_symbol) { return capture_.TranslateKey(key_symbol); });
  if (ReadDebugMode(folders_.program + kConfigFileName, settings_.debug_word)) util_.SetDebugMode(true);
  // Each folder is made one level deep, so the parent comes first.
  util_.EnsureFolder(folders_.temp, true);
  util_.EnsureFolder(folders_.temp_user, true);
  util_.EnsureFolder(folders_.temp_msg, true);
  util_.EnsureFolder(folders_.temp_screenshot, true);
}

CMainDlg::~CMainDlg() { dispatch_.SetHandler(nullptr); }

void CMainDlg::SetUpdateAddress(std::string address) {
  update_address_ = std::move(address);
  update_available_ = !update_address_.empty();
}

void CMainDlg::DoModal() {
  platform::WindowSetup setup;
  setup.title = kMainCaption;
  setup.size = kLoginWindowSize;
  setup.icon = kIconOnline;
  // Where the system menu's about item was: the desktop's window menu is the window manager's own.
  setup.title_menu = {{IDM_ABOUTBOX, kAboutCaption}};
  window_ = platform_.ui.CreateWindow(setup);
  window_->SetEvents(this);
  window_->GetBrowser().SetEvents(this);
  dispatch_.PublishTo(window_->GetBrowser());
  OnInitDialog();
  platform_.bus.Publish(this, window_->Title());
  platform_.ui.RunModal(*window_);
  platform_.bus.Withdraw();
  if (tray_icon_) tray_icon_->Remove();
  if (hot_key_held_) platform_.hot_key.Unregister(HOTKEY_CAPTURE);
  tray_icon_.reset();
  window_->GetBrowser().SetEvents(nullptr);
  window_->SetEvents(nullptr);
  window_.reset();
}

void CMainDlg::OnInitDialog() {
  if (util_.IsDebugMode()) platform_.ui.ShowMessageBox(nullptr, std::string("调试模式中：") + kVersion, kApplicationName);
  window_->CenterOn(nullptr);
  window_->GetBrowser().Navigate(LoginPageUrl(pages_.login, settings_.web_server));

  tray_icon_ = std::make_unique<CTrayIcon>(platform_.tray, *window_);
  platform_.tray.SetEvents(this);
  tray_icon_->Add();
  autorun_ = ReadAutorun(platform_.registry, util_, program_path_);

  CreatePopups();
  RegisterHotKey();
  window_->SetTimer(TIMER_UPDATE_TIP, kUpdateTipDelayMs);
}

void CMainDlg::CreatePopups() {
  message_box_popup_.Create();
  message_box_popup_.AddMessageRow(screen_size_.width, work_area_bottom_);
  visitor_popup_.Create();
  visitor_popup_.GrowVisitorPopup(screen_size_.width, work_area_bottom_);
  system_tip_popup_.Create();
  tip_popup_.Create();
  cut_menu_popup_.Create();
  cut_menu_tool_popup_.Create();
  image_viewer_.Create();
  image_view_menu_popup_.Create();
  LoadPopupPagesOnce();
}

// Scripts asked of a popup before its page is there are kept by its view and run once it has loaded.
void CMainDlg::LoadPopupPagesOnce() {
  if (popup_pages_asked_ || !first_page_loaded_ || !image_view_menu_popup_.created()) return;
  popup_pages_asked_ = true;
  message_box_popup_.Navigate(pages_.message_box);
  visitor_popup_.Navigate(pages_.visitor);
  tip_popup_.Navigate(pages_.tip);
  cut_menu_popup_.Navigate(pages_.cut_menu);
  cut_menu_tool_popup_.Navigate(pages_.cut_menu_tool);
  image_viewer_.LoadPage();
  image_view_menu_popup_.Navigate(pages_.image_view_menu);
}

// The popups show the program's popup pages and the service's pages, nothing else.
bool CMainDlg::IsPopupPage(const std::string& url) const {
  for (const std::string* page : {&pages_.tip, &pages_.cut_menu, &pages_.image_view_menu, &pages_.visitor,
                                  &pages_.message_box, &pages_.cut_menu_tool}) {
    if (IsLocalPage(url, *page)) return true;
  }
  return IsServerAddress(url, settings_.web_server, "/");
}

void CMainDlg::RunScript(std::string_view script) {
  if (window_) window_->GetBrowser().RunScript(script);
}

void CMainDlg::StartDownload(std::string_view name, DownloadOrder order) {
  if (!IsSafeNamePart(name)) {
    util_.LogLocalFileFailure(order);
    return;
  }
  download_starter_(std::move(order));
}

void CMainDlg::CallPage(std::string_view function, const std::vector<std::string>& args) {
  if (window_) window_->GetBrowser().CallFunction(function, args, ScriptCall(function, args));
}

void CMainDlg::ShowMainWindow() {
  if (!window_) return;
  window_->Show();
  if (!IsShownNormally()) window_->Restore();
  window_->Activate();
}

bool CMainDlg::IsShownNormally() const { return window_ && window_->IsVisible() && !window_->IsMinimised(); }

void CMainDlg::ShowMainWindowNotTopmost() {
  ShowMainWindow();
  if (window_) window_->SetTopmost(false);
}

void CMainDlg::OpenMainPage(const std::string& address, const platform::Rect& placement) {
  window_->GetBrowser().Navigate(address);
  window_->SetMinimumSize({main_size_.Width(), main_size_.Height()});
  window_->SetRect(placement);
  window_->SetTopmost(false);
  window_->CenterOn(nullptr);
}

void CMainDlg::ShowBlockingNotice(const std::string& a, const std::string& b, const std::string& c,
                                  const std::string& d) {
  for (const int timer : {TIMER_MSG_BLINK, TIMER_HOVER_CHECK, TIMER_FLASH, TIMER_POLL, TIMER_LOGIN_BLINK,
                          TIMER_UPDATE_TIP}) {
    window_->KillTimer(timer);
  }
  tip_popup_.RunScript(ScriptCall("setInfo", {a, b, c, d}));
  ShowMainWindow();
  tip_popup_.window().SetRect(Placed(window_->GetRect(), 350, 235, kTipPopupSize));
  tip_popup_.window().CenterOn(window_.get());
  tip_popup_.window().SetTopmost(true);
  tip_popup_.Show();
  tray_icon_->SetImage(kIconLoggedOut);
  window_->SetEnabled(false);
}

void CMainDlg::ShowUpdateNotice(const std::string& a, const std::string& b, const std::string& c,
                                const std::string& d) {
  window_->Hide();
  tip_popup_.RunScript(ScriptCall("setInfo", {a, b, c, d}));
  tip_popup_.window().SetRect(Placed(window_->GetRect(), 20, 20, kTipPopupSize));
  tip_popup_.window().SetTopmost(true);
  tip_popup_.Show();
}

void CMainDlg::ResumeOnline() {
  online_ = "1";
  window_->SetTimer(TIMER_POLL, kPollPeriodMs);
  tip_popup_.Hide();
  window_->SetEnabled(true);
  tray_icon_->SetImage(kIconOnline);
  ShowMainWindow();
}

void CMainDlg::StartFlash() { window_->SetTimer(TIMER_FLASH, kFlashPeriodMs); }

void CMainDlg::EndMessageNotice() {
  tray_icon_->StopMessageBlink();
  message_box_popup_.Hide();
}

void CMainDlg::QueueVisitorNotice(const std::string& id, const std::string& address, const std::string& place) {
  if (IsShownNormally() && active_) return;
  if (id.empty() || address.empty()) return;
  visitor_popup_.AddVisitor({id, address, place}, screen_size_.width, work_area_bottom_);
}

void CMainDlg::ShowAbout() {
  if (!platform_.shell.Open(addresses_.about_page)) about_window_.Show();
}

}  // namespace quenta
