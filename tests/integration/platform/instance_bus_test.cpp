// The real instance bus between this test process and bus_peer processes.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "integration/platform/support/bus_peer_process.h"
#include "integration/platform/support/queue_ui.h"
#include "integration/platform/support/raw_bus_client.h"
#include "integration/platform/support/scratch_environment.h"
#include "platform/gtk/backends.h"
#include "platform/gtk/bus_wire.h"
#include "platform/unique_fd.h"

namespace {

using platform::WindowHandle;
using platform::gtk::bus::EncodeFrame;
using platform::gtk::bus::EncodeRequest;
using platform::gtk::bus::FrameKind;
using quenta::test::BusPeerProcess;
using quenta::test::ConnectRaw;
using quenta::test::Exchange;
using quenta::test::SendRaw;
using quenta::test::ScratchEnvironment;

// Used as another user's uid and gid, both for chown in the root-only folder cases and for the
// forked client.
constexpr uid_t kNobody = 65534;

// This process's own main window.
class RecordingWindow final : public platform::BusEndpoint {
 public:
  // Records the message number in decimal, so 0x501 shows as "1281". Returns wparam minus lparam,
  // so that a call such as 5, 3 must come back as 2.
  std::int64_t OnBusMessage(platform::MessageNumber message, std::uint64_t wparam, std::uint64_t lparam) override {
    calls.push_back(std::to_string(message) + ' ' + std::to_string(wparam) + ' ' + std::to_string(lparam));
    return static_cast<std::int64_t>(wparam) - static_cast<std::int64_t>(lparam);
  }
  void OnBringToFront() override { calls.push_back("front"); }

  // Filled only by calls that reach this window, in the order they arrive.
  std::vector<std::string> calls;
};

// env_ is declared before bus_, and ui_ must precede bus_ because bus_ is built from it at
// construction.
class InstanceBusTest : public ::testing::Test {
 protected:
  // Takes the environment explicitly for cases that build their own ScratchEnvironment instead of
  // using env_.
  std::string SocketOf(int pid, const ScratchEnvironment& env) const {
    return env.bus_socket(pid);
  }
  std::string SocketOf(int pid) const { return SocketOf(pid, env_); }
  std::string Pid(int pid) const { return std::to_string(pid); }

  ScratchEnvironment env_;
  quenta::test::QueueUi ui_;
  std::unique_ptr<platform::InstanceBus> bus_ = platform::gtk::MakeInstanceBus(ui_);
};

TEST_F(InstanceBusTest, PeersAreFoundByPidAndByExactTitle) {
  BusPeerProcess first("Quenta - 1001");
  BusPeerProcess second("Quenta - 1001");
  BusPeerProcess other("聊天 - 1002");
  ASSERT_TRUE(first.WaitReady() && second.WaitReady() && other.WaitReady());

  // A peer's window handle is its pid.
  EXPECT_EQ(bus_->MainWindowOf(first.pid()), WindowHandle{first.pid()});
  EXPECT_EQ(bus_->Title({other.pid()}), "聊天 - 1002");
  // Two windows with one title: the first in pid order, as a walk of the process list finds it.
  EXPECT_EQ(bus_->FindByTitle("Quenta - 1001"), WindowHandle{std::min(first.pid(), second.pid())});
  EXPECT_EQ(bus_->FindByTitle("聊天 - 1002"), WindowHandle{other.pid()});
  EXPECT_FALSE(bus_->FindByTitle("Quenta - 100")) << "titles match exactly, not by prefix";
  // The parent process runs but never published, so a lookup by pid alone is not enough. Pid 0
  // must fail as well.
  EXPECT_FALSE(bus_->MainWindowOf(::getppid())) << "a process that published nothing";
  EXPECT_FALSE(bus_->MainWindowOf(0));

  // A new title is what the next lookup sees.
  other.Command("title 聊天 - 1003");
  // Waiting for "titled" makes sure the peer's UI thread has applied the title before it is looked
  // up.
  ASSERT_EQ(other.NextLine(), "titled");
  EXPECT_EQ(bus_->Title({other.pid()}), "聊天 - 1003");
  EXPECT_EQ(bus_->FindByTitle("聊天 - 1003"), WindowHandle{other.pid()});
  EXPECT_FALSE(bus_->FindByTitle("聊天 - 1002"));
}

TEST_F(InstanceBusTest, CallsReachThePeersWindowOnItsUiThread) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  const WindowHandle window{peer.pid()};

