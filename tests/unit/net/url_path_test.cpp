#include "net/url_path.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

TEST(NormalisedUrlPathTest, DecodesUnreservedResolvesDotsAndRefusesHiddenSeparators) {
  const struct {
    const char* path;
    const char* normalised;  // null: refused
  } cases[] = {
      {"/", "/"},
      {"/chat/win/x.html", "/chat/win/x.html"},      // a plain path is left alone
      {"/a//b", "/a//b"},                            // empty segments are not dot segments
      {"/%41%7e%2D%5f", "/A~-_"},                    // unreserved escapes are the characters
      {"/a%20b%e9", "/a%20b%E9"},                    // other escapes stay, hex upper-cased
      {"/a%252e%252e/x", "/a%252e%252e/x"},          // an escaped '%' is decoded once, never twice
      {"/a/./b", "/a/b"},                            // "." is dropped
      {"/a/b/../c", "/a/c"},                         // ".." takes the segment before it
      {"/a/%2e%2E/c", "/c"},                         // escaped dots are dots once decoded
      {"/a/b/.", "/a/b/"},                           // a trailing dot segment keeps its folder's slash
      {"/a/b/..", "/a/"},
      {"/a/..", "/"},
      {"/a/...", "/a/..."},                          // three dots are a name
      {"/..", nullptr},                              // climbs above the root
      {"/a/../../b", nullptr},
      {"/%2e%2e/b", nullptr},
      {"/a%2fb", nullptr},                           // an escaped slash
      {"/a%2F..", nullptr},
      {"/a%5cb", nullptr},                           // an escaped backslash
      {"/a%5C..", nullptr},
      {"/a\\b", nullptr},                            // a raw backslash
      {"/a%", nullptr},                              // '%' at the end
      {"/a%4", nullptr},                             // '%' with one digit
      {"/a%g1", nullptr},                            // '%' with no hex digit
      {"a/b", nullptr},                              // no leading slash
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> normalised = NormalisedUrlPath(c.path);
    if (c.normalised) {
      EXPECT_EQ(normalised, std::optional<std::string>(c.normalised)) << c.path;
    } else {
      EXPECT_EQ(normalised, std::nullopt) << c.path;
    }
  }
}

}  // namespace
}  // namespace quenta
