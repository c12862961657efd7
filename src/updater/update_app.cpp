#include "updater/update_app.h"

#include "core/deployment.h"
#include "updater/update_dlg.h"
#include "updater/update_names.h"

namespace quenta::updater {

namespace {

// A second argument this short cannot name a setup file: the program ends before any window.
constexpr std::size_t kShortestLocalPath = 6;

// A missing argument counts as empty.
std::string ArgumentAt(const std::vector<std::string>& arguments, std::size_t position) {
  return position < arguments.size() ? arguments[position] : std::string();
}

}  // namespace

void RunUpdater(platform::DialogPlatform& platform, const std::vector<std::string>& arguments,
                const std::string& program_folder) {
  SetupOrder order{ArgumentAt(arguments, 0), ArgumentAt(arguments, 1), program_folder + kSetupFolderName, {}};
  if (order.local_path.size() < kShortestLocalPath) platform.ui.ExitProcess(0);
  order.public_key_hex = LoadDeploymentSettings(program_folder + kDeploymentFileName).update_public_key;
  CUpdateDlg dialog(platform, std::move(order));
  dialog.DoModal();
  platform.ui.ExitProcess(0);
}

}  // namespace quenta::updater
