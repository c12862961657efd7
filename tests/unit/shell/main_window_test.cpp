// The running main window on the fake desktop: its start, the tray, the popups, the navigation
// policy, the messages between instances and the exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/folders.h"
#include "platform/fake/fake_platform.h"
#include "shell/autorun.h"
#include "shell/main_dlg.h"
#include "shell/resources.h"
#include "support/main_window_fixture.h"

namespace quenta {
namespace {

using platform::fake::FakePlatform;
using platform::fake::FakeWindow;
using platform::fake::ProcessExit;

using MainWindowTest = testing::MainWindowFixture;

// Start with no session. The main page is the login page, given the server address percent-encoded
// as its query argument. The tray shows the logged-out icon and the start tip. The two corner
// popups sit where PopupGeometryTest puts them for zero rows: 202x64 and 243x70 in the corner of a
// 1920x1040 work area.
TEST_F(MainWindowTest, StartShowsTheLoginPageTrayAndPlacedPopups) {
  Run([&](FakeWindow& window) {
    EXPECT_EQ(window.browser().navigations().front(),
              "file://" + dir_.path() +
                  "res/quenta_azb_login.html?server=http%3A%2F%2F127.0.0.1%3A18080");
    EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut);
    EXPECT_EQ(instance_.tray.tip(), "Quenta2013");
    EXPECT_EQ(Popup("xxhz").GetRect(), (platform::Rect{1718, 976, 1920, 1040}));
    EXPECT_EQ(Popup("visitor").GetRect(), (platform::Rect{1677, 970, 1920, 1040}));
    EXPECT_EQ(Popup("xxhz").browser().navigations().front(), "file://" + dir_.path() + "res/xxhz.html");
    EXPECT_TRUE(Popup("systip").browser().navigations().empty()) << "the system tip has no page until a notice";
    // Each of the eight popups starts hidden and is built as a popup. All but the system tip must
    // carry the same callback count as the main window; the system tip is left out because it has
    // no page yet.
    for (const char* popup : {"xxhz", "visitor", "systip", "tip", "cutmenu", "cutmenutool", "imageviewmenu", "imgview"}) {
      EXPECT_FALSE(Popup(popup).IsVisible()) << popup;
      EXPECT_TRUE(Popup(popup).setup().popup) << popup;
      if (std::string_view(popup) != "systip") {
        EXPECT_EQ(Popup(popup).browser().callbacks().size(), 23u) << popup << ": every page gets the callbacks";
      }
    }
    EXPECT_EQ(window.browser().callbacks().size(), 23u);
    ASSERT_EQ(window.setup().title_menu.size(), 1u);
    EXPECT_EQ(window.setup().title_menu[0].text, "关于PlovexQuenta");
    // The fixture's instance holds the global hot key, and other tests reach it through
    // MainWindowOf(100). Exit hands the key on or releases it, leaving the holder at 0.
    EXPECT_EQ(world_.hot_key.holder(), 100);
    // The update-notice timer is armed at start; the following tests see it fire within 100 ms and
    // not come back.
    EXPECT_TRUE(window.HasTimer(TIMER_UPDATE_TIP));
  });
}

TEST_F(MainWindowTest, UpdateNoticeComesOnlyWithAnUpdateAndNobodyLoggedIn) {
  // Two passes, each with a fresh window, one without and one with an update address. After the
  // 100 ms the timer needs, the notice replaces the main window only when an update is known,
  // since nobody has logged in.
  for (const bool with_update : {false, true}) {
    auto dlg = MakeMainWindow(instance_, util_);
    if (with_update) dlg->SetUpdateAddress("http://127.0.0.1:18080/setup/quenta-1.0.1.3.run");
    Run(
        [&](FakeWindow& window) {
          window.Show();
          Popup("tip").browser().Navigate("file://" + dir_.path() + "res/quenta_tip.html");
          instance_.clock.Advance(100);
          EXPECT_FALSE(window.HasTimer(TIMER_UPDATE_TIP)) << "a one-shot timer";
          EXPECT_EQ(window.IsVisible(), !with_update);
          EXPECT_EQ(Popup("tip").IsVisible(), with_update);
          const auto& scripts = Popup("tip").browser().scripts();
          // This holds only when the last script is the notice's setInfo with the client's
          // version. The pass without an update therefore succeeds whether the tip ran nothing or
          // something else.
          EXPECT_EQ(!scripts.empty() && scripts.back() == "setInfo('','','2','" + std::string(kVersion) + "')", with_update);
        },
        nullptr, dlg.get());
  }
}

// The notice's timer fires long before a slow tip page has loaded: its text must still arrive, once
// the page is there, or the user gets an empty box without the update button.
TEST_F(MainWindowTest, UpdateNoticeReachesTheTipPageHoweverSlowlyItLoads) {
  // With page loads held, neither the login page nor the tip page has finished when the 100 ms
  // timer fires, so the notice's script has to wait. The pass without holding shows the same
  // single script arriving at once.
  for (const bool slow : {false, true}) {
    instance_.ui.HoldPageLoads(slow);
    auto dlg = MakeMainWindow(instance_, util_);
    dlg->SetUpdateAddress("http://127.0.0.1:18080/setup/quenta-1.0.1.3.run");
    Run(
        [&](FakeWindow& window) {
          instance_.clock.Advance(100);
          FakeWindow& tip = Popup("tip");
          EXPECT_TRUE(tip.IsVisible());
          EXPECT_EQ(tip.browser().scripts().empty(), slow) << "nothing runs in a page still loading";
          if (slow) {
            // The login page must finish first, because the popups' pages start loading only after
            // it, as the next test checks.
            EXPECT_TRUE(window.browser().FinishLoad()) << "the login page";
            EXPECT_TRUE(tip.browser().FinishLoad());
          }
          // Exactly one setInfo is expected in both passes: a script queued for a loading page
          // must not also run a second time once the page loads.
          EXPECT_EQ(tip.browser().scripts(), std::vector<std::string>{"setInfo('','','2','" + std::string(kVersion) + "')"});
        },
        nullptr, dlg.get());
  }
}

// The login page is what the user waits for at start: the popups' pages, which share its web
// process, load only after it has, and only once.
TEST_F(MainWindowTest, PopupPagesLoadAfterTheLoginPage) {
  // With loads held, no popup page is even requested until the login page finishes. The system tip
  // is absent from the list because it gets no page until a notice.
  instance_.ui.HoldPageLoads(true);
  Run([&](FakeWindow& window) {
    const char* const popups[] = {"xxhz", "visitor", "tip", "cutmenu", "cutmenutool", "imgview", "imageviewmenu"};
    for (const char* popup : popups) {
      EXPECT_TRUE(Popup(popup).browser().navigations().empty()) << popup << " before the login page";
    }
    ASSERT_TRUE(window.browser().FinishLoad());
    for (const char* popup : popups) {
      EXPECT_EQ(Popup(popup).browser().navigations().size(), 1u) << popup << " once the login page is there";
    }
    // Navigating the main browser back to its first URL and finishing the load stands in for a
    // return to the login page. Each popup must keep its single navigation.
    const std::string login_page = window.browser().navigations().front();
    window.browser().Navigate(login_page);
    ASSERT_TRUE(window.browser().FinishLoad()) << "the login page again, as after a log-out";
    for (const char* popup : popups) {
      EXPECT_EQ(Popup(popup).browser().navigations().size(), 1u) << popup << " is not loaded again";
    }
  });
}

// A popup on the screen must go away when the user asks: Esc, or the window manager's close.
TEST_F(MainWindowTest, EscAndCloseHideEveryPopup) {
  Run([&](FakeWindow&) {
    // The image viewer is absent from this list, so Esc and close are checked for these seven
    // popups only. Esc is consumed and returns true, while other keys return false so that the
    // page still receives them.
    for (const char* name : {"xxhz", "visitor", "systip", "tip", "cutmenu", "cutmenutool", "imageviewmenu"}) {
      FakeWindow& popup = Popup(name);
      popup.Show();
      EXPECT_FALSE(popup.events()->OnKeyDown('a', false, false)) << name << ": other keys reach the page";
      EXPECT_TRUE(popup.IsVisible()) << name;
      EXPECT_TRUE(popup.events()->OnKeyDown(platform::kKeyEscape, false, false)) << name;
      EXPECT_FALSE(popup.IsVisible()) << name << ": Esc";
      popup.Show();
      popup.events()->OnCloseRequest();
      EXPECT_FALSE(popup.IsVisible()) << name << ": the window manager's close";
    }
  });
}

// The caption flashes: lit and unlit on alternate seconds while the window is not active, and
// left unlit once it is.
TEST_F(MainWindowTest, FlashingInvertsTheCaptionEachSecondUntilTheWindowIsActive) {
  // While the window is inactive, each 1000 ms tick inverts the urgency flag: lit, unlit, lit,
  // unlit over four seconds. After one more tick the user activates the window. The next tick must
  // leave the caption unlit and kill the flash timer, whatever phase it was in.
  Run([&](FakeWindow& window) {
    window.SetActiveByUser(false);
    dlg_->StartFlash();
    std::vector<bool> lit;
    for (int tick = 0; tick < 4; ++tick) {
      instance_.clock.Advance(1000);
      lit.push_back(window.urgent());
    }
    EXPECT_EQ(lit, (std::vector<bool>{true, false, true, false}));
    instance_.clock.Advance(1000);
    window.SetActiveByUser(true);
    instance_.clock.Advance(1000);
    EXPECT_FALSE(window.urgent());
    EXPECT_FALSE(window.HasTimer(TIMER_FLASH));
  });
}

TEST_F(MainWindowTest, CloseAndEscOnlyHide) {
  // Close and Esc hide the main window without ending its modal loop, so the tray icon stays and
  // the client keeps running. Only keys other than Esc fall through to the page.
  Run([&](FakeWindow& window) {
    window.Show();
    window.events()->OnCloseRequest();
    EXPECT_FALSE(window.IsVisible());
    EXPECT_FALSE(window.modal_ended());
    window.Show();
    EXPECT_TRUE(window.events()->OnKeyDown(platform::kKeyEscape, false, false));
    EXPECT_FALSE(window.IsVisible());
    EXPECT_FALSE(window.events()->OnKeyDown('a', false, false));
    EXPECT_TRUE(instance_.tray.present());
  });
}

TEST_F(MainWindowTest, LoginPageIsFilledAndTheMainPageStartsPolling) {
  // The pending contact is set before the start, so it survives the login page and is opened in
  // the first chat page.
  dlg_->SetPendingContact("30002");
  Run([&](FakeWindow& window) {
    const std::string& login = window.browser().navigations().front();
    // With no remembered users, the login page's first script gets an empty user list and the
    // client version.
    EXPECT_EQ(window.browser().scripts().front(), "initCookieList('','0','','','" + std::string(kVersion) + "','0')");
    // Marking the session as logged in makes the login page a cancelled navigation, matching the
    // navigation rule table.
    dlg_->session().login_marker = "1";
    dlg_->session().account = "1001";
    window.browser().Navigate(login);
    EXPECT_EQ(window.browser().cancelled(), std::vector<std::string>{login}) << "no way back after login";
    // Loading the chat page hands the pending contact to the page once, clears it and starts
    // polling.
    window.browser().Navigate("http://127.0.0.1:18080/chat/win/quentawin.html?SS_ID=abc");
    EXPECT_EQ(window.browser().scripts().back(), "ex_switchtab('30002','1')");
    EXPECT_TRUE(dlg_->pending_contact().empty());
    EXPECT_TRUE(window.HasTimer(TIMER_POLL));
    // 200000 ms of idle time is past the 180000 ms away threshold that TrayIconTest checks. 300 ms
    // of clock is enough for the poll to run: it records the idle time, switches the tray to away,
    // then syncs with that idle value as its last argument.
    dlg_->session().login_state = "1";
    instance_.screen.SetIdle(200000);
    instance_.clock.Advance(300);
    EXPECT_EQ(dlg_->idle_text(), "200000");
    EXPECT_EQ(instance_.tray.icon(), kIconAway);
    EXPECT_EQ(window.browser().scripts().back(), "ex_syncdata('','1','0','0','200000')") << "idle first, then sync";
  });
}

TEST_F(MainWindowTest, ServicePagesWithoutAUserAreRefusedAndLogged) {
  // No session is set, so both service pages are refused. The chat page is refused silently; the
  // member page brings the disconnection notice, which also disables the main window. A foreign
  // page that only mentions the server in its query is refused too.
  Run([&](FakeWindow& window) {
    window.Show();
    window.browser().Navigate("http://127.0.0.1:18080/chat/win/quentawin.html?SS_ID=x");
    EXPECT_FALSE(Popup("tip").IsVisible());
    window.browser().Navigate("http://127.0.0.1:18080/chat/member/profile.html?id=1");
    EXPECT_EQ(window.browser().cancelled().size(), 2u);
    EXPECT_TRUE(Popup("tip").IsVisible()) << "the member pages also show the disconnection notice";
    EXPECT_FALSE(window.IsEnabled());
    EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut);
    window.browser().Navigate("http://evil.example/?u=http://127.0.0.1:18080/chat/win/");
    EXPECT_EQ(window.browser().cancelled().size(), 3u);
  });
  // The missing-user log line with code:107 must appear exactly twice: once per refused service
  // page, and not for the foreign page. Each search restarts one byte past the previous hit so
  // that every occurrence is counted.
  const std::string log = Log();
  std::size_t lines = 0;
  for (std::size_t at = log.find("登录之后uid为空！code:107"); at != std::string::npos;
       at = log.find("登录之后uid为空！code:107", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u);
}

TEST_F(MainWindowTest, BlockingNoticeStopsEverythingAndResumeOnlineUndoesIt) {
  Run([&](FakeWindow& window) {
    window.SetRect({100, 100, 1060, 820});
    // Three timers are armed by hand so that the notice can be seen to kill them, along with the
    // update-tip timer armed at start.
    for (int timer : {TIMER_MSG_BLINK, TIMER_FLASH, TIMER_POLL}) window.SetTimer(timer, 500);
    Popup("tip").browser().Navigate("file://" + dir_.path() + "res/quenta_tip.html");
    // The notice's four arguments reach the tip page's setInfo unchanged and in the same order.
    // The tip is shown on top at a width of 402, and the main window is disabled.
    dlg_->ShowBlockingNotice("张伟(1001)", "已经在其它终端登录，如果不是本人操作，建议修改密码!", "1", "");
    for (int timer : {TIMER_MSG_BLINK, TIMER_FLASH, TIMER_POLL, TIMER_UPDATE_TIP}) {
      EXPECT_FALSE(window.HasTimer(timer)) << timer;
    }
    EXPECT_EQ(Popup("tip").browser().scripts().back(),
              "setInfo('张伟(1001)','已经在其它终端登录，如果不是本人操作，建议修改密码!','1','')");
    EXPECT_TRUE(Popup("tip").IsVisible());
    EXPECT_TRUE(Popup("tip").topmost());
    EXPECT_EQ(Popup("tip").GetRect().Width(), 402);
    EXPECT_FALSE(window.IsEnabled());

    dlg_->ResumeOnline();
    EXPECT_EQ(dlg_->online(), "1");
    EXPECT_TRUE(window.IsEnabled());
    EXPECT_TRUE(window.HasTimer(TIMER_POLL));
    EXPECT_FALSE(Popup("tip").IsVisible());
    EXPECT_EQ(instance_.tray.icon(), kIconOnline);
    EXPECT_TRUE(window.IsVisible());
  });
}

TEST_F(MainWindowTest, TrayHoverOpensTheMessageBoxOnceUntilThePointerLeavesIt) {
  // Hovering the tray opens the message box only while messages are unread, and only once per
  // arming. The box re-arms after the pointer has been seen outside it, and each check here is
  // given 1500 ms of clock.
  Run([&](FakeWindow&) {
    FakeWindow& box = Popup("xxhz");
    instance_.tray.events()->OnTrayMouseMove();
    EXPECT_FALSE(box.IsVisible()) << "nothing unread";
    dlg_->tray_icon()->StartMessageBlink();
    instance_.tray.events()->OnTrayMouseMove();
    EXPECT_TRUE(box.IsVisible());
    EXPECT_TRUE(box.topmost());
    box.Hide();
    instance_.tray.events()->OnTrayMouseMove();
    EXPECT_FALSE(box.IsVisible()) << "not armed again before the pointer left";
    box.Show();
    // A point 5 pixels inside the box's top-left corner counts as inside, so the box stays up.
    instance_.screen.SetCursor({box.GetRect().left + 5, box.GetRect().top + 5});
    instance_.clock.Advance(1500);
    EXPECT_TRUE(box.IsVisible()) << "the pointer is still inside";
    instance_.screen.SetCursor({0, 0});
    instance_.clock.Advance(1500);
    EXPECT_FALSE(box.IsVisible());
    instance_.tray.events()->OnTrayMouseMove();
    EXPECT_TRUE(box.IsVisible()) << "armed again";
  });
}

TEST_F(MainWindowTest, TrayClickShowsTheWindowAndTheFirstWaitingMessage) {
  // A left click always shows the main window. Only when messages are unread does it also ask the
  // message box page to open the first one.
  Run([&](FakeWindow& window) {
    FakeWindow& box = Popup("xxhz");
    instance_.tray.events()->OnTrayLeftUp();
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(box.browser().scripts().empty());
    dlg_->tray_icon()->StartMessageBlink();
    instance_.tray.events()->OnTrayLeftUp();
    EXPECT_EQ(box.browser().scripts().back(), "viewFirst()");
  });
}

TEST_F(MainWindowTest, TrayMenuOffersItsFourCommandsInOrder) {
  Run([&](FakeWindow& window) {
    // Two right clicks record two menus. The first picks the autorun entry, so the second menu,
    // with no choice queued, shows that entry checked. The items are compared with the expected
    // pairs by command and text, in order.
    instance_.tray.ChooseFromNextMenu(IDM_TRAY_AUTORUN);
    instance_.tray.events()->OnTrayRightUp();
    instance_.tray.events()->OnTrayRightUp();
    const auto& menus = instance_.tray.menus();
    ASSERT_EQ(menus.size(), 2u);
    const std::vector<std::pair<int, std::string>> expected = {
        {IDM_TRAY_AUTORUN, "开机启动"}, {IDM_TRAY_ABOUT, "关于"}, {IDM_TRAY_SHOW, "显示"}, {IDM_TRAY_EXIT, "退出"}};
    ASSERT_EQ(menus[0].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(menus[0][i].command, expected[i].first);
      EXPECT_EQ(menus[0][i].text, expected[i].second);
    }
    EXPECT_FALSE(menus[0][0].checked);
    EXPECT_TRUE(menus[1][0].checked) << "the check mark follows the toggle";
    // The toggle writes the same command line that AutorunCommand builds for the program's path.
    EXPECT_EQ(world_.registry.Value(platform::kRunKey, kRunValueName),
              AutorunCommand(dir_ / "Plovex_Quenta"));

    // The window is hidden first, so the About command can be seen not to show it.
    window.Hide();
    instance_.tray.ChooseFromNextMenu(IDM_TRAY_ABOUT);
    instance_.tray.events()->OnTrayRightUp();
    EXPECT_EQ(instance_.shell.opened().back(), "http://127.0.0.1:18080/about/quenta/");
    EXPECT_FALSE(window.IsVisible()) << "the menu does not show a hidden window";

    // Exit ends the modal loop and removes the tray icon. The hot key is checked after Run
    // returns, because exit releases it.
    instance_.tray.ChooseFromNextMenu(IDM_TRAY_EXIT);
    instance_.tray.events()->OnTrayRightUp();
    EXPECT_TRUE(window.modal_ended());
    EXPECT_FALSE(instance_.tray.present());
  });
  EXPECT_EQ(world_.hot_key.holder(), 0) << "released at exit";
}

// Both About entries show the about page: in the desktop's browser, or where the desktop has none,
// in a window of the client's own that shows nothing but the service's about pages.
TEST_F(MainWindowTest, BothAboutEntriesShowTheAboutPageInABrowserOrInAWindowOfTheirOwn) {
  const std::string about = "http://127.0.0.1:18080/about/quenta/";
  // Each pass builds its own instance. In one pass the desktop opener works; in the other the
  // opener fails every request, and the client falls back to an about window of its own.
  for (const bool desktop_has_browser : {true, false}) {
    platform::fake::FakePlatform instance{world_, desktop_has_browser ? 200 : 201, dir_ / "Plovex_Quenta"};
    if (!desktop_has_browser) instance.shell.FailEverything();
    CClientUtil util{instance.clock, instance.http};
    auto dlg = MakeMainWindow(instance, util);
    Run(
        [&](FakeWindow& window) {
          // Windows are found by the about title, so the count shows whether the second entry
          // reused the first window or opened another.
          const auto about_windows = [&] {
            std::vector<FakeWindow*> found;
            for (FakeWindow* w : instance.ui.windows()) {
              if (w->Title() == "关于PlovexQuenta") found.push_back(w);
            }
            return found;
          };
          // The title menu's About entry and the tray's About entry each try the desktop first,
          // and a failure there shows no message box.
          window.events()->OnMenuCommand(IDM_ABOUTBOX);
          instance.tray.ChooseFromNextMenu(IDM_TRAY_ABOUT);
          instance.tray.events()->OnTrayRightUp();
          EXPECT_EQ(instance.shell.opened(), (std::vector<std::string>{about, about})) << "asked the desktop first";
          EXPECT_TRUE(instance.ui.message_boxes().empty());
          if (desktop_has_browser) {
            EXPECT_TRUE(about_windows().empty());
            return;
          }
          ASSERT_EQ(about_windows().size(), 1u) << "one window, brought back by the second entry";
          FakeWindow& own = *about_windows()[0];
          EXPECT_TRUE(own.IsVisible());
          EXPECT_EQ(own.browser().navigations(), (std::vector<std::string>{about, about}));
          EXPECT_TRUE(own.browser().callbacks().empty()) << "no bridge to the client";
          // The client's own about window keeps to the service's about pages. A chat page on the
          // same server and the same path on another host are both cancelled.
          own.browser().Navigate("http://127.0.0.1:18080/chat/win/quentawin.html");
          own.browser().Navigate("https://elsewhere.example/about/quenta/");
          EXPECT_EQ(own.browser().cancelled().size(), 2u);
          EXPECT_TRUE(own.events()->OnKeyDown(platform::kKeyEscape, false, false));
          EXPECT_FALSE(own.IsVisible());
        },
        &instance, dlg.get());
  }
}

TEST_F(MainWindowTest, TrayComesBackWhenTheTrayHostRestarts) {
  // A tray host restart re-adds the icon and chooses it from the session: the logged-out icon with
  // no account, the online icon once an account is set.
  Run([&](FakeWindow&) {
    instance_.tray.Remove();
    instance_.tray.events()->OnTrayHostRestarted();
    EXPECT_TRUE(instance_.tray.present());
    EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut);
    dlg_->session().account = "1001";
    instance_.tray.events()->OnTrayHostRestarted();
    EXPECT_EQ(instance_.tray.icon(), kIconOnline);
  });
}

