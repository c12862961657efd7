// What an instance has published on the bus. Shared with the server thread and with the tasks it
// posts to the UI thread, which may run after the endpoint was withdrawn.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/bus_wire.h"
#include "platform/instance_bus.h"
#include "platform/ui.h"

namespace platform::gtk::bus {

class Publication {
 public:
  Publication(BusEndpoint* endpoint, std::string_view title) : endpoint_(endpoint), title_(title) {}

  std::string Title() const {
    std::lock_guard lock(mutex_);
    return title_;
  }
  void SetTitle(std::string_view title) {
    std::lock_guard lock(mutex_);
    title_ = title;
  }
  void Withdraw() {
    std::lock_guard lock(mutex_);
    endpoint_ = nullptr;
  }

  // Hands a call (send, post or front) to the endpoint if it is still published: its result, or
  // nothing once withdrawn. UI thread only: Withdraw runs there too, so the endpoint cannot go
  // away during the call.
  std::optional<std::int64_t> Deliver(const Request& request) {
    BusEndpoint* endpoint = nullptr;
    {
      std::lock_guard lock(mutex_);
      endpoint = endpoint_;
    }
    if (!endpoint) return std::nullopt;
    if (request.kind == FrameKind::kFront) {
      endpoint->OnBringToFront();
      return 0;
    }
    return endpoint->OnBusMessage(request.message, request.wparam, request.lparam);
  }

 private:
  mutable std::recursive_mutex mutex_;
  BusEndpoint* endpoint_;
  std::string title_;
};

// A call that needs no answer, delivered later on the UI thread.
inline void PostDelivery(Ui& ui, std::shared_ptr<Publication> publication, const Request& request) {
  ui.Post([publication = std::move(publication), request] { publication->Deliver(request); });
}

}  // namespace platform::gtk::bus