  struct Case {
    platform::MessageNumber message;
    std::uint64_t wparam;
    std::uint64_t lparam;
    std::string number;
    std::string reported;
    std::string result;
  };
  // Worked example for the second case: as int64, wparam is -1 and lparam is -2^63, so -1 -
  // (-2^63) = 2^63 - 1 = 9223372036854775807. A narrowed parameter or result would change the
  // reported numbers. The first case gives 7 - 9 = -2.
  const Case sends[] = {
      {0x501, 7, 9, "0x501", "message 0x501 7 9 ui", "-2"},
      // Every bit of both parameters and of the signed result must cross.
      {0x504, std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 63, "0x504",
       "message 0x504 18446744073709551615 9223372036854775808 ui", "9223372036854775807"},
  };
  for (const Case& c : sends) {
    ASSERT_TRUE(bus_->Send(window, c.message, c.wparam, c.lparam)) << c.reported;
    EXPECT_EQ(peer.NextLine(), c.reported);
    // The sender's trace names the target pid, the hex message number, both parameters and the
    // handler's result.
    EXPECT_TRUE(env_.HasTraceLine({"bus", "send", Pid(peer.pid()), c.number, std::to_string(c.wparam),
                                   std::to_string(c.lparam), c.result}))
        << "the handler's result comes back to the sender: " << c.result;
  }

  EXPECT_TRUE(bus_->Post(window, 0x502, 1, 2));
  EXPECT_TRUE(bus_->BringToFront(window));
  // The peer reports the post before the front request, in the order this process made them.
  EXPECT_EQ(peer.NextLine(), "message 0x502 1 2 ui");
  EXPECT_EQ(peer.NextLine(), "front ui");
  // The receiving side traces the post with this process's pid as sender.
  EXPECT_TRUE(env_.HasTraceLine({"bus", "received", "post", Pid(::getpid()), "0x502", "1", "2"}));
}

TEST_F(InstanceBusTest, BusyPeerMakesSendFailInsteadOfHanging) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  const WindowHandle window{peer.pid()};
  peer.Command("block");
  ASSERT_EQ(peer.NextLine(), "blocked");

  // The peer's UI thread is held, so Send must give up and report failure.
  EXPECT_FALSE(bus_->Send(window, 0x501, 1, 1));

  // Once free, the window still gets the late message, and answers the next one.
  peer.Command("unblock");
  // A failed Send does not take the message back: it is still delivered once the window is free.
  EXPECT_EQ(peer.NextLine(), "message 0x501 1 1 ui");
  EXPECT_TRUE(bus_->Send(window, 0x501, 2, 2));
  EXPECT_EQ(peer.NextLine(), "message 0x501 2 2 ui");
}

// Withdrawing and exiting must both remove the socket, and after either no lookup or send may find
// the peer.
TEST_F(InstanceBusTest, WithdrawnOrEndedPeerIsNoLongerReachable) {
  struct Case {
    std::string how;
    std::function<void(BusPeerProcess&)> end_publication;
  };
  const Case cases[] = {
      {"withdrawn", [](BusPeerProcess& peer) {
         peer.Command("withdraw");
         EXPECT_EQ(peer.NextLine(), "withdrawn");
       }},
      {"exited", [](BusPeerProcess& peer) { EXPECT_EQ(peer.Finish(), 0); }},
  };
  for (const Case& c : cases) {
    BusPeerProcess peer("Quenta");
    ASSERT_TRUE(peer.WaitReady());
    ASSERT_TRUE(std::filesystem::exists(SocketOf(peer.pid())));
    c.end_publication(peer);

    EXPECT_FALSE(std::filesystem::exists(SocketOf(peer.pid()))) << c.how;
    EXPECT_FALSE(bus_->MainWindowOf(peer.pid())) << c.how;
    EXPECT_FALSE(bus_->FindByTitle("Quenta")) << c.how;
    EXPECT_FALSE(bus_->Send({peer.pid()}, 0x501, 0, 0)) << c.how;
  }
}