TEST_F(MainWindowTest, HandedOverContactOpensInThePage) {
  // The account is set before the start so that the hand-off file path for user 1001 can be
  // computed now. The file is written inside Run, after the user folder exists.
  dlg_->session().account = "1001";
  const std::string file = ContactHandOffFile(dlg_->folders(), "1001");
  Run([&](FakeWindow& window) {
    std::filesystem::create_directories(dlg_->folders().user + "1001");
    testing::Spit(file, "30002");
    window.browser().Navigate("http://127.0.0.1:18080/chat/win/quentawin.html?SS_ID=a");
    window.SetEnabled(false);  // under a blocking notice
    // A second instance sends the open-contact message to the fixture's main window, the one
    // reached as 100. The receiver reads the contact from the file, deletes the file, opens the
    // contact in the page, and shows and re-enables the window.
    FakePlatform second(world_, 200, "/x/Plovex_Quenta");
    EXPECT_TRUE(second.bus.Send(second.bus.MainWindowOf(100), WM_OPEN_CONTACT, 0, 0));
    EXPECT_EQ(window.browser().scripts().back(), "ex_switchtab('30002','1')");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(window.IsEnabled()) << "online again";
    EXPECT_TRUE(instance_.ui.message_boxes().empty());

    // The second send finds the file already consumed, so the read fails and the user sees one
    // message box with code:104.
    EXPECT_TRUE(second.bus.Send(second.bus.MainWindowOf(100), WM_OPEN_CONTACT, 0, 0));
    ASSERT_EQ(instance_.ui.message_boxes().size(), 1u);
    EXPECT_EQ(instance_.ui.message_boxes()[0].text, "读取联系人失败！,code:104");
  });
}

