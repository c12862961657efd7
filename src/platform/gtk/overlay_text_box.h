// The screenshot window's text box: a borderless multi-line GtkTextView in the screenshot font over
// the content, where Enter makes a new line and the input method works. Its background is
// transparent: the user types over the content as it is, as the text will be drawn on it.
#pragma once

#include <functional>
#include <string>

#include "platform/overlay.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkCssProvider GtkCssProvider;

namespace platform::gtk {

class OverlayTextBox {
 public:
  using ChangeHandler = std::function<void(const std::string& text)>;

  // Puts the box, hidden, into 'fixed' (a GtkFixed over the content, in a toplevel window); it must
  // go before that window does. on_change gets the whole text after every change the user makes.
  OverlayTextBox(GtkWidget* fixed, ChangeHandler on_change);
  ~OverlayTextBox();
  OverlayTextBox(const OverlayTextBox&) = delete;
  OverlayTextBox& operator=(const OverlayTextBox&) = delete;

  // Empty, at 'rect', shown, with the window's keyboard focus.
  void Show(const Rect& rect, RgbColour text_colour);
  void Move(const Rect& rect);
  // Hidden; the window keeps the keyboard focus itself.
  void Hide();
  // Shown and with the window's keyboard focus: keys are its own.
  bool HasKeyboard() const;

 private:
  static void OnBufferChanged(void* buffer, void* self);

  GtkWidget* fixed_;
  GtkWidget* scroller_;         // owned by fixed_: keeps the box at its size, whatever the text
  GtkWidget* view_;             // owned by scroller_
  GtkCssProvider* style_;       // owned by the view's style context
  unsigned long change_handler_ = 0;
  ChangeHandler on_change_;
};

}  // namespace platform::gtk
