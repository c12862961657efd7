// Pictures written to disk as PNG, from any thread.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// Writes image as a PNG file at path (created or emptied); false when it could not be written.
bool WritePngFile(const Image& image, const std::string& path);

}  // namespace platform
