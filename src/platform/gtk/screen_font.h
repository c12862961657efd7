// The screenshot font: 10 points of AR PL UMing CN at 96 dpi, without antialiasing, the same for
// the text drawn into a capture and for the text box the user types it in.
#pragma once

#include <string>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _cairo_font_options cairo_font_options_t;

namespace platform::gtk {

// Both are made once per process and live as long as it.
const PangoFontDescription* ScreenFont();
const cairo_font_options_t* ScreenFontOptions();

// The font as CSS declarations, for a widget that takes its font from its style.
std::string ScreenFontCss();

}  // namespace platform::gtk
