/*
 * Drives CTrayIcon against the fake platform's tray and checks the images, tip and state it
 * leaves, advancing the fake clock so that the icon's timers fire. Timer ticks reach the icon only
 * through TimerOwner, which the fixture attaches to the window the icon is bound to, so the icon
 * must be added after that hookup. A second fixture checks the autorun helpers against the fake
 * registry: ReadAutorun logs its failures into a temporary folder, and ToggleAutorun reports its
 * failures as message boxes on the fake UI.
 */
#include "shell/tray_icon.h"

#include <gtest/gtest.h>

#include "net/client_util.h"
#include "platform/fake/fake_platform.h"
#include "shell/autorun.h"
#include "shell/resources.h"
#include "shell/window_messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace platform {
// Lets gtest print a TrayImage in failure messages: its file path when it has one, otherwise its
// resource number.
void PrintTo(const TrayImage& image, std::ostream* out) {
  *out << (image.file.empty() ? std::to_string(image.resource) : image.file);
}
}  // namespace platform

namespace quenta {
namespace {

using platform::TrayImage;
using platform::fake::FakePlatform;
using platform::fake::FakeWorld;

// The main window hands its timer ticks to the tray icon first.
class TimerOwner final : public platform::WindowEvents {
 public:
  explicit TimerOwner(CTrayIcon& tray_icon) : tray_icon_(tray_icon) {}
  // Every tick this window receives must be claimed by the tray icon, so an unclaimed timer fails
  // the test.
  void OnTimer(int timer_id) override { EXPECT_TRUE(tray_icon_.OnTimer(timer_id)) << timer_id; }

 private:
  CTrayIcon& tray_icon_;
};

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The events are attached before the icon is added, so any timer the icon sets already reaches
    // it.
    window_->SetEvents(&timer_owner_);
    tray_icon_.Add();
  }

  // The images the tray showed from now on.
  std::vector<TrayImage> ImagesDuring(int ms) {
    // Remembers how many images had been shown, advances the clock, and returns only the images
    // added after that mark.
    const std::size_t before = instance_.tray.image_history().size();
    instance_.clock.Advance(ms);
    const auto& history = instance_.tray.image_history();
    return {history.begin() + static_cast<std::ptrdiff_t>(before), history.end()};
  }

  // Members are built in declaration order: the world before the instance, the window before the
  // tray icon bound to it, and the icon before the TimerOwner that refers to it.
  FakeWorld world_;
  FakePlatform instance_{world_, 100, "/opt/quenta/Plovex_Quenta"};
  std::unique_ptr<platform::Window> window_ = instance_.ui.CreateWindow({});
  CTrayIcon tray_icon_{instance_.tray, *window_};
  TimerOwner timer_owner_{tray_icon_};
};

TEST_F(TrayIconTest, StartsLoggedOutWithTheStartTip) {
  EXPECT_TRUE(instance_.tray.present());
  EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut);
  EXPECT_EQ(instance_.tray.tip(), "Quenta2013");
}

TEST_F(TrayIconTest, MessageBlinkAlternatesEmptyAndFlashImageUntilStopped) {
  tray_icon_.SetImage(kIconOnline);
  // The blink ticks every 500 ms and starts with an empty image, so 1500 ms gives empty, flash,
  // empty. A second start while messages are unread keeps that phase.
  tray_icon_.StartMessageBlink();
  tray_icon_.StartMessageBlink();  // already unread: the phase does not restart
  EXPECT_TRUE(tray_icon_.unread());
  EXPECT_EQ(ImagesDuring(1500), (std::vector<TrayImage>{platform::kNoIcon, kIconFlash, platform::kNoIcon}));

  // A sender's icon replaces the flashing icon from the next flashing phase on.
  tray_icon_.SetFlashImage(TrayImage::FromFile("/tmp/uico_7.ico"));
  EXPECT_EQ(ImagesDuring(500), std::vector<TrayImage>{TrayImage::FromFile("/tmp/uico_7.ico")});

  // Stopping puts back the image set before the blink and ends its timer.
  tray_icon_.StopMessageBlink();
  EXPECT_FALSE(tray_icon_.unread());
  EXPECT_EQ(instance_.tray.icon(), kIconOnline);
  EXPECT_TRUE(ImagesDuring(2000).empty()) << "the blink timer must be stopped";
}

TEST_F(TrayIconTest, LoginBlinkShowsTheNormalIconOnItsFirstTick) {
  // The login blink shows the logging-in icon at once, then alternates every 500 ms, starting with
  // the online icon.
  tray_icon_.StartLoginBlink();
  EXPECT_EQ(instance_.tray.icon(), kIconLoggingIn);
  EXPECT_EQ(ImagesDuring(1500), (std::vector<TrayImage>{kIconOnline, kIconLoggingIn, kIconOnline}));
  tray_icon_.StopLoginBlink();
  EXPECT_TRUE(ImagesDuring(2000).empty());
}

TEST_F(TrayIconTest, AwayAfterThreeMinutesWithoutInput) {
  // 180000 ms, three minutes, is the first idle time that counts as away. The check reads the
  // count as signed, so 0x80000000 is negative and restores the online icon.
  tray_icon_.SetImage(kIconOnline);
  const struct {
    std::uint32_t idle_ms;
    platform::ResourceId shown;
    bool away;
  } steps[] = {
      {179999, kIconOnline, false},
      {180000, kIconAway, true},
      {250000, kIconAway, true},
      {5, kIconOnline, false},
      {0x80000000u, kIconOnline, false},  // a negative count as a signed number is not idle
  };
  for (const auto& step : steps) {
    tray_icon_.CheckIdle(step.idle_ms);
    EXPECT_EQ(instance_.tray.icon(), step.shown) << step.idle_ms;
    EXPECT_EQ(tray_icon_.away(), step.away) << step.idle_ms;
  }
}

