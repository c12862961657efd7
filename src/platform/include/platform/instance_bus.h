// How running instances of the program reach each other's main windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

// The receiving side: an instance's main window. Runs on that instance's UI thread.
class BusEndpoint {
 public:
  virtual ~BusEndpoint() = default;
  virtual std::int64_t OnBusMessage(MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) = 0;
  // Another instance asks this one to show its main window in front.
  virtual void OnBringToFront() = 0;
};

class InstanceBus {
 public:
  virtual ~InstanceBus() = default;

  // Makes this instance's main window reachable, with its current title.
  virtual void Publish(BusEndpoint* endpoint, std::string_view title) = 0;
  virtual void SetTitle(std::string_view title) = 0;
  virtual void Withdraw() = 0;

  // The main window of the instance running as this process, or a null handle when it has none.
  virtual WindowHandle MainWindowOf(int pid) = 0;
  // The first main window (in process-id order) whose title is exactly title.
  virtual WindowHandle FindByTitle(std::string_view title) = 0;
  virtual std::optional<std::string> Title(WindowHandle window) = 0;

  // Send waits until the receiver has handled the message; Post does not wait.
  virtual bool Send(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) = 0;
  virtual bool Post(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) = 0;
  virtual bool BringToFront(WindowHandle window) = 0;
};

}  // namespace platform
