#include "platform/png_file.h"

#include <cairo.h>

#include <memory>

namespace platform {

bool WritePngFile(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    return false;
  }
  // The image's pixels are cairo's ARGB32 as they are; cairo only reads them here.
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
                                          CAIRO_FORMAT_ARGB32, image.width, image.height,
                                          image.width * static_cast<int>(sizeof(std::uint32_t))),
      &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform
