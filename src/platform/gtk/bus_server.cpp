#include "platform/gtk/bus_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <string>

#include "platform/gtk/trace.h"

namespace platform::gtk::bus {

namespace {

// A silent client must not hold the server for longer than this.
constexpr std::chrono::seconds kRequestTimeout{2};
// A UI thread that does not get to the call within this is treated as hung: the caller hears failure.
constexpr std::chrono::seconds kUiCallTimeout{5};

std::string OkReply(std::string_view payload = {}) { return EncodeFrame(FrameKind::kReplyOk, payload); }

}  // namespace

// The result of a call handed to the UI thread, awaited by the server thread. The UI task may
// finish it long after the server stopped waiting.
class Completion {
 public:
  void Finish(std::optional<std::int64_t> result) {
    std::lock_guard lock(mutex_);
    result_ = result;
    finished_ = true;
    changed_.notify_all();
  }
  void Abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }
  // The result; nothing when the call failed, was abandoned or the deadline passed.
  std::optional<std::int64_t> Wait(Deadline deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [this] { return finished_ || abandoned_; });
    return finished_ ? result_ : std::nullopt;
  }

 private:
  std::recursive_mutex mutex_;
  std::condition_variable_any changed_;
  bool finished_ = false;
  bool abandoned_ = false;
  std::optional<std::int64_t> result_;
};

std::unique_ptr<BusServer> BusServer::Start(UniqueFd listener, std::shared_ptr<Publication> publication, Ui& ui) {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return nullptr;
  return std::unique_ptr<BusServer>(
      new BusServer(std::move(listener), UniqueFd(wake[0]), UniqueFd(wake[1]), std::move(publication), ui));
}

BusServer::BusServer(UniqueFd listener, UniqueFd wake_read, UniqueFd wake_write,
                     std::shared_ptr<Publication> publication, Ui& ui)
    : listener_(std::move(listener)),
      wake_read_(std::move(wake_read)),
      wake_write_(std::move(wake_write)),
      publication_(std::move(publication)),
      ui_(ui),
      thread_([this] { Run(); }) {}

BusServer::~BusServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (waiting_for_) waiting_for_->Abandon();
  }
  // The pipe stays readable from now on, which ends every wait of the thread.
  [[maybe_unused]] const ssize_t written = ::write(wake_write_.get(), "x", 1);
  thread_.join();
}

void BusServer::Run() {
  for (;;) {
    pollfd watched[2] = {{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents || (watched[0].revents & (POLLERR | POLLNVAL))) return;
    if (!(watched[0].revents & POLLIN)) continue;
    const UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection) Answer(connection);
  }
}

void BusServer::Answer(const UniqueFd& connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
    Trace({"bus", "rejected-peer", std::to_string(peer.uid), std::to_string(peer.pid)});
    return;
  }
  const auto frame = ReadFrame(connection.get(), std::chrono::steady_clock::now() + kRequestTimeout, wake_read_.get());
  const auto request = frame ? DecodeRequest(*frame) : std::nullopt;
  if (!request) {
    Trace({"bus", "bad-request", std::to_string(peer.pid)});
    return;
  }
  if (request->kind != FrameKind::kPing && request->kind != FrameKind::kTitle) {
    std::vector<std::string> traced{"bus", "received"};
    const auto call = DescribeCall(*request, peer.pid);
    traced.insert(traced.end(), call.begin(), call.end());
    Trace(traced);
  }
  std::string reply;
  switch (request->kind) {
    case FrameKind::kPing: reply = OkReply(); break;
    case FrameKind::kTitle: reply = OkReply(publication_->Title()); break;
    case FrameKind::kPost:
      PostDelivery(ui_, publication_, *request);
      reply = OkReply();
      break;
    default:  // send and front, which wait for the window's answer
      if (const auto result = CallOnUiThread(*request)) {
        reply = OkReply(EncodeResult(*result));
      } else {
        reply = EncodeFrame(FrameKind::kReplyFailed, {});
      }
  }
  WriteFrame(connection.get(), reply);
}

std::optional<std::int64_t> BusServer::CallOnUiThread(const Request& request) {
  const auto completion = std::make_shared<Completion>();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return std::nullopt;
    waiting_for_ = completion;
  }
  ui_.Post([publication = publication_, completion, request] { completion->Finish(publication->Deliver(request)); });
  const auto result = completion->Wait(std::chrono::steady_clock::now() + kUiCallTimeout);
  std::lock_guard lock(mutex_);
  waiting_for_.reset();
  return result;
}

}  // namespace platform::gtk::bus
