// Page callbacks reaching the main window through the one dispatcher, from the pages that may call
// them.
#include "bridge/callback_handlers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/fake_platform.h"
#include "shell/main_dlg.h"
#include "shell/resources.h"
#include "support/main_window_fixture.h"

namespace quenta {
namespace {

using platform::fake::FakeWindow;

class CallbackHandlersTest : public testing::MainWindowFixture {
 protected:
  // Runs the main window at its login page; script plays the page.
  void RunAtLoginPage(const std::function<void(FakeWindow&)>& script) {
    // Every check runs inside the main window's modal run, because the windows and the dispatcher
    // exist only then.
    Run([&](FakeWindow& window) {
      // Opening the login page first puts the window on a page allowed to call, before the script
      // plays that page.
      window.browser().Navigate(LoginPage());
      script(window);
    });
  }

  std::string LoginPage() const { return LocalPage("quenta_azb_login.html"); }
};

// Each case starts with the tip shown and the main window hidden. CB_HideTip reaching its handler
// hides the tip and shows the main window, so both states reveal whether the page was let through.
TEST_F(CallbackHandlersTest, OnlyTheProgramsPagesAndTheServiceReachTheHandlers) {
  RunAtLoginPage([&](FakeWindow& window) {
    const struct {
      std::string page;
      bool reaches;
    } cases[] = {
        {LoginPage(), true},
        {"file://" + dir_.path() + "res/xxhz.html", true},
        {"http://127.0.0.1:18080/chat/win/quentawin.html?SS_ID=a", true},
        {"http://127.0.0.1:18081/qv/202612/x.html", false},  // the image server is no page of ours
        {"file:///tmp/elsewhere/quenta_azb_login.html", false},
        {"http://evil.example/?u=http://127.0.0.1:18080/", false},
    };
    for (const auto& c : cases) {
      FakeWindow& tip = Popup("tip");
      tip.Show();
      // The page is shown whatever the policy says: a page reached by a redirect, say.
      window.browser().SetEvents(nullptr);
      window.browser().Navigate(c.page);
      window.browser().SetEvents(dlg_.get());
      window.Hide();
      // true only means the name is known to the dispatcher, not that the handler ran.
      EXPECT_TRUE(window.browser().CallFromPage("CB_HideTip", {}));
      EXPECT_EQ(!tip.IsVisible(), c.reaches) << c.page;
      EXPECT_EQ(window.IsVisible(), c.reaches) << c.page;
    }
    EXPECT_FALSE(window.browser().CallFromPage("CB_close", {})) << "names are case-sensitive";
  });
}

// An account not in use gets loginFun(); one held by this client gets repeatLoginTip with the
// account.
TEST_F(CallbackHandlersTest, RepeatLoginCheckTellsTheLoginPageWhetherTheAccountIsInUse) {
  RunAtLoginPage([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_RepeatLoginCheck", {"1001"});
    EXPECT_EQ(window.browser().scripts().back(), "loginFun()");
    std::string account = "1002";
    // Logging 1002 in through the session store returns 1 and holds the account.
    ASSERT_EQ(dlg_->session_store().InvokeUserLogin("", account, "pw", "1", dlg_->folders().config,
                                                    dlg_->folders().user, kPresencePattern, kUsersListFileName, "n"),
              1);
    window.browser().CallFromPage("CB_RepeatLoginCheck", {"1002"});
    EXPECT_EQ(window.browser().scripts().back(), "repeatLoginTip('1002')") << "this very client holds it";
    // An account with a quote gets loginFun(), and its text never appears inside a script.
    window.browser().CallFromPage("CB_RepeatLoginCheck", {"it's"});
    EXPECT_EQ(window.browser().scripts().back(), "loginFun()");
  });
}

// The config folder is created first so the rewrite can succeed; the file holds each remaining
// entry followed by CRLF.
TEST_F(CallbackHandlersTest, ForgettingAnAccountRewritesTheUsersList) {
  std::filesystem::create_directories(dlg_->folders().config);
  dlg_->users_list() = {"1001::0:a", "1002::0:b"};
  RunAtLoginPage([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_DeleteUserInfo", {"1001"});
    EXPECT_EQ(dlg_->users_list(), std::vector<std::string>{"1002::0:b"});
    EXPECT_EQ(testing::Slurp(dlg_->folders().config + "usersinfo.txt"), "1002::0:b\r\n");
  });
}

TEST_F(CallbackHandlersTest, LoggingInAnimationAndItsEnd) {
  RunAtLoginPage([&](FakeWindow& window) {
    // CB_Logining shows the logging-in icon, and after 500 ms the animation has moved on to
    // kIconOnline.
    window.browser().CallFromPage("CB_Logining", {});
    EXPECT_EQ(instance_.tray.icon(), kIconLoggingIn);
    instance_.clock.Advance(500);
    EXPECT_EQ(instance_.tray.icon(), kIconOnline);
    // Stopping shows the logged-out icon, and a further 2000 ms without change shows the animation
    // timer is gone.
    window.browser().CallFromPage("CB_StopLogining", {});
    EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut);
    instance_.clock.Advance(2000);
    EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut) << "the animation stopped";
  });
}

