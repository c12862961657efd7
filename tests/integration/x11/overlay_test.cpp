// The screenshot window as a user meets it: over the whole screen, showing exactly the pixels the
// program painted, holding the keyboard and the pointer, with a text box that takes typing, and
// gone without a trace when it is destroyed. The screen is read by other X clients, never through
// the window itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/support/scoped_env.h"
#include "integration/support/temp_folder.h"
#include "integration/x11/screen_pixels.h"
#include "integration/x11/x11_platform.h"
#include "support/child_process.h"

namespace x11_test {
namespace {

using platform::Image;
using platform::Point;
using platform::Rect;
using platform::RgbColour;
using test_support::ChildProcess;
using test_support::OutputOf;

constexpr const char* kOverlayName = "Quenta screenshot";
constexpr unsigned kKeyX = 'x';
// Colours with red in the lowest byte, each channel different, so a swap of red and blue shows.
constexpr RgbColour kBackground = 0x204060;
constexpr RgbColour kInk = 0x10c0f0;
constexpr RgbColour kOtherInk = 0x3080e0;

class Recorder final : public platform::OverlayEvents {
 public:
  void OnMouseDown(platform::MouseButton button, Point at) override { buttons.push_back("down " + Name(button, at)); }
  void OnMouseUp(platform::MouseButton button, Point at) override { buttons.push_back("up " + Name(button, at)); }
  void OnDoubleClick(Point at) override { buttons.push_back("double " + Name(platform::MouseButton::kLeft, at)); }
  void OnMouseMove(Point at) override { moves.push_back(at); }
  void OnKeyDown(unsigned key_symbol) override { keys.push_back(key_symbol); }
  void OnTextChanged(const std::string& text) override { texts.push_back(text); }

  std::size_t KeyCount(unsigned key_symbol) const { return std::count(keys.begin(), keys.end(), key_symbol); }

  std::vector<std::string> buttons;
  std::vector<Point> moves;
  std::vector<unsigned> keys;
  std::vector<std::string> texts;

 private:
  static std::string Name(platform::MouseButton button, Point at) {
    const char* name = button == platform::MouseButton::kLeft    ? "left"
                       : button == platform::MouseButton::kRight ? "right"
                                                                 : "middle";
    return std::string(name) + " " + std::to_string(at.x) + "," + std::to_string(at.y);
  }
};

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += "[" + item + "]";
  return text;
}

class OverlayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    loop_ = std::make_unique<UiLoop>(*platform_);
    loop_->KeepOffScreen();
  }

  std::unique_ptr<platform::Overlay> NewOverlay() {
    std::unique_ptr<platform::Overlay> overlay = platform_->ui.CreateOverlay();
    if (overlay) overlay->SetEvents(&recorder_);
    return overlay;
  }

  Rect WholeScreen() const { return {0, 0, display_.width, display_.height}; }

  // Runs the UI loop until done() holds, doing poke() between looks: an input sent before the
  // window could take it is simply sent again. False when the loop's limit ended the wait.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& poke = {}, int period_ms = 100) {
    loop_->PollEvery(period_ms, [&] {
      if (done()) {
        loop_->Finish();
      } else if (poke) {
        poke();
      }
    });
    return loop_->Run();
  }

  // Empty once the screen shows 'expected' inside 'area'; else how it last differed when the loop's
  // limit ended the wait.
  std::string ScreenDifference(const Rect& area, const Image& expected) {
    std::string difference;
    RunUntil([&] {
      difference = FirstDifference(ScreenPixels(area), expected);
      return difference.empty();
    });
    return difference;
  }

  // Presses Escape until the overlay reports one more: it has the keyboard.
  bool EscapeArrives() {
    const std::size_t before = recorder_.KeyCount(platform::kKeyEscape);
    return RunUntil([&] { return recorder_.KeyCount(platform::kKeyEscape) > before; },
                    [] { OutputOf({"xdotool", "key", "Escape"}); });
  }

  Recorder recorder_;
  std::unique_ptr<UiLoop> loop_;
};