TEST_F(InstanceBusTest, KilledPeersSocketIsRemovedByTheNextLookup) {
  struct Case {
    std::string lookup;
    std::function<bool(platform::InstanceBus&, int pid)> finds;
  };
  const Case cases[] = {
      {"MainWindowOf", [](platform::InstanceBus& bus, int pid) { return bool(bus.MainWindowOf(pid)); }},
      {"FindByTitle", [](platform::InstanceBus& bus, int) { return bool(bus.FindByTitle("Quenta")); }},
  };
  for (const Case& c : cases) {
    BusPeerProcess peer("Quenta");
    ASSERT_TRUE(peer.WaitReady());
    const int pid = peer.pid();
    peer.Kill();
    // A killed process leaves its socket file behind.
    ASSERT_TRUE(std::filesystem::exists(SocketOf(pid))) << "a killed process cannot remove its socket";

    // Either lookup must notice that nothing serves the socket, remove the file and trace it as
    // stale.
    EXPECT_FALSE(c.finds(*bus_, pid)) << c.lookup;
    EXPECT_FALSE(std::filesystem::exists(SocketOf(pid))) << c.lookup;
    EXPECT_TRUE(env_.HasTraceLine({"bus", "stale-socket", SocketOf(pid)})) << c.lookup;
  }
}

TEST_F(InstanceBusTest, SocketServedByAnotherProcessIsNotThatProcesssWindow) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  // The peer answers on a socket named after a process that published nothing.
  const int impersonated = ::getppid();
  // The peer's socket now carries the name of a process that published nothing.
  std::filesystem::rename(SocketOf(peer.pid()), SocketOf(impersonated));

  // The lookup must reject the socket because the process answering it is not the one the name
  // gives. The socket is still live, so it is not removed; the trace gives the peer's uid and its
  // real pid.
  EXPECT_FALSE(bus_->MainWindowOf(impersonated));
  EXPECT_FALSE(bus_->FindByTitle("Quenta"));
  EXPECT_TRUE(std::filesystem::exists(SocketOf(impersonated))) << "a live server's socket is not stale";
  EXPECT_TRUE(env_.HasTraceLine({"bus", "rejected-peer", std::to_string(::getuid()), Pid(peer.pid())}));
}

TEST_F(InstanceBusTest, UnsafeFolderMakesTheBusRefuse) {
  struct Case {
    std::string fault;
    bool needs_root;  // only root can give a folder to another user
    std::function<void(const ScratchEnvironment&)> make_unsafe;
    std::function<std::string(const ScratchEnvironment&)> refused_folder;
  };
  const auto bus_folder = [](const ScratchEnvironment& env) { return env.bus_folder(); };
  const auto runtime = [](const ScratchEnvironment& env) { return env.runtime(); };
  const Case cases[] = {
      {"bus folder that others may read", false,
       [](const ScratchEnvironment& env) { ::chmod(env.bus_folder().c_str(), 0755); }, bus_folder},
      {"runtime folder that others may enter", false,
       [](const ScratchEnvironment& env) { ::chmod(env.runtime().c_str(), 0711); }, runtime},
      {"bus folder that is a link", false,
       [](const ScratchEnvironment& env) {
         // Moves the real folder aside and puts a symlink to it in its place, so the contents stay
         // the same and only the link makes the folder unsafe.
         std::filesystem::rename(env.bus_folder(), env.runtime() + "/elsewhere");
         std::filesystem::create_directory_symlink(env.runtime() + "/elsewhere", env.bus_folder());
       },
       bus_folder},
      {"bus folder of another user", true,
       [](const ScratchEnvironment& env) { ASSERT_EQ(::chown(env.bus_folder().c_str(), kNobody, kNobody), 0); },
       bus_folder},
      {"runtime folder of another user", true,
       [](const ScratchEnvironment& env) { ASSERT_EQ(::chown(env.runtime().c_str(), kNobody, kNobody), 0); },
       runtime},
  };
  for (const Case& c : cases) {
    // Cases that hand a folder to another user are skipped unless the test runs as root.
    if (c.needs_root && ::getuid() != 0) continue;
    // A fresh environment per case, so one case's damaged folders do not carry into the next.
    const ScratchEnvironment env;
    BusPeerProcess peer("Quenta");
    ASSERT_TRUE(peer.WaitReady());
    // Proves the peer is reachable before the change, so the failures below come from the unsafe
    // folder alone.
    ASSERT_TRUE(bus_->MainWindowOf(peer.pid())) << c.fault << ": reachable while the folder is safe";
    c.make_unsafe(env);

    EXPECT_FALSE(bus_->MainWindowOf(peer.pid())) << c.fault;
    EXPECT_FALSE(bus_->FindByTitle("Quenta")) << c.fault;
    EXPECT_FALSE(bus_->Send({peer.pid()}, 0x501, 0, 0)) << c.fault;
    RecordingWindow window;
    // Publishing into an unsafe folder must create no socket, and the own window must not be found
    // either.
    bus_->Publish(&window, "mine");
    EXPECT_FALSE(std::filesystem::exists(SocketOf(::getpid(), env))) << c.fault << ": published anyway";
    EXPECT_FALSE(bus_->MainWindowOf(::getpid())) << c.fault;
    EXPECT_TRUE(env.HasTraceLine({"bus", "unsafe-folder", c.refused_folder(env)})) << c.fault;
  }
}

