/*
 * Names the image type by comparing the start of the bytes with the PNG, JPEG and GIF signatures,
 * in that order.
 */
#include "util/image_type.h"

namespace quenta::service {

std::string_view ImageContentType(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (bytes.starts_with("\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (bytes.starts_with("GIF87a"sv) || bytes.starts_with("GIF89a"sv)) return "image/gif";
  return {};
}

}  // namespace quenta::service
