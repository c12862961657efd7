// The notification-area icon as a GtkStatusIcon docked in the XEmbed tray.
// GtkStatusIcon is deprecated in favour of desktop-specific services, but it is the toolkit's one
// way into the XEmbed tray the target desktops run.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/backends.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

constexpr guint kLeftButton = 1;
constexpr guint kRightButton = 3;
constexpr const char* kCommandKey = "quenta-command";
constexpr int kIconSize = 48;  // the size of the program's own icons

// One run of a popup menu: the command chosen, and the nested loop that waits for the menu to close.
struct MenuRun {
  GMainLoop* loop = nullptr;
  int chosen = 0;
};

std::string MenuItemTrace(const MenuItem& item) { return item.checked ? "[x] " + item.text : item.text; }

// A command of 0 can never be chosen (0 means "none"), so such an item is a separator.
GtkWidget* NewMenuItem(const MenuItem& item, MenuRun& run) {
  if (item.command == 0) return gtk_separator_menu_item_new();
  GtkWidget* widget = nullptr;
  if (item.checked) {
    widget = gtk_check_menu_item_new_with_label(item.text.c_str());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
  } else {
    widget = gtk_menu_item_new_with_label(item.text.c_str());
  }
  g_object_set_data(G_OBJECT(widget), kCommandKey, GINT_TO_POINTER(item.command));
  g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* activated, gpointer data) {
                     static_cast<MenuRun*>(data)->chosen =
                         GPOINTER_TO_INT(g_object_get_data(G_OBJECT(activated), kCommandKey));
                   }),
                   &run);
  return widget;
}

class StatusIconTray final : public Tray {
 public:
  explicit StatusIconTray(std::string resource_folder) : resource_folder_(std::move(resource_folder)) {}
  ~StatusIconTray() override { Remove(); }

  void SetEvents(TrayEvents* events) override { events_ = events; }

  bool Add(const TrayImage& image, std::string_view tip) override {
    if (!status_icon_) {
      if (!gdk_display_get_default()) return false;
      status_icon_.Reset(gtk_status_icon_new());
      if (!status_icon_) return false;
      Connect();
      shown_image_.reset();
      shown_tip_.reset();
    }
    gtk_status_icon_set_visible(StatusIcon(), TRUE);
    return Modify(image, tip);
  }

  // Only changes are traced: the client re-sets the same icon on every tick of its blinking.
  bool Modify(const TrayImage& image, std::string_view tip) override {
    if (!status_icon_) return false;
    if (shown_image_ != image) {
      ShowImage(image);
      shown_image_ = image;
      Trace({"tray", "icon", image.file.empty() ? std::to_string(image.resource) : image.file});
    }
    if (shown_tip_ != tip) {
      shown_tip_ = std::string(tip);
      gtk_status_icon_set_tooltip_text(StatusIcon(), shown_tip_->c_str());
      Trace({"tray", "tip", *shown_tip_});
    }
    return true;
  }

  bool LoadsAsIcon(const std::string& file) const override {
    return GPtr<GdkPixbuf, g_object_unref>(gdk_pixbuf_new_from_file(file.c_str(), nullptr)).get() != nullptr;
  }

  void Remove() override {
    if (!status_icon_) return;
    g_signal_handlers_disconnect_by_data(status_icon_.get(), this);
    gtk_status_icon_set_visible(StatusIcon(), FALSE);
    status_icon_.Reset();
    docked_before_ = false;
    Trace({"tray", "remove"});
  }

