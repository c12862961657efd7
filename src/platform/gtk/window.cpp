#include "platform/gtk/window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gtk/gtk.h>

#include <utility>

#include "platform/gtk/primary_monitor.h"
#include "platform/gtk/title_bar.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

constexpr const char* kNoTitle = "";
constexpr int kWheelNotch = 120;

// A vertical wheel turn in notches of 120, up positive; 0 for any other event. A pointer with
// scroll valuators reports smooth deltas instead of button presses, a notch being 1.0.
int WheelDelta(GdkEvent* event) {
  if (gdk_event_get_event_type(event) != GDK_SCROLL) return 0;
  GdkScrollDirection direction = GDK_SCROLL_SMOOTH;
  if (gdk_event_get_scroll_direction(event, &direction)) {
    if (direction == GDK_SCROLL_UP) return kWheelNotch;
    if (direction == GDK_SCROLL_DOWN) return -kWheelNotch;
    return 0;
  }
  double dx = 0, dy = 0;
  if (!gdk_event_get_scroll_deltas(event, &dx, &dy) || dy == 0) return 0;
  const int delta = static_cast<int>(-dy * kWheelNotch);
  // A small touchpad step still turns one way.
  return delta != 0 ? delta : (dy < 0 ? 1 : -1);
}

bool IsXInput(const XGenericEventCookie& cookie) {
  static const int opcode = [display = cookie.display] {
    int major = -1, first_event = 0, first_error = 0;
    return XQueryExtension(display, "XInputExtension", &major, &first_event, &first_error) ? major : -1;
  }();
  return cookie.extension == opcode;
}

}  // namespace

MouseButton ButtonOf(unsigned button) {
  switch (button) {
    case 3: return MouseButton::kRight;
    case 2: return MouseButton::kMiddle;
    default: return MouseButton::kLeft;
  }
}

GtkWindowImpl::GtkWindowImpl(const WindowSetup& setup, std::string resource_folder)
    : resource_folder_(std::move(resource_folder)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), setup.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), setup.size.width, setup.size.height);
  if (setup.popup) {
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_UTILITY);
    WindowStyle style;
    style.caption = false;
    style.taskbar = false;
    style.minimise_box = false;
    SetStyle(style);
  } else {
    if (!setup.title_menu.empty()) {
      title_bar_ = NewTitleBar(setup.title, setup.title_menu, [this](int command) {
        if (events_) events_->OnMenuCommand(command);
      });
      gtk_window_set_titlebar(GTK_WINDOW(window_), title_bar_);
    }
    SetStyle(setup.style);
  }
  if (setup.icon != kNoIcon) SetIcon(setup.icon);
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
  g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), this);
  g_signal_connect(window_, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(window_, "scroll-event", G_CALLBACK(OnScroll), this);
}

GtkWindowImpl::~GtkWindowImpl() {
  KeepFocus(nullptr);
  // The program's first view outlives its window.
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  browser_.reset();
  g_signal_handlers_disconnect_by_data(window_, this);
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    gdk_window_remove_filter(gdk_window, reinterpret_cast<GdkFilterFunc>(&OnXEvent), this);
  }
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  if (modal_loop_) g_main_loop_quit(modal_loop_);
}

void GtkWindowImpl::Show() {
  gtk_widget_show_all(window_);
  Trace({"window", "show", Title()});
}

void GtkWindowImpl::Hide() {
  gtk_widget_hide(window_);
  // Off the screen now rather than at the loop's next turn: a capture may wait for it to go before
  // it freezes the screen.
  gdk_display_flush(gtk_widget_get_display(window_));
  Trace({"window", "hide", Title()});
}

void GtkWindowImpl::Minimise() {
  gtk_window_iconify(GTK_WINDOW(window_));
  minimised_ = true;
  Trace({"window", "minimise", Title()});
}

void GtkWindowImpl::Restore() {
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_widget_show_all(window_);
  minimised_ = false;
  Trace({"window", "restore", Title()});
}

bool GtkWindowImpl::IsVisible() const { return gtk_widget_get_visible(window_); }

// Only changes are traced: the synchronisation enables the window on every answer.
void GtkWindowImpl::SetEnabled(bool enabled) {
  if (IsEnabled() == enabled) return;
  // GTK takes the keyboard focus from a widget that becomes insensitive and never gives it back:
  // without this, the page would take no typing once the window is enabled again.
  if (!enabled) KeepFocus(gtk_window_get_focus(GTK_WINDOW(window_)));
  gtk_widget_set_sensitive(window_, enabled);
  if (enabled) {
    if (focus_while_disabled_ && !gtk_window_get_focus(GTK_WINDOW(window_))) {
      gtk_widget_grab_focus(focus_while_disabled_);
    }
    KeepFocus(nullptr);
  }
  Trace({"window", enabled ? "enable" : "disable", Title()});
}

void GtkWindowImpl::KeepFocus(GtkWidget* widget) {
  if (focus_while_disabled_) {
    g_object_remove_weak_pointer(G_OBJECT(focus_while_disabled_), reinterpret_cast<void**>(&focus_while_disabled_));
  }
  focus_while_disabled_ = widget;
  if (widget) g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<void**>(&focus_while_disabled_));
}

