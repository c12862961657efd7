// The screenshot window on a real X server, looked at from outside as the user sees it: a known
// picture on the screen is frozen and shown darkened, a selection dragged with the real pointer
// shows it undarkened, and Escape gives the live screen back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/external_dispatch.h"
#include "capture/capture_dlg.h"
#include "integration/support/temp_folder.h"
#include "integration/x11/screen_pixels.h"
#include "integration/x11/x11_platform.h"
#include "shell/web_popup_dlg.h"
#include "support/child_process.h"

namespace x11_test {
namespace {

using test_support::OutputOf;

using CaptureOnX11Test = DisplayTest;

TEST_F(CaptureOnX11Test, FreezesTheScreenDarkenedShowsTheSelectionAndGivesTheScreenBack) {
  const platform::Size size = display_;
  const platform::Rect whole{0, 0, size.width, size.height};
  // A known picture on the screen, shown by a window of its own under the capture.
  const platform::Image live = TestPattern(size);
  std::unique_ptr<platform::Overlay> picture = platform_->ui.CreateOverlay();
  ASSERT_TRUE(picture);
  picture->PaintImage({0, 0}, live);
  picture->Show();

  test_support::TempFolder folder;
  quenta::CExternalDispatch dispatch(folder.path() + "/", {}, "http://127.0.0.1:1");
  const auto nowhere = [](const std::string&) { return false; };
  quenta::CWebPopupDlg menu(platform_->ui, dispatch, nowhere, "cutmenu");
  quenta::CWebPopupDlg pen_bar(platform_->ui, dispatch, nowhere, "cutmenutool");
  menu.Create();
  pen_bar.Create();
  quenta::CCaptureDlg capture(*platform_, menu, pen_bar, nullptr);
  capture.SetUploadAddress("http://127.0.0.1:1/upload?SS_ID=x");

  const platform::Rect selection{200, 150, 500, 400};
  UiLoop loop(*platform_);
  loop.KeepOffScreen();
  std::string difference;
  std::vector<std::string> failures;
  int stage = 0;
  // Each stage waits until the screen shows what it should, then acts.
  loop.PollEvery(100, [&] {
    const platform::Image seen = ScreenPixels(whole);
    switch (stage) {
      case 0:  // the picture is up
        difference = FirstDifference(seen, live);
        if (!difference.empty()) return;
        capture.StartCapture(false);
        stage = 1;
        break;
      case 1:  // the whole screen darkened
        difference = FirstDifference(seen, Darkened(live));
        if (!difference.empty()) return;
        OutputOf({"xdotool", "mousemove", "200", "150", "mousedown", "1", "mousemove", "350", "300", "mousemove",
                  "500", "400", "mouseup", "1"});
        stage = 2;
        break;
      case 2:  // inside the selection undarkened, far from it still darkened, a handle at its corner
        difference = FirstDifference(Part(seen, selection), Part(live, selection));
        if (!difference.empty()) return;
        if (!FirstDifference(Part(seen, {0, 0, size.width, 100}), Part(Darkened(live), {0, 0, size.width, 100}))
                 .empty()) {
          failures.push_back("the top band is not the darkened frozen screen");
        }
        if (seen.Row(400)[500] != 0xff00eeeeu) failures.push_back("no bottom-right handle at the corner");
        OutputOf({"xdotool", "key", "Escape"});
        stage = 3;
        break;
      case 3:  // the live screen back
        difference = FirstDifference(seen, live);
        if (!difference.empty()) return;
        stage = 4;
        loop.Finish();
        break;
    }
  });
  EXPECT_TRUE(loop.Run()) << "stuck at stage " << stage << ": " << difference;
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_FALSE(capture.active());
}

}  // namespace
}  // namespace x11_test
