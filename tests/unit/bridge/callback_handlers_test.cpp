// Page callbacks reaching the main window through the one dispatcher, from the pages that may call
// them.
#include "bridge/callback_handlers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/fake_platform.h"
#include "shell/main_dlg.h"
#include "shell/resources.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta {
namespace {

using platform::fake::FakePlatform;
using platform::fake::FakeWindow;
using platform::fake::FakeWorld;

class CallbackHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override { util_.SetLogFolder(dir_.path()); }

  // Runs the main window at its login page; script plays the page.
  void Run(const std::function<void(FakeWindow&)>& script) {
    instance_.ui.SetModalScript([&](FakeWindow& window) {
      window.browser().Navigate(LoginPage());
      script(window);
    });
    dlg_->DoModal();
  }

  std::string LoginPage() const { return "file://" + dir_.path() + "res/quenta_azb_login.html"; }

  FakeWindow& Popup(const std::string& name) {
    for (FakeWindow* window : instance_.ui.windows()) {
      if (window->Title() == name) return *window;
    }
    ADD_FAILURE() << "no popup " << name;
    return *instance_.ui.windows().front();
  }

  testing::TempDir dir_;
  FakeWorld world_;
  FakePlatform instance_{world_, 100, dir_ / "Plovex_Quenta"};
  CClientUtil util_{instance_.clock, instance_.http};
  std::unique_ptr<CMainDlg> dlg_ =
      std::make_unique<CMainDlg>(instance_.platform(), util_, dir_ / "Plovex_Quenta", DeploymentSettings{});
};

TEST_F(CallbackHandlersTest, OnlyTheProgramsPagesAndTheServiceReachTheHandlers) {
  Run([&](FakeWindow& window) {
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
      EXPECT_TRUE(window.browser().CallFromPage("CB_HideTip", {}));
      EXPECT_EQ(!tip.IsVisible(), c.reaches) << c.page;
      EXPECT_EQ(window.IsVisible(), c.reaches) << c.page;
    }
    EXPECT_FALSE(window.browser().CallFromPage("CB_close", {})) << "names are case-sensitive";
  });
}

TEST_F(CallbackHandlersTest, RepeatLoginCheckTellsTheLoginPageWhetherTheAccountIsInUse) {
  Run([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_RepeatLoginCheck", {"1001"});
    EXPECT_EQ(window.browser().scripts().back(), "loginFun()");
    std::string account = "1002";
    ASSERT_EQ(dlg_->session_store().InvokeUserLogin("", account, "pw", "1", dlg_->folders().config,
                                                    dlg_->folders().user, kPresencePattern, kUsersListFileName, "n"),
              1);
    window.browser().CallFromPage("CB_RepeatLoginCheck", {"1002"});
    EXPECT_EQ(window.browser().scripts().back(), "repeatLoginTip('1002')") << "this very client holds it";
    window.browser().CallFromPage("CB_RepeatLoginCheck", {"it's"});
    EXPECT_EQ(window.browser().scripts().back(), "loginFun()");
  });
}

TEST_F(CallbackHandlersTest, ForgettingAnAccountRewritesTheUsersList) {
  std::filesystem::create_directories(dlg_->folders().config);
  dlg_->users_list() = {"1001::0:a", "1002::0:b"};
  Run([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_DeleteUserInfo", {"1001"});
    EXPECT_EQ(dlg_->users_list(), std::vector<std::string>{"1002::0:b"});
    EXPECT_EQ(testing::Slurp(dlg_->folders().config + "usersinfo.txt"), "1002::0:b\r\n");
  });
}

TEST_F(CallbackHandlersTest, LoggingInAnimationAndItsEnd) {
  Run([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_Logining", {});
    EXPECT_EQ(instance_.tray.icon(), kIconLoggingIn);
    instance_.clock.Advance(500);
    EXPECT_EQ(instance_.tray.icon(), kIconOnline);
    window.browser().CallFromPage("CB_StopLogining", {});
    EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut);
    instance_.clock.Advance(2000);
    EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut) << "the animation stopped";
  });
}

