#include "capture/selection_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace quenta {
namespace {

using S = CaptureStep;
using platform::Point;
using platform::Rect;

enum class Ev { kDown, kMove, kUp, kRight, kEscape, kEnter, kFinish, kQuit, kTool, kTextTool, kErase };
struct E {
  Ev ev;
  Point p{};
};

CaptureSteps Apply(CaptureSelection& c, const E& e) {
  switch (e.ev) {
    case Ev::kDown: return c.LeftDown(e.p);
    case Ev::kMove: return c.MouseMove(e.p);
    case Ev::kUp: return c.LeftUp();
    case Ev::kRight: return c.RightUp();
    case Ev::kEscape: return c.KeyDown(CaptureKey::kEscape);
    case Ev::kEnter: return c.KeyDown(CaptureKey::kEnter);
    case Ev::kFinish: return c.Finish();
    case Ev::kQuit: return c.Quit();
    case Ev::kTool: c.EnterDrawingMode(false); return {};
    case Ev::kTextTool: c.EnterDrawingMode(true); return {};
    case Ev::kErase: return c.EraseBackground();
  }
  return {};
}

// The steps of the last event.
CaptureSteps Replay(CaptureSelection& c, const std::vector<E>& events) {
  CaptureSteps last;
  for (const E& e : events) last = Apply(c, e);
  return last;
}

// A started capture whose screen is frozen.
CaptureSelection Started(bool menu = true, bool from_hot_key = false) {
  CaptureSelection c;
  if (!menu) c.ApplySetting("menu", 0);
  c.Start(from_hot_key, true);
  c.EraseBackground();
  return c;
}

constexpr Rect kSel{100, 200, 300, 260};
// Dragging out kSel.
const std::vector<E> kSelect = {{Ev::kDown, {100, 200}}, {Ev::kMove, {300, 260}}, {Ev::kUp}};

std::vector<E> Then(std::vector<E> first, const std::vector<E>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

TEST(CaptureSelectionTest, StartsOnlyWhenLoggedInIdleAndWithoutSelection) {
  const struct {
    bool logged_in;
    bool already_started;
    bool from_hot_key;
    int hide;
    CaptureSteps expected;
  } cases[] = {
      {true, false, false, 0, {S::kLeaveTopmost, S::kGrabScreen, S::kShowWindow}},
      // the page asked to hide the main window first
      {true, false, false, 1, {S::kLeaveTopmost, S::kHideMainWindow, S::kGrabScreen, S::kShowWindow}},
      // the hot key never hides the main window
      {true, false, true, 1, {S::kLeaveTopmost, S::kGrabScreen, S::kShowWindow}},
      {false, false, true, 0, {}},  // not logged in: refused without a word
      {true, true, true, 0, {}},    // a capture is running
  };
  for (const auto& c : cases) {
    CaptureSelection sel;
    sel.ApplySetting("hide", c.hide);
    if (c.already_started) sel.Start(false, true);
    EXPECT_EQ(sel.Start(c.from_hot_key, c.logged_in), c.expected);
    EXPECT_EQ(sel.active(), c.logged_in);
    // A refused start leaves the running capture's origin alone.
    EXPECT_EQ(sel.from_hot_key(), c.from_hot_key && !c.expected.empty());
  }
  // A selection still there (the capture finishing) refuses too.
  CaptureSelection finishing = Started();
  Replay(finishing, kSelect);
  ASSERT_FALSE(finishing.Finish().empty());
  EXPECT_TRUE(finishing.Start(false, true).empty());
}

TEST(CaptureSelectionTest, FreezesOnTheFirstEraseAfterEachStart) {
  CaptureSelection c;
  c.Start(false, true);
  const CaptureSteps freeze{S::kFreeze};
  const CaptureSteps draw{S::kDrawSelection};
  const struct {
    std::vector<E> events;
    CaptureSteps expected;
  } cases[] = {
      {{{Ev::kErase}}, freeze},                  // the first erase freezes
      {{{Ev::kErase}}, draw},                    // later ones draw the selection
      {{{Ev::kQuit}, {Ev::kErase}}, draw},       // quitting alone does not ask for a freeze...
  };
  for (const auto& row : cases) EXPECT_EQ(Replay(c, row.events), row.expected);
  c.Start(true, true);
  EXPECT_EQ(c.EraseBackground(), freeze);  // ...the next start does
}

TEST(CaptureSelectionTest, DragsOutASelection) {
  const struct {
    bool menu;
    std::vector<E> events;
    CaptureSteps last;
    SelState state;
    Rect rect;
  } cases[] = {
      {true, kSelect, {S::kShowToolbar, S::kDrawSelection}, SelState::kSelected, kSel},
      // dragged up and left: stored in order
      {true, {{Ev::kDown, {300, 260}}, {Ev::kMove, {100, 200}}, {Ev::kUp}},
       {S::kShowToolbar, S::kDrawSelection}, SelState::kSelected, kSel},
      // still dragging: the far corner follows, unordered until release
      {true, {{Ev::kDown, {300, 260}}, {Ev::kMove, {100, 200}}}, {S::kDrawSelection}, SelState::kDragging,
       {300, 260, 100, 200}},
      // a press without movement: no selection, the 1 x 1 frame and the toolbar at that spot
      {true, {{Ev::kDown, {10, 10}}, {Ev::kUp}}, {S::kShowToolbar, S::kDrawSelection}, SelState::kNone,
       {10, 10, 11, 11}},
      // ...and the next press starts a new one
      {true, {{Ev::kDown, {10, 10}}, {Ev::kUp}, {Ev::kDown, {50, 50}}, {Ev::kMove, {80, 90}}, {Ev::kUp}},
       {S::kShowToolbar, S::kDrawSelection}, SelState::kSelected, {50, 50, 80, 90}},
      // the menu switched off: no toolbar
      {false, kSelect, {S::kDrawSelection}, SelState::kSelected, kSel},
      // a press outside a finished selection does not start another
      {true, Then(kSelect, {{Ev::kMove, {500, 500}}, {Ev::kDown, {500, 500}}, {Ev::kMove, {600, 600}}}),
       {}, SelState::kSelected, kSel},
  };
  for (const auto& c : cases) {
    CaptureSelection sel = Started(c.menu);
    EXPECT_EQ(Replay(sel, c.events), c.last);
    EXPECT_EQ(sel.sel_state(), c.state);
    EXPECT_EQ(sel.rect(), c.rect);
  }
  // Before a start nothing reacts.
  CaptureSelection idle;
  EXPECT_EQ(Replay(idle, kSelect), CaptureSteps{});
  EXPECT_EQ(idle.rect(), kNoSelection);
}

TEST(CaptureSelectionTest, MovesTheSelectionGrabbedInside) {
  const struct {
    bool menu;
    std::vector<E> events;
    CaptureSteps last;
    Rect rect;
  } cases[] = {
      {true, {{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}, {Ev::kMove, {160, 200}}},
       {S::kHideToolbar, S::kDrawSelection}, {110, 180, 310, 240}},
      // released: the toolbar comes back at the new place
      {true, {{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}, {Ev::kMove, {160, 200}}, {Ev::kUp}},
       {S::kShowToolbar}, {110, 180, 310, 240}},
      {false, {{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}, {Ev::kMove, {160, 200}}, {Ev::kUp}},
       {}, {110, 180, 310, 240}},
      // off the screen, full size; the pointer first left the old place, so the toolbar is put
      // back before it is hidden for the move
      {true, {{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}, {Ev::kMove, {-100, 220}}},
       {S::kHideToolbar, S::kShowToolbar, S::kHideToolbar, S::kDrawSelection}, {-150, 200, 50, 260}},
      // a press inside with no move since the selection was made: inside is not known yet
      {true, {{Ev::kDown, {150, 220}}, {Ev::kMove, {160, 200}}}, {}, kSel},
  };
  for (const auto& c : cases) {
    CaptureSelection sel = Started(c.menu);
    Replay(sel, kSelect);
    EXPECT_EQ(Replay(sel, c.events), c.last);
    EXPECT_EQ(sel.rect(), c.rect);
    EXPECT_EQ(sel.sel_state(), SelState::kSelected);
  }
}

TEST(CaptureSelectionTest, ResizesByEachHandleAndTurnsOver) {
  const struct {
    Point grab;
    SelectionHandle handle;
    std::vector<Point> drag;
    Rect rect;
  } cases[] = {
      {{97, 197}, SelectionHandle::kTopLeft, {{120, 210}}, {120, 210, 300, 260}},
      {{97, 197}, SelectionHandle::kTopLeft, {{350, 280}}, {300, 260, 350, 280}},  // turned over
      // turned over and back: the opposite corner is the saved one, not the turned rectangle's
      {{97, 197}, SelectionHandle::kTopLeft, {{350, 280}, {120, 210}}, {120, 210, 300, 260}},
      {{199, 197}, SelectionHandle::kTopMiddle, {{10, 150}}, {100, 150, 300, 260}},
      {{301, 201}, SelectionHandle::kTopRight, {{320, 190}}, {100, 190, 320, 260}},
      {{301, 230}, SelectionHandle::kRightMiddle, {{40, 230}}, {40, 200, 100, 260}},  // turned over
      {{301, 261}, SelectionHandle::kBottomRight, {{310, 270}}, {100, 200, 310, 270}},
      {{199, 261}, SelectionHandle::kBottomMiddle, {{0, 150}}, {100, 150, 300, 200}},  // turned over
      {{97, 261}, SelectionHandle::kBottomLeft, {{90, 270}}, {90, 200, 300, 270}},
      {{98, 230}, SelectionHandle::kLeftMiddle, {{110, 0}}, {110, 200, 300, 260}},
      {{500, 500}, SelectionHandle::kNone, {{110, 0}}, kSel},  // pressed on no handle: nothing
  };
  for (const auto& c : cases) {
    CaptureSelection sel = Started();
    Replay(sel, kSelect);
    sel.MouseMove(c.grab);
    EXPECT_EQ(sel.handle(), c.handle);
    sel.LeftDown(c.grab);
    EXPECT_EQ(sel.resizing(), c.handle != SelectionHandle::kNone);
    CaptureSteps last;
    for (Point p : c.drag) last = sel.MouseMove(p);
    const CaptureSteps redraw{S::kHideToolbar, S::kDrawSelection};
    EXPECT_EQ(last, c.handle == SelectionHandle::kNone ? CaptureSteps{} : redraw);
    EXPECT_EQ(sel.rect(), c.rect);
    // The handle stays the dragged one while the rectangle turns over.
    EXPECT_EQ(sel.handle(), c.handle);
    // A resize does not bring the toolbar back on release.
    EXPECT_EQ(sel.LeftUp(), CaptureSteps{});
    EXPECT_FALSE(sel.resizing());
  }
}

TEST(CaptureSelectionTest, PutsTheToolbarBackWhenThePointerLeaves) {
  const struct {
    bool menu;
    std::vector<E> events;
    CaptureSteps last;
  } cases[] = {
      {true, {{Ev::kMove, {150, 220}}}, {}},                                  // entering shows nothing
      {true, {{Ev::kMove, {150, 220}}, {Ev::kMove, {50, 50}}}, {S::kHideToolbar, S::kShowToolbar}},
      {true, {{Ev::kMove, {150, 220}}, {Ev::kMove, {300, 220}}}, {S::kHideToolbar, S::kShowToolbar}},  // R is outside
      {true, {{Ev::kMove, {50, 50}}, {Ev::kMove, {60, 60}}}, {}},              // outside to outside
      {false, {{Ev::kMove, {150, 220}}, {Ev::kMove, {50, 50}}}, {}},           // menu off
  };
  for (const auto& c : cases) {
    CaptureSelection sel = Started(c.menu);
    Replay(sel, kSelect);
    EXPECT_EQ(Replay(sel, c.events), c.last);
  }
}

// Event sequences that bring a started capture into each of its states.
struct NamedState {
  const char* name;
  bool start;
  std::vector<E> events;
};
std::vector<NamedState> EveryState() {
  return {
      {"not started", false, {}},
      {"waiting for freeze", true, {}},
      {"no selection", true, {{Ev::kErase}}},
      {"dragging", true, {{Ev::kErase}, {Ev::kDown, {100, 200}}, {Ev::kMove, {300, 260}}}},
      {"selected", true, Then({{Ev::kErase}}, kSelect)},
      {"moving", true, Then(Then({{Ev::kErase}}, kSelect), {{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}})},
      {"resizing", true, Then(Then({{Ev::kErase}}, kSelect), {{Ev::kMove, {97, 197}}, {Ev::kDown, {97, 197}}})},
      {"drawing", true, Then(Then({{Ev::kErase}}, kSelect), {{Ev::kTool}})},
      {"entering text", true,
       Then(Then({{Ev::kErase}}, kSelect), {{Ev::kTextTool}, {Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}})},
  };
}

TEST(CaptureSelectionTest, RightClickClearsASelectionElseQuits) {
  const CaptureSteps quit{S::kQuitCapture, S::kRepaintDesktop};
  const CaptureSteps clear{S::kClearSelection};
  const struct {
    const char* state;
    CaptureSteps expected;
  } expectations[] = {
      {"not started", quit}, {"waiting for freeze", quit}, {"no selection", quit},
      {"dragging", quit},    // no selection finished yet
      {"selected", clear},   {"moving", clear}, {"resizing", clear}, {"drawing", clear},
      {"entering text", clear},
  };
  const std::vector<NamedState> states = EveryState();
  ASSERT_EQ(states.size(), std::size(expectations));
  for (std::size_t i = 0; i < states.size(); ++i) {
    ASSERT_STREQ(states[i].name, expectations[i].state);
    CaptureSelection sel;
    if (states[i].start) sel.Start(false, true);
    Replay(sel, states[i].events);
    const CaptureSteps got = sel.RightUp();
    EXPECT_EQ(got, expectations[i].expected) << states[i].name;
    const bool cleared = got == clear;
    // A clear keeps the capture going on the frozen screen; a quit ends it.
    EXPECT_EQ(sel.active(), cleared) << states[i].name;
    EXPECT_EQ(sel.sel_state(), SelState::kNone);
    EXPECT_EQ(sel.rect(), kNoSelection);
    EXPECT_FALSE(sel.drawing_mode() || sel.moving() || sel.resizing() || sel.inside_selection());
    EXPECT_EQ(sel.handle(), SelectionHandle::kNone);
    // The second right click quits.
    EXPECT_EQ(sel.RightUp(), quit) << states[i].name;
    EXPECT_FALSE(sel.active());
  }
}

TEST(CaptureSelectionTest, EscapeQuitsInEveryStateAndEnterNeverCloses) {
  for (const NamedState& state : EveryState()) {
    for (CaptureKey key : {CaptureKey::kEscape, CaptureKey::kEnter, CaptureKey::kOther}) {
      CaptureSelection sel;
      if (state.start) sel.Start(false, true);
      Replay(sel, state.events);
      const bool was_active = sel.active();
      const SelState was_state = sel.sel_state();
      const Rect was_rect = sel.rect();
      const CaptureSteps got = sel.KeyDown(key);
      if (key == CaptureKey::kEscape) {
        EXPECT_EQ(got, (CaptureSteps{S::kQuitCapture, S::kRepaintDesktop})) << state.name;
        EXPECT_FALSE(sel.active());
        EXPECT_EQ(sel.sel_state(), SelState::kNone);
        EXPECT_EQ(sel.rect(), kNoSelection);
      } else {
        // Enter and the other keys are the text box's: nothing of the capture changes.
        EXPECT_EQ(got, CaptureSteps{}) << state.name;
        EXPECT_EQ(sel.active(), was_active);
        EXPECT_EQ(sel.sel_state(), was_state);
        EXPECT_EQ(sel.rect(), was_rect);
      }
    }
  }
}

TEST(CaptureSelectionTest, FinishesOnlyAFinishedSelectionOnce) {
  const CaptureSteps finish{S::kHideToolbar, S::kFinishCapture};
  const struct {
    std::vector<E> events;
    CaptureSteps last;
  } cases[] = {
      {{{Ev::kFinish}}, {}},                                                     // no selection
      {{{Ev::kDown, {100, 200}}, {Ev::kMove, {300, 260}}, {Ev::kFinish}}, {}},  // still dragging
      {{{Ev::kDown, {10, 10}}, {Ev::kUp}, {Ev::kFinish}}, {}},                  // a press without movement
      {Then(kSelect, {{Ev::kFinish}}), finish},
      {Then(kSelect, {{Ev::kTool}, {Ev::kFinish}}), finish},                      // in drawing mode too
      {Then(kSelect, {{Ev::kFinish}, {Ev::kFinish}}), {}},                        // "ok" twice: once
      {Then(kSelect, {{Ev::kRight}, {Ev::kFinish}}), {}},                         // cleared
  };
  for (const auto& c : cases) {
    CaptureSelection sel = Started();
    EXPECT_EQ(Replay(sel, c.events), c.last);
  }
  // The output still reads the selection and its origin, then ends the capture.
  CaptureSelection sel = Started(true, true);
  Replay(sel, Then(kSelect, {{Ev::kFinish}}));
  EXPECT_EQ(sel.rect(), kSel);
  EXPECT_TRUE(sel.from_hot_key());
  EXPECT_EQ(sel.Quit(), CaptureSteps{S::kQuitCapture});
  EXPECT_EQ(sel.rect(), kNoSelection);
  EXPECT_FALSE(sel.Start(false, true).empty());  // a new capture may start
}

TEST(CaptureSelectionTest, KeepsTheOriginAcrossAClearButNotAQuit) {
  const struct {
    bool from_hot_key;
    std::vector<E> events;
    bool expected;
  } cases[] = {
      {true, Then(kSelect, {{Ev::kRight}}), true},                 // cleared: still the hot key's
      {true, Then(Then(kSelect, {{Ev::kRight}}), kSelect), true},  // and for the next selection
      {false, Then(kSelect, {{Ev::kRight}}), false},               // a page capture stays one
      {true, Then(kSelect, {{Ev::kEscape}}), false},               // quit: no capture, no origin
      {true, {{Ev::kRight}}, false},                               // right click without selection quits
  };
  for (const auto& c : cases) {
    CaptureSelection sel = Started(true, c.from_hot_key);
    Replay(sel, c.events);
    EXPECT_EQ(sel.from_hot_key(), c.expected);
  }
}

TEST(CaptureSelectionTest, DrawingModeNeitherMovesNorResizes) {
  const struct {
    std::vector<E> events;
    CaptureSteps last;
  } cases[] = {
      {{{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}}, {S::kDrawingPress}},  // a press inside draws
      {{{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}, {Ev::kMove, {160, 200}}}, {S::kDrawingMove}},
      {{{Ev::kMove, {150, 220}}, {Ev::kDown, {150, 220}}, {Ev::kUp}}, {S::kDrawingRelease}},  // no toolbar
      {{{Ev::kMove, {97, 197}}, {Ev::kDown, {97, 197}}, {Ev::kMove, {120, 210}}}, {S::kDrawingMove}},
      // leaving the selection still puts the toolbar back, then the drawing sees the move
      {{{Ev::kMove, {150, 220}}, {Ev::kMove, {50, 50}}}, {S::kHideToolbar, S::kShowToolbar, S::kDrawingMove}},
  };
  for (const auto& c : cases) {
    CaptureSelection sel = Started();
    Replay(sel, Then(kSelect, {{Ev::kTool}}));
    EXPECT_EQ(Replay(sel, c.events), c.last);
    EXPECT_EQ(sel.rect(), kSel);
    EXPECT_FALSE(sel.moving());
    EXPECT_FALSE(sel.resizing());
  }
  // A handle under the pointer when the tool was chosen neither resizes nor keeps its cursor.
  CaptureSelection sel = Started();
  Replay(sel, Then(kSelect, {{Ev::kMove, {301, 261}}}));
  ASSERT_EQ(sel.handle(), SelectionHandle::kBottomRight);
  sel.EnterDrawingMode(false);
  EXPECT_EQ(sel.Cursor().cursor, CaptureCursor::kOwnArrow);
  EXPECT_EQ(sel.LeftDown({301, 261}), CaptureSteps{});
  EXPECT_FALSE(sel.resizing());
}

}  // namespace
}  // namespace quenta
