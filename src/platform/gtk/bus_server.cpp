/*
 * Serves this instance's bus socket on a thread of its own, whose single poll loop watches a wake
 * pipe, the UI-results descriptor, the listener and each connection still reading its request. A
 * connection from the same user sends one request frame: ping and title are answered at once from
 * the Publication, post is queued for the UI thread and acknowledged, and send and front wait
 * until the UI thread puts its result into UiCallResults, whose descriptor wakes the loop to
 * reply. Each connection has one deadline, first for its request and then for the UI answer. The
 * destructor writes to the wake pipe and joins the thread.
 */
#include "platform/gtk/bus_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/gtk/bus_ui_results.h"
#include "platform/gtk/trace.h"

namespace platform::gtk::bus {

namespace {

// A peer must have sent its whole request within this of being accepted; trickling bytes does not
// extend it.
constexpr std::chrono::seconds kRequestTimeout{2};
// A UI thread that does not get to the call within this is treated as hung: the caller hears failure.
constexpr std::chrono::seconds kUiCallTimeout{5};
// How long accepting rests when the process is out of descriptors, rather than spinning on a
// listener that stays readable.
constexpr std::chrono::milliseconds kAcceptRetry{200};

std::string OkReply(std::string_view payload = {}) { return EncodeFrame(FrameKind::kReplyOk, payload); }
std::string FailedReply() { return EncodeFrame(FrameKind::kReplyFailed, {}); }

Deadline Now() { return std::chrono::steady_clock::now(); }

}  // namespace

// Nothing is started when any step fails: the listener must be non-blocking and the results
// channel and wake pipe must exist before the thread begins polling them.
std::unique_ptr<BusServer> BusServer::Start(UniqueFd listener, std::shared_ptr<Publication> publication, Ui& ui) {
  // Accepting must never block the loop, should a caller give up between poll and accept.
  const int flags = ::fcntl(listener.get(), F_GETFL);
  if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0) return nullptr;
  auto results = UiCallResults::Make();
  int wake[2];
  if (!results || ::pipe2(wake, O_CLOEXEC) != 0) return nullptr;
  return std::unique_ptr<BusServer>(new BusServer(std::move(listener), UniqueFd(wake[0]), UniqueFd(wake[1]),
                                                  std::move(results), std::move(publication), ui));
}

BusServer::BusServer(UniqueFd listener, UniqueFd wake_read, UniqueFd wake_write,
                     std::shared_ptr<UiCallResults> results, std::shared_ptr<Publication> publication, Ui& ui)
    : listener_(std::move(listener)),
      wake_read_(std::move(wake_read)),
      wake_write_(std::move(wake_write)),
      results_(std::move(results)),
      publication_(std::move(publication)),
      ui_(ui),
      thread_([this] { Run(); }) {}

BusServer::~BusServer() {
  // The pipe stays readable from now on, which ends the thread's loop.
  [[maybe_unused]] const ssize_t written = ::write(wake_write_.get(), "x", 1);
  thread_.join();
}

void BusServer::Run() {
  for (;;) {
    // A listener slot of -1 is ignored by poll, yet it keeps the slot, so watched[2] is always the
    // listener.
    const bool accepting = Accepting(Now());
    std::vector<pollfd> watched{{wake_read_.get(), POLLIN, 0}, {results_->fd(), POLLIN, 0},
                                {accepting ? listener_.get() : -1, POLLIN, 0}};
    // Maps watched[3 + i] back to its connection id; connections awaiting the UI are not read.
    std::vector<std::uint64_t> reading;
    for (const auto& [id, connection] : connections_) {
      if (connection.awaiting_ui) continue;
      watched.push_back({connection.fd.get(), POLLIN, 0});
      reading.push_back(id);
    }
    if (::poll(watched.data(), watched.size(), PollTimeout()) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The server is being destroyed: callers still waiting on the UI hear failure before the
    // thread ends.
    if (watched[0].revents) return FailAwaitingCallers();
    const Deadline now = Now();
    if (watched[1].revents) AnswerUiResults();
    for (std::size_t i = 0; i < reading.size(); ++i) {
      if (watched[3 + i].revents) Receive(reading[i], now);
    }
    if (watched[2].revents & (POLLERR | POLLNVAL)) return;
    if (watched[2].revents & POLLIN) Accept(now);
    // Taken fresh, since replying and accepting take time.
    EndExpired(Now());
  }
}

bool BusServer::Accepting(Deadline now) const {
  return connections_.size() < kMaxConnections && now >= accept_paused_until_;
}

// Waits until the nearest connection deadline, or the end of an accept pause when there is room.
// It is rounded up to whole milliseconds and never negative, for example 1.2 ms gives 2 and a
// deadline already past gives 0. With neither it returns -1 and waits without end.
int BusServer::PollTimeout() const {
  std::optional<Deadline> next;
  if (connections_.size() < kMaxConnections && accept_paused_until_ > Now()) next = accept_paused_until_;
  for (const auto& [id, connection] : connections_) {
    // The first connection seeds next with its own deadline.
    next = std::min(next.value_or(connection.deadline), connection.deadline);
  }
  if (!next) return -1;
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
      std::chrono::ceil<std::chrono::milliseconds>(*next - Now()).count(), 0));
}