bool GtkWindowImpl::IsEnabled() const { return gtk_widget_get_sensitive(window_); }

void GtkWindowImpl::SetTitle(std::string_view title) {
  const std::string text(title);
  gtk_window_set_title(GTK_WINDOW(window_), text.c_str());
  if (title_bar_) gtk_header_bar_set_title(GTK_HEADER_BAR(title_bar_), text.c_str());
  Trace({"window", "title", text});
}

std::string GtkWindowImpl::Title() const {
  const char* title = gtk_window_get_title(GTK_WINDOW(window_));
  return title ? title : kNoTitle;
}

void GtkWindowImpl::SetStyle(const WindowStyle& style) {
  gtk_window_set_decorated(GTK_WINDOW(window_), style.caption);
  gtk_window_set_resizable(GTK_WINDOW(window_), style.resizable);
  if (title_bar_) {
    // The title bar draws the window's buttons itself: only those the style has.
    std::string buttons = ":";
    if (style.minimise_box) buttons += "minimize,";
    if (style.maximise_box && style.resizable) buttons += "maximize,";
    buttons += "close";
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(title_bar_), buttons.c_str());
  }
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), !style.taskbar);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), !style.taskbar);
}

void GtkWindowImpl::SetIcon(ResourceId icon) {
  const std::string path = resource_folder_ + "icons/" + std::to_string(icon) + ".png";
  GError* error = nullptr;
  if (!gtk_window_set_icon_from_file(GTK_WINDOW(window_), path.c_str(), &error)) g_clear_error(&error);
}

Rect GtkWindowImpl::GetRect() const {
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  return Rect::FromOriginSize({x, y}, {width, height});
}

void GtkWindowImpl::SetRect(const Rect& rect) {
  const int width = rect.Width() > 0 ? rect.Width() : 1;
  const int height = rect.Height() > 0 ? rect.Height() : 1;
  gtk_window_move(GTK_WINDOW(window_), rect.left, rect.top);
  // A window the user cannot size tells the window manager it is exactly its default size, never
  // smaller: the new size must become that default, or the window stays as big as it was made.
  gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  gtk_window_resize(GTK_WINDOW(window_), width, height);
  Trace({"window", "place", Title(),
         std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.Width()) + "x" +
             std::to_string(rect.Height())});
}

Size GtkWindowImpl::ClientSize() const {
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  return {width, height};
}

