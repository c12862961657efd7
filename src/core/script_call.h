// Native-to-page calls: a fixed function name and text arguments, each written as a JavaScript
// string literal, so that no value from a server, a peer or a file can change what the call does.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quenta {

// 'text' with quotes, backslashes, control characters, U+2028/2029 and "</" escaped. The page
// receives exactly text.
std::string JsStringLiteral(std::string_view text);

// "name('a','b',...)".
std::string ScriptCall(std::string_view function, std::initializer_list<std::string_view> args);
std::string ScriptCall(std::string_view function, const std::vector<std::string>& args);

}  // namespace quenta
