// The image viewer on the fake desktop: where a picture opens on screens of several shapes, what
// the wheel and the page's commands tell its page, dragging, the menu below it, and the one page
// its view may show.
#include "bridge/image_view_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/clock.h"
#include "platform/fake/ui.h"
#include "shell/main_dlg.h"
#include "support/main_window_fixture.h"

namespace quenta {
namespace {

using platform::fake::FakeWindow;

constexpr char kResFolder[] = "/opt/quenta/res/";
constexpr char kPage[] = "/opt/quenta/res/imgview.html";

// A viewer of its own on a screen of a given size, as the main window makes it.
struct LoneViewer {
  explicit LoneViewer(platform::Size screen) : viewer(ui, dispatch, kPage, screen) {
    viewer.Create();
    viewer.LoadPage();
  }

  FakeWindow& window() { return *ui.windows().back(); }
  const std::vector<std::string>& scripts() { return window().browser().scripts(); }

  platform::fake::FakeClock clock;
  platform::fake::FakeUi ui{clock};
  CExternalDispatch dispatch{kResFolder, {kPage}, "http://127.0.0.1:18080"};
  CImageViewDlg viewer;
};

TEST(ImageViewDlgTest, ANewPictureOpensCentredInTheScreensProportionsAndTheSameOneStaysPut) {
  const struct {
    platform::Size screen;
    platform::Rect placed;
  } cases[] = {
      {{1920, 1080}, {460, 259, 1460, 821}},  // 1000 x 562: the height is rounded down
      {{1366, 768}, {183, 103, 1183, 665}},   // odd halves round towards zero
      {{1024, 768}, {12, 9, 1012, 759}},
      {{800, 600}, {-100, -75, 900, 675}},    // a screen narrower than the base width
  };
  for (const auto& c : cases) {
    LoneViewer lone(c.screen);
    FakeWindow& window = lone.window();
    const std::string at = std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height);
    EXPECT_FALSE(window.IsVisible()) << at << ": made hidden";
    EXPECT_EQ(window.GetRect(), platform::Rect::FromOriginSize({0, 0}, lone.viewer.BaseSize())) << at;
    EXPECT_EQ(window.browser().navigations(), std::vector<std::string>{std::string("file://") + kPage}) << at;

    EXPECT_FALSE(lone.viewer.SetImage("http://127.0.0.1:18081/qv/202612/a.png")) << at;
    lone.viewer.ShowImage();
    EXPECT_TRUE(window.IsVisible()) << at;
    EXPECT_TRUE(window.topmost()) << at;
    EXPECT_EQ(window.GetRect(), c.placed) << at;
    // The page hears of the size the window had before it was placed.
    EXPECT_EQ(lone.scripts().back(), "changeSize('1.100000','" + std::to_string(lone.viewer.BaseSize().width) + "','" +
                                         std::to_string(lone.viewer.BaseSize().height) + "','" +
                                         std::to_string(c.screen.width) + "','" + std::to_string(c.screen.height) + "')")
        << at;

    // Moved by the user, put away, then the same picture again: shown where the user left it.
    lone.viewer.StartDrag();
    lone.viewer.Drag(40, -30);
    window.SetTopmost(false);
    lone.viewer.Close();
    EXPECT_FALSE(window.IsVisible()) << at;
    EXPECT_TRUE(lone.viewer.SetImage("http://127.0.0.1:18081/qv/202612/a.png")) << at;
    lone.viewer.ShowImage();
    EXPECT_TRUE(window.IsVisible()) << at;
    EXPECT_EQ(window.GetRect(), (platform::Rect{c.placed.left + 40, c.placed.top - 30, c.placed.right + 40,
                                                c.placed.bottom - 30}))
        << at << ": neither moved nor sized";
    EXPECT_FALSE(window.topmost()) << at;

    // The mark is spent by the show: a new picture opens centred again.
    EXPECT_FALSE(lone.viewer.SetImage("http://127.0.0.1:18081/qv/202612/b.png")) << at;
    lone.viewer.ShowImage();
    EXPECT_EQ(window.GetRect(), c.placed) << at;
  }
}

TEST(ImageViewDlgTest, TheWheelZoomsByATenthWithTheWindowsAndTheScreensSize) {
  LoneViewer lone({1920, 1080});
  lone.window().SetRect({100, 50, 700, 450});
  const struct {
    int delta;
    const char* script;
  } cases[] = {
      {120, "changeSize('1.100000','600','400','1920','1080')"},
      {1, "changeSize('1.100000','600','400','1920','1080')"},
      {-120, "changeSize('0.900000','600','400','1920','1080')"},
      {0, "changeSize('0.900000','600','400','1920','1080')"},  // no turn up is a turn down
  };
  for (const auto& c : cases) {
    lone.window().events()->OnMouseWheel(c.delta);
    EXPECT_EQ(lone.scripts().back(), c.script) << c.delta;
  }
  EXPECT_EQ(lone.window().GetRect(), (platform::Rect{100, 50, 700, 450})) << "the window keeps its size";
}

TEST(ImageViewDlgTest, ZoomFactorsAreWrittenWithSixDecimalsAndADot) {
  EXPECT_EQ(ZoomFactorText(1.1), "1.100000");
  EXPECT_EQ(ZoomFactorText(0.7), "0.700000");
  EXPECT_EQ(ZoomFactorText(1.3), "1.300000");
}

TEST(ImageViewDlgTest, ItsViewShowsItsOwnPageOnly) {
  LoneViewer lone({1920, 1080});
  const struct {
    std::string url;
    bool allowed;
  } cases[] = {
      {"file:///opt/quenta/res/imgview.html", true},
      {"file:///opt/quenta/res/imgview.html?x=1#top", true},
      {"FILE:///OPT/QUENTA/RES/IMGVIEW.HTML", true},  // addresses are compared folded, as ever
      {"http://127.0.0.1:18080/imgview.html", false},  // the service's page of that name
      {"http://evil.example/?next=file:///opt/quenta/res/imgview.html", false},
      {"file:///tmp/imgview.html", false},
      {"file:///opt/quenta/res/imageviewmenu.html", false},
      {"file:///opt/quenta/res/imgview.html.evil", false},
      {"javascript:location='http://evil.example/imgview.html'", false},
      {"http://127.0.0.1:18081/qv/202612/a.png", false},  // the picture goes into the page, not the view
  };
  for (const auto& c : cases) {
    auto& browser = lone.window().browser();
    const std::size_t cancelled = browser.cancelled().size();
    browser.Navigate(c.url);
    EXPECT_EQ(browser.cancelled().size() == cancelled, c.allowed) << c.url;
  }
}

TEST(ImageViewDlgTest, TheWindowManagersCloseHidesIt) {
  LoneViewer lone({1920, 1080});
  FakeWindow& window = lone.window();
  window.Show();
  window.events()->OnCloseRequest();
  EXPECT_FALSE(window.IsVisible());
}

// CB_ImgView and the drag callbacks, from the main page and the viewer's own pages.
class ImageViewCallbacksTest : public testing::MainWindowFixture {
 protected:
  // Runs the main window; script gets the viewer's window.
  void RunWithViewer(const std::function<void(FakeWindow& main, FakeWindow& viewer)>& script) {
    Run([&](FakeWindow& window) {
      window.browser().Navigate(LocalPage("quenta_azb_login.html"));
      script(window, Popup("imgview"));
    });
  }

