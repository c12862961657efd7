#include "core/script_call.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

TEST(JsStringLiteral, EscapesEverythingThatCouldEndOrChangeTheCall) {
  const struct {
    std::string text;
    const char* literal;
  } cases[] = {
      {"plain 张三", "'plain 张三'"},
      {"it's", R"('it\'s')"},                                  // would end the literal
      {R"(a\'b)", R"('a\\\'b')"},                              // a backslash before a quote
      {"x\"y", R"('x\"y')"},
      {"line1\nline2\r", R"('line1\nline2\r')"},               // a line end inside a literal is an error
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"('\u2028|\u2029')"},     // so are these two
      {"</script><script>alert(1)</script>", R"('<\/script><script>alert(1)<\/script>')"},
      {std::string("nul\0x", 5), R"('nul\x00x')"},
      {"\x01\x7f", R"('\x01\x7f')"},
      {"'); alert(1); ('", R"('\'); alert(1); (\'')"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsStringLiteral(c.text), c.literal) << c.text;
}

TEST(ScriptCall, JoinsQuotedArgumentsBehindTheFunctionName) {
  EXPECT_EQ(ScriptCall("addMessage", {"7", "a'b", ""}), R"(addMessage('7','a\'b',''))");
  EXPECT_EQ(ScriptCall("viewFirst", {}), "viewFirst()");
}

}  // namespace
}  // namespace quenta
