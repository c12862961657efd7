/*
 * Lets separate instances of the program find and talk to one another over Unix domain sockets
 * kept in a shared bus folder, one socket per process, named by its pid. Publish makes the
 * listener, a shared Publication and a BusServer, and sets the members only when all three exist,
 * so a non-null publication_ means this process is reachable. Calls aimed at this process's own
 * pid go straight to the Publication. Calls to any other pid open the folder and go through
 * CallInstance. Withdraw undoes Publish, and the destructor runs it.
 */
#include <sys/socket.h>
#include <unistd.h>

#include "platform/gtk/backends.h"
#include "platform/gtk/bus_client.h"
#include "platform/gtk/bus_folder.h"
#include "platform/gtk/bus_publication.h"
#include "platform/gtk/bus_server.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

using bus::FrameKind;
using bus::Request;

// A listening socket at path, replacing what an earlier process with our pid may have left there.
UniqueFd Listen(const std::string& path) {
  const auto address = bus::SocketAddress(path);
  // With no socket address for this path, return before anything on disk is touched.
  if (!address) return {};
  ::unlink(path.c_str());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return {};
  // If listen fails, the file that bind made is removed so that no dead socket stays in the
  // folder.
  if (::listen(fd.get(), 16) != 0) {
    ::unlink(path.c_str());
    return {};
  }
  return fd;
}

// The trace line is "bus", then the words DescribeCall gives for the request and pid, then the
// outcome.
void TraceCall(const Request& request, int pid, std::string_view outcome) {
  std::vector<std::string> traced{"bus"};
  const auto call = bus::DescribeCall(request, pid);
  traced.insert(traced.end(), call.begin(), call.end());
  traced.emplace_back(outcome);
  Trace(traced);
}

class SocketInstanceBus final : public InstanceBus {
 public:
  explicit SocketInstanceBus(Ui& ui) : ui_(ui), pid_(static_cast<int>(::getpid())) {}
  ~SocketInstanceBus() override { Withdraw(); }

  void Publish(BusEndpoint* endpoint, std::string_view title) override {
    Withdraw();
    const auto folder = bus::OpenBusFolder();
    if (!folder) return;
    const std::string path = bus::SocketPath(*folder, pid_);
    UniqueFd listener = Listen(path);
    auto publication = std::make_shared<bus::Publication>(endpoint, title);
    // A failed Listen or a failed server start ends in the same cleanup. Because Withdraw already
    // ran, the instance is then left unpublished.
    auto server = listener ? bus::BusServer::Start(std::move(listener), publication, ui_) : nullptr;
    if (!server) {
      ::unlink(path.c_str());
      Trace({"bus", "publish-failed", path});
      return;
    }
    publication_ = std::move(publication);
    server_ = std::move(server);
    socket_path_ = path;
    Trace({"bus", "publish", std::to_string(pid_), title});
  }

  void SetTitle(std::string_view title) override {
    // Before Publish, or after Withdraw, a new title is dropped and not kept for later.
    if (!publication_) return;
    publication_->SetTitle(title);
    Trace({"bus", "title", std::to_string(pid_), title});
  }

  void Withdraw() override {
    if (!publication_) return;
    // The server was given the same shared Publication, so the publication is marked withdrawn
    // before the server is stopped and our reference is dropped.
    publication_->Withdraw();
    server_.reset();
    ::unlink(socket_path_.c_str());
    publication_.reset();
    Trace({"bus", "withdraw", std::to_string(pid_)});
  }

  WindowHandle MainWindowOf(int pid) override {
    if (pid <= 0) return {};
    // The own pid is answered without a socket: it has a window only while it is published.
    if (pid == pid_) return publication_ ? WindowHandle{pid} : WindowHandle{};
    // Any reply to a ping, whatever its content, counts as a live instance.
    return Call(pid, {FrameKind::kPing}) ? WindowHandle{pid} : WindowHandle{};
  }

  WindowHandle FindByTitle(std::string_view title) override {
    const auto folder = bus::OpenBusFolder();
    if (!folder) return {};
    // Each published pid is asked for its title in the order PublishedPids gives them, and the
    // first match wins when titles repeat.
    for (const int pid : bus::PublishedPids(*folder)) {
      if (Title({pid}) == title) return {pid};
    }
    return {};
  }

  std::optional<std::string> Title(WindowHandle window) override {
    if (window.pid == pid_) return publication_ ? std::optional(publication_->Title()) : std::nullopt;
    return Call(window.pid, {FrameKind::kTitle});
  }

  // True only when a result came back, whatever its value.
  bool Send(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override {
    return CallForResult(window, {FrameKind::kSend, message, wparam, lparam});
  }

  bool Post(WindowHandle window, MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override {
    const Request request{FrameKind::kPost, message, wparam, lparam};
    bool accepted = false;
    if (window.pid != pid_) {
      // For another process, any reply counts as accepted; nothing in it is decoded.
      accepted = Call(window.pid, request).has_value();
    } else if (publication_) {
      // For this process, the request is queued through the Ui, and no result is awaited.
      bus::PostDelivery(ui_, publication_, request);
      accepted = true;
    }
    TraceCall(request, window.pid, accepted ? "ok" : "failed");
    return accepted;
  }

  bool BringToFront(WindowHandle window) override { return CallForResult(window, {FrameKind::kFront}); }

 private:
  std::optional<std::string> Call(int pid, const Request& request) {
    // A pid of zero or below never reaches the folder. The folder is opened again on every call.
    if (pid <= 0) return std::nullopt;
    const auto folder = bus::OpenBusFolder();
    if (!folder) return std::nullopt;
    return bus::CallInstance(*folder, pid, request);
  }

  // A send or front call, which waits for the receiver's result.
  bool CallForResult(WindowHandle window, const Request& request) {
    std::optional<std::int64_t> result;
    if (window.pid != pid_) {
      // A reply that DecodeResult cannot read leaves result empty, so the call reports failure.
      if (const auto reply = Call(window.pid, request)) result = bus::DecodeResult(*reply);
    } else if (publication_) {
      // This instance's own window: we are on its UI thread already.
      result = publication_->Deliver(request);
    }
    TraceCall(request, window.pid, result ? std::to_string(*result) : "failed");
    return result.has_value();
  }

  Ui& ui_;
  const int pid_;
  std::shared_ptr<bus::Publication> publication_;
  std::unique_ptr<bus::BusServer> server_;
  std::string socket_path_;
};

}  // namespace

std::unique_ptr<InstanceBus> MakeInstanceBus(Ui& ui) { return std::make_unique<SocketInstanceBus>(ui); }

}  // namespace platform::gtk
