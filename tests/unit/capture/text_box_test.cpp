#include "capture/text_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenta {
namespace {

TEST(TextLines, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem) {
  const struct {
    const char* text;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"", {""}},                    // an empty box still has its one line
      {"ab", {"ab"}},                // no line feed: one line
      {"a\nb", {"a", "b"}},          // split at the line feed
      {"a\r\nb\r\n", {"a", "b", ""}},  // CR LF pairs, and the empty line after the last one
      {"a\rb", {"a\rb"}},            // a carriage return alone is not a line end
      {"\n\n", {"", "", ""}},        // empty lines are counted
  };
  for (const auto& c : cases) EXPECT_EQ(TextLines(c.text), c.lines) << c.text;
}

TEST(TextColumns, CountsWideCharactersTwice) {
  const struct {
    const char* line;
    int columns;
  } cases[] = {
      {"", 0},          {"abc", 3},     // one cell a byte for ASCII
      {"宋体", 4},       // CJK ideographs are two cells, not three bytes or one character
      {"é", 1},         // a two-byte letter is one cell
      {"ａ", 2},         // full-width forms are wide
      {"한", 2},         // Hangul syllables are wide
      {"a宋b", 4},       // mixed
      {"\xE5\xAE", 1},  // a cut-off character counts once, without reading past the end
  };
  for (const auto& c : cases) EXPECT_EQ(TextColumns(c.line), c.columns) << c.line;
}

TEST(TextBox, GrowsWithTheTextButNotOutOfTheSelection) {
  const platform::Rect selection{100, 100, 400, 300};
  const struct {
    platform::Point press;
    std::vector<const char*> typed;  // the box's text after each change
    platform::Rect expected;
  } cases[] = {
      {{200, 200}, {"a", "ab"}, {195, 192, 243, 232}},             // 20 a line plus 20, 12 a cell plus 24
      {{200, 200}, {"a", "a\n", "a\nb"}, {195, 192, 231, 252}},    // a second line adds 20
      {{200, 200}, {"a", "a\nb", "a"}, {195, 192, 231, 232}},      // a removed line gives its height back
      {{200, 200}, {"a", "abc", "a"}, {195, 192, 255, 232}},       // the width never narrows while typing
      {{200, 200}, {"宋体"}, {195, 192, 267, 232}},                 // two cells per ideograph
      {{100, 100}, {"a"}, {95, 92, 131, 132}},                     // at the top-left corner: grows normally
      {{200, 267}, {"a"}, {195, 259, 231, 299}},                   // the bottom ends one row inside
      {{200, 268}, {"a"}, {195, 260, 231, 280}},                   // it would end on the bottom edge: no taller
      {{368, 200}, {"a"}, {363, 192, 399, 232}},                   // the right ends one column inside
      {{369, 200}, {"a"}, {364, 192, 388, 232}},                   // it would end on the right edge: no wider
      // Typed at the right: stops at the last whole cell that fits and stays there.
      {{300, 200}, {"a", "ab", "abc", "abcd", "abcde", "abcdef", "abcdefg", "abcdefgh"}, {295, 192, 391, 232}},
      // Five lines pasted at once would end below the selection: the box does not jump out of it.
      {{200, 200}, {"1\n2\n3\n4\n5"}, {195, 192, 231, 212}},
  };
  for (const auto& c : cases) {
    TextBox box;
    box.Begin(c.press);
    for (const char* text : c.typed) box.TextChanged(text, selection);
    EXPECT_EQ(box.rect(), c.expected) << c.press.x << "," << c.press.y << " " << c.typed.back();
    EXPECT_EQ(box.text(), c.typed.back());
  }
}

TEST(TextBox, EndingAnEntryKeepsTheTextAndStartsTheNextBoxEmptyAndSmall) {
  const platform::Rect selection{100, 100, 400, 300};
  TextBox box;
  box.Begin({300, 275});
  EXPECT_TRUE(box.entering());
  box.TextChanged("abcdef", selection);
  ASSERT_EQ(box.rect(), (platform::Rect{295, 267, 391, 287}));  // widened, one line high beside the bottom
  box.Reset();
  EXPECT_FALSE(box.entering());
  EXPECT_EQ(box.text(), "abcdef");                              // still there to be drawn
  EXPECT_EQ(box.rect(), (platform::Rect{295, 267, 319, 287}));  // back to empty size, even beside the edge

  box.Begin({150, 150});
  EXPECT_EQ(box.text(), "");                              // the old text is gone once a new one begins
  EXPECT_EQ(box.rect(), (platform::Rect{145, 142, 169, 162}));
  box.TextChanged("ab", selection);
  EXPECT_EQ(box.rect(), (platform::Rect{145, 142, 193, 182}));  // widened again from a fresh longest line
}

}  // namespace
}  // namespace quenta