// CB_ReLogin sets the reconnect mark to "1", restarts the poll timer, hides the tip, shows the
// online icon and shows the main window again.
TEST_F(CallbackHandlersTest, ReLoginResumesPollingFromTheTip) {
  RunAtLoginPage([&](FakeWindow& window) {
    Popup("tip").Show();
    window.Hide();
    window.browser().CallFromPage("CB_ReLogin", {});
    EXPECT_EQ(dlg_->session().reconnect_mark, "1");
    EXPECT_TRUE(window.HasTimer(TIMER_POLL));
    EXPECT_FALSE(Popup("tip").IsVisible());
    EXPECT_EQ(instance_.tray.icon(), kIconOnline);
    EXPECT_TRUE(window.IsVisible());
  });
}

TEST_F(CallbackHandlersTest, PopupsGrowDragAndShowAtTheirCorner) {
  RunAtLoginPage([&](FakeWindow& window) {
    // Each call adds a row to the xxhz popup. After two it is 202 wide and 116 high, anchored with
    // its bottom-right corner at 1920,1040.
    window.browser().CallFromPage("CB_ResizeMdlg", {});
    window.browser().CallFromPage("CB_ResizeMdlg", {});
    EXPECT_EQ(Popup("xxhz").GetRect(), (platform::Rect{1718, 924, 1920, 1040})) << "two rows: 202 x 116";

    FakeWindow& tip = Popup("tip");
    tip.SetRect({100, 100, 502, 272});
    // Pressed at 10,10. Each move adds its offset from that press point to the current rectangle:
    // 30,5 gives +20,-5, so 100,100 becomes 120,95. Then 40,5 gives +30,-5, so it becomes 150,90.
    window.browser().CallFromPage("CB_MouseDown", {"10", "10", "tip"});
    window.browser().CallFromPage("CB_MouseMove", {"30", "5", "tip"});
    EXPECT_EQ(tip.GetRect(), (platform::Rect{120, 95, 522, 267}));
    window.browser().CallFromPage("CB_MouseMove", {"40", "5", "tip"});
    EXPECT_EQ(tip.GetRect(), (platform::Rect{150, 90, 552, 262})) << "each move is taken from the press point";
    // A move naming another target leaves the tip where it is.
    window.browser().CallFromPage("CB_MouseMove", {"50", "50", "other"});
    EXPECT_EQ(tip.GetRect(), (platform::Rect{150, 90, 552, 262}));

    // The size text "320-220" places the system tip at 1920-320 by 1040-220, that is 1600,820,
    // shown topmost; "tip_close" hides it.
    window.browser().CallFromPage("CB_CommonAct", {"320-220", "tip_sys"});
    EXPECT_EQ(Popup("systip").GetRect(), (platform::Rect{1600, 820, 1920, 1040}));
    EXPECT_TRUE(Popup("systip").IsVisible());
    EXPECT_TRUE(Popup("systip").topmost());
    window.browser().CallFromPage("CB_CommonAct", {"", "tip_close"});
    EXPECT_FALSE(Popup("systip").IsVisible());
  });
}

TEST_F(CallbackHandlersTest, VisitorNoticeOpensTheVisitorOrCloses) {
  RunAtLoginPage([&](FakeWindow& window) {
    // One visitor is queued, so the popup has a row to clear.
    dlg_->QueueVisitorNotice("v1", "10.0.0.1", "");
    FakeWindow& popup = Popup("visitor");
    popup.Show();
    window.browser().CallFromPage("CB_Visitor", {"", "viewone"});
    // An empty visitor id leaves the popup as it was.
    EXPECT_TRUE(popup.IsVisible()) << "no visitor id: nothing";
    // The quote in the id is escaped before it goes into the script. The call hides the popup and
    // empties its visitor queue and rows, even though the id differs from the queued v1.
    window.browser().CallFromPage("CB_Visitor", {"v1'x", "viewone"});
    EXPECT_EQ(window.browser().scripts().back(), "ex_switchtab('v1\\'x',1)");
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_TRUE(dlg_->visitor_popup().visitors().empty());
    EXPECT_EQ(dlg_->visitor_popup().rows(), 0);
  });
}

