// The CLIPBOARD selection, offering one target per named format.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/backends.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

using Formats = std::vector<ClipboardFormat>;

// A target's info is the index of its format.
void ServeFormat(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const ClipboardFormat& format = (*static_cast<const Formats*>(data))[info];
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar*>(format.bytes.data()), static_cast<gint>(format.bytes.size()));
}

// GTK calls this when another owner takes the clipboard, or when this process places new content.
void ReleaseFormats(GtkClipboard*, gpointer data) { delete static_cast<Formats*>(data); }

class GtkClipboardImpl final : public Clipboard {
 public:
  bool Place(const std::vector<ClipboardFormat>& formats) override {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || formats.empty()) return false;
    // The clipboard owns this copy from here on and frees it in ReleaseFormats.
    auto served = std::make_unique<Formats>(formats);
    std::vector<GtkTargetEntry> targets;
    std::vector<std::string> trace{"clipboard", "place"};
    for (std::size_t i = 0; i < served->size(); ++i) {
      const std::string& name = (*served)[i].name;
      targets.push_back({const_cast<gchar*>(name.c_str()), 0, static_cast<guint>(i)});
      trace.push_back(name);
    }
    GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
    if (!gtk_clipboard_set_with_data(clipboard, targets.data(), static_cast<guint>(targets.size()), ServeFormat,
                                     ReleaseFormats, served.get())) {
      Trace({"clipboard", "refused"});
      return false;
    }
    served.release();
    // A clipboard manager may keep the content after the program ends, as users expect of a copy.
    gtk_clipboard_set_can_store(clipboard, targets.data(), static_cast<gint>(targets.size()));
    Trace(trace);
    return true;
  }
};

}  // namespace

std::unique_ptr<Clipboard> MakeClipboard() { return std::make_unique<GtkClipboardImpl>(); }

}  // namespace platform::gtk
