// Notification sounds played by the desktop's event-sound service.
#include <canberra-gtk.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

class CanberraSound final : public Sound {
 public:
  explicit CanberraSound(std::string resource_folder) : resource_folder_(std::move(resource_folder)) {}

  // Playing is asynchronous; a missing device or file only makes ca_context_play fail, which the
  // client never hears about, as a sound that cannot play is not worth a message.
  void Play(ResourceId sound) override {
    const std::string path = resource_folder_ + "sounds/" + std::to_string(sound) + ".wav";
    Trace({"sound", "play", std::to_string(sound)});
    // The GTK context belongs to the display; without one there is nobody to hear it.
    if (!gdk_display_get_default()) return;
    ca_context_play(ca_gtk_context_get(), 0, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr);
  }

 private:
  std::string resource_folder_;
};

}  // namespace

std::unique_ptr<Sound> MakeSound(std::string resource_folder) {
  return std::make_unique<CanberraSound>(std::move(resource_folder));
}

}  // namespace platform::gtk
