// The screenshot window: an override-redirect window over the primary monitor, so it maps without
// a round trip through the window manager and a capture shows at once. It is drawn from the canvas,
// and holds the pointer and the keyboard while it shows.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/double_click.h"
#include "platform/gtk/backends.h"
#include "platform/gtk/canvas_upload.h"
#include "platform/gtk/frozen_monitor.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/overlay_canvas.h"
#include "platform/gtk/overlay_stacking.h"
#include "platform/gtk/overlay_text_box.h"
#include "platform/gtk/primary_monitor.h"
#include "platform/gtk/trace.h"
#include "platform/gtk/window.h"

namespace platform::gtk {

namespace {

constexpr const char* kTitle = "Quenta screenshot";
constexpr ResourceId kOwnArrowCursor = 176;
// The grab fails while another program still holds the pointer (a menu closing) or before the
// server has the window on the screen; it is tried again for a second.
constexpr guint kGrabRetryMs = 20;
constexpr int kGrabTries = 50;

void DestroyWidget(GtkWidget* widget) {
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}

using OwnedWidget = GPtr<GtkWidget, DestroyWidget>;
using CursorPtr = GPtr<GdkCursor, g_object_unref>;

const char* CursorName(OverlayCursor cursor) {
  switch (cursor) {
    case OverlayCursor::kSizeNwSe: return "nwse-resize";
    case OverlayCursor::kSizeNS: return "ns-resize";
    case OverlayCursor::kSizeNeSw: return "nesw-resize";
    case OverlayCursor::kSizeWE: return "ew-resize";
    case OverlayCursor::kMove: return "move";
    case OverlayCursor::kCrossHair: return "crosshair";
    case OverlayCursor::kTextBeam: return "text";
    case OverlayCursor::kOwnArrow: break;
  }
  return "default";
}

// The program's own arrow, hot spot at its top-left corner; the desktop's arrow without the file.
// Read once for the process: every capture makes a new window, and its start is to be quick.
GdkCursor* OwnArrow(GdkDisplay* display, const std::string& resource_folder) {
  static const CursorPtr cursor = [&] {
    const std::string file = resource_folder + "cursors/" + std::to_string(kOwnArrowCursor) + ".png";
    const GPtr<GdkPixbuf, g_object_unref> image(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
    if (!image) return CursorPtr(gdk_cursor_new_from_name(display, CursorName(OverlayCursor::kOwnArrow)));
    return CursorPtr(gdk_cursor_new_from_pixbuf(display, image.get(), 0, 0));
  }();
  return cursor.get();
}

DoubleClickRule DesktopDoubleClick() {
  int time_ms = 0;
  int distance = 0;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time_ms, "gtk-double-click-distance", &distance,
               nullptr);
  return DoubleClickRule(static_cast<std::uint32_t>(time_ms), distance);
}

GtkWidget* NewWindow(const Rect& area) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  g_object_ref_sink(window);
  gtk_window_set_title(GTK_WINDOW(window), kTitle);
  gtk_window_move(GTK_WINDOW(window), area.left, area.top);
  gtk_window_set_default_size(GTK_WINDOW(window), area.Width(), area.Height());
  // The content covers all of it: no background to paint first.
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_KEY_PRESS_MASK);
  return window;
}

// The container of the text box, whose own drawing is the content, under the box.
GtkWidget* AddFixed(GtkWidget* window, int width, int height) {
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, width, height);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show(fixed);
  return fixed;
}

template <typename Event>
Point ClientPoint(const Event& event, const Rect& area) {
  // Root coordinates: the event may come through the text box's own window.
  return {static_cast<int>(event.x_root) - area.left, static_cast<int>(event.y_root) - area.top};
}

}  // namespace

// The window and what it holds. Kept hidden between captures: a window the toolkit has shown once
// maps again at once, where a new one costs its making and its first showing on every capture.
struct OverlayWidgets {
  explicit OverlayWidgets(const Rect& monitor)
      : area(monitor),
        window(NewWindow(monitor)),
        fixed(AddFixed(window.get(), monitor.Width(), monitor.Height())),
        text_box(fixed, [this](const std::string& text) {
          if (on_text) on_text(text);
        }) {
    gtk_widget_realize(window.get());
    // Every point of a drag counts: the pen draws through all of them.
    gdk_window_set_event_compression(gtk_widget_get_window(window.get()), FALSE);
  }

  Rect area;  // the monitor, in root coordinates
  OwnedWidget window;
  GtkWidget* fixed;         // owned by window
  OverlayTextBox text_box;  // destroyed before window, whose widgets it lets go of
  std::function<void(const std::string&)> on_text;  // the window's of the moment
};

