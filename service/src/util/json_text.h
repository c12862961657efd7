// JSON text of an answer. Bytes that are not UTF-8 come out as U+FFFD instead of stopping the
// answer (every text is checked where it comes in, so this is a last guard).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quenta::service {

inline std::string JsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quenta::service