void GtkWindowImpl::SetMinimumSize(Size size) {
  GdkGeometry geometry{};
  geometry.min_width = size.width;
  geometry.min_height = size.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void GtkWindowImpl::CenterOn(const Window* owner) {
  Rect area;
  if (owner) {
    area = owner->GetRect();
  } else {
    GdkRectangle workarea{};
    if (GdkMonitor* monitor = PrimaryMonitor(gdk_display_get_default())) gdk_monitor_get_geometry(monitor, &workarea);
    area = Rect::FromOriginSize({workarea.x, workarea.y}, {workarea.width, workarea.height});
  }
  const Rect rect = GetRect();
  const Size size{rect.Width(), rect.Height()};
  SetRect(Rect::FromOriginSize(
      {area.left + (area.Width() - size.width) / 2, area.top + (area.Height() - size.height) / 2}, size));
}

void GtkWindowImpl::SetTopmost(bool topmost) {
  gtk_window_set_keep_above(GTK_WINDOW(window_), topmost);
  Trace({"window", topmost ? "topmost" : "not-topmost", Title()});
}

void GtkWindowImpl::Activate() {
  gtk_window_present(GTK_WINDOW(window_));
  Trace({"window", "activate", Title()});
}

bool GtkWindowImpl::IsActive() const { return gtk_window_is_active(GTK_WINDOW(window_)); }

void GtkWindowImpl::SetUrgent(bool urgent) {
  gtk_window_set_urgency_hint(GTK_WINDOW(window_), urgent);
  Trace({"window", urgent ? "urgent" : "not-urgent", Title()});
}

void GtkWindowImpl::SetTimer(int timer_id, int period_ms) { timers_.Set(timer_id, period_ms); }

void GtkWindowImpl::KillTimer(int timer_id) { timers_.Kill(timer_id); }

Browser& GtkWindowImpl::GetBrowser() {
  if (browser_) return *browser_;
  browser_ = MakeBrowser(window_);
  // The web view keeps every wheel turn over its page to itself: the window hears of them before
  // the view takes them, and lets them go on to it.
  view_ = gtk_bin_get_child(GTK_BIN(window_));
  if (view_) g_signal_connect(view_, "scroll-event", G_CALLBACK(OnScroll), this);
  return *browser_;
}

void GtkWindowImpl::EndModal() {
  gtk_widget_hide(window_);
  if (modal_loop_) g_main_loop_quit(modal_loop_);
}

void GtkWindowImpl::RunModalLoop() {
  GMainLoop* outer = modal_loop_;
  modal_loop_ = g_main_loop_new(nullptr, FALSE);
  Show();
  Trace({"window", "modal", Title()});
  g_main_loop_run(modal_loop_);
  g_main_loop_unref(modal_loop_);
  modal_loop_ = outer;
}

int GtkWindowImpl::OnDelete(GtkWidget*, void*, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  Trace({"window", "close-request", window->Title()});
  if (window->events_) window->events_->OnCloseRequest();
  return TRUE;  // the owner decides; the window is never destroyed behind its back
}

int GtkWindowImpl::OnWindowState(GtkWidget*, void* event, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const auto* state = static_cast<GdkEventWindowState*>(event);
  if (state->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    const bool iconified = state->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    const bool by_user = iconified && !window->minimised_;
    window->minimised_ = iconified;
    if (by_user && window->events_) window->events_->OnMinimised();
  }
  return FALSE;
}

void GtkWindowImpl::OnActiveChanged(void*, void*, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const bool active = window->IsActive();
  // The toolkit counts a grab's focus change as leaving the window; the window manager, like the
  // desktop the client was made for, does not. The grab's end brings the focus back unreported.
  if (!active && window->focus_grabbed_) {
    window->activity_held_ = true;
    return;
  }
  if (active && std::exchange(window->activity_held_, false)) return;
  if (window->events_) window->events_->OnActivate(active);
}

void GtkWindowImpl::OnRealize(GtkWidget* widget, void* self) {
  gdk_window_add_filter(gtk_widget_get_window(widget), reinterpret_cast<GdkFilterFunc>(&OnXEvent), self);
}

// Sees the focus events, core or XInput 2 as the toolkit chose, before it turns them into the
// window's activity.
int GtkWindowImpl::OnXEvent(void* xevent, void*, void* self) {
  const auto* event = static_cast<const XEvent*>(xevent);
  auto* window = static_cast<GtkWindowImpl*>(self);
  bool focus_in = false;
  bool grab_out = false;
  if (event->type == FocusIn || event->type == FocusOut) {
    focus_in = event->type == FocusIn;
    grab_out = event->type == FocusOut && event->xfocus.mode == NotifyGrab;
  } else if (event->type == GenericEvent && event->xcookie.data && IsXInput(event->xcookie)) {
    const auto* focus = static_cast<const XIFocusOutEvent*>(event->xcookie.data);
    focus_in = focus->evtype == XI_FocusIn;
    grab_out = focus->evtype == XI_FocusOut && (focus->mode == XINotifyGrab || focus->mode == XINotifyPassiveGrab);
  }
  if (grab_out) window->focus_grabbed_ = true;
  if (focus_in) window->focus_grabbed_ = false;
  return GDK_FILTER_CONTINUE;
}

void GtkWindowImpl::OnSizeAllocate(GtkWidget*, void* allocation, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const auto* area = static_cast<GtkAllocation*>(allocation);
  if (window->events_) window->events_->OnResize({area->width, area->height});
}

int GtkWindowImpl::OnKeyPress(GtkWidget*, void* event, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const auto* key = static_cast<GdkEventKey*>(event);
  if (!window->events_) return FALSE;
  return window->events_->OnKeyDown(key->keyval, key->state & GDK_CONTROL_MASK, key->state & GDK_MOD1_MASK);
}

int GtkWindowImpl::OnButtonPress(GtkWidget*, void* event, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const auto* button = static_cast<GdkEventButton*>(event);
  if (!window->events_) return FALSE;
  const Point point{static_cast<int>(button->x), static_cast<int>(button->y)};
  if (button->type == GDK_2BUTTON_PRESS) {
    window->events_->OnDoubleClick(point);
  } else if (button->type == GDK_BUTTON_PRESS) {
    window->events_->OnMouseDown(ButtonOf(button->button), point);
  }
  return FALSE;
}

int GtkWindowImpl::OnButtonRelease(GtkWidget*, void* event, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const auto* button = static_cast<GdkEventButton*>(event);
  if (window->events_) {
    window->events_->OnMouseUp(ButtonOf(button->button), {static_cast<int>(button->x), static_cast<int>(button->y)});
  }
  return FALSE;
}

int GtkWindowImpl::OnMotion(GtkWidget*, void* event, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const auto* motion = static_cast<GdkEventMotion*>(event);
  if (window->events_) window->events_->OnMouseMove({static_cast<int>(motion->x), static_cast<int>(motion->y)});
  return FALSE;
}

int GtkWindowImpl::OnScroll(GtkWidget*, void* event, void* self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  auto* scroll = static_cast<GdkEvent*>(event);
  // A turn its page left unused the web view sends through the toolkit once more, to pass it up to
  // the window: the same turn, with the same time, counts once.
  const guint32 time = gdk_event_get_time(scroll);
  if (time != GDK_CURRENT_TIME && time == window->last_wheel_time_) return FALSE;
  const int delta = WheelDelta(scroll);
  if (delta == 0) return FALSE;
  window->last_wheel_time_ = time;
  if (window->events_) window->events_->OnMouseWheel(delta);
  return FALSE;
}

}  // namespace platform::gtk
