/*
 * Builds a GTK header bar with the window's buttons and a menu button whose items report their
 * command number to a callback. The callback lives in a heap MenuHandler that the menu owns
 * through object data, so it is deleted with the menu. Each item carries its command as object
 * data, which the shared activate handler reads back, traces and passes on.
 */
#include "platform/gtk/title_bar.h"

#include <gtk/gtk.h>

#include "platform/gtk/trace.h"

namespace platform::gtk {
namespace {

constexpr const char* kCommandKey = "quenta-command";

struct MenuHandler {
  std::function<void(int)> on_command;
};

}  // namespace

GtkWidget* NewTitleBar(const std::string& title, const std::vector<MenuItem>& items,
                       std::function<void(int command)> on_command) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title.c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);

  GtkWidget* menu = gtk_menu_new();
  auto* handler = new MenuHandler{std::move(on_command)};
  // Because the menu owns the handler, it is freed when the menu is destroyed, and by then no item
  // of that menu can call it.
  g_object_set_data_full(G_OBJECT(menu), "quenta-handler", handler,
                         [](gpointer data) { delete static_cast<MenuHandler*>(data); });
  for (const MenuItem& item : items) {
    // A command of 0 gives a separator instead of a labelled item.
    GtkWidget* entry = item.command == 0 ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.text.c_str());
    g_object_set_data(G_OBJECT(entry), kCommandKey, GINT_TO_POINTER(item.command));
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer data) {
                       const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(chosen), kCommandKey));
                       Trace({"window", "menu-chosen", std::to_string(command)});
                       static_cast<MenuHandler*>(data)->on_command(command);
                     }),
                     handler);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);

  GtkWidget* button = gtk_menu_button_new();
  gtk_button_set_label(GTK_BUTTON(button), "☰");
  gtk_widget_set_name(button, "title-menu");
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(button), menu);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(bar), button);
  gtk_widget_show_all(bar);
  return bar;
}

}  // namespace platform::gtk
