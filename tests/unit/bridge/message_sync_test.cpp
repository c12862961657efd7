// The answers the main page hands back, on a running main window: the session state, the
// notifications by the user's switches, the message box, the sender pictures, the visitors.
#include "bridge/message_sync.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/script_call.h"
#include "shell/resources.h"
#include "support/main_window_fixture.h"

namespace quenta {
namespace {

using platform::fake::FakeWindow;

class MessageSyncTest : public testing::MainWindowFixture {
 protected:
  // A logged-in user with the switches given, the main page up; script plays the page.
  void RunOnline(const std::string& message_sound, const std::string& message_popup,
                 const std::function<void(FakeWindow&)>& script) {
    SessionState& session = dlg_->session();
    session.account = "1001";
    session.nickname = "张伟";
    session.session_id = "0123456789abcdef0123456789abcdef";
    session.login_marker = "1";
    session.login_state = "1";
    session.message_sound = message_sound;
    session.message_popup = message_popup;
    session.visitor_sound = "2";
    session.visitor_popup = "2";
    Run([&](FakeWindow& window) {
      window.browser().Navigate("http://127.0.0.1:18080/chat/win/quentawin.html?SS_ID=" + session.session_id);
      script(window);
    });
  }

  void Answer(const std::string& text) { dlg_->message_sync().ProcessAnswer(text, *dlg_); }

  static std::string Message(const std::string& id, const std::string& sender, const std::string& name = "李娜") {
    return "mid=" + id + "&uid=" + sender + "&name=" + name + "&msg=hi&logo=http%3A%2F%2F127.0.0.1%3A18080%2Fpic%2Favatar2" +
           "&ie_islogin=1&ie_uidnow=0&ie_lastid=" + id + "&ie_myuid=30001";
  }

