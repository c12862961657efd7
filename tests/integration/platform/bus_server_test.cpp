// One peer's bus server with several callers at once: silent, slow and flooding ones must not
// delay a well-behaved caller, and a flood must not take more than the server's bound.

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "integration/platform/support/bus_peer_process.h"
#include "integration/platform/support/queue_ui.h"
#include "integration/platform/support/raw_bus_client.h"
#include "integration/platform/support/scratch_environment.h"
#include "platform/gtk/backends.h"
#include "platform/gtk/bus_server.h"
#include "platform/gtk/bus_wire.h"

namespace {

using platform::UniqueFd;
using platform::WindowHandle;
using platform::gtk::bus::BusServer;
using platform::gtk::bus::EncodeFrame;
using platform::gtk::bus::EncodeRequest;
using platform::gtk::bus::EncodeResult;
using platform::gtk::bus::FrameKind;
using quenta::test::AnsweredOrClosed;
using quenta::test::BusPeerProcess;
using quenta::test::ConnectRaw;
using quenta::test::ReadToEnd;
using quenta::test::ScratchEnvironment;
using quenta::test::WriteRaw;

class BusServerTest : public ::testing::Test {
 protected:
  ScratchEnvironment env_;
  quenta::test::QueueUi ui_;
  std::unique_ptr<platform::InstanceBus> bus_ = platform::gtk::MakeInstanceBus(ui_);
};

TEST_F(BusServerTest, SilentAndSlowCallersDoNotDelayAnother) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  const std::string ping = EncodeRequest({FrameKind::kPing});
  const std::string send = EncodeRequest({FrameKind::kSend, 0x501, 8, 1});
  struct Held {
    std::string caller;
    std::string sent_first;
    std::string rest;      // sent once the good call is through; nothing for a caller that stays silent
    std::string answered;  // what it hears in the end
  };
  const Held held[] = {
      // Three silent callers held a server that read one at a time for 6 s.
      {"silent", "", "", ""},
      {"silent", "", "", ""},
      {"silent", "", "", ""},
      {"stopped inside the header", ping.substr(0, 5), ping.substr(5), EncodeFrame(FrameKind::kReplyOk, "")},
      {"stopped inside the payload", send.substr(0, 12), send.substr(12),
       EncodeFrame(FrameKind::kReplyOk, EncodeResult(7))},
  };
  std::vector<UniqueFd> connections;
  for (const Held& h : held) {
    connections.push_back(ConnectRaw(env_.bus_socket(peer.pid())));
    ASSERT_TRUE(connections.back()) << h.caller;
    WriteRaw(connections.back(), h.sent_first);
  }

  EXPECT_TRUE(bus_->Send({peer.pid()}, 0x501, 3, 4));
  EXPECT_EQ(peer.NextLine(), "message 0x501 3 4 ui");
  for (std::size_t i = 0; i < connections.size(); ++i) {
    EXPECT_FALSE(AnsweredOrClosed(connections[i])) << held[i].caller << ": the call had to wait for it";
  }

  // A slow caller that finishes its request in time is served; a silent one is let go unanswered.
  for (std::size_t i = 0; i < connections.size(); ++i) WriteRaw(connections[i], held[i].rest);
  for (std::size_t i = 0; i < connections.size(); ++i) {
    EXPECT_EQ(ReadToEnd(connections[i]), held[i].answered) << held[i].caller;
  }
  EXPECT_EQ(peer.NextLine(), "message 0x501 8 1 ui");
}

TEST_F(BusServerTest, CallWaitingForABusyWindowDoesNotDelayOthers) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  peer.Command("block");
  ASSERT_EQ(peer.NextLine(), "blocked");
  const UniqueFd waiting = ConnectRaw(env_.bus_socket(peer.pid()));
  ASSERT_TRUE(waiting);
  WriteRaw(waiting, EncodeRequest({FrameKind::kSend, 0x501, 5, 3}));

  // Calls the server answers by itself go through while the send waits for the window.
  EXPECT_EQ(bus_->MainWindowOf(peer.pid()), WindowHandle{peer.pid()});
  EXPECT_EQ(bus_->Title({peer.pid()}), "Quenta");
  EXPECT_TRUE(bus_->Post({peer.pid()}, 0x502, 1, 2));
  EXPECT_FALSE(AnsweredOrClosed(waiting)) << "the send was given up to serve the others";

  peer.Command("unblock");
  EXPECT_EQ(peer.NextLine(), "message 0x501 5 3 ui");
  EXPECT_EQ(peer.NextLine(), "message 0x502 1 2 ui");
  EXPECT_EQ(ReadToEnd(waiting), EncodeFrame(FrameKind::kReplyOk, EncodeResult(2)));
}

TEST_F(BusServerTest, FloodOfSilentCallersIsBoundedAndACallStillGetsThrough) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  // More than the server takes at once, few enough to wait in the listen backlog.
  const std::size_t beyond = 8;
  std::vector<UniqueFd> flood;
  for (std::size_t i = 0; i < BusServer::kMaxConnections + beyond; ++i) {
    flood.push_back(ConnectRaw(env_.bus_socket(peer.pid())));
    ASSERT_TRUE(flood.back()) << "flood connection " << i;
  }

  // This call queues behind the whole flood, which stays open and silent on this side.
  EXPECT_TRUE(bus_->Send({peer.pid()}, 0x501, 3, 4));
  EXPECT_EQ(peer.NextLine(), "message 0x501 3 4 ui");

  // It got in only after the server had let go of enough silent callers to be under its bound.
  const auto let_go = std::ranges::count_if(flood, [](const UniqueFd& fd) { return AnsweredOrClosed(fd); });
  EXPECT_GE(static_cast<std::size_t>(let_go), beyond + 1);
  for (const UniqueFd& fd : flood) EXPECT_EQ(ReadToEnd(fd), "") << "a silent caller gets no answer";
}

TEST_F(BusServerTest, StoppedPeerMakesCallsFailInsteadOfHanging) {
  BusPeerProcess peer("Quenta");
  ASSERT_TRUE(peer.WaitReady());
  ASSERT_EQ(::kill(peer.pid(), SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(peer.pid(), &status, WUNTRACED), peer.pid());
  ASSERT_TRUE(WIFSTOPPED(status));

  // Its socket still takes connections, but nobody reads them: the caller's own deadline ends the wait.
  EXPECT_FALSE(bus_->MainWindowOf(peer.pid()));

  ASSERT_EQ(::kill(peer.pid(), SIGCONT), 0);
  EXPECT_EQ(bus_->MainWindowOf(peer.pid()), WindowHandle{peer.pid()}) << "serving again once it runs";
}

}  // namespace
