#include "shell/main_dlg.h"

#include "app/config_ini.h"
#include "net/users_list.h"
#include "shell/resources.h"

namespace quenta {

PagePaths PagePaths::InFolder(const std::string& res_folder) {
  return {res_folder + "quenta_azb_login.html", res_folder + "quenta_tip.html",
          res_folder + "quenta_cutmenu.html",   res_folder + "quenta_cutmenutool.html",
          res_folder + "xxhz.html",             res_folder + "visitor.html",
          res_folder + "imgview.html",          res_folder + "imageviewmenu.html"};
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
      session_store_(users_list_, util, sealer_) {
  if (ReadDebugMode(folders_.program + kConfigFileName, settings_.debug_word)) util_.SetDebugMode(true);
  // Each folder is made one level deep, so the parent comes first.
  util_.EnsureFolder(folders_.temp, true);
  util_.EnsureFolder(folders_.temp_user, true);
  util_.EnsureFolder(folders_.temp_msg, true);
  util_.EnsureFolder(folders_.temp_screenshot, true);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::SetUpdateAddress(std::string address) {
  update_address_ = std::move(address);
  update_available_ = !update_address_.empty();
}

void CMainDlg::DoModal() {
  platform::WindowSpec spec;
  spec.title = kMainCaption;
  spec.size = kLoginWindowSize;
  spec.icon = kIconOnline;
  window_ = platform_.ui.CreateWindow(spec);
  window_->SetEvents(this);
  window_->CenterOn(nullptr);
  platform_.bus.Publish(this, window_->Title());
  platform_.ui.RunModal(*window_);
  platform_.bus.Withdraw();
  window_.reset();
}

void CMainDlg::ShowMainWindow() {
  if (!window_) return;
  window_->Show();
  if (window_->IsMinimised() || !window_->IsVisible()) window_->Restore();
  window_->Activate();
}

std::int64_t CMainDlg::OnBusMessage(platform::MessageNumber, std::uint64_t, std::uint64_t) { return 0; }

void CMainDlg::OnBringToFront() { ShowMainWindow(); }

void CMainDlg::OnCloseRequest() {
  if (window_) window_->EndModal();
}

}  // namespace quenta
