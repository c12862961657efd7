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

#include "support/child_process.h"

namespace quenta::test {

class BusPeerProcess {
 public:
  // Starts the peer publishing title, with the test's environment.
  explicit BusPeerProcess(const std::string& title) : process_({"bus_peer", title}, BUS_PEER_PATH) {}

  int pid() const { return static_cast<int>(process_.pid()); }
  // Waits for the peer to report that it has published its window.
  bool WaitReady() { return NextLine() == "ready"; }
  // The next line the peer reports; nothing when it ended or hung.
  std::optional<std::string> NextLine() { return process_.ReadLine(); }
  void Command(std::string_view line) { process_.WriteLine(line); }

  // Ends its stdin, so that it withdraws and exits by itself; its exit status.
  int Finish();
  void Kill() { process_.Kill(); }

 private:
  test_support::ChildProcess process_;
};

}  // namespace quenta::test
