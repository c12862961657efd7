// The image viewer on a real X server with its real page: it opens centred at its size as another
// X client sees it, shows the picture, and a wheel turned over it with the real pointer reaches
// the page's zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/callback_handler.h"
#include "bridge/external_dispatch.h"
#include "bridge/image_view_dlg.h"
#include "integration/x11/screen_pixels.h"
#include "integration/x11/x11_platform.h"
#include "support/child_process.h"

namespace x11_test {
namespace {

using test_support::OutputOf;

// The page answers the test through the one callback channel every page has.
class PageReports final : public quenta::CCallbackHandler {
 public:
  void ImgView(const std::string& data, const std::string& command) override {
    if (command == "report") reports.push_back(data);
  }
  std::vector<std::string> reports;
};

using ImageViewerOnX11Test = DisplayTest;

TEST_F(ImageViewerOnX11Test, OpensCentredShowsThePictureAndTheWheelZoomsIt) {
  const std::string res = QUENTA_RES_DIR;
  const std::string page = res + "imgview.html";
  quenta::CExternalDispatch dispatch(res, {page}, "http://127.0.0.1:1");
  PageReports page_reports;
  dispatch.SetHandler(&page_reports);
  quenta::CImageViewDlg viewer(platform_->ui, dispatch, page, display_);
  viewer.Create();
  viewer.LoadPage();
  const platform::Size size = viewer.BaseSize();
  const platform::Rect expected = platform::Rect::FromOriginSize(
      {(display_.width - size.width) / 2, (display_.height - size.height) / 2}, size);

  UiLoop loop(*platform_);
  loop.KeepOffScreen();
  // The page's zoom and whether it shows the picture, asked for by the test and reported back.
  const auto ask_zoom = [&] {
    viewer.RunScript("window.external.CB_ImgView(view.zoom.toFixed(4) + (picture.hidden ? ' hidden' : ' shown'), "
                     "'report')");
  };
  const auto last_report = [&] { return page_reports.reports.empty() ? "" : page_reports.reports.back(); };
  int stage = 0;
  WindowInfo seen;
  loop.PollEvery(100, [&] {
    switch (stage) {
      case 0:  // the page is there
        if (viewer.browser().CurrentUrl().empty()) return;
        viewer.ViewImage(res + "img/avatar.png");
        stage = 1;
        break;
      case 1:  // on the screen where it was placed, the picture loaded
        seen = FindWindow("imgview");
        if (!seen.viewable || seen.rect != expected) return;
        ask_zoom();
        if (last_report() != "1.1000 shown") return;  // opening told the page of one step up
        OutputOf({"xdotool", "mousemove", std::to_string(expected.left + 100), std::to_string(expected.top + 100),
                  "click", "4"});
        stage = 2;
        break;
      case 2:  // one notch up: another tenth
        ask_zoom();
        if (last_report() != "1.2100 shown") return;
        OutputOf({"xdotool", "click", "5"});
        stage = 3;
        break;
      case 3:  // one notch down: nine tenths of it
        ask_zoom();
        if (last_report() != "1.0890 shown") return;
        stage = 4;
        loop.Finish();
        break;
    }
  });
  EXPECT_TRUE(loop.Run()) << "stuck at stage " << stage << "; the window at " << seen.rect.left << ","
                          << seen.rect.top << " " << seen.rect.Width() << "x" << seen.rect.Height()
                          << "; the page's zoom " << last_report();
  EXPECT_EQ(seen.rect, expected);
  dispatch.SetHandler(nullptr);
}

}  // namespace
}  // namespace x11_test