TEST_F(OverlayTest, CoversTheScreenWhileShownAndLeavesItAsItWasWhenDestroyed) {
  test_support::TempFolder folder;
  const std::string trace = folder.path() + "/trace";
  const test_support::ScopedEnv trace_env("QUENTA_TRACE", trace);
  const Rect sample{600, 400, 616, 410};  // bare desktop, away from the test's own window
  const Image before = ScreenPixels(sample);
  ASSERT_EQ(std::count(before.pixels.begin(), before.pixels.end(), platform::OpaquePixel(kInk)), 0)
      << "the desktop must not already show the overlay's colour";

  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->ClientSize(), display_);
  EXPECT_FALSE(overlay->IsVisible()) << "made hidden";
  EXPECT_FALSE(FindWindow(kOverlayName).viewable) << "made hidden";
  overlay->FillRect(kInk, WholeScreen());
  overlay->Show();
  EXPECT_TRUE(overlay->IsVisible());
  WindowInfo shown;
  const auto covered = [&] {
    const Image now = ScreenPixels(sample);
    return std::all_of(now.pixels.begin(), now.pixels.end(),
                       [](std::uint32_t pixel) { return pixel == platform::OpaquePixel(kInk); });
  };
  ASSERT_TRUE(RunUntil([&] {
    shown = FindWindow(kOverlayName);
    return shown.viewable && covered();
  }));
  EXPECT_EQ(shown.rect, WholeScreen()) << "at " << shown.rect.left << "," << shown.rect.top << " "
                                       << shown.rect.Width() << "x" << shown.rect.Height();

  overlay.reset();
  // The program keeps the window's widgets for the next capture, hidden.
  EXPECT_TRUE(RunUntil([&] { return !FindWindow(kOverlayName).viewable; })) << "destroying takes the window away";
  EXPECT_TRUE(RunUntil([&] { return FirstDifference(ScreenPixels(sample), before).empty(); }))
      << "the desktop shows again: " << FirstDifference(ScreenPixels(sample), before);
  const std::string lines = test_support::ReadFile(trace);
  const std::size_t shown_line =
      lines.find("overlay\tshown\t0,0 " + std::to_string(display_.width) + "x" + std::to_string(display_.height) + "\n");
  EXPECT_NE(shown_line, std::string::npos) << lines;
  EXPECT_NE(lines.find("overlay\thidden\n", shown_line), std::string::npos) << "destroying hides: " << lines;
}

// The content as the program paints it and as the screen shows it, compared with what the painting
// rules say: images copied 1:1, exact fills, 1-pixel lines that leave out their end point.
TEST_F(OverlayTest, ScreenShowsExactlyThePaintedPixels) {
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  const Rect area{40, 30, 200, 130};
  Image expected;
  expected.width = area.Width();
  expected.height = area.Height();
  expected.pixels.assign(static_cast<std::size_t>(area.Width()) * area.Height(), platform::OpaquePixel(kBackground));
  const auto expect_pixel = [&](Point p, std::uint32_t pixel) { expected.Row(p.y - area.top)[p.x - area.left] = pixel; };
  overlay->FillRect(kBackground, WholeScreen());

  const Image picture = TestPattern({50, 40});
  const Rect part{5, 4, 45, 36};
  const Point at{50, 40};
  overlay->PaintImage(at, picture, part);
  for (int y = part.top; y < part.bottom; ++y) {
    for (int x = part.left; x < part.right; ++x) expect_pixel({at.x + x - part.left, at.y + y - part.top}, picture.Row(y)[x]);
  }

  const Rect filled{120, 50, 150, 70};
  overlay->FillRect(kInk, filled);
  for (int y = filled.top; y < filled.bottom; ++y) {
    for (int x = filled.left; x < filled.right; ++x) expect_pixel({x, y}, platform::OpaquePixel(kInk));
  }

  const struct {
    const char* fault;
    Point from;
    Point to;
  } lines[] = {
      {"rightwards: the end point stays the background's", {60, 100}, {70, 100}},
      {"leftwards: painted from its start, not from its end", {90, 104}, {80, 104}},
      {"downwards", {100, 90}, {100, 110}},
      {"upwards", {110, 120}, {110, 100}},
  };
  for (const auto& line : lines) {
    overlay->Line(kOtherInk, 1, line.from, line.to);
    const Point step{line.to.x > line.from.x ? 1 : line.to.x < line.from.x ? -1 : 0,
                     line.to.y > line.from.y ? 1 : line.to.y < line.from.y ? -1 : 0};
    for (Point p = line.from; p != line.to; p = {p.x + step.x, p.y + step.y}) expect_pixel(p, platform::OpaquePixel(kOtherInk));
  }

  EXPECT_EQ(FirstDifference(overlay->ReadPixels(area), expected), "") << "ReadPixels";
  for (const auto& line : lines) {
    EXPECT_EQ(overlay->ReadPixels(Rect::FromOriginSize(line.to, {1, 1})).pixels.at(0), platform::OpaquePixel(kBackground))
        << line.fault;
  }
  overlay->Show();
  EXPECT_EQ(ScreenDifference(area, expected), "") << "the screen";
}

