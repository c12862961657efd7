#include "shell/main_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/fake_platform.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta {
namespace {

using platform::fake::FakePlatform;
using platform::fake::FakeWorld;

class MainDlgTest : public ::testing::Test {
 protected:
  std::unique_ptr<CMainDlg> Make(const DeploymentSettings& settings = {}) {
    return std::make_unique<CMainDlg>(instance_.platform(), util_, dir_ / "Plovex_Quenta", settings);
  }

  testing::TempDir dir_;
  FakeWorld world_;
  FakePlatform instance_{world_, 100, dir_ / "Plovex_Quenta"};
  CClientUtil util_{instance_.clock, instance_.http};
};

TEST_F(MainDlgTest, ConstructionLaysOutFoldersAndReadsConfiguration) {
  const auto dlg = Make();
  for (const char* folder : {"temp", "temp/user", "temp/msg", "temp/screenshot"}) {
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / folder)) << folder;
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "config.ini"));
  EXPECT_FALSE(util_.IsDebugMode());
  EXPECT_EQ(dlg->screen_size(), platform::fake::FakeScreen::kSize);
  EXPECT_EQ(dlg->work_area_bottom(), platform::fake::FakeScreen::kWorkArea.bottom);
  EXPECT_EQ(dlg->main_size(), (platform::Rect{0, 0, 960, 720}));
  EXPECT_EQ(dlg->online(), "0");
  EXPECT_EQ(dlg->pages().login, dir_ / "res/quenta_azb_login.html");
}

TEST_F(MainDlgTest, AddressesFollowTheDeployedServer) {
  DeploymentSettings settings;
  settings.web_server = "https://chat.example:8443";
  const auto dlg = Make(settings);
  const ServiceAddresses& a = dlg->addresses();
  EXPECT_EQ(a.main_page, "https://chat.example:8443/chat/win/quentawin.html?SS_ID=");
  EXPECT_EQ(a.version_check, std::string("https://chat.example:8443/chat/win/v.php?v=") + kVersion);
  EXPECT_EQ(a.hand_off_report, "https://chat.example:8443/chat/win/v.php?");
  EXPECT_EQ(a.about_page, "https://chat.example:8443/about/quenta/");
  EXPECT_EQ(a.logout, "https://chat.example:8443/?pv_action=member.mem_logout&SS_ID=");
  EXPECT_EQ(a.upload, "https://chat.example:8443/member/ajax_fileupload.php?source=-50&SS_ID=");
  EXPECT_EQ(a.read_message, "https://chat.example:8443/member/quenta_readmsg.php?id=%s&SS_ID=%s");
}

TEST_F(MainDlgTest, DebugModeNeedsTheDeployedWordInConfig) {
  testing::Spit(dir_ / "config.ini", "indebug\tsecret-word\r\n");
  Make();
  EXPECT_FALSE(util_.IsDebugMode());  // no word deployed
  DeploymentSettings settings;
  settings.debug_word = "secret-word";
  Make(settings);
  EXPECT_TRUE(util_.IsDebugMode());
}

TEST_F(MainDlgTest, TheUsersListIsLoadedAtConstruction) {
  std::filesystem::create_directories(dir_ / "config");
  testing::Spit(dir_ / "config/usersinfo.txt", "1:pw:1:a\r\n2::0:b\r\n");
  const auto dlg = Make();
  EXPECT_EQ(dlg->users_list(), (std::vector<std::string>{"1:pw:1:a", "2::0:b"}));
  EXPECT_EQ(dlg->session_store().FindUser("2"), 1);
}

TEST_F(MainDlgTest, TheRunningWindowIsReachableByOtherInstances) {
  const auto dlg = Make();
  FakePlatform other(world_, 200, "/x/Plovex_Quenta");
  instance_.ui.SetModalScript([&](platform::fake::FakeWindow& window) {
    EXPECT_EQ(window.Title(), "PlovexQuenta");
    EXPECT_EQ(window.setup().size, (platform::Size{441, 291}));
    const auto handle = other.bus.MainWindowOf(100);
    ASSERT_TRUE(handle);
    EXPECT_EQ(other.bus.Title(handle), "PlovexQuenta");
    window.Minimise();
    window.Hide();
    EXPECT_TRUE(other.bus.BringToFront(handle));
    EXPECT_TRUE(window.IsVisible());
    EXPECT_FALSE(window.IsMinimised());
    EXPECT_TRUE(window.IsActive());
  });
  dlg->DoModal();
  EXPECT_FALSE(other.bus.MainWindowOf(100));  // gone with the window
}

}  // namespace
}  // namespace quenta
