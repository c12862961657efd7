// Another instance for the bus tests: publishes a main window titled argv[1] on the real bus, runs
// a UI thread of its own without any toolkit, and reports every call that reaches its window.
// The commands and reports are listed in support/bus_peer_process.h.

#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "integration/platform/support/queue_ui.h"
#include "platform/gtk/backends.h"

namespace {

void Report(const std::string& line) { std::cout << line << std::endl; }

class PeerWindow final : public platform::BusEndpoint {
 public:
  std::int64_t OnBusMessage(platform::MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override {
    char number[16];
    std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(message));
    Report("message " + std::string(number) + ' ' + std::to_string(wparam) + ' ' + std::to_string(lparam) + Where());
    // A result that depends on both parameters and needs all 64 bits to come back intact.
    return static_cast<std::int64_t>(wparam) - static_cast<std::int64_t>(lparam);
  }
  void OnBringToFront() override { Report("front" + Where()); }

 private:
  std::string Where() const { return std::this_thread::get_id() == ui_thread_ ? " ui" : " other-thread"; }

  const std::thread::id ui_thread_ = std::this_thread::get_id();
};

// Holds the UI thread between "block" and "unblock", as a busy or hung window would.
class Gate {
 public:
  void Close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void WaitOpen() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
};

void ReadCommands(quenta::test::QueueUi& ui, platform::InstanceBus& bus, Gate& gate) {
  for (std::string line; std::getline(std::cin, line);) {
    if (line.starts_with("title ")) {
      ui.Post([&bus, title = line.substr(6)] {
        bus.SetTitle(title);
        Report("titled");
      });
    } else if (line == "withdraw") {
      ui.Post([&bus] {
        bus.Withdraw();
        Report("withdrawn");
      });
    } else if (line == "block") {
      gate.Close();
      ui.Post([&gate] {
        Report("blocked");
        gate.WaitOpen();
      });
    } else if (line == "unblock") {
      gate.Open();
    }
  }
  gate.Open();
  ui.Quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  quenta::test::QueueUi ui;
  PeerWindow window;
  const auto bus = platform::gtk::MakeInstanceBus(ui);
  bus->Publish(&window, argv[1]);
  Report("ready");
  Gate gate;
  std::thread commands(ReadCommands, std::ref(ui), std::ref(*bus), std::ref(gate));
  ui.Run();
  commands.join();
  return 0;
}