TEST_F(OverlayTest, ReadPixelsGivesZeroOutsideTheWindow) {
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  overlay->FillRect(kInk, WholeScreen());
  const std::uint32_t ink = platform::OpaquePixel(kInk);
  const struct {
    const char* fault;
    Rect area;
    std::vector<std::uint32_t> pixels;
  } cases[] = {
      {"over the top-left corner", {-1, -1, 1, 1}, {0, 0, 0, ink}},
      {"over the bottom-right corner",
       {display_.width - 1, display_.height - 1, display_.width + 1, display_.height + 1},
       {ink, 0, 0, 0}},
      {"wholly beside the window", {display_.width, 0, display_.width + 2, 1}, {0, 0}},
      {"an inverted area is empty", {5, 5, 4, 4}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(overlay->ReadPixels(c.area).pixels, c.pixels) << c.fault;
}

// Outlines, wide lines and text: each stays inside its bounds, and nothing is antialiased, so every
// pixel is either the ink or what was there before.
TEST_F(OverlayTest, ShapesKeepToTheirBoundsAndAreNotBlended) {
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  overlay->FillRect(kBackground, WholeScreen());
  const struct {
    const char* fault;
    std::function<void(platform::Overlay&)> draw;
    Rect bounds;               // nothing painted outside
    std::vector<Point> inked;  // painted for sure
    std::vector<Point> clear;  // left alone for sure
  } shapes[] = {
      {"a rectangle's pen lies inside its bounds",
       [](platform::Overlay& o) { o.RectangleOutline(kInk, 3, {20, 20, 60, 50}); },
       {20, 20, 60, 50},
       {{20, 20}, {59, 49}, {22, 35}, {57, 35}, {40, 22}, {40, 47}},
       {{23, 23}, {56, 46}, {40, 35}}},
      {"an ellipse touches the middle of each side of its bounds",
       [](platform::Overlay& o) { o.EllipseOutline(kInk, 2, {100, 20, 160, 60}); },
       {100, 20, 160, 60},
       {{100, 40}, {159, 40}, {130, 20}, {130, 59}},
       {{130, 40}, {100, 20}, {159, 59}}},
      {"a wide line has round ends around its points",
       [](platform::Overlay& o) { o.Line(kInk, 5, {200, 30}, {260, 50}); },
       {197, 27, 264, 54},
       {{200, 30}, {230, 40}, {259, 50}},
       {{260, 30}, {200, 50}}},
      {"text hangs below and right of its corner",
       [](platform::Overlay& o) { o.Text({300, 20}, "Hg 中", kInk); },
       {300, 20, 380, 45},
       {},
       {{299, 19}}},
  };
  for (const auto& shape : shapes) {
    shape.draw(*overlay);
    const Rect around{shape.bounds.left - 4, shape.bounds.top - 4, shape.bounds.right + 4, shape.bounds.bottom + 4};
    const Image pixels = overlay->ReadPixels(around);
    int inked = 0;
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const std::uint32_t pixel = pixels.Row(y)[x];
        const Point p{around.left + x, around.top + y};
        ASSERT_TRUE(pixel == platform::OpaquePixel(kInk) || pixel == platform::OpaquePixel(kBackground))
            << shape.fault << ": a blended pixel 0x" << std::hex << pixel << std::dec << " at " << p.x << "," << p.y;
        if (pixel != platform::OpaquePixel(kInk)) continue;
        ++inked;
        EXPECT_TRUE(shape.bounds.Contains(p)) << shape.fault << ": painted outside at " << p.x << "," << p.y;
      }
    }
    EXPECT_GT(inked, 0) << shape.fault;
    const auto ink_at = [&](Point p) { return pixels.Row(p.y - around.top)[p.x - around.left] == platform::OpaquePixel(kInk); };
    for (const Point& p : shape.inked) EXPECT_TRUE(ink_at(p)) << shape.fault << ": not painted at " << p.x << "," << p.y;
    for (const Point& p : shape.clear) EXPECT_FALSE(ink_at(p)) << shape.fault << ": painted at " << p.x << "," << p.y;
  }

  const Rect all{0, 0, 400, 80};
  const Image content = overlay->ReadPixels(all);
  overlay->Show();
  EXPECT_EQ(ScreenDifference(all, content), "") << "the screen shows the content";
}

