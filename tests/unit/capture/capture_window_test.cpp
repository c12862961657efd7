// The screenshot window as the user meets it on the fake desktop: started from the page or the hot
// key, what it shows around and inside the selection, the menus beside it, drawing, undo, text,
// clearing and quitting. The pixels are the fake window's content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/frozen_screen.h"
#include "capture/selection_drawing.h"
#include "capture/selection_toolbar.h"
#include "platform/fake/fake_platform.h"
#include "support/main_window_fixture.h"

namespace quenta {
namespace {

using platform::MouseButton;
using platform::Point;
using platform::Rect;
using platform::fake::FakeOverlay;
using platform::fake::FakeWindow;
using platform::fake::OverlayDrawing;

constexpr const char* kUploadAddress = "http://127.0.0.1:18080/member/ajax_fileupload.php?source=-50&SS_ID=abc";
// The colour the overlay shows in the selection's corner handle blocks, in the form
// Overlay().Pixel returns.
constexpr std::uint32_t kCyan = 0xff00eeeeu;

// Drives the capture overlay through its fake events and works out the pixels the tests expect, so
// the checks compare what the window shows with what the fake screen held.
class CaptureWindowTest : public testing::MainWindowFixture {
 public:
  // The main window up, its user logged in.
  void RunLoggedIn(const std::function<void(FakeWindow&)>& script) {
    Run([&](FakeWindow& window) {
      // Setting the upload address is all this adds to Run. The first test relies on a plain Run
      // starting nothing, and on this run starting a capture.
      dlg_->capture().SetUploadAddress(kUploadAddress);
      script(window);
    });
  }

  // Every overlay check goes through here, so a capture that never started shows up as a test
  // failure with a message.
  FakeOverlay& Overlay() {
    FakeOverlay* overlay = instance_.ui.overlay();
    if (!overlay) ADD_FAILURE() << "no capture window";
    return *overlay;
  }

  // The midpoint move gives the press one move before the end point, so the drag has a path and
  // not a jump. For (300,200) to (500,300) it passes (400,250); integer division rounds odd sums
  // down.
  void Drag(Point from, Point to) {
    platform::OverlayEvents& events = *Overlay().events();
    events.OnMouseDown(MouseButton::kLeft, from);
    events.OnMouseMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
    events.OnMouseMove(to);
    events.OnMouseUp(MouseButton::kLeft, to);
  }

  // What the fake screen shows at p, undarkened and darkened.
  std::uint32_t Live(Point p) const { return instance_.screen.Grab({p.x, p.y, p.x + 1, p.y + 1}).pixels[0]; }
  // One pixel darkened exactly as DarkenedScreen does it, so the expected value outside the
  // selection always follows DarkenInto.
  std::uint32_t Dimmed(Point p) const {
    return DarkenedScreen({p.x, p.y, p.x + 1, p.y + 1}).pixels[0];
  }
  // The grab is darkened into an image anchored at the origin with the area's size. Area
  // {300,200,500,350} becomes destination {0,0,200,150}.
  platform::Image DarkenedScreen(const Rect& area) const {
    platform::Image dark;
    DarkenInto(instance_.screen.Grab(area), {0, 0, area.Width(), area.Height()}, dark);
    return dark;
  }

  // The page's draw call: value is the pen width and colour is "r,g,b". By ClassifyDrawCall, tool
  // numbers up to 9 choose a tool, 11 sets the pen, and 12 and 13 show and hide the pen bar.
  void PageDraws(FakeWindow& window, int value, const std::string& colour, int tool) {
    window.browser().CallFromPage("CB_CutPicDraw", {std::to_string(value), colour, std::to_string(tool)});
  }
};

// Before the upload address is set, neither the page nor the hot key opens an overlay. After it is
// set, the page starts a capture, later starts are ignored while it runs, and a hot-key start
// after Escape is marked as such.
TEST_F(CaptureWindowTest, StartsFromThePageOrTheHotKeyOnlyForALoggedInUserAndOnlyOnce) {
  Run([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    world_.hot_key.Press();
    EXPECT_EQ(instance_.ui.overlays_made(), 0) << "nobody is logged in: nothing starts";
  });
  // A fresh main window, so the logged-in run starts without the first run's state.
  dlg_ = MakeMainWindow(instance_, util_);
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    ASSERT_TRUE(instance_.ui.overlay());
    EXPECT_TRUE(Overlay().IsVisible());
    EXPECT_FALSE(dlg_->capture().selection().from_hot_key());
    world_.hot_key.Press();
    window.browser().CallFromPage("CB_CutPic", {});
    // overlays_made counts every overlay ever created, so the ignored hot key and page call would
    // each have raised it.
    EXPECT_EQ(instance_.ui.overlays_made(), 1) << "a second start while one runs does nothing";
    Overlay().events()->OnKeyDown(platform::kKeyEscape);
    EXPECT_FALSE(dlg_->capture().active());
    // Ending the capture only hides the overlay; it is destroyed in the pending work, so it is
    // still there until RunPending.
    instance_.ui.RunPending();
    EXPECT_EQ(instance_.ui.overlay(), nullptr) << "the window ends with the capture";

    world_.hot_key.Press();
    ASSERT_TRUE(instance_.ui.overlay());
    EXPECT_TRUE(dlg_->capture().selection().from_hot_key());
  });
}