TEST_F(InstanceBusTest, BrokenRequestsLeaveThePeerServing) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  const std::string socket = SocketOf(peer.pid());
  const std::string ping = EncodeRequest({FrameKind::kPing});
  ASSERT_NE(SendRaw(socket, ping), "") << "a well-formed request is answered";

  // Replaces the single byte at position at in a valid ping.
  const auto changed = [&ping](std::size_t at, char byte) { return ping.substr(0, at) + byte + ping.substr(at + 1); };
  std::string oversized = EncodeFrame(FrameKind::kSend, "");
  // Bytes 6 and 7 are set to 0x00 and 0x02.
  oversized[6] = '\0';
  oversized[7] = '\x02';  // a 512-byte payload: a 520-byte frame
  oversized += std::string(512, 'x');
  struct Case {
    std::string fault;
    std::string bytes;
  };
  // Each case is a request the server must close without answering, and the peer must keep serving
  // afterwards.
  const Case cases[] = {
      {"text instead of a frame", "GET / HTTP/1.1\r\n\r\n"},
      {"wrong magic", changed(0, 'X')},
      {"unknown version", changed(4, '\x09')},
      {"frame over 512 bytes", oversized},
      {"send with a payload of the wrong size", EncodeFrame(FrameKind::kSend, std::string(19, '\0'))},
      {"unknown kind", EncodeFrame(FrameKind{0x42}, "")},
      {"a reply sent as a request", EncodeFrame(FrameKind::kReplyOk, "")},
      {"cut off inside the header", ping.substr(0, 5)},
      {"nothing at all", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendRaw(socket, c.bytes), "") << c.fault << ": closed without an answer";
    EXPECT_TRUE(bus_->MainWindowOf(peer.pid())) << c.fault << ": still serving";
  }
  // Broken requests are traced with this process's pid as sender.
  EXPECT_TRUE(env_.HasTraceLine({"bus", "bad-request", Pid(::getpid())}));

  // A client that connects and stays silent does not stop the server from serving others.
  const platform::UniqueFd silent = ConnectRaw(socket);
  ASSERT_TRUE(silent);
  EXPECT_TRUE(bus_->Send({peer.pid()}, 0x501, 3, 4));
  EXPECT_EQ(peer.NextLine(), "message 0x501 3 4 ui");
}

