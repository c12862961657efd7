// Placeholder until the real screenshot window lands in this file.
#include "platform/gtk/backends.h"

namespace platform::gtk {

std::unique_ptr<Overlay> MakeOverlay(const std::string&) { return nullptr; }

}  // namespace platform::gtk