TEST_F(CaptureWindowTest, ShowsTheWholeScreenDarkenedAtOnce) {
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    const platform::Size size = Overlay().ClientSize();
    EXPECT_EQ(size, platform::fake::FakeScreen::kSize) << "the window covers the primary screen";
    const Rect whole{0, 0, size.width, size.height};
    // Before any selection, the overlay's content is the whole grab darkened with kDarkeningAlpha.
    EXPECT_EQ(Overlay().frozen_shade(), kDarkeningAlpha) << "the window shows the frozen screen darkened as it maps";
    EXPECT_EQ(Overlay().content().pixels, DarkenedScreen(whole).pixels);
    EXPECT_EQ(Overlay().cursor(), platform::OverlayCursor::kOwnArrow);
  });
}

TEST_F(CaptureWindowTest, PageCaptureHidesTheMainWindowFirstWhenThePageAsks) {
  for (const bool hide : {false, true}) {
    dlg_ = MakeMainWindow(instance_, util_);
    RunLoggedIn([&](FakeWindow& window) {
      window.Show();
      // The page sets the option with "1" or "0"; the capture reads it only for page starts.
      window.browser().CallFromPage("CB_CutSet", {"hide", hide ? "1" : "0"});
      const std::size_t sleeps = instance_.clock.Sleeps().size();
      window.browser().CallFromPage("CB_CutPic", {});
      EXPECT_EQ(window.IsVisible(), !hide);
      // Hiding adds exactly one sleep, of 200, before the capture opens; not hiding adds none.
      EXPECT_EQ(instance_.clock.Sleeps().size(), sleeps + (hide ? 1 : 0));
      if (hide) {
        EXPECT_EQ(instance_.clock.Sleeps().back(), 200);
      }
      Overlay().events()->OnKeyDown(platform::kKeyEscape);
      window.Show();
      world_.hot_key.Press();
      EXPECT_TRUE(window.IsVisible()) << "the hot key's capture never hides it";
      Overlay().events()->OnKeyDown(platform::kKeyEscape);
      // Lets the overlay go before the next loop remakes the main window.
      instance_.ui.RunPending();
    });
  }
}

TEST_F(CaptureWindowTest, SelectionShowsTheFrozenScreenWithFrameHandlesLabelAndMenu) {
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    Drag({300, 200}, {500, 300});
    const Rect selection{300, 200, 500, 300};
    EXPECT_EQ(dlg_->capture().selection().rect(), selection);
    EXPECT_EQ(Overlay().Pixel({300, 200}), Live({300, 200})) << "inside: undarkened";
    EXPECT_EQ(Overlay().Pixel({499, 299}), Live({499, 299}));
    // The selection's right and bottom edges are exclusive, so its last inner pixel is (499,299),
    // and (500,300) is already the handle.
    EXPECT_EQ(Overlay().Pixel({500, 300}), kCyan) << "the bottom-right handle block starts at the corner";
    EXPECT_EQ(Overlay().Pixel({500, 299}), Dimmed({500, 299})) << "and not above it";
    // The top-left handle reaches 4 pixels outside the corner (300,200).
    EXPECT_EQ(Overlay().Pixel({296, 196}), kCyan) << "top-left handle";
    EXPECT_EQ(Overlay().Pixel({290, 250}), Dimmed({290, 250})) << "outside: darkened";
    EXPECT_EQ(Overlay().Pixel({1000, 900}), Dimmed({1000, 900}));

    const auto& drawings = Overlay().drawings();
    ASSERT_FALSE(drawings.empty());
    // The label sits 20 pixels above the top-left corner. Its size is 500-300 by 300-200.
    EXPECT_EQ(drawings.back(),
              (OverlayDrawing{OverlayDrawing::Kind::kText, 0xfafaffu, 0, {300, 180, 300, 180}, "大小: 200 x 100"}));
    // The label is the last drawing. Counting back five from the end reaches the frame's first
    // side, the left one, at x 298 from y 198 to 301.
    EXPECT_EQ(drawings[drawings.size() - 5],
              (OverlayDrawing{OverlayDrawing::Kind::kLine, 0xeeee00u, 1, {298, 198, 298, 301}, ""}))
        << "the frame's first side, 2 pixels outside";

    FakeWindow& menu = Popup("cutmenu");
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_TRUE(menu.topmost());
    // The menu's place comes only from the selection and this second argument, so it moves
    // whenever the selection moves.
    EXPECT_EQ(menu.GetRect(), CaptureToolbarRect(selection, 1080));
  });
}

