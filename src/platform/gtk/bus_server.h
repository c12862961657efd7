// The serving side of a published instance: a thread with one event loop over every open
// connection, so that a peer that is silent, slow or waiting for the window delays nobody else.
// A connection carries one request and its reply.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/gtk/bus_publication.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"

namespace platform::gtk::bus {

class UiCallResults;

class BusServer {
 public:
  // Connections served at once. Real callers are a few instances starting at the same time, each
  // with one call open; the bound keeps a flood of peers from taking this process's descriptors
  // (and, at kMaxFrameBytes each, more than 16 KiB of requests). Callers beyond it wait in the
  // listen backlog until a connection ends or times out.
  static constexpr std::size_t kMaxConnections = 32;

  // Serves publication on listener (bound and listening) from a thread of its own; nullptr when
  // the thread's descriptors cannot be made.
  static std::unique_ptr<BusServer> Start(UniqueFd listener, std::shared_ptr<Publication> publication, Ui& ui);

  // Stops and joins the thread; callers still waiting for the UI thread hear failure.
  ~BusServer();

  BusServer(const BusServer&) = delete;
  BusServer& operator=(const BusServer&) = delete;

 private:
  struct Connection {
    UniqueFd fd;
    int pid = 0;
    // Ends the wait for the whole request, then the wait for the UI thread's result.
    Deadline deadline;
    std::string received;
    bool awaiting_ui = false;
  };

  BusServer(UniqueFd listener, UniqueFd wake_read, UniqueFd wake_write, std::shared_ptr<UiCallResults> results,
            std::shared_ptr<Publication> publication, Ui& ui);

  void Run();
  bool Accepting(Deadline now) const;
  // Until the nearest deadline, -1 when nothing waits for one.
  int PollTimeout() const;
  void Accept(Deadline now);
  void Receive(std::uint64_t id, Deadline now);
  // Answers the request a connection has sent whole, at once or once the UI thread has run it.
  void Answer(std::uint64_t id, const Request& request, Deadline now);
  void AnswerUiResults();
  void EndExpired(Deadline now);
  // On stopping: the callers still waiting for the UI thread hear failure at once.
  void FailAwaitingCallers();
  void Reply(std::uint64_t id, const std::string& frame);
  // Ends a connection that sent no valid request in time.
  void Drop(std::uint64_t id);

  UniqueFd listener_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
  std::shared_ptr<UiCallResults> results_;
  std::shared_ptr<Publication> publication_;
  Ui& ui_;
  // Thread only. Keyed by an id never reused, so that a late UI result cannot reach a newer caller.
  std::map<std::uint64_t, Connection> connections_;
  std::uint64_t next_id_ = 0;
  Deadline accept_paused_until_{};
  std::thread thread_;
};

}  // namespace platform::gtk::bus