void BusServer::Accept(Deadline now) {
  // Takes every pending caller until the non-blocking accept fails or the table is full.
  while (connections_.size() < kMaxConnections) {
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) {
      // Other failures, such as no caller waiting any more, simply end this round.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        accept_paused_until_ = now + kAcceptRetry;
      }
      return;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
      Trace({"bus", "rejected-peer", std::to_string(peer.uid), std::to_string(peer.pid)});
      // The rejected descriptor closes as fd leaves scope.
      continue;
    }
    // The request deadline is fixed here, so bytes arriving later never extend it.
    connections_.emplace(next_id_++, Connection{std::move(fd), peer.pid, now + kRequestTimeout, {}, false});
  }
}

void BusServer::Receive(std::uint64_t id, Deadline now) {
  Connection& connection = connections_.at(id);
  switch (ReceiveFrameBytes(connection.fd.get(), connection.received)) {
    case Receipt::kPartial: return;
    case Receipt::kWhole:
      // A whole frame that does not decode falls through to Drop.
      if (const auto request = DecodeRequest(DecodeFrame(connection.received))) return Answer(id, *request, now);
      break;
    case Receipt::kBroken: break;
  }
  Drop(id);
}

void BusServer::Answer(std::uint64_t id, const Request& request, Deadline now) {
  Connection& connection = connections_.at(id);
  if (request.kind != FrameKind::kPing && request.kind != FrameKind::kTitle) {
    std::vector<std::string> traced{"bus", "received"};
    const auto call = DescribeCall(request, connection.pid);
    traced.insert(traced.end(), call.begin(), call.end());
    Trace(traced);
  }
  switch (request.kind) {
    case FrameKind::kPing: return Reply(id, OkReply());
    case FrameKind::kTitle: return Reply(id, OkReply(publication_->Title()));
    case FrameKind::kPost:
      PostDelivery(ui_, publication_, request);
      return Reply(id, OkReply());
    // Reading stops and the deadline becomes the UI wait. The task holds shared pointers, so it
    // may run after this server is gone, and files its result under the connection id.
    default:  // send and front, which wait for the window's answer
      connection.awaiting_ui = true;
      connection.deadline = now + kUiCallTimeout;
      ui_.Post([publication = publication_, results = results_, id, request] {
        results->Put(id, publication->Deliver(request));
      });
  }
}

void BusServer::AnswerUiResults() {
  for (const auto& [id, result] : results_->Take()) {
    // A connection that timed out meanwhile is gone, and its caller has heard failure already.
    if (connections_.contains(id)) Reply(id, result ? OkReply(EncodeResult(*result)) : FailedReply());
  }
}

void BusServer::EndExpired(Deadline now) {
  std::vector<std::uint64_t> expired;
  for (const auto& [id, connection] : connections_) {
    if (connection.deadline <= now) expired.push_back(id);
  }
  for (const std::uint64_t id : expired) {
    // A caller waiting on the UI hears failure; one still sending its request is dropped as a bad
    // request.
    if (connections_.at(id).awaiting_ui) {
      Reply(id, FailedReply());
    } else {
      Drop(id);
    }
  }
}

// Connections are not erased here, since the thread ends right after.
void BusServer::FailAwaitingCallers() {
  for (const auto& [id, connection] : connections_) {
    if (connection.awaiting_ui) WriteFrame(connection.fd.get(), FailedReply());
  }
}

void BusServer::Reply(std::uint64_t id, const std::string& frame) {
  WriteFrame(connections_.at(id).fd.get(), frame);
  // Erasing closes the descriptor, which ends the caller's connection after its reply.
  connections_.erase(id);
}

void BusServer::Drop(std::uint64_t id) {
  Trace({"bus", "bad-request", std::to_string(connections_.at(id).pid)});
  connections_.erase(id);
}

}  // namespace platform::gtk::bus
