// Pictures written as PNG and read back by cairo's own reader: every pixel as it was.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "integration/support/temp_folder.h"
#include "platform/png_file.h"

namespace {

// Decodes with cairo's own reader, so the check does not depend on the writer under test. If
// loading fails, it returns an image with no size and no pixels, and the comparisons below then
// fail rather than crash.
platform::Image ReadPng(const std::string& path) {
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
  platform::Image image;
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return image;
  // Cairo wants pending drawing flushed before its pixel memory is read directly.
  cairo_surface_flush(surface.get());
  image.width = cairo_image_surface_get_width(surface.get());
  image.height = cairo_image_surface_get_height(surface.get());
  // The product is taken in size_t rather than int; for the 7 by 5 picture it is 35 pixels.
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  // Each row starts at y times cairo's stride, which may be more than width times 4. Only the
  // width times 4 bytes of pixels are taken from each row, e.g. 28 bytes for width 7.
  for (int y = 0; y < image.height; ++y) std::memcpy(image.Row(y), data + y * stride, image.width * 4u);
  return image;
}

TEST(PngFileTest, WritesEveryPixelExactly) {
  const test_support::TempFolder folder;
  platform::Image picture{7, 5, {}};  // an odd width: no row padding to hide behind
  // There are 35 pixels, one for each of 7 times 5. Each has alpha 0xff, because the largest
  // product, 34 times 0x030507 = 0x66AAEE, stays below the top byte. Fully opaque pixels come back
  // unchanged through cairo's premultiplied format.
  for (int i = 0; i < 35; ++i) picture.pixels.push_back(0xff000000u | static_cast<std::uint32_t>(i * 0x030507));
  const std::string path = folder.path() + "/ucut_20130506140322.jpg";

  ASSERT_TRUE(platform::WritePngFile(picture, path));
  const std::string bytes = test_support::ReadFile(path);
  // The first eight bytes must be the PNG signature, so the format follows the content and not the
  // .jpg name.
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << "PNG data under a .jpg name";
  const platform::Image back = ReadPng(path);
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, picture.pixels);
}

TEST(PngFileTest, RefusesWhatItCannotWrite) {
  const test_support::TempFolder folder;
  const platform::Image one{1, 1, {0xff102030u}};
  EXPECT_FALSE(platform::WritePngFile(one, folder.path() + "/no/such/folder/a.jpg"));
  EXPECT_FALSE(platform::WritePngFile({}, folder.path() + "/empty.jpg")) << "no pixels";
  // Two by two needs four pixels; one is given.
  EXPECT_FALSE(platform::WritePngFile({2, 2, {0xff000000u}}, folder.path() + "/short.jpg")) << "fewer pixels than its size";
}

}  // namespace