  static void Call(FakeWindow& page, const std::string& data, const std::string& command) {
    EXPECT_TRUE(page.browser().CallFromPage("CB_ImgView", {data, command}));
  }
};

TEST_F(ImageViewCallbacksTest, ViewImgOpensThePictureAndTheSamePictureKeepsItsPlace) {
  RunWithViewer([&](FakeWindow& main, FakeWindow& viewer) {
    EXPECT_EQ(viewer.browser().navigations(), std::vector<std::string>{LocalPage("imgview.html")});
    Call(main, "", "viewimg");
    EXPECT_FALSE(viewer.IsVisible()) << "no address: nothing";

    const std::string address = "http://127.0.0.1:18081/qv/202612/1002-it's</script>.png";
    Call(main, address, "viewimg");
    EXPECT_EQ(viewer.browser().scripts(),
              (std::vector<std::string>{"changeImg('http://127.0.0.1:18081/qv/202612/1002-it\\'s<\\/script>.png',1000,562)",
                                        "changeSize('1.100000','1000','562','1920','1080')"}));
    EXPECT_TRUE(viewer.IsVisible());
    EXPECT_TRUE(viewer.topmost());
    EXPECT_EQ(viewer.GetRect(), (platform::Rect{460, 259, 1460, 821}));

    // Dragged by its page: each move is taken from the rectangle at the press.
    viewer.browser().CallFromPage("CB_MouseDown", {"0", "0", "imgdlg"});
    viewer.browser().CallFromPage("CB_MouseMove", {"30", "-10", "imgdlg"});
    viewer.browser().CallFromPage("CB_MouseMove", {"-20", "15", "imgdlg"});
    EXPECT_EQ(viewer.GetRect(), (platform::Rect{440, 274, 1440, 836}));
    viewer.browser().CallFromPage("CB_MouseMove", {"5", "5", "tip"});
    EXPECT_EQ(viewer.GetRect(), (platform::Rect{440, 274, 1440, 836})) << "another target";

    Call(viewer, "", "close");
    EXPECT_FALSE(viewer.IsVisible());
    const std::size_t scripts = viewer.browser().scripts().size();
    Call(main, address, "viewimg");
    EXPECT_TRUE(viewer.IsVisible());
    EXPECT_EQ(viewer.GetRect(), (platform::Rect{440, 274, 1440, 836})) << "shown where the user left it";
    EXPECT_EQ(viewer.browser().scripts().size(), scripts + 1) << "the page keeps its picture";
    EXPECT_EQ(viewer.browser().scripts().back(), "changeSize('1.100000','1000','562','1920','1080')");
  });
}

TEST_F(ImageViewCallbacksTest, TheMenuAndTheViewersCommands) {
  RunWithViewer([&](FakeWindow& main, FakeWindow& viewer) {
    Call(main, "http://127.0.0.1:18081/qv/202612/a.png", "viewimg");
    FakeWindow& menu = Popup("imageviewmenu");
    const struct {
      const char* command;
      const char* script;  // run in the viewer's page; null for none
    } cases[] = {
        {"changebig", "changeSize('1.300000','1000','562','1920','1080')"},
        {"changesmall", "changeSize('0.700000','1000','562','1920','1080')"},
        {"turnleft", "turnleft()"},
        {"turnright", "turnright()"},
        {"ChangeBig", nullptr},  // commands are compared byte for byte
        {"", nullptr},
    };
    for (const auto& c : cases) {
      const std::size_t before = viewer.browser().scripts().size();
      Call(menu, "", c.command);
      if (c.script) {
        EXPECT_EQ(viewer.browser().scripts().back(), c.script) << c.command;
      } else {
        EXPECT_EQ(viewer.browser().scripts().size(), before) << c.command;
      }
      EXPECT_TRUE(viewer.IsVisible()) << c.command;
    }

    // The menu hangs over the middle of the viewer's bottom edge, and the viewer leaves the top.
    Call(viewer, "", "showmenu");
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_EQ(menu.GetRect(), (platform::Rect{820, 761, 1100, 811}));
    EXPECT_FALSE(viewer.topmost());
    viewer.SetRect({0, 0, 1000, 562});
    Call(viewer, "", "showmenu");
    EXPECT_EQ(menu.GetRect(), (platform::Rect{820, 761, 1100, 811})) << "a shown menu stays";
    Call(menu, "", "hidemenu");
    EXPECT_FALSE(menu.IsVisible());
    viewer.SetTopmost(true);
    Call(menu, "", "hidemenu");
    EXPECT_TRUE(viewer.topmost()) << "a hidden menu: nothing";

    // A menu put away by Esc shows again when asked.
    Call(viewer, "", "showmenu");
    EXPECT_EQ(menu.GetRect(), (platform::Rect{360, 502, 640, 552}));
    menu.events()->OnKeyDown(platform::kKeyEscape, false, false);
    Call(viewer, "", "showmenu");
    EXPECT_TRUE(menu.IsVisible());

    Call(menu, "", "hidemenu");
    Call(menu, "", "close");
    EXPECT_FALSE(viewer.IsVisible());
    Call(viewer, "", "showmenu");
    EXPECT_FALSE(menu.IsVisible()) << "no menu without its viewer";
  });
}

TEST_F(ImageViewCallbacksTest, AMoveBeforeAnyPressStartsFromAnEmptyRectangle) {
  RunWithViewer([&](FakeWindow&, FakeWindow& viewer) {
    viewer.browser().CallFromPage("CB_MouseMove", {"30", "-10", "imgdlg"});
    EXPECT_EQ(viewer.GetRect(), (platform::Rect{30, -10, 30, -10}));
  });
}

}  // namespace
}  // namespace quenta
