// The screenshot window on a real X server, looked at from outside as the user sees it: a known
// picture on the screen is frozen and shown darkened, a selection dragged with the real pointer
// shows it undarkened, and Escape gives the live screen back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/external_dispatch.h"
#include "capture/capture_dlg.h"
#include "integration/support/temp_folder.h"
#include "integration/x11/x11_platform.h"
#include "shell/web_popup_dlg.h"
#include "support/child_process.h"

namespace x11_test {
namespace {

using test_support::OutputOf;

// The screen as another X client reads it: RGB bytes row by row.
class ScreenPicture {
 public:
  static ScreenPicture Read(platform::Size size) {
    return {size, OutputOf({"import", "-window", "root", "-depth", "8", "rgb:-"})};
  }
  bool complete() const { return bytes_.size() == static_cast<std::size_t>(size_.width) * size_.height * 3; }
  // Red, green and blue at p, as one number 0xRRGGBB.
  std::uint32_t At(platform::Point p) const {
    const std::size_t i = (static_cast<std::size_t>(p.y) * size_.width + p.x) * 3;
    return std::uint32_t{static_cast<std::uint8_t>(bytes_[i])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(bytes_[i + 1])} << 8 | static_cast<std::uint8_t>(bytes_[i + 2]);
  }
  platform::Size size() const { return size_; }

 private:
  ScreenPicture(platform::Size size, std::string bytes) : size_(size), bytes_(std::move(bytes)) {}
  platform::Size size_;
  std::string bytes_;
};

// Black at alpha 80 of 255 over a colour.
std::uint32_t DarkenedRgb(std::uint32_t rgb) {
  std::uint32_t dark = 0;
  for (int shift : {16, 8, 0}) dark |= (((rgb >> shift & 0xff) * 175 + 127) / 255) << shift;
  return dark;
}

// A picture whose every pixel tells where it is, so a shifted or mixed-up copy shows.
void PutKnownPictureOnTheRoot(const std::string& folder, platform::Size size) {
  const std::string path = folder + "/known.ppm";
  std::ofstream ppm(path, std::ios::binary);
  ppm << "P6\n" << size.width << " " << size.height << "\n255\n";
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      ppm.put(static_cast<char>(x * 7)).put(static_cast<char>(y * 5)).put(static_cast<char>(x + y));
    }
  }
  ppm.close();
  OutputOf({"display", "-window", "root", path});
}

// Every pixel of the screen inside 'area' (and outside 'except') against what it should show.
int Mismatches(const ScreenPicture& seen, const platform::Rect& area, const platform::Rect& except,
               const std::function<std::uint32_t(platform::Point)>& expected) {
  int wrong = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (except.Contains({x, y})) continue;
      if (seen.At({x, y}) != expected({x, y})) ++wrong;
    }
  }
  return wrong;
}

class CaptureOnX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = X11Platform();
    if (!platform_) GTEST_SKIP() << "needs an X display";
  }

  platform::Platform* platform_ = nullptr;
};

TEST_F(CaptureOnX11Test, FreezesTheScreenDarkenedShowsTheSelectionAndGivesTheScreenBack) {
  test_support::TempFolder folder;
  const platform::Size size = platform_->screen.PrimarySize();
  PutKnownPictureOnTheRoot(folder.path(), size);

  quenta::CExternalDispatch dispatch(folder.path() + "/", {}, "http://127.0.0.1:1");
  const auto nowhere = [](const std::string&) { return false; };
  quenta::CWebPopupDlg menu(platform_->ui, dispatch, nowhere, "cutmenu");
  quenta::CWebPopupDlg pen_bar(platform_->ui, dispatch, nowhere, "cutmenutool");
  menu.Create();
  pen_bar.Create();
  quenta::CCaptureDlg capture(*platform_, menu, pen_bar, nullptr);
  capture.SetUploadAddress("http://127.0.0.1:1/upload?SS_ID=x");

  const platform::Rect whole{0, 0, size.width, size.height};
  const platform::Rect selection{200, 150, 500, 400};
  const platform::Rect nothing{};
  UiLoop loop(*platform_);
  std::vector<std::string> failures;
  ScreenPicture live = ScreenPicture::Read(size);
  ScreenPicture seen = live;
  int stage = 0;
  // Each stage waits until the screen shows what it should, then acts.
  loop.PollEvery(100, [&] {
    seen = ScreenPicture::Read(size);
    if (!seen.complete()) return;
    switch (stage) {
      case 0:  // the live screen, with the loop's own window on it
        live = seen;
        capture.StartCapture(false);
        stage = 1;
        break;
      case 1:  // the whole screen darkened, frozen as it was
        if (Mismatches(seen, whole, nothing, [&](platform::Point p) { return DarkenedRgb(live.At(p)); })) return;
        test_support::OutputOf({"xdotool", "mousemove", "200", "150", "mousedown", "1", "mousemove", "350", "300",
                                "mousemove", "500", "400", "mouseup", "1"});
        stage = 2;
        break;
      case 2:  // inside the selection undarkened; far from it still darkened
        if (Mismatches(seen, selection, nothing, [&](platform::Point p) { return live.At(p); })) return;
        if (Mismatches(seen, {0, 0, size.width, 100}, nothing, [&](platform::Point p) { return DarkenedRgb(live.At(p)); })) {
          failures.push_back("the top band is not the darkened frozen screen");
        }
        if (seen.At({500, 400}) != 0x00eeee) failures.push_back("no bottom-right handle at the corner");
        test_support::OutputOf({"xdotool", "key", "Escape"});
        stage = 3;
        break;
      case 3:  // the live screen back
        if (Mismatches(seen, whole, nothing, [&](platform::Point p) { return live.At(p); })) return;
        stage = 4;
        loop.Finish();
        break;
    }
  });
  const bool finished = loop.Run();
  EXPECT_TRUE(finished) << "stuck at stage " << stage;
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_FALSE(capture.active());
}

}  // namespace
}  // namespace x11_test
