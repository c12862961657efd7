#include "app/hand_off.h"

#include <unistd.h>

#include <algorithm>

#include <utility>

#include "core/files.h"
#include "core/folders.h"
#include "shell/instance_finder.h"
#include "net/session_store.h"
#include "shell/main_dlg.h"
#include "shell/window_messages.h"

namespace quenta {

namespace {

// Moves myuid's line of the users list to the top so that the login page offers it first.
void MoveUserToTop(const HandOffRequest& request, CMainDlg& main_dlg, CClientUtil& util) {
  main_dlg.SetStartupLoginText(request.myuid + "&" + request.touid + "&" + request.uk);
  util.EnsureFolder(main_dlg.folders().config, true);
  const std::string list_path = main_dlg.folders().config + kUsersListFileName;
  // Only an existing, writable list is reordered; otherwise the main window runs with it as it is.
  if (::access(list_path.c_str(), W_OK) != 0) return;
  auto& users = main_dlg.users_list();
  const int index = main_dlg.session_store().FindUser(request.myuid);
  if (index < 0) {
    main_dlg.SetStartupLoginText("");
    return;
  }
  std::rotate(users.begin(), users.begin() + index, users.begin() + index + 1);
  main_dlg.session_store().SaveUsersList(list_path);
}

void PassContactToHolder(const HandOffRequest& request, CMainDlg& main_dlg, platform::Platform& platform) {
  if (request.touid.empty()) return;
  const platform::WindowHandle holder = platform.bus.FindByTitle(FormatPattern(kTitlePattern, request.myuid));
  WriteWholeFile(ContactHandOffFile(main_dlg.folders(), request.myuid), request.touid);
  if (holder) platform.bus.Send(holder, WM_OPEN_CONTACT, 0, 0);
}

}  // namespace

HandOffResult HandOffToRunningInstance(const HandOffRequest& request, CMainDlg& main_dlg,
                                       platform::Platform& platform, CClientUtil& util) {
  main_dlg.SetPendingContact(request.touid);
  if (request.myuid.empty()) {
    const platform::WindowHandle running = FindRunningMainWindow(platform.processes, platform.bus, kProgramFileName);
    if (!running) return HandOffResult::kRunMainWindow;
    platform.bus.BringToFront(running);
    return HandOffResult::kHandedOver;
  }
  // A user id that would leave the user folder names no account anybody holds; it gets no login
  // text either.
  if (!IsSafeNamePart(request.myuid)) return HandOffResult::kRunMainWindow;
  if (main_dlg.session_store().CheckUserFree(request.myuid, main_dlg.folders().user, kPresencePattern)) {
    MoveUserToTop(request, main_dlg, util);
    return HandOffResult::kRunMainWindow;
  }
  PassContactToHolder(request, main_dlg, platform);
  return HandOffResult::kHandedOver;
}

}  // namespace quenta
