// The serving side of a published instance: a thread that answers one request per connection.
#pragma once

#include <memory>
#include <thread>

#include "platform/gtk/bus_publication.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"

namespace platform::gtk::bus {

class Completion;

class BusServer {
 public:
  // Serves publication on listener (bound and listening) from a thread of its own; nullptr when
  // the thread's wake-up pipe cannot be made.
  static std::unique_ptr<BusServer> Start(UniqueFd listener, std::shared_ptr<Publication> publication, Ui& ui);

  // Stops and joins the thread; a call it waits for on the UI thread is abandoned.
  ~BusServer();

  BusServer(const BusServer&) = delete;
  BusServer& operator=(const BusServer&) = delete;

 private:
  BusServer(UniqueFd listener, UniqueFd wake_read, UniqueFd wake_write, std::shared_ptr<Publication> publication,
            Ui& ui);

  void Run();
  void Answer(const UniqueFd& connection);
  // Runs a send or front call on the UI thread and waits for its result, within bounds.
  std::optional<std::int64_t> CallOnUiThread(const Request& request);

  UniqueFd listener_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
  std::shared_ptr<Publication> publication_;
  Ui& ui_;
  std::recursive_mutex mutex_;
  bool stopping_ = false;                   // guarded by mutex_
  std::shared_ptr<Completion> waiting_for_;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace platform::gtk::bus
