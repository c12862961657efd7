/*
 * Runs start-up in a fixed order. An embedding or automation switch ends it at once. Otherwise the
 * main dialog is built from the program's folders and deployment settings, the installation is
 * checked, and the update address and log folder are set. Only then is the first argument parsed,
 * to show the window, try a hand-off, or do nothing. The dialog lives in main_window_ for the
 * whole of Run and is destroyed before Run returns.
 */
#include "app/client_app.h"

#include "app/command_line.h"
#include "core/deployment.h"
#include "core/folders.h"
#include "app/hand_off.h"
#include "shell/installation_check.h"
#include "app/update_check.h"
#include "net/http_req.h"
#include "shell/main_dlg.h"

namespace quenta {

namespace {

// 40,000 ms is a 40-second wait.
constexpr int kLogOnDelayMs = 40000;
constexpr const char* kUnusedArgument = "传入无用参数！";

}  // namespace

int CClientApp::Run(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    // Such a switch anywhere on the line ends start-up before any window is made.
    if (IsEmbeddingSwitch(argument)) return 0;
  }
  // Only the first argument picks the start command.
  const std::string argument = arguments.empty() ? std::string() : arguments.front();

  const std::string program_path = platform_.processes.CurrentExecutablePath();
  const ClientFolders folders = ClientFolders::ForProgram(program_path);
  main_window_ = std::make_unique<CMainDlg>(platform_, util_, program_path,
                                            LoadDeploymentSettings(folders.program + kDeploymentFileName));
  CMainDlg* const main_dlg = main_window_.get();

  // A failed installation check returns 0 before the update check or any command.
  if (!CheckInstallation(platform_.registry, platform_.ui, program_path)) return 0;
  main_dlg->SetUpdateAddress(CheckForUpdate(util_, main_dlg->addresses().version_check));
  util_.SetLogFolder(main_dlg->folders().log);

  const StartCommand command = ParseStartArgument(argument);
  switch (command.kind) {
    case StartKind::kRunMainWindow:
      main_dlg->DoModal();
      break;
    case StartKind::kUnusedArgumentAndRun:
      util_.WriteLog(kUnusedArgument);
      main_dlg->DoModal();
      break;
    case StartKind::kUnusedArgumentAndEnd:
      util_.WriteLog(kUnusedArgument);
      break;
    case StartKind::kLogOnStart:
      // Any autorun query other than boot=1 shows nothing.
      if (IsLogOnBoot(command.query)) {
        // The desktop is still starting; the client comes up after it.
        platform_.clock.Sleep(kLogOnDelayMs);
        main_dlg->DoModal();
      }
      break;
    case StartKind::kHandOff: {
      // The query is reported to the hand-off address before it is parsed and acted on.
      util_.HttpReq(main_dlg->addresses().hand_off_report + command.query, "post");
      const HandOffRequest request = ParseHandOffQuery(command.query);
      if (HandOffToRunningInstance(request, *main_dlg, platform_, util_) == HandOffResult::kRunMainWindow) {
        main_dlg->DoModal();
      }
      break;
    }
  }
  // Destroyed here, so main_window() is null once Run has returned.
  main_window_.reset();
  return 0;
}

}  // namespace quenta
