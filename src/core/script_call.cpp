/*
 * Builds page script calls as a function name followed by single-quoted literals, escaping every
 * character that could end the literal, its line or its script block.
 */
#include "core/script_call.h"

#include <cstdio>

namespace quenta {

std::string JsStringLiteral(std::string_view text) {
  // "it's" becomes 'it\'s' and "a</b" becomes 'a<\/b'; each escape reads back as the same
  // characters.
  std::string literal = "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': literal += "\\\\"; break;
      case '\'': literal += "\\'"; break;
      case '"': literal += "\\\""; break;
      case '\n': literal += "\\n"; break;
      case '\r': literal += "\\r"; break;
      case '\t': literal += "\\t"; break;
      case '<':
        // "</script>" must not end a script block that carries this literal.
        literal += (i + 1 < text.size() && text[i + 1] == '/') ? "<\\" : "<";
        break;
      default:
        // Other control bytes and DEL become \x escapes, so byte 0x01 is written as \x01.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
          literal += escaped;
        } else if (c == '\xe2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xa8' || text[i + 2] == '\xa9')) {
          // U+2028 and U+2029 end a line inside older script engines' string literals.
          literal += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          literal += c;
        }
    }
  }
  literal += "'";
  return literal;
}

namespace {

// Serves both overloads because each element of an initializer_list or a vector converts to
// string_view; ScriptCall("f", {"a","b"}) gives "f('a','b')" and no arguments give "f()".
template <typename Args>
std::string WriteCall(std::string_view function, const Args& args) {
  std::string call(function);
  call += '(';
  bool first = true;
  for (const std::string_view arg : args) {
    if (!first) call += ',';
    first = false;
    call += JsStringLiteral(arg);
  }
  call += ')';
  return call;
}

}  // namespace

std::string ScriptCall(std::string_view function, std::initializer_list<std::string_view> args) {
  return WriteCall(function, args);
}

std::string ScriptCall(std::string_view function, const std::vector<std::string>& args) {
  return WriteCall(function, args);
}

}  // namespace quenta