TEST_F(CallbackHandlersTest, ReLoginResumesPollingFromTheTip) {
  Run([&](FakeWindow& window) {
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
  Run([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_ResizeMdlg", {});
    window.browser().CallFromPage("CB_ResizeMdlg", {});
    EXPECT_EQ(Popup("xxhz").GetRect(), (platform::Rect{1718, 924, 1920, 1040})) << "two rows: 202 x 116";

    FakeWindow& tip = Popup("tip");
    tip.SetRect({100, 100, 502, 272});
    window.browser().CallFromPage("CB_MouseDown", {"10", "10", "tip"});
    window.browser().CallFromPage("CB_MouseMove", {"30", "5", "tip"});
    EXPECT_EQ(tip.GetRect(), (platform::Rect{120, 95, 522, 267}));
    window.browser().CallFromPage("CB_MouseMove", {"40", "5", "tip"});
    EXPECT_EQ(tip.GetRect(), (platform::Rect{150, 90, 552, 262})) << "each move is taken from the press point";
    window.browser().CallFromPage("CB_MouseMove", {"50", "50", "other"});
    EXPECT_EQ(tip.GetRect(), (platform::Rect{150, 90, 552, 262}));

    window.browser().CallFromPage("CB_CommonAct", {"320-220", "tip_sys"});
    EXPECT_EQ(Popup("systip").GetRect(), (platform::Rect{1600, 820, 1920, 1040}));
    EXPECT_TRUE(Popup("systip").IsVisible());
    EXPECT_TRUE(Popup("systip").topmost());
    window.browser().CallFromPage("CB_CommonAct", {"", "tip_close"});
    EXPECT_FALSE(Popup("systip").IsVisible());
  });
}

TEST_F(CallbackHandlersTest, VisitorNoticeOpensTheVisitorOrCloses) {
  Run([&](FakeWindow& window) {
    dlg_->QueueVisitorNotice("v1", "10.0.0.1", "");
    FakeWindow& popup = Popup("visitor");
    popup.Show();
    window.browser().CallFromPage("CB_Visitor", {"", "viewone"});
    EXPECT_TRUE(popup.IsVisible()) << "no visitor id: nothing";
    window.browser().CallFromPage("CB_Visitor", {"v1'x", "viewone"});
    EXPECT_EQ(window.browser().scripts().back(), "ex_switchtab('v1\\'x',1)");
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_TRUE(dlg_->visitor_popup().visitors().empty());
    EXPECT_EQ(dlg_->visitor_popup().rows(), 0);
  });
}

TEST_F(CallbackHandlersTest, UpdateStartsTheUpdaterWithItsTwoArguments) {
  dlg_->SetUpdateAddress("http://127.0.0.1:18080/setup/quenta setup \"1.0.1.3\".run");
  Run([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_Update", {});
    EXPECT_TRUE(window.modal_ended());
  });
  ASSERT_EQ(instance_.shell.started().size(), 1u);
  EXPECT_EQ(instance_.shell.started()[0].program, dir_ / "update");
  EXPECT_EQ(instance_.shell.started()[0].args,
            (std::vector<std::string>{"http://127.0.0.1:18080/setup/quenta setup \"1.0.1.3\".run",
                                      dir_ / "setUp/quenta setup \"1.0.1.3\".run"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "setUp"));
}

TEST_F(CallbackHandlersTest, CloseStartsANewCopyAndEnds) {
  Run([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_Close", {});
    EXPECT_TRUE(window.modal_ended());
  });
  ASSERT_EQ(instance_.shell.started().size(), 1u);
  EXPECT_EQ(instance_.shell.started()[0].program, dir_ / "Plovex_Quenta");
  EXPECT_TRUE(instance_.shell.started()[0].args.empty());
}

}  // namespace
}  // namespace quenta