TEST_F(InstanceBusTest, OnlyThisUsersProcessesAreAnswered) {
  // Only root can fork a client that switches to another user.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  const std::string socket = SocketOf(peer.pid());
  // Open the way for everybody, so that only the server's own check of its peer stands.
  const std::string folders[] = {env_.root(), env_.runtime(), env_.bus_folder()};
  // 0711 on every folder and 0777 on the socket let the other user connect, so only the server's
  // own check of its peer can refuse it.
  for (const std::string& folder : folders) ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(socket.c_str(), 0777), 0);

  struct Case {
    bool as_nobody;
    int exit_code;  // 0 answered, 1 closed without an answer, 2 no connection, 3 no user change
    std::string fault;
  };
  const Case cases[] = {
      {false, 0, "the same user must be answered, or the check refuses everybody"},
      {true, 1, "another user must get no answer"},
  };
  const std::string ping = EncodeRequest({FrameKind::kPing});
  for (const Case& c : cases) {
    const pid_t client = ::fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
      // Groups and gid are dropped before the uid, because once the uid is no longer root, setgid
      // would be refused.
      if (c.as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        ::_exit(3);
      }
      // The child leaves with _exit, so it never runs the parent's test teardown. Its exit code
      // carries the outcome.
      const platform::UniqueFd fd = ConnectRaw(socket);
      if (!fd) ::_exit(2);
      ::_exit(Exchange(fd, ping).empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_code) << c.fault << ", status " << status;
    // A rejected-peer trace with the other user's uid and the client's pid must appear only in the
    // other-user case.
    EXPECT_EQ(env_.HasTraceLine({"bus", "rejected-peer", std::to_string(kNobody), Pid(client)}), c.as_nobody)
        << c.fault;
  }
  // Puts the folders back to 0700, so they are safe again for the lookup below.
  for (const std::string& folder : folders) ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_TRUE(bus_->MainWindowOf(peer.pid())) << "still serving";
}

TEST_F(InstanceBusTest, OwnWindowIsReachedWithoutItsSocket) {
  // A socket file left by an earlier process that had our pid.
  ASSERT_EQ(::mkdir(env_.bus_folder().c_str(), 0700), 0);
  // A plain file standing where this pid's socket belongs.
  std::ofstream(SocketOf(::getpid())) << "left over";
  RecordingWindow window;
  bus_->Publish(&window, "mine");
  // Publish must replace the leftover file with a real socket.
  ASSERT_TRUE(std::filesystem::is_socket(SocketOf(::getpid())));

  const WindowHandle self{static_cast<int>(::getpid())};
  EXPECT_EQ(bus_->MainWindowOf(self.pid), self);
  EXPECT_EQ(bus_->FindByTitle("mine"), self);
  bus_->SetTitle("renamed");
  EXPECT_EQ(bus_->Title(self), "renamed");

  // Send and front run at once: this thread is the window's UI thread.
  EXPECT_TRUE(bus_->Send(self, 0x501, 5, 3));
  EXPECT_TRUE(bus_->BringToFront(self));
  EXPECT_EQ(window.calls, (std::vector<std::string>{"1281 5 3", "front"}));
  EXPECT_TRUE(env_.HasTraceLine({"bus", "send", Pid(self.pid), "0x501", "5", "3", "2"}));

  // Post runs later, from the UI thread's queue, and only while the window is still published.
  EXPECT_TRUE(bus_->Post(self, 0x502, 1, 1));
  // A post is queued, so nothing reaches the window until the queue runs.
  EXPECT_EQ(window.calls.size(), 2u);
  ui_.RunPending();
  EXPECT_EQ(window.calls.back(), "1282 1 1");
  EXPECT_TRUE(bus_->Post(self, 0x503, 0, 0));
  // Withdraw comes before the queued 0x503 runs, so that post must be dropped.
  bus_->Withdraw();
  ui_.RunPending();
  EXPECT_EQ(window.calls.back(), "1282 1 1") << "a post must not reach a withdrawn window";

  // Withdrawing removes the socket, and a send to the withdrawn window fails.
  EXPECT_FALSE(std::filesystem::exists(SocketOf(self.pid)));
  EXPECT_FALSE(bus_->MainWindowOf(self.pid));
  EXPECT_FALSE(bus_->Send(self, 0x501, 0, 0));
}

}  // namespace
