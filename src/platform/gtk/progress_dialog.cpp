#include "platform/gtk/progress_dialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/gtk/message_box.h"
#include "platform/gtk/timer_set.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

// The dialog font of the templates the dialog was drawn in, with the system's CJK face standing in
// when the machine has no SimSun; the theme's paddings and least heights would not let the
// controls keep the template's sizes. The bar fills its whole height inside a one-pixel border, as
// a bordered smooth bar does.
std::string DialogCss(int bar_height) {
  const std::string inner = std::to_string(bar_height > 2 ? bar_height - 2 : 0) + "px";
  return "* { font-family: \"SimSun\", \"宋体\", \"AR PL UMing CN\", \"WenQuanYi Micro Hei\", sans-serif; "
         "font-size: 9pt; }\n"
         "button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
         "progressbar trough { min-height: " + inner + "; border: 1px solid #a0a0a0; border-radius: 0; }\n"
         "progressbar progress { min-height: " + inner + "; border-radius: 0; margin: 0; }\n";
}

void ApplyDialogStyle(GtkWidget* widget, const std::string& style) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, style.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_foreach(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { ApplyDialogStyle(child, *static_cast<const std::string*>(data)); },
        const_cast<std::string*>(&style));
  }
}

void Place(GtkWidget* fixed, GtkWidget* child, const Rect& rect) {
  gtk_widget_set_size_request(child, rect.Width(), rect.Height());
  gtk_fixed_put(GTK_FIXED(fixed), child, rect.left, rect.top);
}

class GtkProgressDialog final : public ProgressDialog {
 public:
  GtkProgressDialog(const ProgressDialogSetup& setup, bool has_display, const std::string& resource_folder)
      : title_(setup.title), has_display_(has_display) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(window_);
    gtk_window_set_title(GTK_WINDOW(window_), title_.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    // A normal top-level window, not a dialog type: it is the program's main window, listed in the
    // taskbar with a minimise box, which window managers take from dialogs.
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    if (setup.icon != kNoIcon) {
      const std::string icon = resource_folder + "icons/" + std::to_string(setup.icon) + ".png";
      GError* error = nullptr;
      if (!gtk_window_set_icon_from_file(GTK_WINDOW(window_), icon.c_str(), &error)) g_clear_error(&error);
    }

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, setup.client_size.width, setup.client_size.height);
    GtkWidget* text = gtk_label_new(setup.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
    Place(fixed, text, setup.text_rect);
    bar_ = gtk_progress_bar_new();
    Place(fixed, bar_, setup.bar_rect);
    GtkWidget* cancel = gtk_button_new_with_label(setup.cancel_text.c_str());
    Place(fixed, cancel, setup.cancel_rect);
    gtk_container_add(GTK_CONTAINER(window_), fixed);
    ApplyDialogStyle(window_, DialogCss(setup.bar_rect.Height()));
    gtk_widget_set_can_default(cancel, TRUE);
    gtk_window_set_default(GTK_WINDOW(window_), cancel);
    gtk_widget_grab_focus(cancel);

    g_signal_connect(cancel, "clicked", G_CALLBACK(OnCancelClicked), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  }

  ~GtkProgressDialog() override {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
    if (loop_) g_main_loop_quit(loop_);
  }
  GtkProgressDialog(const GtkProgressDialog&) = delete;
  GtkProgressDialog& operator=(const GtkProgressDialog&) = delete;

  void SetEvents(ProgressDialogEvents* events) override { events_ = events; }

  void SetPosition(int percent) override {
    const int position = std::clamp(percent, 0, 100);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), position / 100.0);
    if (position == position_) return;
    position_ = position;
    Trace({"progress", title_, std::to_string(position)});
  }

  void SetTimer(int timer_id, int period_ms) override { timers_.Set(timer_id, period_ms); }
  void KillTimer(int timer_id) override { timers_.Kill(timer_id); }

  void ShowMessageBox(std::string_view text, std::string_view caption) override {
    RunMessageBox(GTK_WINDOW(window_), has_display_, text, caption);
  }

  void RunModal() override {
    loop_ = g_main_loop_new(nullptr, FALSE);
    gtk_widget_show_all(window_);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    Trace({"window", "show", title_, std::to_string(width) + "x" + std::to_string(height)});
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    loop_ = nullptr;
  }

  void EndModal() override {
    gtk_widget_hide(window_);
    if (loop_) g_main_loop_quit(loop_);
  }

 private:
  void Cancel(const char* how) {
    Trace({"window", how, title_});
    if (events_) events_->OnCancel();
  }

  static void OnCancelClicked(GtkButton*, gpointer self) { static_cast<GtkProgressDialog*>(self)->Cancel("cancel"); }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkProgressDialog*>(self)->Cancel("close-request");
    return TRUE;  // the owner decides
  }

  // A dialog ends on Escape, and Enter presses its default button, which is the cancel button.
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer self) {
    if (key->keyval != GDK_KEY_Escape && key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter) {
      return FALSE;
    }
    static_cast<GtkProgressDialog*>(self)->Cancel("cancel");
    return TRUE;
  }

  std::string title_;
  bool has_display_;
  GtkWidget* window_ = nullptr;
  GtkWidget* bar_ = nullptr;  // owned by the window
  int position_ = 0;
  ProgressDialogEvents* events_ = nullptr;
  GMainLoop* loop_ = nullptr;
  TimerSet timers_{[this](int timer_id) {
    if (events_) events_->OnTimer(timer_id);
  }};
};

}  // namespace

std::unique_ptr<ProgressDialog> MakeProgressDialog(const ProgressDialogSetup& setup, bool has_display,
                                                   const std::string& resource_folder) {
  return std::make_unique<GtkProgressDialog>(setup, has_display, resource_folder);
}

}  // namespace platform::gtk
