#include "capture/frozen_screen.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

// Black at alpha 80 of 255 over the screen: each channel keeps 175/255 of itself, to the nearest.
TEST(FrozenScreenTest, DarkensEachChannelByTheConstantAlpha) {
  const struct {
    int channel;
    int expected;
  } cases[] = {
      {0, 0},      // black stays black
      {255, 175},  // white goes to 175, not 174 (truncating) or 176
      {1, 1},      // 0.69 rounds up
      {128, 88},   // 87.8
      {200, 137},  // 137.25
      {3, 2},      // 2.06
  };
  for (const auto& c : cases) EXPECT_EQ(DarkenedChannel(static_cast<std::uint8_t>(c.channel)), c.expected) << c.channel;

  // Every channel value in every channel's place: the whole picture follows the one-channel rule.
  platform::Image all{256, 3, {}};
  for (std::uint32_t place : {16u, 8u, 0u}) {
    for (std::uint32_t c = 0; c < 256; ++c) all.pixels.push_back(0xff000000u | c << place);
  }
  platform::Image all_dark;
  DarkenInto(all, {0, 0, 256, 3}, all_dark);
  for (std::size_t i = 0; i < all.pixels.size(); ++i) {
    const std::uint32_t place = 16 - 8 * static_cast<std::uint32_t>(i / 256);
    const std::uint32_t expected = 0xff000000u | std::uint32_t{DarkenedChannel(static_cast<std::uint8_t>(i % 256))} << place;
    ASSERT_EQ(all_dark.pixels[i], expected) << i;
  }

  // Into the storage of the bigger picture before: only the new part is left in it.
  const platform::Image picture{2, 1, {0xffff8000u, 0xff0a141eu}};
  platform::Image& dark = all_dark;
  DarkenInto(picture, {0, 0, 2, 1}, dark);
  EXPECT_EQ(dark.width, 2);
  EXPECT_EQ(dark.height, 1);
  // Red, green and blue each on its own; alpha is kept.
  EXPECT_EQ(dark.pixels, (std::vector<std::uint32_t>{0xffaf5800u, 0xff070e15u}));
}

TEST(FrozenScreenTest, CutOutLeavesWhatLiesOffThePictureEmpty) {
  platform::Image picture{4, 3, {}};
  for (std::uint32_t i = 0; i < 12; ++i) picture.pixels.push_back(0xff000000u | (i + 1));
  const struct {
    platform::Rect area;
    std::vector<std::uint32_t> expected;  // low bytes: 1..12 row by row, 0 off the picture
  } cases[] = {
      {{1, 1, 3, 2}, {6, 7}},
      {{-1, -1, 1, 1}, {0, 0, 0, 1}},            // moved up and left off the screen
      {{3, 2, 5, 3}, {12, 0}},                   // and down and right
      {{5, 0, 6, 1}, {0}},                       // wholly off
      {{0, 0, 0, 0}, {}},                        // empty
  };
  for (const auto& c : cases) {
    const platform::Image part = CutOut(picture, c.area);
    EXPECT_EQ(part.width, c.area.Width());
    std::vector<std::uint32_t> low;
    for (std::uint32_t p : part.pixels) low.push_back(p & 0xffffffu);
    EXPECT_EQ(low, c.expected) << c.area.left << "," << c.area.top;
  }
}

}  // namespace
}  // namespace quenta
