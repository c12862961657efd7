#include "platform/gtk/overlay_text_box.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/screen_font.h"

namespace platform::gtk {

namespace {

// No background of its own and no padding, so the text stands exactly where it will be drawn.
std::string StyleOf(RgbColour colour) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour & 0xff, colour >> 8 & 0xff, colour >> 16 & 0xff);
  return std::string("textview, textview text { background-color: transparent; padding: 0; color: ") + hex + "; " +
         ScreenFontCss() + " }";
}

}  // namespace

OverlayTextBox::OverlayTextBox(GtkWidget* fixed, ChangeHandler on_change)
    : fixed_(fixed),
      scroller_(gtk_scrolled_window_new(nullptr, nullptr)),
      view_(gtk_text_view_new()),
      style_(gtk_css_provider_new()),
      on_change_(std::move(on_change)) {
  // Follows the cursor when the text outgrows the box, without scroll bars, as an edit control does.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller_), GTK_SHADOW_NONE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_NONE);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view_), 0);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view_), 0);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view_), 0);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(view_), 0);
  gtk_widget_set_font_options(view_, ScreenFontOptions());
  gtk_style_context_add_provider(gtk_widget_get_style_context(view_), GTK_STYLE_PROVIDER(style_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(style_);
  gtk_container_add(GTK_CONTAINER(scroller_), view_);
  gtk_widget_show(view_);
  gtk_widget_set_no_show_all(scroller_, TRUE);
  gtk_fixed_put(GTK_FIXED(fixed_), scroller_, 0, 0);
  change_handler_ = g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)), "changed",
                                     G_CALLBACK(OnBufferChanged), this);
}

OverlayTextBox::~OverlayTextBox() {
  g_signal_handler_disconnect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)), change_handler_);
}

void OverlayTextBox::Show(const Rect& rect, RgbColour text_colour) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
  // Emptying the box is the program's doing, not a change the user made.
  g_signal_handler_block(buffer, change_handler_);
  gtk_text_buffer_set_text(buffer, "", 0);
  g_signal_handler_unblock(buffer, change_handler_);
  gtk_css_provider_load_from_data(style_, StyleOf(text_colour).c_str(), -1, nullptr);
  Move(rect);
  gtk_widget_show(scroller_);
  gtk_widget_grab_focus(view_);
}

void OverlayTextBox::Move(const Rect& rect) {
  gtk_fixed_move(GTK_FIXED(fixed_), scroller_, rect.left, rect.top);
  gtk_widget_set_size_request(scroller_, rect.Width() > 0 ? rect.Width() : 1, rect.Height() > 0 ? rect.Height() : 1);
}

void OverlayTextBox::Hide() {
  gtk_widget_hide(scroller_);
  gtk_window_set_focus(GTK_WINDOW(gtk_widget_get_toplevel(fixed_)), nullptr);
}

bool OverlayTextBox::HasKeyboard() const { return gtk_widget_get_visible(scroller_) && gtk_widget_is_focus(view_); }

void OverlayTextBox::OnBufferChanged(void* buffer, void* self) {
  auto* box = static_cast<OverlayTextBox*>(self);
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(static_cast<GtkTextBuffer*>(buffer), &start, &end);
  const GPtr<char, g_free> text(gtk_text_buffer_get_text(static_cast<GtkTextBuffer*>(buffer), &start, &end, FALSE));
  box->on_change_(text.get());
}

}  // namespace platform::gtk