TEST_F(TrayIconTest, TipIsCutToSixtyThreeCharacters) {
  std::string long_tip;
  for (int i = 0; i < 70; ++i) long_tip += "工";
  tray_icon_.SetTrayTip(long_tip);
  // Each of these characters is three bytes in UTF-8, so 63 characters are 189 bytes, and the cut
  // keeps whole characters.
  EXPECT_EQ(instance_.tray.tip(), long_tip.substr(0, 63 * 3)) << "cut on a character boundary";
  tray_icon_.SetTrayTip("昵称：张伟\n工号：1001");
  EXPECT_EQ(instance_.tray.tip(), "昵称：张伟\n工号：1001");
}

TEST_F(TrayIconTest, ComesBackAfterATrayHostRestartWithItsTipAndState) {
  tray_icon_.SetTrayTip("昵称：a\n工号：1");
  tray_icon_.StartMessageBlink();
  instance_.clock.Advance(500);
  instance_.tray.Remove();
  // After a restart the icon returns with its tip. AddAgain(true) shows the online icon even in
  // the middle of a blink, and AddAgain(false) shows the logged-out one.
  tray_icon_.AddAgain(true);
  EXPECT_TRUE(instance_.tray.present());
  EXPECT_EQ(instance_.tray.icon(), kIconOnline) << "not a blink phase";
  EXPECT_EQ(instance_.tray.tip(), "昵称：a\n工号：1");
  tray_icon_.AddAgain(false);
  EXPECT_EQ(instance_.tray.icon(), kIconLoggedOut);
}

class AutorunTest : public ::testing::Test {
 protected:
  // ReadAutorun logs into the temporary folder, which is read back as log.txt.
  void SetUp() override { util_.SetLogFolder(dir_.path()); }

  testing::TempDir dir_;
  FakeWorld world_;
  FakePlatform instance_{world_, 100, "/opt/Quenta/Plovex_Quenta"};
  CClientUtil util_{instance_.clock, instance_.http};
  const std::string program_ = "/opt/Quenta/Plovex_Quenta";
};

TEST_F(AutorunTest, ReadComparesTheEntryWithoutRegardToCase) {
  // The stored command must equal the program path, one space and the quoted autorun argument,
  // with only case ignored. An extra space or another path reads as off.
  const struct {
    const char* stored;
    bool autorun;
  } cases[] = {
      {"/opt/Quenta/Plovex_Quenta \"//autorun/?boot=1\"", true},
      {"/OPT/quenta/plovex_quenta \"//AUTORUN/?boot=1\"", true},  // written by hand in other case
      {"/opt/Quenta/Plovex_Quenta  \"//autorun/?boot=1\"", false},  // an extra space
      {"/old/place/Plovex_Quenta \"//autorun/?boot=1\"", false},   // the program moved
  };
  for (const auto& c : cases) {
    world_.registry.SetValue(platform::kRunKey, kRunValueName, c.stored);
    EXPECT_EQ(ReadAutorun(world_.registry, util_, program_), c.autorun) << c.stored;
  }
}

TEST_F(AutorunTest, AnUnreadableRunKeyIsLoggedAndCountsAsOff) {
  // A run key that cannot be opened is logged with code:103 and reads as off.
  world_.registry.FailOpen(platform::kRunKey);
  EXPECT_FALSE(ReadAutorun(world_.registry, util_, program_));
  EXPECT_NE(testing::Slurp(dir_ / "log.txt")
                .find("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run读取失败！code:103"),
            std::string::npos);
}

TEST_F(AutorunTest, ToggleWritesAndDeletesTheEntry) {
  // ToggleAutorun takes the current state and returns the new one. From off it writes the command;
  // from on it deletes the value. Neither way shows a message box.
  world_.registry.SetValue(platform::kRunKey, "other", "x");  // the key exists
  EXPECT_TRUE(ToggleAutorun(false, world_.registry, instance_.ui, nullptr, program_));
  EXPECT_EQ(world_.registry.Value(platform::kRunKey, kRunValueName),
            "/opt/Quenta/Plovex_Quenta \"//autorun/?boot=1\"");
  EXPECT_TRUE(ReadAutorun(world_.registry, util_, program_));
  EXPECT_FALSE(ToggleAutorun(true, world_.registry, instance_.ui, nullptr, program_));
  EXPECT_FALSE(world_.registry.Value(platform::kRunKey, kRunValueName).has_value());
  EXPECT_TRUE(instance_.ui.message_boxes().empty());
}

TEST_F(AutorunTest, ToggleWithAnUnopenableKeySaysSoAndStillFlips) {
  // Even when the key cannot be opened, the returned state still flips. Each attempt shows its own
  // message box with code:103, captioned with the program's file name.
  world_.registry.FailOpen(platform::kRunKey);
  EXPECT_TRUE(ToggleAutorun(false, world_.registry, instance_.ui, nullptr, program_));
  EXPECT_FALSE(ToggleAutorun(true, world_.registry, instance_.ui, nullptr, program_));
  const auto boxes = instance_.ui.message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "系统参数错误，不能随系统启动！code:103");
  EXPECT_EQ(boxes[1].text, "操作失败，请重试！code:103");
  EXPECT_EQ(boxes[0].caption, "Plovex_Quenta");
}

}  // namespace
}  // namespace quenta