TEST_F(CallbackHandlersTest, UpdateStartsTheUpdaterWithItsTwoArguments) {
  // The address holds spaces and quotes, so the updater arguments must pass them through intact.
  dlg_->SetUpdateAddress("http://127.0.0.1:18080/setup/quenta setup \"1.0.1.3\".run");
  RunAtLoginPage([&](FakeWindow& window) {
    // CB_Update ends the modal run. The updater is then started with the address unchanged and a
    // local path under setUp named after the address's last segment.
    window.browser().CallFromPage("CB_Update", {});
    EXPECT_TRUE(window.modal_ended());
  });
  ASSERT_EQ(instance_.shell.started().size(), 1u);
  EXPECT_EQ(instance_.shell.started()[0].program, dir_ / "update");
  EXPECT_EQ(instance_.shell.started()[0].args,
            (std::vector<std::string>{"http://127.0.0.1:18080/setup/quenta setup \"1.0.1.3\".run",
                                      dir_ / "setUp/quenta setup \"1.0.1.3\".run"}));
  // The setUp folder is created for the download.
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "setUp"));
}

TEST_F(CallbackHandlersTest, CloseStartsANewCopyAndEnds) {
  RunAtLoginPage([&](FakeWindow& window) {
    // CB_Close ends the run and starts the program itself again, with no arguments.
    window.browser().CallFromPage("CB_Close", {});
    EXPECT_TRUE(window.modal_ended());
  });
  ASSERT_EQ(instance_.shell.started().size(), 1u);
  EXPECT_EQ(instance_.shell.started()[0].program, dir_ / "Plovex_Quenta");
  EXPECT_TRUE(instance_.shell.started()[0].args.empty());
}

}  // namespace
}  // namespace quenta

