// Notification sounds played by the desktop's event-sound service.
#include <alsa/asoundlib.h>
#include <canberra-gtk.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

// ALSA writes every failure to stderr itself, about eight lines per sound on a machine without a
// sound device; the client says it once instead.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class CanberraSound final : public Sound {
 public:
  explicit CanberraSound(std::string resource_folder) : resource_folder_(std::move(resource_folder)) {
    snd_lib_error_set_handler(IgnoreAlsaError);
  }

  // Playing is asynchronous; a sound that cannot play is not worth a message box.
  void Play(ResourceId sound) override {
    const std::string path = resource_folder_ + "sounds/" + std::to_string(sound) + ".wav";
    Trace({"sound", "play", std::to_string(sound)});
    // The GTK context belongs to the display; without one there is nobody to hear it.
    if (!gdk_display_get_default() || no_device_) return;
    if (ca_context_play(ca_gtk_context_get(), 0, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr) >= 0) return;
    // A missing device fails with the same code as a missing file; a sound of ours that is there
    // and still does not play means there is nothing to play it on, and asking again only fails.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    no_device_ = true;
    std::fputs("Plovex_Quenta: no sound device; notification sounds are off\n", stderr);
  }

 private:
  std::string resource_folder_;
  bool no_device_ = false;
};

}  // namespace

std::unique_ptr<Sound> MakeSound(std::string resource_folder) {
  return std::make_unique<CanberraSound>(std::move(resource_folder));
}

}  // namespace platform::gtk