// Escape reaches the program while the overlay shows, whichever window has the focus and also while
// the text box has the keyboard; other keys reach it only while the box is hidden.
TEST_F(OverlayTest, KeyboardIsTheOverlaysAndEscapeAlwaysArrives) {
  std::unique_ptr<platform::Window> other = platform_->ui.CreateWindow(TestWindow("takes the focus"));
  other->Show();
  ASSERT_TRUE(RunUntil([] { return FindWindow("takes the focus").viewable; }));
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  overlay->Show();
  EXPECT_TRUE(EscapeArrives());
  // As a popup of the program activated during a capture does.
  OutputOf({"xdotool", "search", "--name", "takes the focus", "windowfocus"});
  EXPECT_TRUE(EscapeArrives()) << "another window of the program took the focus";

  const std::size_t x_before = recorder_.KeyCount(kKeyX);
  EXPECT_TRUE(RunUntil([&] { return recorder_.KeyCount(kKeyX) > x_before; }, [] { OutputOf({"xdotool", "key", "x"}); }))
      << "keys reach the program while there is no text box";

  overlay->ShowTextBox({100, 100, 300, 160}, kInk);
  const std::size_t x_with_box = recorder_.KeyCount(kKeyX);
  EXPECT_TRUE(EscapeArrives()) << "the text box has the keyboard";
  EXPECT_TRUE(RunUntil([&] { return !recorder_.texts.empty(); }, [] { OutputOf({"xdotool", "key", "x"}); }));
  EXPECT_EQ(recorder_.KeyCount(kKeyX), x_with_box) << "the text box's keys are its own";
  overlay->Hide();
}

// The hot key that starts a capture holds the keyboard until it is released; a key pressed before
// that must still reach the window shown on the hot key.
TEST_F(OverlayTest, TakesTheKeyboardFromTheHotKeyStillHeld) {
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  bool shown = false;
  ASSERT_TRUE(platform_->hot_key.Register(9, {.alt = true, .letter = 'k'}, [&](int) {
    overlay->Show();
    shown = true;
  }));
  OutputOf({"xdotool", "keydown", "alt+k"});
  const bool pressed = RunUntil([&] { return shown; });
  // Sent once: a grab that waits for the hot key's release lets this one go to another window.
  if (pressed) OutputOf({"xdotool", "key", "Escape"});
  const bool arrived = pressed && RunUntil([&] { return recorder_.KeyCount(platform::kKeyEscape) > 0; });
  OutputOf({"xdotool", "keyup", "alt+k"});
  platform_->hot_key.Unregister(9);
  ASSERT_TRUE(pressed) << "the hot key did not arrive";
  EXPECT_TRUE(arrived) << "Escape pressed while the hot key was held went elsewhere";
}

// The frozen screen shows darkened the moment the window maps, before the program has painted it,
// and its pixels are the screen's as they were at the freeze, also after the screen has changed.
TEST_F(OverlayTest, FrozenScreenShowsDarkenedAtOnceAndKeepsItsPixels) {
  const Image picture = TestPattern(display_);
  std::unique_ptr<platform::Overlay> shows_picture = NewOverlay();
  ASSERT_TRUE(shows_picture);
  shows_picture->PaintImage({0, 0}, picture);
  shows_picture->Show();
  const Rect sample{300, 200, 340, 230};
  ASSERT_TRUE(RunUntil([&] { return FirstDifference(ScreenPixels(sample), Part(picture, sample)).empty(); }));

  std::unique_ptr<platform::Overlay> frozen = NewOverlay();
  ASSERT_TRUE(frozen);
  frozen->Freeze(80);
  shows_picture.reset();  // the live screen changes after the freeze
  frozen->Show();
  const Image darkened = Darkened(Part(picture, sample));
  // Read before the UI loop runs again, so before the toolkit draws the (black) content over it;
  // showing takes the pointer with a round trip, so the server has mapped the window by now.
  EXPECT_EQ(FirstDifference(ScreenPixels(sample), darkened), "") << "the frozen screen shows darkened at once";
  EXPECT_EQ(FirstDifference(frozen->FrozenPixels(), picture), "") << "the pixels are the screen's at the freeze";
  frozen->Hide();
}