  // Modal, like the menus the client was written for: a nested loop runs until the menu closes.
  int PopupMenu(const std::vector<MenuItem>& items, Point at) override {
    if (!gdk_display_get_default() || items.empty()) return 0;
    std::vector<std::string> trace{"tray", "menu"};
    const std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE),
                                                                        &g_main_loop_unref);
    MenuRun run{loop.get()};
    const GPtr<GtkWidget, g_object_unref> menu(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    for (const MenuItem& item : items) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), NewMenuItem(item, run));
      trace.push_back(MenuItemTrace(item));
    }
    Trace(trace);
    gtk_widget_show_all(menu.get());
    // "deactivate" comes before the chosen item's "activate", but both are emitted within one
    // dispatch, so the choice is recorded before the loop returns.
    g_signal_connect(menu.get(), "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer data) {
                       g_main_loop_quit(static_cast<MenuRun*>(data)->loop);
                     }),
                     &run);
    const GdkRectangle point{at.x, at.y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu.get()), gdk_get_default_root_window(), &point, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
    // A menu that could not grab the pointer never opened, and would never close either.
    if (gtk_widget_get_visible(menu.get())) g_main_loop_run(loop.get());
    gtk_widget_destroy(menu.get());
    Trace({"tray", "menu-chosen", std::to_string(run.chosen)});
    return run.chosen;
  }

 private:
  GtkStatusIcon* StatusIcon() const { return status_icon_.get(); }

  void Connect() {
    g_signal_connect(StatusIcon(), "button-release-event", G_CALLBACK(OnButtonRelease), this);
    g_signal_connect(StatusIcon(), "query-tooltip", G_CALLBACK(OnHover), this);
    g_signal_connect(StatusIcon(), "notify::embedded", G_CALLBACK(OnEmbeddedChanged), this);
  }

  // kNoIcon, and an icon whose file is missing, show a transparent image rather than none, as big
  // as the image before it: with no image, or a smaller one, the tray shrinks the icon's place
  // and moves it and its neighbours on every blink.
  void ShowImage(const TrayImage& image) {
    GPtr<GdkPixbuf, g_object_unref> pixbuf;
    if (!image.file.empty()) {
      pixbuf.Reset(gdk_pixbuf_new_from_file(image.file.c_str(), nullptr));
    } else if (image.resource != kNoIcon) {
      const std::string path = resource_folder_ + "icons/" + std::to_string(image.resource) + ".png";
      pixbuf.Reset(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
    }
    if (pixbuf) {
      shown_size_ = {gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get())};
    } else {
      pixbuf.Reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, shown_size_.width, shown_size_.height));
      gdk_pixbuf_fill(pixbuf.get(), 0);
    }
    gtk_status_icon_set_from_pixbuf(StatusIcon(), pixbuf.get());
  }

  static gboolean OnButtonRelease(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    TrayEvents* events = static_cast<StatusIconTray*>(self)->events_;
    if (!events) return FALSE;
    if (event->button == kLeftButton) events->OnTrayLeftUp();
    if (event->button == kRightButton) events->OnTrayRightUp();
    return FALSE;
  }

  // The status icon has no motion signal of its own; the tooltip query is its hover signal, asked
  // when the pointer rests on the icon and again as it moves while the tip is up.
  static gboolean OnHover(GtkStatusIcon*, gint, gint, gboolean keyboard_mode, GtkTooltip*, gpointer self) {
    TrayEvents* events = static_cast<StatusIconTray*>(self)->events_;
    if (events && !keyboard_mode) events->OnTrayMouseMove();
    return FALSE;  // the tip text still shows
  }

  // The icon leaves the tray when the tray host goes away and docks again by itself when a new
  // host starts; every docking after the first is a restart the client re-adds its icon for.
  static void OnEmbeddedChanged(GtkStatusIcon* status_icon, GParamSpec*, gpointer self) {
    auto* tray = static_cast<StatusIconTray*>(self);
    const bool embedded = gtk_status_icon_is_embedded(status_icon);
    Trace({"tray", embedded ? "embedded" : "unembedded"});
    if (!embedded) return;
    if (tray->docked_before_ && tray->events_) tray->events_->OnTrayHostRestarted();
    tray->docked_before_ = true;
  }

  std::string resource_folder_;
  TrayEvents* events_ = nullptr;
  GPtr<GtkStatusIcon, g_object_unref> status_icon_;
  std::optional<TrayImage> shown_image_;
  std::optional<std::string> shown_tip_;
  Size shown_size_{kIconSize, kIconSize};
  bool docked_before_ = false;
};

}  // namespace

std::unique_ptr<Tray> MakeTray(std::string resource_folder) {
  return std::make_unique<StatusIconTray>(std::move(resource_folder));
}

}  // namespace platform::gtk