// Holds the widgets of the last window between captures; one for the process, kept by the toolkit
// backend's Ui.
class OverlaySpare {
 public:
  // The kept widgets if they fit the monitor as it is now, else new ones.
  std::unique_ptr<OverlayWidgets> Take(const Rect& monitor) {
    std::unique_ptr<OverlayWidgets> kept = std::move(kept_);
    if (kept && kept->area == monitor) return kept;
    return std::make_unique<OverlayWidgets>(monitor);
  }
  void Keep(std::unique_ptr<OverlayWidgets> widgets) { kept_ = std::move(widgets); }

 private:
  std::unique_ptr<OverlayWidgets> kept_;
};

std::shared_ptr<OverlaySpare> MakeOverlaySpare() { return std::make_shared<OverlaySpare>(); }

namespace {

class GtkOverlay final : public Overlay {
 public:
  GtkOverlay(GdkDisplay* display, const Rect& area, const std::string& resource_folder,
             std::shared_ptr<OverlaySpare> spare)
      : display_(display),
        spare_(std::move(spare)),
        canvas_({area.Width(), area.Height()}),
        widgets_(spare_->Take(area)),
        own_arrow_(OwnArrow(display, resource_folder)),
        double_click_(DesktopDoubleClick()) {
    widgets_->on_text = [this](const std::string& text) {
      if (events_) events_->OnTextChanged(text);
    };
    g_signal_connect(widgets_->fixed, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(Window(), "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(Window(), "button-release-event", G_CALLBACK(OnButtonRelease), this);
    g_signal_connect(Window(), "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(Window(), "key-press-event", G_CALLBACK(OnKeyPress), this);
    SetCursor(OverlayCursor::kOwnArrow);
  }

  // The widgets are kept for the next capture as a hidden window with an empty background.
  ~GtkOverlay() override {
    Hide();
    widgets_->text_box.Hide();
    widgets_->on_text = nullptr;
    g_signal_handlers_disconnect_by_data(Window(), this);
    g_signal_handlers_disconnect_by_data(widgets_->fixed, this);
    frozen_.reset();
    spare_->Keep(std::move(widgets_));
  }

  void SetEvents(OverlayEvents* events) override { events_ = events; }
  Size ClientSize() const override { return canvas_.size(); }

  void Freeze(int shade_alpha) override { frozen_ = std::make_unique<FrozenMonitor>(display_, Area(), shade_alpha); }
  Image FrozenPixels() override { return frozen_ ? frozen_->Pixels() : Image{}; }

  void Show() override {
    gtk_window_present(GTK_WINDOW(Window()));
    if (frozen_) frozen_->ShadeUnder(gtk_widget_get_window(Window()));
    StackOverWhatIsShown(gtk_widget_get_window(Window()));
    Trace({"overlay", "shown",
           std::to_string(Area().left) + "," + std::to_string(Area().top) + " " + std::to_string(Area().Width()) + "x" +
               std::to_string(Area().Height())});
    StopGrabRetry();
    grab_tries_left_ = kGrabTries;
    TryGrab();
  }

  void Hide() override {
    StopGrabRetry();
    if (grabbed_) gdk_seat_ungrab(Seat());
    grabbed_ = false;
    if (!IsVisible()) return;
    gtk_widget_hide(Window());
    Trace({"overlay", "hidden"});
  }

  bool IsVisible() const override { return gtk_widget_get_visible(Window()); }

  // Asked on every pointer move: only a change reaches the server.
  void SetCursor(OverlayCursor cursor) override {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    GdkWindow* window = gtk_widget_get_window(Window());
    if (cursor == OverlayCursor::kOwnArrow) {
      gdk_window_set_cursor(window, own_arrow_);
      return;
    }
    const CursorPtr named(gdk_cursor_new_from_name(gdk_window_get_display(window), CursorName(cursor)));
    gdk_window_set_cursor(window, named.get());
  }

  using Overlay::PaintImage;
  void PaintImage(Point at, const Image& image, const Rect& part) override {
    Invalidate(canvas_.PaintImage(at, image, part));
  }
  void FillRect(RgbColour colour, const Rect& area) override { Invalidate(canvas_.FillRect(colour, area)); }
  void Line(RgbColour colour, int width, Point from, Point to) override {
    Invalidate(canvas_.Line(colour, width, from, to));
  }
  void RectangleOutline(RgbColour colour, int width, const Rect& bounds) override {
    Invalidate(canvas_.RectangleOutline(colour, width, bounds));
  }
  void EllipseOutline(RgbColour colour, int width, const Rect& bounds) override {
    Invalidate(canvas_.EllipseOutline(colour, width, bounds));
  }
  void Text(Point at, std::string_view line, RgbColour colour) override {
    Invalidate(canvas_.Text(at, line, colour));
  }
  Image ReadPixels(const Rect& area) const override { return canvas_.ReadPixels(area); }

  void ShowTextBox(const Rect& rect, RgbColour text_colour) override { widgets_->text_box.Show(rect, text_colour); }
  void MoveTextBox(const Rect& rect) override { widgets_->text_box.Move(rect); }
  void HideTextBox() override { widgets_->text_box.Hide(); }

 private:
  GtkWidget* Window() const { return widgets_->window.get(); }
  const Rect& Area() const { return widgets_->area; }
  GdkSeat* Seat() const { return gdk_display_get_default_seat(gtk_widget_get_display(Window())); }

  void Invalidate(const Rect& area) {
    if (!area.IsEmpty()) gtk_widget_queue_draw_area(widgets_->fixed, area.left, area.top, area.Width(), area.Height());
  }

  void TryGrab() {
    GdkWindow* window = gtk_widget_get_window(Window());
    // The pointer with owner events, so that the program's own popups over the selection still get
    // their clicks; the keyboard without, so that every key, Escape above all, comes here even when
    // the window manager has given the focus to such a popup.
    GdkGrabStatus status =
        gdk_seat_grab(Seat(), window, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
    if (status == GDK_GRAB_SUCCESS) {
      status = gdk_seat_grab(Seat(), window, GDK_SEAT_CAPABILITY_KEYBOARD, FALSE, nullptr, nullptr, nullptr, nullptr);
      if (status != GDK_GRAB_SUCCESS) gdk_seat_ungrab(Seat());
    }
    grabbed_ = status == GDK_GRAB_SUCCESS;
    const bool passing =
        status == GDK_GRAB_NOT_VIEWABLE || status == GDK_GRAB_ALREADY_GRABBED || status == GDK_GRAB_FROZEN;
    if (!grabbed_ && passing && --grab_tries_left_ > 0) grab_retry_ = g_timeout_add(kGrabRetryMs, OnGrabRetry, this);
  }

  void StopGrabRetry() {
    if (grab_retry_) g_source_remove(grab_retry_);
    grab_retry_ = 0;
  }

  static gboolean OnGrabRetry(void* self) {
    auto* overlay = static_cast<GtkOverlay*>(self);
    overlay->grab_retry_ = 0;
    overlay->TryGrab();
    return G_SOURCE_REMOVE;
  }

  static gboolean OnDraw(GtkWidget*, cairo_t* context, void* self) {
    auto* overlay = static_cast<GtkOverlay*>(self);
    if (!PutCanvas(context, overlay->canvas_.surface())) {
      cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(context, overlay->canvas_.surface(), 0, 0);
      cairo_paint(context);
    }
    return FALSE;  // the text box draws over it
  }

  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, void* self) {
    auto* overlay = static_cast<GtkOverlay*>(self);
    // Double clicks are told by the desktop's rule on plain presses, so that the second press
    // replaces its own down instead of following it.
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (!overlay->events_) return FALSE;
    const MouseButton button = ButtonOf(event->button);
    const Point point = ClientPoint(*event, overlay->Area());
    if (overlay->double_click_.Press(button, event->time, point)) {
      overlay->events_->OnDoubleClick(point);
    } else {
      overlay->events_->OnMouseDown(button, point);
    }
    return TRUE;
  }

  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, void* self) {
    auto* overlay = static_cast<GtkOverlay*>(self);
    if (!overlay->events_) return FALSE;
    overlay->events_->OnMouseUp(ButtonOf(event->button), ClientPoint(*event, overlay->Area()));
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, void* self) {
    auto* overlay = static_cast<GtkOverlay*>(self);
    if (overlay->events_) overlay->events_->OnMouseMove(ClientPoint(*event, overlay->Area()));
    return FALSE;
  }

  // Runs before the window hands the key to the text box, so Escape is never the box's.
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, void* self) {
    auto* overlay = static_cast<GtkOverlay*>(self);
    if (event->keyval != GDK_KEY_Escape && overlay->widgets_->text_box.HasKeyboard()) return FALSE;
    if (overlay->events_) overlay->events_->OnKeyDown(event->keyval);
    return TRUE;
  }

  GdkDisplay* display_;
  std::unique_ptr<FrozenMonitor> frozen_;
  std::shared_ptr<OverlaySpare> spare_;
  OverlayCanvas canvas_;
  std::unique_ptr<OverlayWidgets> widgets_;
  GdkCursor* own_arrow_;  // the process's
  std::optional<OverlayCursor> cursor_;  // none set yet
  DoubleClickRule double_click_;
  OverlayEvents* events_ = nullptr;
  bool grabbed_ = false;
  guint grab_retry_ = 0;  // the GLib source of the next try
  int grab_tries_left_ = 0;
};

}  // namespace

std::unique_ptr<Overlay> MakeOverlay(const std::string& resource_folder, std::shared_ptr<OverlaySpare> spare) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? PrimaryMonitor(display) : nullptr;
  if (!monitor) return nullptr;
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  return std::make_unique<GtkOverlay>(display, Rect::FromOriginSize({geometry.x, geometry.y}, {geometry.width, geometry.height}),
                                      resource_folder, std::move(spare));
}

}  // namespace platform::gtk
