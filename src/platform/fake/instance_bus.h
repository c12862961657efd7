// Several fake instances in one test reach each other through a shared hub. Sends are delivered at
// once; posts wait in the hub until the test delivers them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/instance_bus.h"

namespace platform::fake {

struct BusRecord {
  int from_pid;
  int to_pid;
  std::string kind;  // "send", "post", "front"
  MessageNumber message;
  std::uint64_t wparam;
  std::uint64_t lparam;
};

class FakeBusHub {
 public:
  // Delivers every waiting post; returns how many were delivered.
  int DeliverPosted();
  const std::vector<BusRecord>& records() const { return records_; }

 private:
  friend class FakeInstanceBus;
  struct Published {
    BusEndpoint* endpoint;
    std::string title;
  };
  std::map<int, Published> published_;
  std::deque<std::function<void()>> posted_;
  std::vector<BusRecord> records_;
};

class FakeInstanceBus final : public InstanceBus {
 public:
  FakeInstanceBus(FakeBusHub& hub, int pid) : hub_(hub), pid_(pid) {}
  ~FakeInstanceBus() override { Withdraw(); }

  void Publish(BusEndpoint* endpoint, std::string_view title) override;
  void SetTitle(std::string_view title) override;
  void Withdraw() override { hub_.published_.erase(pid_); }
  WindowHandle MainWindowOf(int pid) override;
  WindowHandle FindByTitle(std::string_view title) override;
  std::optional<std::string> Title(WindowHandle window) override;
  bool Send(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override;
  bool Post(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override;
  bool BringToFront(WindowHandle window) override;

 private:
  FakeBusHub& hub_;
  int pid_;
};

}  // namespace platform::fake