TEST_F(MainWindowTest, OnlyTheInstanceActiveAtTheHotKeySendsTheScreenshot) {
  // Two instances run at once, the second nested inside the first's Run. Only the instance that
  // was active when the hot key was pressed sends the captured image, even though each window
  // receives the capture-done message from both instances.
  FakePlatform second(world_, 200, "/x/Plovex_Quenta");
  CClientUtil second_util{second.clock, second.http};
  const std::unique_ptr<CMainDlg> second_dlg_owner = MakeMainWindow(second, second_util);
  CMainDlg& second_dlg = *second_dlg_owner;
  const std::string file = CaptureHandOffFile(dlg_->folders());
  Run([&](FakeWindow& window) {
    window.browser().Navigate("file://" + dir_.path() + "res/quenta_azb_login.html");
    dlg_->OnActivate(true);
    Run(
        [&](FakeWindow& other) {
          second_dlg.OnActivate(false);
          ASSERT_TRUE(world_.hot_key.Press()) << "the first instance holds the key";
          EXPECT_TRUE(dlg_->active_at_hot_key());
          EXPECT_FALSE(second_dlg.active_at_hot_key());
          std::filesystem::create_directories(dlg_->folders().user);
          // The capture hand-off file holds the image address that the active instance must pass
          // to its page.
          testing::Spit(file, "http://127.0.0.1:18081/qv/202612/1001-1.jpg");
          // Each instance posts to both main windows, four messages in all, and DeliverPosted
          // delivers them together.
          for (FakePlatform* from : {&instance_, &second}) {
            from->bus.Post(from->bus.MainWindowOf(200), WM_CAPTURE_DONE, 1, 0);
            from->bus.Post(from->bus.MainWindowOf(100), WM_CAPTURE_DONE, 1, 0);
          }
          world_.bus.DeliverPosted();
          EXPECT_EQ(window.browser().scripts().back(), "ex_sendcutimg('http://127.0.0.1:18081/qv/202612/1001-1.jpg')");
          for (const std::string& script : other.browser().scripts()) {
            EXPECT_FALSE(script.starts_with("ex_sendcutimg")) << "an instance that was not active sends nothing";
          }
          EXPECT_FALSE(std::filesystem::exists(file));
          EXPECT_FALSE(dlg_->active_at_hot_key()) << "cleared once sent";
        },
        &second, &second_dlg);
  });
}