namespace quenta {
namespace {

using platform::fake::FakeWindow;
using platform::fake::ProcessExit;

class LoginCallbackTest : public testing::MainWindowFixture {
 protected:
  // CB_UserLogin as the login page calls it, with member number and account given.
  static std::vector<std::string> LoginArgs(const std::string& member, const std::string& account) {
    // The twelve arguments in the page's order. The fifth is the member number, the seventh the
    // avatar address, the eighth the percent-encoded nickname the session later holds decoded, the
    // ninth the session id, the tenth the account and the eleventh the password.
    return {"2", "2", "1", "2", member, "", "http://127.0.0.1:18080/pic/avatar1", "%E5%BC%A0%E4%BC%9F",
            "0123456789abcdef0123456789abcdef", account, "secret:pw", "1"};
  }
};

TEST_F(LoginCallbackTest, LoginTurnsTheWindowIntoTheMainPage) {
  // 30001 is not among the staff numbers, so the pages stay silent about script errors.
  settings_.staff_numbers = {12};
  // The main window is rebuilt after the settings change, before the run.
  dlg_ = MakeMainWindow(instance_, util_);
  Run([&](FakeWindow& window) {
    window.browser().Navigate(LocalPage("quenta_azb_login.html"));
    window.browser().CallFromPage("CB_Logining", {});
    // The account " 10 01" has its spaces removed, so the window and the bus both use
    // PlovexQuenta-1001; other starts find a held account by this title.
    window.browser().CallFromPage("CB_UserLogin", LoginArgs("30001", " 10 01"));

    EXPECT_EQ(window.Title(), "PlovexQuenta-1001") << "spaces leave the account";
    EXPECT_EQ(instance_.bus.Title(instance_.bus.MainWindowOf(100)), "PlovexQuenta-1001");
    EXPECT_EQ(instance_.tray.tip(), "昵称：张伟\n工号：1001");
    EXPECT_EQ(instance_.tray.icon(), kIconOnline);
    instance_.clock.Advance(2000);
    EXPECT_EQ(instance_.tray.icon(), kIconOnline) << "the logging-in animation stopped";
    EXPECT_TRUE(window.style().resizable);
    EXPECT_TRUE(window.style().maximise_box);
    EXPECT_EQ(window.minimum_size(), (platform::Size{960, 720}));

    const SessionState& session = dlg_->session();
    EXPECT_EQ(session.account, "1001");
    EXPECT_EQ(session.nickname, "张伟");
    EXPECT_EQ(session.login_state, "1");
    EXPECT_EQ(session.message_popup, "2");
    EXPECT_EQ(session.visitor_sound, "1");
    EXPECT_EQ(dlg_->capture().upload_address(),
              "http://127.0.0.1:18080/member/ajax_fileupload.php?source=-50&SS_ID=0123456789abcdef0123456789abcdef");
    EXPECT_EQ(util_.CurrentUserId(), "1001");
    EXPECT_TRUE(dlg_->users_list().empty()) << "the login page's list is let go";

    // The last sleep, 200 ms, comes before the switch to the main page with the session id.
    EXPECT_EQ(instance_.clock.Sleeps().back(), 200);
    EXPECT_EQ(window.browser().navigations().back(),
              "http://127.0.0.1:18080/chat/win/quentawin.html?SS_ID=0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(window.HasTimer(TIMER_POLL)) << "the main page starts polling";
    EXPECT_TRUE(window.browser().silent()) << "not a staff member";
    EXPECT_TRUE(Popup("xxhz").browser().silent());
    EXPECT_TRUE(Popup("imgview").browser().silent());

    // The avatar is fetched once, into the temporary user folder as uphoto_<account>.jpg.
    ASSERT_EQ(downloads_.size(), 1u);
    EXPECT_EQ(downloads_[0].url, "http://127.0.0.1:18080/pic/avatar1");
    EXPECT_EQ(downloads_[0].local_path, dlg_->folders().temp_user + "uphoto_1001.jpg");

    // The account is held for the whole run and is first in the remembered list.
    EXPECT_FALSE(dlg_->session_store().CheckUserFree("1001", dlg_->folders().user, kPresencePattern));
    window.browser().CallFromPage("CB_RepeatLoginCheck", {"1001"});
    EXPECT_EQ(window.browser().scripts().back(), "repeatLoginTip('1001')");
  });
  // Read after the run: the remembered entry leads the list with its password stored sealed, and
  // neither the password nor the session id appears in the file or the log.
  const std::string list = testing::Slurp(dlg_->folders().config + "usersinfo.txt");
  EXPECT_TRUE(list.starts_with("1001:~q1~")) << "the password is sealed: " << list;
  EXPECT_EQ(list.find("secret:pw"), std::string::npos);
  EXPECT_EQ(Log().find("0123456789abcdef0123456789abcdef"), std::string::npos) << "the session id never shows";
}

TEST_F(LoginCallbackTest, StaffNumbersKeepScriptErrorsAndSomeSwitchDebugOn) {
  // Staff numbers keep script errors visible; only the debug subset also switches debug mode on.
  // Non-numeric "x" counts as no staff member.
  settings_.staff_numbers = {12, 305, 417, 10086, 20017};
  settings_.debug_staff_numbers = {417, 20017};
  const struct {
    const char* member;
    bool silent;
    bool debug;
  } cases[] = {{"305", false, false}, {"417", false, true}, {"30001", true, false}, {"x", true, false}};
  for (const auto& c : cases) {
    // Debug mode and the window are reset for each case so one case's login cannot leak into the
    // next.
    util_.SetDebugMode(false);
    dlg_ = MakeMainWindow(instance_, util_);
    Run([&](FakeWindow& window) {
      window.browser().Navigate(LocalPage("quenta_azb_login.html"));
      window.browser().CallFromPage("CB_UserLogin", LoginArgs(c.member, "1001"));
      EXPECT_EQ(window.browser().silent(), c.silent) << c.member;
      EXPECT_EQ(util_.IsDebugMode(), c.debug) << c.member;
    });
  }
}

TEST_F(LoginCallbackTest, AnAccountThatCannotBeRecordedEndsTheProgram) {
  // The account "../x" cannot be recorded. A box tells the user, and the fake ends the process by
  // throwing ProcessExit.
  EXPECT_THROW(Run([&](FakeWindow& window) {
                 window.browser().Navigate(LocalPage("quenta_azb_login.html"));
                 window.browser().CallFromPage("CB_UserLogin", LoginArgs("30001", "../x"));
               }),
               ProcessExit);
  ASSERT_EQ(instance_.ui.message_boxes().size(), 1u);
  EXPECT_EQ(instance_.ui.message_boxes()[0].text, "登陆失败，请尝试右击以管理员身份运行。");
}

TEST_F(LoginCallbackTest, SettingsChangeKeepsWhatThePageLeavesAsNull) {
  Run([&](FakeWindow& window) {
    window.browser().Navigate(LocalPage("quenta_azb_login.html"));
    window.browser().CallFromPage("CB_UserLogin", LoginArgs("30001", "1001"));
    // Debug mode is switched on before the call whose arguments the log is then expected to hold.
    util_.SetDebugMode(true);
    downloads_.clear();
    // Every argument "null" leaves the settings as they were and starts no avatar download.
    window.browser().CallFromPage("CB_AltUserInfo", {"null", "null", "null", "null", "null", "null"});
    EXPECT_EQ(dlg_->session().message_popup, "2");
    EXPECT_TRUE(downloads_.empty());
    EXPECT_NE(Log().find("logo:null,nickname:null,visipop:null,visisound:null,msgpop:null,msgsoud:null"),
              std::string::npos);

    // In order: logo, nickname, visitor sound, visitor popup, message sound, message popup. The
    // new nickname reaches only the tray tip, and an empty value leaves its setting unchanged.
    window.browser().CallFromPage("CB_AltUserInfo", {"http://127.0.0.1:18080/pic/avatar3", "小张", "", "1", "null", "3"});
    EXPECT_EQ(instance_.tray.tip(), "昵称：小张\n工号：1001");
    EXPECT_EQ(dlg_->session().nickname, "张伟") << "the stored nickname stays";
    EXPECT_EQ(dlg_->session().visitor_popup, "1");
    EXPECT_EQ(dlg_->session().visitor_sound, "1") << "empty: unchanged";
    EXPECT_EQ(dlg_->session().message_popup, "3");
    ASSERT_EQ(downloads_.size(), 1u);
    EXPECT_EQ(downloads_[0].url, "http://127.0.0.1:18080/pic/avatar3");
  });
}

TEST_F(LoginCallbackTest, ViewingWaitingMessages) {
  Run([&](FakeWindow& window) {
    window.browser().Navigate(LocalPage("quenta_azb_login.html"));
    window.browser().CallFromPage("CB_UserLogin", LoginArgs("30001", "1001"));
    FakeWindow& page = window;
    // With nothing waiting, viewAll switches to no tab.
    page.browser().CallFromPage("CB_ViewMsg", {"30002", "viewAll"});
    EXPECT_NE(page.browser().scripts().back(), "ex_switchtab('30002')") << "nothing waits: nothing happens";

    window.Hide();
    CMessageSync& sync = dlg_->message_sync();
    // Three answers, two from 30002, leave three messages waiting.
    for (const char* sender : {"30002", "30003", "30002"}) {
      sync.ProcessAnswer(std::string("mid=") + sender + "1&uid=" + sender + "&ie_islogin=1", *dlg_);
    }
    Popup("xxhz").Show();
    // An unknown contact leaves the count and the xxhz popup unchanged.
    page.browser().CallFromPage("CB_ViewMsg", {"30009", "viewone"});
    EXPECT_EQ(sync.WaitingCount(), 3u) << "an unknown contact changes nothing while others wait";
    EXPECT_TRUE(Popup("xxhz").IsVisible());

    // Viewing 30002 clears both of its messages and removes it from the popup. 30003 still waits,
    // so the tray stays unread.
    page.browser().CallFromPage("CB_ViewMsg", {"30002", "viewone"});
    EXPECT_EQ(page.browser().scripts().back(), "ex_switchtab('30002')");
    EXPECT_EQ(Popup("xxhz").browser().scripts().back(), "deleteContact('30002')");
    EXPECT_EQ(sync.WaitingCount(), 1u);
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(dlg_->tray_icon()->unread());

    // The last waiting contact viewed: the count is 0, the unread mark is cleared and the popup
    // hides.
    page.browser().CallFromPage("CB_ViewMsg", {"30003", "viewone"});
    EXPECT_EQ(sync.WaitingCount(), 0u);
    EXPECT_FALSE(dlg_->tray_icon()->unread());
    EXPECT_FALSE(Popup("xxhz").IsVisible());
  });
}

}  // namespace
}  // namespace quenta
