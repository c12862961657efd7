/*
 * Shows text to the user in a modal OK dialog kept above other windows. With no display it prints
 * "caption: text" to standard error instead. The message is traced first on both paths, and the
 * dialog path also traces its dismissal.
 */
#include "platform/gtk/message_box.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/gtk/trace.h"

namespace platform::gtk {

void RunMessageBox(GtkWindow* parent, bool has_display, std::string_view text, std::string_view caption) {
  const std::string message(text);
  const std::string title(caption);
  Trace({"messagebox", title, message});
  if (!has_display) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    return;
  }
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // gtk_dialog_run blocks in a nested main loop until the dialog gets a response.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  Trace({"messagebox", "dismissed", title});
}

}  // namespace platform::gtk