TEST_F(MainWindowTest, ExitHandsTheHotKeyToAnInstanceWithAnotherTitle) {
  // Two other instances publish bus endpoints under different titles. At exit the hot key goes, as
  // a posted WM_TAKE_HOTKEY, only to the endpoint whose title differs; the one sharing the title
  // gets nothing.
  FakePlatform same(world_, 150, "/x/Plovex_Quenta");
  FakePlatform user(world_, 200, "/y/Plovex_Quenta");
  struct Receiver : platform::BusEndpoint {
    std::vector<platform::MessageNumber> got;
    // Records each message number it receives and answers 0.
    std::int64_t OnBusMessage(platform::MessageNumber m, std::uint64_t, std::uint64_t) override {
      got.push_back(m);
      return 0;
    }
    void OnBringToFront() override {}
  } same_receiver, user_receiver;
  same.bus.Publish(&same_receiver, "PlovexQuenta");  // another window still at the login page
  user.bus.Publish(&user_receiver, "PlovexQuenta-1002");
  Run([&](FakeWindow&) { dlg_->ExitSequence(); });
  world_.bus.DeliverPosted();
  EXPECT_TRUE(same_receiver.got.empty()) << "same title: skipped";
  EXPECT_EQ(user_receiver.got, std::vector<platform::MessageNumber>{WM_TAKE_HOTKEY});
}

