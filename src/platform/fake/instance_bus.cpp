#include "platform/fake/instance_bus.h"

namespace platform::fake {

int FakeBusHub::DeliverPosted() {
  int delivered = 0;
  while (!posted_.empty()) {
    auto deliver = std::move(posted_.front());
    posted_.pop_front();
    deliver();
    ++delivered;
  }
  return delivered;
}

void FakeInstanceBus::Publish(BusEndpoint* endpoint, std::string_view title) {
  hub_.published_[pid_] = {endpoint, std::string(title)};
}

void FakeInstanceBus::SetTitle(std::string_view title) {
  const auto it = hub_.published_.find(pid_);
  if (it != hub_.published_.end()) it->second.title = title;
}

WindowHandle FakeInstanceBus::MainWindowOf(int pid) {
  return hub_.published_.count(pid) ? WindowHandle{pid} : WindowHandle{};
}

WindowHandle FakeInstanceBus::FindByTitle(std::string_view title) {
  for (const auto& [pid, published] : hub_.published_) {
    if (published.title == title) return {pid};
  }
  return {};
}

std::optional<std::string> FakeInstanceBus::Title(WindowHandle window) {
  const auto it = hub_.published_.find(window.pid);
  if (it == hub_.published_.end()) return std::nullopt;
  return it->second.title;
}

bool FakeInstanceBus::Send(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) {
  const auto it = hub_.published_.find(window.pid);
  if (it == hub_.published_.end()) return false;
  hub_.records_.push_back({pid_, window.pid, "send", message, wparam, lparam});
  it->second.endpoint->OnBusMessage(message, wparam, lparam);
  return true;
}

bool FakeInstanceBus::Post(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) {
  if (!hub_.published_.count(window.pid)) return false;
  hub_.records_.push_back({pid_, window.pid, "post", message, wparam, lparam});
  FakeBusHub& hub = hub_;
  const int target = window.pid;
  hub_.posted_.push_back([&hub, target, message, wparam, lparam] {
    const auto it = hub.published_.find(target);
    if (it != hub.published_.end()) it->second.endpoint->OnBusMessage(message, wparam, lparam);
  });
  return true;
}

bool FakeInstanceBus::BringToFront(WindowHandle window) {
  const auto it = hub_.published_.find(window.pid);
  if (it == hub_.published_.end()) return false;
  hub_.records_.push_back({pid_, window.pid, "front", 0, 0, 0});
  it->second.endpoint->OnBringToFront();
  return true;
}

}  // namespace platform::fake