// Moving leaves no trace of the old selection: what it covered is darkened again, frame and all.
TEST_F(CaptureWindowTest, MovingAndResizingRedrawEverythingTheOldSelectionLeft) {
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    Drag({300, 200}, {500, 300});
    platform::OverlayEvents& events = *Overlay().events();
    events.OnMouseMove({400, 250});  // inside: a press moves
    Drag({400, 250}, {700, 650});
    // The press at (400,250) and the release at (700,650) shift the selection by (+300,+400):
    // {300,200,500,300} becomes {600,600,800,700}.
    EXPECT_EQ(dlg_->capture().selection().rect(), (Rect{600, 600, 800, 700}));
    // The menu is either hidden or moved, and never left at the old selection's place.
    EXPECT_FALSE(Popup("cutmenu").IsVisible() && Popup("cutmenu").GetRect() ==
                                                     CaptureToolbarRect({300, 200, 500, 300}, 1080));
    // Points the old selection drew: its inside, its last pixel, the top-left handle, the frame's
    // left side, and the size label.
    for (const Point old : {Point{300, 200}, Point{499, 299}, Point{296, 196}, Point{298, 250}, Point{320, 185}}) {
      EXPECT_EQ(Overlay().Pixel(old), Dimmed(old)) << old.x << "," << old.y;
    }
    EXPECT_EQ(Overlay().Pixel({600, 600}), Live({600, 600}));

    events.OnMouseMove({802, 702});  // over the bottom-right handle
    EXPECT_EQ(Overlay().cursor(), platform::OverlayCursor::kSizeNwSe);
    // Dragging the bottom-right corner past the fixed top-left (600,600) to (550,550) swaps the
    // corners, so the rectangle is normalised to {550,550,600,600}.
    Drag({802, 702}, {550, 550});  // past the opposite corner: turned over
    EXPECT_EQ(dlg_->capture().selection().rect(), (Rect{550, 550, 600, 600}));
    EXPECT_EQ(Overlay().Pixel({700, 650}), Dimmed({700, 650}));
    EXPECT_EQ(Overlay().Pixel({599, 599}), Live({599, 599}));
  });
}

TEST_F(CaptureWindowTest, RightClickClearsThenQuitsAndTheScreenPicturesGo) {
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    Drag({300, 200}, {500, 300});
    const int menu_loads = Popup("cutmenu").browser().refreshes();
    // With a selection, the first right release only clears it. Only a right release with nothing
    // selected quits.
    Overlay().events()->OnMouseUp(MouseButton::kRight, {400, 250});
    EXPECT_TRUE(dlg_->capture().active()) << "a cleared selection keeps the capture";
    EXPECT_EQ(dlg_->capture().selection().rect(), kNoSelection);
    EXPECT_EQ(Overlay().Pixel({400, 250}), Dimmed({400, 250}));
    EXPECT_EQ(Overlay().Pixel({296, 196}), Dimmed({296, 196}));
    EXPECT_FALSE(Popup("cutmenu").IsVisible());
    EXPECT_EQ(Popup("cutmenu").browser().refreshes(), menu_loads + 1) << "the menu shows no tool chosen";

    Overlay().events()->OnMouseUp(MouseButton::kRight, {400, 250});
    EXPECT_FALSE(dlg_->capture().active());
    EXPECT_FALSE(Overlay().IsVisible());
    // Quitting frees the working picture at once, before the overlay itself goes in RunPending.
    EXPECT_TRUE(dlg_->capture().work_image().pixels.empty());
    instance_.ui.RunPending();
    EXPECT_EQ(instance_.ui.overlay(), nullptr);
  });
}