TEST_F(MainWindowTest, ExitWithASessionSendsTheLogoutNoticeAndEndsTheProcess) {
  // With a session id, exit sends one GET logout request carrying the id, then ends the process.
  // The fake platform turns that end into a ProcessExit exception, so reaching the line after Run
  // counts as a failure.
  dlg_->session().session_id = "0123456789abcdef0123456789abcdef";
  instance_.http.Answer("http://127.0.0.1:18080/?pv_action=member.mem_logout&SS_ID=0123456789abcdef0123456789abcdef",
                        platform::fake::FakeHttpAnswer::With(200, "ok"));
  try {
    Run([&](FakeWindow&) { dlg_->ExitSequence(); });
    FAIL() << "the process must end";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  const auto requests = instance_.http.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "GET");
  EXPECT_FALSE(instance_.tray.present());
}

}  // namespace
}  // namespace quenta

namespace quenta {
namespace {

using MainWindowSecretsTest = testing::MainWindowFixture;

TEST_F(MainWindowSecretsTest, RememberedPasswordsReachTheLoginPageButNotTheTrace) {
  // Remembered users are joined with '+' in the first script. The apostrophe in a password is
  // escaped so that it stays inside the quoted argument. The traced copy of the same script masks
  // the non-empty password field with *** and leaves the empty one as it is.
  dlg_->users_list() = {"1001:pa'ss:1:a", "1002::0:b"};
  Run([&](platform::fake::FakeWindow& window) {
    EXPECT_EQ(window.browser().scripts().front(), "initCookieList('1001:pa\\'ss:1:a+1002::0:b','0','','','" + std::string(kVersion) + "','0')");
    EXPECT_EQ(window.browser().traced_scripts().front(),
              "initCookieList('1001:***:1:a+1002::0:b','0','','','" + std::string(kVersion) + "','0')");
  });
}

}  // namespace
}  // namespace quenta
