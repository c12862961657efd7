// The bus_peer helper program as a test sees it: another instance publishing a main window, told
// what to do through its stdin and reporting what reached its window through its stdout.
//
// Commands: "title <text>", "withdraw", "block" (its UI thread waits until "unblock").
// Reports: "ready", "message 0x501 7 9 ui" (number, parameters, "ui" when on its UI thread),
// "front ui", "titled", "withdrawn", "blocked".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "integration/platform/support/child_process.h"
#include "platform/unique_fd.h"

namespace quenta::test {

class BusPeerProcess {
 public:
  // Starts the peer publishing title, with the test's environment.
  explicit BusPeerProcess(const std::string& title);

  int pid() const { return process_ ? static_cast<int>(process_->pid()) : 0; }
  // Waits for the peer to report that it has published its window.
  bool WaitReady() { return NextLine() == "ready"; }
  // The next line the peer reports; nothing when it ended, or reported nothing for long enough to
  // call it hung (so that a broken peer fails a test instead of stopping it).
  std::optional<std::string> NextLine();
  void Command(std::string_view line);

  // Ends its stdin, so that it withdraws and exits by itself; its wait status.
  int Finish();
  void Kill() {
    if (process_) process_->Kill();
  }

 private:
  platform::UniqueFd to_peer_;
  platform::UniqueFd from_peer_;
  std::optional<ChildProcess> process_;
  std::string pending_;
  bool ended_ = false;  // its stdout ended: it has exited
};

}  // namespace quenta::test