TEST_F(CaptureWindowTest, EscapeQuitsInEveryStateAlsoFromTheMenuAndEnterNever) {
  const struct {
    const char* state;
    std::function<void(CaptureWindowTest&, FakeWindow&)> reach;
  } cases[] = {
      {"no selection", [](CaptureWindowTest&, FakeWindow&) {}},
      {"dragging", [](CaptureWindowTest& t, FakeWindow&) {
         // The press is never released, so the capture is still in its dragging state when the
         // keys arrive.
         t.Overlay().events()->OnMouseDown(MouseButton::kLeft, {10, 10});
         t.Overlay().events()->OnMouseMove({50, 50});
       }},
      {"selected", [](CaptureWindowTest& t, FakeWindow&) { t.Drag({10, 10}, {200, 200}); }},
      {"entering text", [](CaptureWindowTest& t, FakeWindow& window) {
         t.Drag({10, 10}, {200, 200});
         // Tool 5 is the text tool. The move and press inside the selection open the text box.
         t.PageDraws(window, 1, "255,0,0", 5);
         t.Overlay().events()->OnMouseMove({50, 50});
         t.Overlay().events()->OnMouseDown(MouseButton::kLeft, {50, 50});
         ASSERT_TRUE(t.Overlay().text_box().visible);
       }},
  };
  // Each of the four states is reached on a fresh main window, twice: once with Escape sent to the
  // overlay and once with it sent to the menu.
  for (const bool from_menu : {false, true}) {
    for (const auto& c : cases) {
      dlg_ = MakeMainWindow(instance_, util_);
      RunLoggedIn([&](FakeWindow& window) {
        window.browser().CallFromPage("CB_CutPic", {});
        c.reach(*this, window);
        Overlay().events()->OnKeyDown(0xFF0D);  // Enter
        EXPECT_TRUE(dlg_->capture().active()) << c.state << ": Enter";
        if (from_menu) {
          // The menu's key handler must report Escape as handled, and that alone ends the capture.
          EXPECT_TRUE(Popup("cutmenu").events()->OnKeyDown(platform::kKeyEscape, false, false));
        } else {
          Overlay().events()->OnKeyDown(platform::kKeyEscape);
        }
        EXPECT_FALSE(dlg_->capture().active()) << c.state << (from_menu ? " (menu)" : "");
        EXPECT_FALSE(Overlay().text_box().visible) << c.state;
        EXPECT_FALSE(Popup("cutmenu").IsVisible()) << c.state;
        instance_.ui.RunPending();
        EXPECT_EQ(instance_.ui.overlay(), nullptr) << c.state;
      });
    }
  }
}

// A rectangle drawn, two more strokes, then undone one by one: the selection goes back to each
// earlier picture, and the pen bar heard of the tool once.
TEST_F(CaptureWindowTest, DrawsRectanglesAndUndoesThem) {
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    Drag({300, 200}, {500, 400});
    // The selection as it was before any stroke, which is what the last undo must restore.
    const platform::Image untouched = Overlay().ReadPixels({300, 200, 500, 400});
    PageDraws(window, 3, "0,0,255", 1);
    PageDraws(window, 3, "0,0,255", 1);  // the same tool again: the page is not told twice
    // Choosing a tool tells the pen bar once. The repeated choice of tool 1 adds no second script.
    EXPECT_EQ(Popup("cutmenutool").browser().scripts(), std::vector<std::string>{"initDrawPath(1)"});
    // Tool 11 only sets the pen, green and 2 wide. The rectangle tool stays chosen.
    PageDraws(window, 2, "0,255,0", 11);  // the pen

    Overlay().events()->OnMouseMove({350, 250});
    EXPECT_EQ(Overlay().cursor(), platform::OverlayCursor::kCrossHair);
    Drag({350, 250}, {450, 330});
    // The stroke's corner is painted; one pixel in is still painted (2 wide); two pixels in shows
    // the screen again.
    EXPECT_EQ(Overlay().Pixel({350, 250}), 0xff00ff00u) << "the rectangle in the pen's colour";
    EXPECT_EQ(Overlay().Pixel({351, 251}), 0xff00ff00u) << "2 pixels wide";
    EXPECT_EQ(Overlay().Pixel({352, 252}), Live({352, 252}));
    EXPECT_EQ(dlg_->capture().selection().rect(), (Rect{300, 200, 500, 400})) << "drawing never moves it";
    const platform::Image first = Overlay().ReadPixels({300, 200, 500, 400});
    EXPECT_EQ(dlg_->capture().work_image().pixels, first.pixels) << "the stroke is part of the picture";

    // A second stroke, so the undos can show each step: the first undo gives back the picture
    // after one stroke, and the second the untouched one.
    Drag({320, 220}, {330, 230});
    window.browser().CallFromPage("CB_CutPicAct", {"undo"});
    EXPECT_EQ(Overlay().ReadPixels({300, 200, 500, 400}).pixels, first.pixels);
    window.browser().CallFromPage("CB_CutPicAct", {"undo"});
    EXPECT_EQ(Overlay().ReadPixels({300, 200, 500, 400}).pixels, untouched.pixels);
    window.browser().CallFromPage("CB_CutPicAct", {"undo"});
    // A third undo with nothing left to undo leaves the picture as it is.
    EXPECT_EQ(Overlay().ReadPixels({300, 200, 500, 400}).pixels, untouched.pixels) << "nothing more to undo";
  });
}

