#include "platform/gtk/screen_font.h"

#include <cairo.h>
#include <pango/pango.h>

#include <cstdio>

namespace platform::gtk {

namespace {

constexpr const char* kFamily = "AR PL UMing CN";
constexpr double kPoints = 10;
constexpr double kDotsPerInch = 96;

// The size in pixels, so that the desktop's own resolution setting cannot change it.
constexpr double PixelSize() { return kPoints * kDotsPerInch / 72; }

}  // namespace

const PangoFontDescription* ScreenFont() {
  static PangoFontDescription* const font = [] {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family_static(description, kFamily);
    pango_font_description_set_absolute_size(description, PixelSize() * PANGO_SCALE);
    return description;
  }();
  return font;
}

const cairo_font_options_t* ScreenFontOptions() {
  static cairo_font_options_t* const options = [] {
    cairo_font_options_t* made = cairo_font_options_create();
    cairo_font_options_set_antialias(made, CAIRO_ANTIALIAS_NONE);
    return made;
  }();
  return options;
}

std::string ScreenFontCss() {
  char size[32];
  std::snprintf(size, sizeof size, "%.4fpx", PixelSize());
  return std::string("font-family: \"") + kFamily + "\"; font-size: " + size + ";";
}

}  // namespace platform::gtk
