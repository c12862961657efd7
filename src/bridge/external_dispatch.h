// The page-to-native entry: the fixed table of callback names and ids that every page sees on
// window.external, and the reading of a call's arguments before its handler runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/callback_handler.h"

namespace quenta {

inline constexpr int kUnknownCallback = -1;

struct CallbackName {
  std::string_view name;
  int id;
};

// The 23 callbacks, in id order. Id 19 belongs to no name.
const std::vector<CallbackName>& CallbackTable();

// The id of a callback name, compared byte for byte; kUnknownCallback when it is not in the table.
int CallbackIdOf(std::string_view name);

// Reads the arguments of one call (texts in the page's order; a missing one reads as empty) and
// runs the handler of the id. An id outside the table does nothing.
void InvokeCallback(int id, const std::vector<std::string>& args, CCallbackHandler& handler);

// "r,g,b" with white space around it: each part by decimal conversion.
Colour ColourFromText(std::string_view text);

}  // namespace quenta