// The text tool: the box opens where the user clicked, in the text colour, grows with the text,
// and the next press draws the text where the box was.
TEST_F(CaptureWindowTest, TextGoesIntoABoxAtThePressAndIsDrawnWhenItEnds) {
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    Drag({300, 200}, {700, 500});
    PageDraws(window, 1, "0,0,255", 5);
    // Tool 11 with "0,0,255" sets the text colour, since the text tool is the one chosen.
    PageDraws(window, 1, "0,0,255", 11);
    platform::OverlayEvents& events = *Overlay().events();
    events.OnMouseMove({400, 300});
    EXPECT_EQ(Overlay().cursor(), platform::OverlayCursor::kTextBeam);
    events.OnMouseDown(MouseButton::kLeft, {400, 300});
    events.OnMouseUp(MouseButton::kLeft, {400, 300});
    EXPECT_TRUE(Overlay().text_box().visible);
    // The box opens at the press shifted by (-5,-8): (400,300) gives (395,292).
    EXPECT_EQ(Overlay().text_box().rect.Origin(), (Point{395, 292}));
    EXPECT_EQ(Overlay().text_box().colour, 0xff0000u) << "blue, red in the lowest byte";
    const Rect empty_box = Overlay().text_box().rect;
    events.OnTextChanged("ab\r\nc");
    EXPECT_GT(Overlay().text_box().rect.Height(), empty_box.Height()) << "a second line";
    EXPECT_EQ(Overlay().text_box().rect.Origin(), empty_box.Origin());

    // Cleared so that only what the ending press draws is left to compare.
    Overlay().ClearDrawings();
    events.OnMouseMove({600, 450});
    events.OnMouseDown(MouseButton::kLeft, {600, 450});
    EXPECT_FALSE(Overlay().text_box().visible);
    // Each line of the box is drawn on its own, 20 pixels below the one before: y 292 for "ab" and
    // 312 for "c", the CRLF splitting them.
    const std::vector<OverlayDrawing> text{
        {OverlayDrawing::Kind::kText, 0xff0000u, 0, {395, 292, 395, 292}, "ab"},
        {OverlayDrawing::Kind::kText, 0xff0000u, 0, {395, 312, 395, 312}, "c"},
    };
    EXPECT_EQ(Overlay().drawings(), text);
    EXPECT_EQ(dlg_->capture().annotation().undo_depth(), 1u) << "the press that only ended the text pushes nothing";
  });
}

// "ok" and the double click hand on the selection's picture, marks included, once; the capture ends.
TEST_F(CaptureWindowTest, FinishHandsOnThePictureAndItsOriginThenEnds) {
  for (const bool by_page : {false, true}) {
    dlg_ = MakeMainWindow(instance_, util_);
    std::vector<CapturedPicture> finished;
    dlg_->capture().SetOutput([&](CapturedPicture picture) { finished.push_back(std::move(picture)); });
    RunLoggedIn([&](FakeWindow& window) {
      // A hot-key start, so the finished picture must carry from_hot_key.
      world_.hot_key.Press();
      Drag({300, 200}, {500, 400});
      PageDraws(window, 1, "255,0,0", 1);
      Drag({350, 250}, {450, 330});
      const platform::Image shown = Overlay().ReadPixels({300, 200, 500, 400});
      if (by_page) {
        window.browser().CallFromPage("CB_CutPicAct", {"ok"});
        // The second "ok" comes after the capture has ended and must hand on nothing; the size
        // check below shows it.
        window.browser().CallFromPage("CB_CutPicAct", {"ok"});
      } else {
        Overlay().events()->OnDoubleClick({400, 300});
      }
      ASSERT_EQ(finished.size(), 1u);
      // The handed-on pixels match what the overlay showed inside the selection, stroke included.
      EXPECT_EQ(finished[0].picture.pixels, shown.pixels);
      EXPECT_EQ(finished[0].picture.width, 200);
      EXPECT_TRUE(finished[0].from_hot_key);
      EXPECT_FALSE(dlg_->capture().active());
      EXPECT_FALSE(Popup("cutmenu").IsVisible());
      instance_.ui.RunPending();
      EXPECT_EQ(instance_.ui.overlay(), nullptr);
    });
  }
}

}  // namespace
}  // namespace quenta