TEST_F(OverlayTest, TextBoxTakesTypedLinesOverTheContent) {
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  overlay->FillRect(kBackground, WholeScreen());
  overlay->Show();
  ASSERT_TRUE(EscapeArrives());
  const Rect box{100, 100, 300, 160};
  overlay->ShowTextBox(box, kInk);
  EXPECT_TRUE(recorder_.texts.empty()) << "showing the box empty is not the user's change";
  const std::size_t keys_before = recorder_.keys.size();
  // One command, so that the keys arrive in order.
  OutputOf({"xdotool", "key", "a", "b", "Return", "c"});
  EXPECT_TRUE(RunUntil([&] { return !recorder_.texts.empty() && recorder_.texts.back() == "ab\nc"; }))
      << Joined(recorder_.texts);
  EXPECT_EQ(recorder_.keys.size(), keys_before) << "typed keys are the box's alone";

  // The box has no background of its own: the content shows around the text, which is in the
  // box's colour, unblended.
  const auto shows = [&](std::uint32_t pixel) {
    const Image on_screen = ScreenPixels(box);
    return std::count(on_screen.pixels.begin(), on_screen.pixels.end(), pixel) > 0;
  };
  EXPECT_TRUE(RunUntil([&] { return shows(platform::OpaquePixel(kInk)); })) << "the text shows in its colour";
  EXPECT_EQ(ScreenPixels(Rect::FromOriginSize({box.right - 10, box.bottom - 10}, {10, 10})).pixels,
            std::vector<std::uint32_t>(100, platform::OpaquePixel(kBackground)))
      << "the content shows through the box";

  overlay->ShowTextBox(box, kOtherInk);
  EXPECT_EQ(recorder_.texts.back(), "ab\nc") << "emptying the box is not the user's change";
  OutputOf({"xdotool", "type", "z"});
  EXPECT_TRUE(RunUntil([&] { return recorder_.texts.back() != "ab\nc"; }));
  EXPECT_EQ(recorder_.texts.back(), "z") << "shown again, the box starts empty";
  EXPECT_TRUE(RunUntil([&] { return shows(platform::OpaquePixel(kOtherInk)) && !shows(platform::OpaquePixel(kInk)); }))
      << "the text takes the new colour";

  overlay->HideTextBox();
  const std::size_t x_before = recorder_.KeyCount(kKeyX);
  EXPECT_TRUE(RunUntil([&] { return recorder_.KeyCount(kKeyX) > x_before; }, [] { OutputOf({"xdotool", "key", "x"}); }))
      << "hidden, the box gives the keyboard back";
}

TEST_F(OverlayTest, ClicksArriveAsTheClientExpectsThem) {
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  overlay->Show();
  ASSERT_TRUE(EscapeArrives()) << "the pointer is grabbed with the keyboard";

  // Apart, two clicks are two clicks, however quick.
  OutputOf({"xdotool", "mousemove", "200", "150", "click", "1", "mousemove", "220", "150", "click", "1", "mousemove",
            "240", "150", "click", "3"});
  EXPECT_TRUE(RunUntil([&] { return recorder_.buttons.size() >= 6; }));
  EXPECT_EQ(recorder_.buttons, (std::vector<std::string>{"down left 200,150", "up left 200,150", "down left 220,150",
                                                         "up left 220,150", "down right 240,150", "up right 240,150"}));
  ASSERT_FALSE(recorder_.moves.empty());
  EXPECT_EQ(recorder_.moves.back(), (Point{240, 150})) << "the pointer's moves arrive in client points";

  // On the spot, the second press is the double click. A machine too busy to click twice within
  // the desktop's double-click time gives two plain clicks: the pair is clicked again, after longer
  // than that time, so that no press pairs with one of the try before.
  recorder_.buttons.clear();
  const auto has_double = [&] {
    return std::find(recorder_.buttons.begin(), recorder_.buttons.end(), "double left 300,200") != recorder_.buttons.end();
  };
  EXPECT_TRUE(RunUntil(has_double, [] { OutputOf({"xdotool", "mousemove", "300", "200", "click", "--repeat", "2", "1"}); },
                       1500));
  ASSERT_GE(recorder_.buttons.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(recorder_.buttons.end() - 4, recorder_.buttons.end()),
            (std::vector<std::string>{"down left 300,200", "up left 300,200", "double left 300,200", "up left 300,200"}))
      << Joined(recorder_.buttons);
}

