// The screen as the X server has it: size, pointer, and its pixels, read every way the backend can.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "integration/support/temp_folder.h"
#include "support/child_process.h"
#include "integration/x11/screen_pixels.h"
#include "integration/x11/x11_platform.h"
#include "platform/browser.h"
#include "platform/gtk/screen_grab.h"

namespace x11_test {
namespace {

using test_support::OutputOf;

using ScreenTest = DisplayTest;

TEST_F(ScreenTest, PrimaryScreenIsTheDisplayAndHoldsTheWorkArea) {
  const platform::Screen& screen = platform_->screen;
  EXPECT_EQ(screen.PrimarySize(), display_);
  const platform::Rect work = screen.WorkArea();
  EXPECT_GT(work.Width(), 0);
  EXPECT_GT(work.Height(), 0);
  EXPECT_GE(work.left, 0);
  EXPECT_GE(work.top, 0);
  EXPECT_LE(work.right, display_.width);
  EXPECT_LE(work.bottom, display_.height);
}

TEST_F(ScreenTest, CursorPositionFollowsThePointer) {
  const platform::Point points[] = {
      {0, 0},
      {display_.width - 1, display_.height - 1},  // the far corner, not one past it
      {123, 45},                                  // x and y not swapped
  };
  for (const platform::Point& point : points) {
    OutputOf({"xdotool", "mousemove", std::to_string(point.x), std::to_string(point.y)});
    EXPECT_EQ(platform_->screen.CursorPosition(), point) << point.x << "," << point.y;
  }
}

TEST_F(ScreenTest, GrabZeroesWhatLiesOffTheScreen) {
  const platform::Rect screen_rect{0, 0, display_.width, display_.height};
  const platform::Rect areas[] = {
      // over the top-left corner
      {-2, -3, 2, 3},
      // over the bottom-right corner
      {display_.width - 2, display_.height - 1, display_.width + 3, display_.height + 2},
      // wholly beside the screen
      {display_.width + 10, 0, display_.width + 14, 4},
  };
  for (const platform::Rect& area : areas) {
    const platform::Image image = platform_->screen.Grab(area);
    ASSERT_EQ(image.width, area.Width());
    ASSERT_EQ(image.height, area.Height());
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(area.Width() * area.Height()));
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const bool on_screen = screen_rect.Contains({area.left + x, area.top + y});
        const std::uint32_t alpha = image.Row(y)[x] >> 24;
        if (on_screen) {
          EXPECT_EQ(alpha, 0xffu) << "screen pixels are opaque, at " << area.left + x << "," << area.top + y;
        } else {
          EXPECT_EQ(image.Row(y)[x], 0u) << "off-screen pixels are 0, at " << area.left + x << "," << area.top + y;
        }
      }
    }
  }
  EXPECT_TRUE(platform_->screen.Grab({10, 10, 5, 5}).pixels.empty()) << "an inverted area is empty";
}

// A window showing one colour, grabbed until it has been painted.
TEST_F(ScreenTest, GrabCopiesTheColoursShown) {
  test_support::TempFolder folder;
  const std::string page = "file://" + folder.path() + "/colour.html";
  std::ofstream(folder.path() + "/colour.html") << "<body style='margin:0;background:#3366cc'></body>";
  constexpr std::uint32_t kShown = 0xff3366cc;  // ARGB, as in the page

  UiLoop loop(*platform_, "colour");
  loop.window().SetRect({40, 30, 240, 180});
  loop.window().GetBrowser().Navigate(page);
  std::uint32_t grabbed = 0;
  loop.PollEvery(100, [&] {
    const platform::Rect shown = loop.window().GetRect();
    const platform::Point middle{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    grabbed = platform_->screen.Grab(platform::Rect::FromOriginSize(middle, {1, 1})).pixels.at(0);
    if (grabbed == kShown) loop.Finish();
  });
  EXPECT_TRUE(loop.Run()) << std::hex << "last grabbed 0x" << grabbed;
  EXPECT_EQ(grabbed, kShown);
}

// A known picture on the screen (the screenshot window showing it), read back exactly: by each way
// of reading the server, and by Grab for areas partly off the screen.
TEST_F(ScreenTest, GrabReadsBackTheShownPictureExactly) {
  const platform::Image picture = TestPattern(display_);
  std::unique_ptr<platform::Overlay> overlay = platform_->ui.CreateOverlay();
  ASSERT_TRUE(overlay);
  overlay->PaintImage({0, 0}, picture);
  overlay->Show();
  const platform::Rect whole{0, 0, display_.width, display_.height};
  UiLoop loop(*platform_);
  loop.KeepOffScreen();
  std::string difference;
  loop.PollEvery(100, [&] {
    difference = FirstDifference(platform_->screen.Grab(whole), picture);
    if (difference.empty()) loop.Finish();
  });
  EXPECT_TRUE(loop.Run()) << "Grab of the whole screen, " << difference;

  using platform::gtk::ReadWay;
  const struct {
    const char* name;
    ReadWay way;
  } ways[] = {
      {"shared memory", ReadWay::kSharedMemory},
      {"GetImage", ReadWay::kGetImage},
      {"pixbuf", ReadWay::kPixbuf},
  };
  for (const auto& w : ways) {
    platform::gtk::PixelReader reader(w.way);
    // Twice: the second read reuses what the first one set up.
    for (int read_number = 1; read_number <= 2; ++read_number) {
      platform::Image read = TestPattern({display_.width + 2, display_.height + 1});
      platform::Image expected = read;
      for (int y = 0; y < display_.height; ++y) {
        for (int x = 0; x < display_.width; ++x) expected.Row(y + 1)[x + 2] = picture.Row(y)[x];
      }
      ASSERT_TRUE(reader.Read(platform::gtk::RootDrawable(), whole, {2, 1}, read)) << w.name << ", read " << read_number;
      EXPECT_EQ(FirstDifference(read, expected), "")
          << w.name << ", read " << read_number << ": into its place and nowhere else";
    }
    EXPECT_EQ(reader.way(), w.way) << "this server shares memory with the tests";
  }

  const platform::Rect areas[] = {
      {-3, -2, 5, 4},                                                                       // over the top-left corner
      {display_.width - 4, display_.height - 3, display_.width + 2, display_.height + 1},  // over the bottom-right
      {100, 50, 117, 61},                                                                   // inside, off the origin
      {display_.width - 1, 10, display_.width + 5, 11},                                     // one pixel on the screen
  };
  for (const platform::Rect& area : areas) {
    platform::Image expected;
    expected.width = area.Width();
    expected.height = area.Height();
    expected.pixels.assign(static_cast<std::size_t>(area.Width()) * area.Height(), 0u);
    for (int y = 0; y < area.Height(); ++y) {
      for (int x = 0; x < area.Width(); ++x) {
        const platform::Point p{area.left + x, area.top + y};
        if (whole.Contains(p)) expected.Row(y)[x] = picture.Row(p.y)[p.x];
      }
    }
    EXPECT_EQ(FirstDifference(platform_->screen.Grab(area), expected), "")
        << "area " << area.left << "," << area.top << " " << area.Width() << "x" << area.Height();
  }
}

}  // namespace
}  // namespace x11_test