  std::vector<std::string> Scripts(const std::string& popup) { return Popup(popup).browser().scripts(); }
};

TEST_F(MessageSyncTest, AMessageWhileHiddenWaitsInTheMessageBoxWithSoundAndBlink) {
  RunOnline("2", "2", [&](FakeWindow& window) {
    window.Hide();
    Answer(Message("41", "30002"));
    EXPECT_EQ(instance_.sound.played(), std::vector<platform::ResourceId>{kSoundMessage});
    EXPECT_EQ(dlg_->message_sync().WaitingCount(), 1u);
    EXPECT_EQ(Scripts("xxhz").back(), "addMessage('30002','李娜','')") << "no picture yet";
    EXPECT_TRUE(dlg_->tray_icon()->unread());
    EXPECT_TRUE(window.HasTimer(TIMER_POLL)) << "polling goes on";
    // The sender's picture and icon are fetched once.
    ASSERT_EQ(downloads_.size(), 2u);
    EXPECT_EQ(downloads_[0].url, "http://127.0.0.1:18080/pic/avatar2");
    EXPECT_EQ(downloads_[0].local_path, dlg_->folders().temp_msg + "uphoto_30002.jpg");
    EXPECT_EQ(downloads_[1].url, "http://127.0.0.1:18080/pic/avatar2_one.ico");
    EXPECT_EQ(downloads_[1].local_path, dlg_->folders().temp_msg + "uico_30002.ico");
    Answer(Message("42", "30002"));
    EXPECT_EQ(downloads_.size(), 2u);
    EXPECT_EQ(dlg_->message_sync().senders().size(), 1u);
    // The tick sends the last message id back.
    instance_.clock.Advance(300);
    EXPECT_EQ(window.browser().scripts().back(), "ex_syncdata('42','0','0','0','0')");
  });
}

TEST_F(MessageSyncTest, TheSwitchesDecideHowTheUserIsTold) {
  struct Case {
    const char* sound;
    const char* popup;
    bool shown;
    bool active;
    bool played;
    bool waits;
    bool flashes;
    bool brought_forward;
  };
  const Case cases[] = {
      {"2", "2", true, false, true, false, true, false},   // shown but not active: the taskbar flashes
      {"2", "2", true, true, true, false, false, false},
      {"1", "1", false, false, false, false, false, true},  // popup 1 brings the window forward
      {"2", "3", false, false, true, false, false, false},  // 3: nothing more than the sound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sound) + "/" + c.popup);
    dlg_ = MakeMainWindow(instance_, util_);
    instance_.sound.Clear();
    RunOnline(c.sound, c.popup, [&](FakeWindow& window) {
      if (c.shown) {
        window.Show();
      } else {
        window.Hide();
      }
      window.SetActiveByUser(c.active);
      Answer(Message("7", "30003"));
      EXPECT_EQ(!instance_.sound.played().empty(), c.played);
      EXPECT_EQ(dlg_->message_sync().WaitingCount() == 1, c.waits);
      EXPECT_EQ(window.HasTimer(TIMER_FLASH), c.flashes);
      if (c.brought_forward) {
        EXPECT_TRUE(window.IsVisible());
      }
    });
  }
}

TEST_F(MessageSyncTest, ASystemNoticeOpensTheReadMessagePage) {
  RunOnline("2", "2", [&](FakeWindow& window) {
    window.Hide();
    Answer("mid=9&uid=2147483647&name=sys&ie_islogin=1");
    EXPECT_EQ(Popup("systip").browser().navigations().back(),
              "http://127.0.0.1:18080/member/quenta_readmsg.php?id=9&SS_ID=0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Popup("systip").browser().callbacks().size(), 23u) << "the notice's page gets the callbacks";
    EXPECT_TRUE(instance_.sound.played().empty());
    EXPECT_EQ(dlg_->message_sync().WaitingCount(), 0u);
    // An id that is not plain text stays a value of the query.
    Answer("mid=9%26x=1&uid=2147483647&ie_islogin=1");
    EXPECT_EQ(Popup("systip").browser().navigations().back(),
              "http://127.0.0.1:18080/member/quenta_readmsg.php?id=9%2526x%3D1&SS_ID=0123456789abcdef0123456789abcdef");
  });
}

TEST_F(MessageSyncTest, ParseRules) {
  struct Case {
    const char* name;
    std::string answer;
    bool record;
    const char* login_state;
  };
  const std::vector<Case> cases = {
      {"shorter than five", "mid=", false, "1"},
      {"no mid: no record, session keys still count", "uid=5&ie_islogin=3", false, "3"},
      {"empty mid", "mid=&uid=5&ie_islogin=1", false, "1"},
      {"empty uid", "mid=5&uid=&ie_islogin=1", false, "1"},
      {"empty visitor list stops the parse", "ie_islogin=4&ie_visituser=&mid=5&uid=6", false, "4"},
      {"a message", "ie_islogin=1&mid=5&uid=6", true, "1"},
  };
  RunOnline("1", "3", [&](FakeWindow&) {
    for (const Case& c : cases) {
      dlg_->session().login_state = "1";
      const std::size_t before = dlg_->message_sync().ReceivedCount();
      Answer(c.answer);
      EXPECT_EQ(dlg_->message_sync().ReceivedCount() == before + 1, c.record) << c.name;
      EXPECT_EQ(dlg_->session().login_state, c.login_state) << c.name;
    }
  });
}

TEST_F(MessageSyncTest, ASessionTakenOverEndsPollingWithOneNotice) {
  RunOnline("2", "2", [&](FakeWindow& window) {
    Popup("tip").browser().Navigate(LocalPage("quenta_tip.html"));
    Answer("ie_islogin=-2&ie_uidnow=0");
    instance_.clock.Advance(300);
    EXPECT_FALSE(window.HasTimer(TIMER_POLL));
    EXPECT_EQ(Scripts("tip").back(),
              "setInfo('张伟(1001)','已经在其它终端登录，如果不是本人操作，建议修改密码!','1','')");
    EXPECT_FALSE(window.IsEnabled());
    const std::size_t notices = Scripts("tip").size();
    dlg_->message_sync().Tick(*dlg_);
    EXPECT_EQ(Scripts("tip").size(), notices) << "once";

    // Re-login polls with the reconnect mark until the session is alive again.
    window.browser().CallFromPage("CB_ReLogin", {});
    instance_.clock.Advance(300);
    EXPECT_EQ(window.browser().scripts().back(), "ex_syncdata('','1','1','1','0')");
    Answer("ie_islogin=1&ie_uidnow=0");
    EXPECT_EQ(dlg_->session().reconnect_mark, "0");
    EXPECT_TRUE(window.IsEnabled());
  });
}

TEST_F(MessageSyncTest, ALostSessionNamesTheReconnectMark) {
  RunOnline("2", "2", [&](FakeWindow&) {
    Popup("tip").browser().Navigate(LocalPage("quenta_tip.html"));
    Answer("ie_islogin=0&ie_uidnow=0");
    instance_.clock.Advance(300);
    EXPECT_EQ(Scripts("tip").back(), "setInfo('张伟(1001)','已经于服务器断开连接! code:0','1','')");
  });
}

TEST_F(MessageSyncTest, VisitorsReachTheVisitorPopup) {
  RunOnline("2", "2", [&](FakeWindow& window) {
    window.Hide();
    const std::string visitors = "v1||10.0.0.1||上海**v2||||**v3||||杭州**v4||10.0.0.4||**v5||x||y**v6||z||z";
    std::string encoded;
    for (const unsigned char c : visitors) {
      static const char kHex[] = "0123456789ABCDEF";
      encoded += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    Answer("ie_islogin=1&ie_visituser=" + encoded);
    // Three slots, each with its sound; v2 has neither address nor place and is not shown.
    EXPECT_EQ(instance_.sound.played(), (std::vector<platform::ResourceId>{kSoundVisitor, kSoundVisitor, kSoundVisitor}));
    EXPECT_EQ(Scripts("visitor").back(), "addVisitor('v1||10.0.0.1||上海**v3||未知ip||杭州**')");
    EXPECT_TRUE(Popup("visitor").IsVisible());
    EXPECT_EQ(dlg_->visitor_popup().rows(), 2);
  });
}

TEST_F(MessageSyncTest, OpeningTheContactInThePageReadsItsWaitingMessages) {
  RunOnline("2", "2", [&](FakeWindow& window) {
    window.Hide();
    Answer(Message("1", "30002"));
    Answer(Message("2", "30003"));
    EXPECT_EQ(dlg_->message_box_popup().rows(), 0) << "the page grows the popup itself";
    window.Show();
    Answer("ie_islogin=1&ie_uidnow=30002");
    EXPECT_EQ(dlg_->session().open_contact, "30002");
    EXPECT_EQ(dlg_->message_sync().FindWaiting("30002"), -1);
    EXPECT_EQ(Scripts("xxhz").back(), "deleteContact('30002')");
    EXPECT_TRUE(dlg_->tray_icon()->unread()) << "30003 still waits";
    Answer("ie_islogin=1&ie_uidnow=30003");
    EXPECT_FALSE(dlg_->tray_icon()->unread());
    EXPECT_FALSE(Popup("xxhz").IsVisible());
  });
}

TEST_F(MessageSyncTest, TheOldestMessageGoesAtTheLimitAndLeavesTheWaitingListToo) {
  RunOnline("1", "2", [&](FakeWindow& window) {
    window.Hide();
    for (int id = 1; id <= 100; ++id) Answer(Message(std::to_string(id), id == 1 ? "30009" : "30002"));
    EXPECT_EQ(dlg_->message_sync().ReceivedCount(), 100u);
    EXPECT_EQ(dlg_->message_sync().WaitingCount(), 100u);
    Answer(Message("101", "30003"));
    EXPECT_EQ(dlg_->message_sync().ReceivedCount(), 100u);
    EXPECT_EQ(dlg_->message_sync().FindWaiting("30009"), -1) << "the dropped message waits no more";
    EXPECT_EQ(dlg_->message_sync().WaitingCount(), 100u);
    EXPECT_NE(std::find(Scripts("xxhz").begin(), Scripts("xxhz").end(), "deleteContact('30009')"),
              Scripts("xxhz").end());
    // Viewing walks the waiting list: nothing in it may point at a dropped message.
    window.browser().CallFromPage("CB_ViewMsg", {"30002", "viewone"});
    EXPECT_EQ(dlg_->message_sync().WaitingCount(), 1u);
  });
}

// Whatever empties the waiting list, the tray stops blinking with its normal icon back and the
// message box goes, as viewing the messages does.
TEST_F(MessageSyncTest, TheNoticeEndsWhenTheWaitingListEmpties) {
  struct Case {
    const char* path;
    std::function<void(FakeWindow&)> empty_the_list;
  };
  const Case cases[] = {
      // The limit drops the one waiting message: the list is empty but nothing ended the notice.
      {"message limit",
       [&](FakeWindow&) {
         dlg_->session().message_popup = "3";  // the rest only fill the received list
         for (int id = 2; id <= 100; ++id) Answer(Message(std::to_string(id), "30003"));
         Answer("ie_islogin=1");
       }},
      // The page opens the waiting contact: its messages are read as if viewed in the box.
      {"page opens the contact",
       [&](FakeWindow& window) {
         window.Show();
         Answer("ie_islogin=1&ie_uidnow=30009");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    dlg_ = MakeMainWindow(instance_, util_);
    RunOnline("1", "2", [&](FakeWindow& window) {
      window.Hide();
      Answer(Message("1", "30009"));
      Popup("xxhz").Show();
      instance_.clock.Advance(500);  // one blink: the icon is not the normal one
      ASSERT_TRUE(window.HasTimer(TIMER_MSG_BLINK));
      ASSERT_NE(instance_.tray.icon(), kIconOnline);
      c.empty_the_list(window);
      EXPECT_EQ(dlg_->message_sync().WaitingCount(), 0u);
      EXPECT_FALSE(window.HasTimer(TIMER_MSG_BLINK)) << "the tray goes on blinking";
      EXPECT_FALSE(dlg_->tray_icon()->unread());
      EXPECT_EQ(instance_.tray.icon(), kIconOnline) << "the blink left its own image";
      EXPECT_FALSE(Popup("xxhz").IsVisible()) << "the message box stays up with nothing in it";
    });
  }
}

TEST_F(MessageSyncTest, SenderFilesShowInTheMessageBoxAndUnsafeSendersGetNone) {
  RunOnline("1", "2", [&](FakeWindow& window) {
    window.Hide();
    const std::string folder = dlg_->folders().temp_msg;
    testing::Spit(folder + "uico_30004.ico", "icon");
    testing::Spit(folder + "uphoto_30004.jpg", "picture");
    Answer(Message("1", "30004"));
    EXPECT_EQ(Scripts("xxhz").back(), "addMessage('30004','李娜','" + folder + "uphoto_30004.jpg')");
    instance_.clock.Advance(1000);
    EXPECT_EQ(instance_.tray.image(), platform::TrayImage::FromFile(folder + "uico_30004.ico"));
  });
}

// A sender id that would leave the message folder is not fetched, and the log says so with the
// record of a local file that cannot be created, for the picture and for the icon.
TEST_F(MessageSyncTest, UnsafeSendersAreRefusedVisiblyInTheLog) {
  const std::string nul_id("a\0b", 3);
  const std::string cases[] = {
      "..",     // climbs out of the folder
      ".",      // names the folder itself
      "x/../y", // a slash makes a path of its own
      nul_id,   // a NUL cuts the file name short
  };
  int message_id = 0;
  RunOnline("1", "2", [&](FakeWindow& window) {
    window.Hide();
    const std::string folder = dlg_->folders().temp_msg;
    for (const std::string& id : cases) {
      SCOPED_TRACE(id);
      downloads_.clear();
      Answer("mid=" + std::to_string(++message_id) + "&uid=" + id + "&name=n&logo=http%3A%2F%2Fh%2Fp&ie_islogin=1");
      EXPECT_EQ(Scripts("xxhz").back(), ScriptCall("addMessage", {id, "n", ""})) << "the message still shows";
      EXPECT_TRUE(downloads_.empty());
      const std::string log = Log();
      for (const auto& [url, file] : {std::pair{"http://h/p", "uphoto_" + id + ".jpg"},
                                      std::pair{"http://h/p_one.ico", "uico_" + id + ".ico"}}) {
        const std::string line = std::string("DownloadFun,创建本地文件失败,strFileURLInServer:") + url +
                                 " strFileLocalFullPath:" + folder + file + "  code:108";
        EXPECT_NE(log.find(line), std::string::npos) << line;
      }
    }
  });
}

}  // namespace
}  // namespace quenta