class ClickCounter final : public platform::WindowEvents {
 public:
  void OnMouseDown(platform::MouseButton, Point) override { ++downs; }
  int downs = 0;
};

// The program's own popup over a selection (its menu) is shown after the overlay has grabbed the
// pointer, and still gets its clicks.
TEST_F(OverlayTest, ProgramsPopupShownOverItGetsItsClicks) {
  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  overlay->Show();
  ASSERT_TRUE(EscapeArrives()) << "the pointer is grabbed with the keyboard";
  platform::WindowSetup menu_setup;
  menu_setup.title = "menu over the selection";
  menu_setup.size = {120, 60};
  menu_setup.popup = true;
  std::unique_ptr<platform::Window> menu = platform_->ui.CreateWindow(menu_setup);
  ClickCounter menu_clicks;
  menu->SetEvents(&menu_clicks);
  menu->SetRect({500, 300, 620, 360});
  menu->SetTopmost(true);
  menu->Show();
  ASSERT_TRUE(RunUntil([] { return FindWindow("menu over the selection").viewable; }));
  EXPECT_TRUE(RunUntil([&] { return menu_clicks.downs > 0; },
                       [] { OutputOf({"xdotool", "mousemove", "560", "330", "click", "1"}); }));
  EXPECT_EQ(recorder_.buttons, std::vector<std::string>{}) << "the overlay under the menu got the click";
  menu->SetEvents(nullptr);
}

// Under a window manager: the overlay covers what is on the screen, and the program's topmost popup
// shown over a selection afterwards comes above it, while the keyboard stays with the overlay.
TEST_F(OverlayTest, TopmostPopupShownLaterComesAboveIt) {
  if (OutputOf({"sh", "-c", "command -v openbox"}).empty()) GTEST_SKIP() << "needs openbox, a window manager";
  // A window on the screen first, then the window manager, which takes it over as it starts: a
  // window that asks to be mapped while the window manager starts can be left unmapped for good on
  // a busy machine. Once it has its frame, the window manager is running.
  std::unique_ptr<platform::Window> under = platform_->ui.CreateWindow(TestWindow("under the capture"));
  under->Show();
  ASSERT_TRUE(RunUntil([] { return FindWindow("under the capture").viewable; }));
  ChildProcess window_manager({"openbox", "--sm-disable"});
  ASSERT_TRUE(RunUntil([] { return InAFrame("under the capture") && FindWindow("under the capture").viewable; }));

  std::unique_ptr<platform::Overlay> overlay = NewOverlay();
  ASSERT_TRUE(overlay);
  overlay->Show();
  ASSERT_TRUE(EscapeArrives());
  platform::WindowSetup menu_setup;
  menu_setup.title = "over the capture";
  menu_setup.size = {120, 60};
  menu_setup.popup = true;
  std::unique_ptr<platform::Window> menu = platform_->ui.CreateWindow(menu_setup);
  menu->SetTopmost(true);
  menu->Show();

  std::vector<std::vector<std::string>> stack;
  const auto position = [&](const std::string& name) { return StackPosition(stack, name); };
  EXPECT_TRUE(RunUntil([&] {
    stack = StackFromTop();
    return FindWindow("over the capture").viewable && position("over the capture") >= 0 &&
           position("over the capture") < position(kOverlayName) && position(kOverlayName) < position("under the capture");
  })) << "from the top: popup " << position("over the capture") << ", overlay " << position(kOverlayName)
      << ", window shown before " << position("under the capture");
  EXPECT_TRUE(EscapeArrives()) << "with the popup shown, the keyboard is still the overlay's";
}

}  // namespace
}  // namespace x11_test
