#include "core/text.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

TEST(UrlDecodeUtf8, DecodesOnlyCompletePercentPairs) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"%41", "A"},                           // two hex digits become one byte
      {"abc%", "abc%"},                       // a final lone '%' stays
      {"abc%4", "abc%4"},                     // '%' with a single character stays
      {"%4g%41", "%4gA"},                     // a non-hex pair is copied, the scan goes on
      {"a+b", "a+b"},                         // '+' is not a space here
      {"%E5%BC%A0%E4%B8%89", "张三"},         // percent-encoded UTF-8
      {"%e5%bc%a0", "张"},                    // lower-case hex digits
      {"%FF%FE", ""},                         // decoded bytes that are not UTF-8 give the empty text
      {"%25", "%"},                           // the result is not decoded twice
  };
  for (const auto& c : cases) EXPECT_EQ(UrlDecodeUtf8(c.input), c.expected) << c.input;
}

TEST(Utf8ToAnsi, KeepsValidTextAndEmptiesInvalidText) {
  EXPECT_EQ(Utf8ToAnsi("昵称 abc"), "昵称 abc");
  EXPECT_EQ(Utf8ToAnsi(""), "");
  EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "");         // overlong '/'
  EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), "");     // a surrogate
  EXPECT_EQ(Utf8ToAnsi("ab\xE5\xBC"), "");       // cut in the middle of a character
  EXPECT_EQ(Utf8ToAnsi("\xF4\x90\x80\x80"), "");  // above U+10FFFF
}

TEST(IsPositiveNumber, ReadsTheLeadingIntegerLikeAtoi) {
  const struct {
    const char* input;
    bool positive;
  } cases[] = {
      {"1", true},    {"0", false},  {"-2", false},   {"", false},         {"abc", false},
      {" \t+7", true}, {"12abc", true}, {"- 3", false}, {"99999999999", true},  // saturates, stays positive
      {"-99999999999", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPositiveNumber(c.input), c.positive) << c.input;
}

}  // namespace
}  // namespace quenta
