// The small rules under the addresses: safe file names, dotted versions, picture types, asset paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/file_names.h"
#include "util/image_type.h"
#include "util/version.h"
#include "web/static_files.h"

namespace {

using namespace quenta::service;

// Each wanted name maps to its safe form: leading dots are dropped, characters outside the plain
// set become '_', and the result is cut to 100 characters. "../../etc/passwd" loses its leading
// "..", and its three slashes become '_', giving "_.._etc_passwd"; in "截图 1.png" the two CJK
// characters and the space give one '_' each.
TEST(SafeFileNameTest, KeepsOnlyPlainNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"ucut_x.jpg", "ucut_x.jpg"},
      {"Quenta Setup 1.0.2.exe", "Quenta_Setup_1.0.2.exe"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"...hidden", "hidden"},
      {"截图 1.png", "___1.png"},
      {"a\\b:c*d", "a_b_c_d"},
      {"....", ""},
      {"", ""},
      {std::string(150, 'a'), std::string(100, 'a')},
  };
  for (const auto& [wanted, safe] : cases) {
    EXPECT_EQ(SafeFileName(wanted), safe) << wanted;
    // IsSafeFileName holds only when cleaning changes nothing and leaves a non-empty name, so ""
    // and "...." both count as unsafe.
    EXPECT_EQ(IsSafeFileName(wanted), !safe.empty() && safe == wanted) << wanted;
  }
}

TEST(VersionTest, ComparesPartByPartAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> order;
  };
  const Case cases[] = {
      {"1.0.1.2", "1.0.1.2", 0},  {"1.0.1.10", "1.0.1.9", 1}, {"1.2", "1.2.0.0", 0}, {"1.2", "1.2.0.1", -1},
      {"2", "1.99.99", 1},        {"0.0.0.1", "0", 1},        {"01.2", "1.2", 0},     {"1..2", "1.2", std::nullopt},
      {"1.2.", "1.2", std::nullopt}, {"", "1", std::nullopt},  {"v1.2", "1.2", std::nullopt},
      {"1.2.3.4.5.6.7.8.9", "1", std::nullopt}, {"1234567890", "1", std::nullopt}, {"1.-2", "1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // For every valid pair, swapping the arguments must negate the order.
    if (c.order) {
      EXPECT_EQ(CompareVersions(c.b, c.a), -*c.order) << c.b << " vs " << c.a;
    }
  }
}

// A type is returned only for a complete known prefix; shortened prefixes, other text and empty
// input all give "".
TEST(ImageTypeTest, TellsPicturesByTheirFirstBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"GIF89a...", "image/gif"},
      {"GIF87a", "image/gif"},
      {"\x89PNG\r\n", ""},
      {"\xFF\xD8", ""},
      {"GIF88a", ""},
      {"<svg/>", ""},
      {"", ""},
  };
  for (const auto& [bytes, type] : cases) EXPECT_EQ(ImageContentType(bytes), type) << bytes;
}

// SafeJoin accepts only relative paths made of non-empty segments that do not start with a dot,
// joined by single '/' and free of backslashes; anything else gives nullopt.
TEST(StaticFilesTest, JoinsOnlyPlainRelativePaths) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"app.js", "/www/assets/app.js"},
      {"img/logo.png", "/www/assets/img/logo.png"},
      {"../login.html", std::nullopt},
      {"img/../../x", std::nullopt},
      {".hidden", std::nullopt},
      {"a//b", std::nullopt},
      {"a/", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"a\\b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [relative, joined] : cases) {
    const auto path = SafeJoin("/www/assets", relative);
    // The joined path is turned into an optional string so that a refused join compares equal to
    // nullopt.
    EXPECT_EQ(path ? std::optional(path->string()) : std::nullopt, joined) << relative;
  }
}

}  // namespace
