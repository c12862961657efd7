// Our multipart/form-data reader against the client's upload body, browser bodies and broken ones.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "web/multipart.h"

namespace {

using quenta::service::FindPart;
using quenta::service::FormPart;
using quenta::service::MultipartBoundary;
using quenta::service::ParseMultipart;

// The client's fixed boundary: ClientBody builds its body with it, and the Content-Type test
// expects MultipartBoundary to hand it back unchanged.
constexpr char kClientBoundary[] = "TzjHlsQkygWfkhfzfwFDAGyYYVqpm9CxI9";

// One part as a case expects it: filename is nullopt when the disposition has no filename
// parameter but "" for filename="", and content_type is "" when the part has no Content-Type
// header.
struct ExpectedPart {
  std::string name;
  std::optional<std::string> filename;
  std::string content_type;
  std::string content;
};

// One row of the parameterised test; `what` becomes the test's name through the generator below,
// and `boundary` is given without the two leading dashes that the body's delimiter lines carry.
struct ParseCase {
  const char* what;
  std::string boundary;
  std::string body;
  std::vector<ExpectedPart> parts;
};

// Lays out a body the way the client does: a text part, then a file part whose content is followed
// by two CRLFs before the closing delimiter, with nothing after the final "--". The second CRLF
// stays in the content, which is why the "client" case expects the picture plus "\r\n".
std::string ClientBody(const std::string& name, const std::string& picture) {
  const std::string b = kClientBoundary;
  return "--" + b + "\r\nContent-Disposition: form-data; name=\"fname\"\r\n\r\n" + name + "\r\n--" + b +
         "\r\nContent-Disposition: form-data; name=\"fileToUpload\"; filename=\"ucut_x.jpg\"\r\n"
         "Content-Type: image/pjpeg\r\n\r\n" +
         picture + "\r\n\r\n--" + b + "--";
}

class MultipartParseTest : public ::testing::TestWithParam<ParseCase> {};

// The size is checked with ASSERT first, so the loop never indexes past the end of the parsed
// parts.
TEST_P(MultipartParseTest, GivesThePartsInOrder) {
  const ParseCase& c = GetParam();
  const auto parts = ParseMultipart(c.body, c.boundary);
  // The streamed message is only evaluated when the assertion fails, so failure() is read only
  // from a failed result.
  ASSERT_TRUE(parts.ok()) << parts.failure().message;
  ASSERT_EQ(parts->size(), c.parts.size());
  for (std::size_t i = 0; i < c.parts.size(); ++i) {
    const FormPart& got = (*parts)[i];
    EXPECT_EQ(got.name, c.parts[i].name) << i;
    EXPECT_EQ(got.filename, c.parts[i].filename) << i;
    EXPECT_EQ(got.content_type, c.parts[i].content_type) << i;
    // Wrapping content in std::string makes both sides plain strings for the comparison and for
    // the failure print.
    EXPECT_EQ(std::string(got.content), c.parts[i].content) << i;
  }
}

// The content holds a CRLF followed by a dashed line that is not this body's boundary, so the
// reader must not end the file part there.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF\r\n--notaboundary\r\n\0\xFF\xD9";

INSTANTIATE_TEST_SUITE_P(
    Bodies, MultipartParseTest,
    ::testing::Values(
        // The reader leaves the client's extra line end in the file part; the upload drops it.
        ParseCase{"client", kClientBoundary, ClientBody("ucut_x.jpg", kJpeg),
                  {{"fname", std::nullopt, "", "ucut_x.jpg"},
                   {"fileToUpload", "ucut_x.jpg", "image/pjpeg", kJpeg + "\r\n"}}},
        ParseCase{"browser", "----WebKitFormBoundary7MA4YWxkTrZu0gW",
                  "------WebKitFormBoundary7MA4YWxkTrZu0gW\r\n"
                  "content-disposition: form-data; name=\"fname\"\r\n\r\nshot.png\r\n"
                  "------WebKitFormBoundary7MA4YWxkTrZu0gW\r\n"
                  "Content-Disposition: form-data; name=\"fileToUpload\"; filename=\"shot.png\"\r\n"
                  "Content-Type: image/png\r\n\r\nPNGBYTES\r\n"
                  "------WebKitFormBoundary7MA4YWxkTrZu0gW--\r\n",
                  {{"fname", std::nullopt, "", "shot.png"}, {"fileToUpload", "shot.png", "image/png", "PNGBYTES"}}},
        ParseCase{"preamble and epilogue", "b",
                  "ignored preamble\r\n--b\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n--b--\r\nepilogue",
                  {{"a", std::nullopt, "", "1"}}},
        ParseCase{"empty value and padding after a boundary", "b",
                  "--b  \r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n\r\n--b\t\r\n"
                  "Content-Disposition: form-data; name=\"b\"; filename=\"\"\r\n\r\nx\r\n--b--",
                  {{"a", std::nullopt, "", ""}, {"b", "", "", "x"}}},
        ParseCase{"a delimiter only counts after a line end", "b",
                  "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx--b y\r\n--bc\r\n--b--",
                  {{"a", std::nullopt, "", "x--b y\r\n--bc"}}},
        ParseCase{"semicolons inside quotes", "b",
                  "--b\r\nContent-Disposition: form-data; name=\"a;b\"; filename=\"c;d.gif\"\r\n\r\nx\r\n--b--",
                  {{"a;b", "c;d.gif", "", "x"}}},
        ParseCase{"no parts", "b", "--b--", {}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_': "preamble and epilogue" turns into "preamble_and_epilogue".
      std::string name = info.param.what;
      for (char& c : name) {
        // The cast to unsigned char keeps isalnum defined for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Every body here is parsed with boundary "b" and must fail with status 400 rather than give
// partial parts.
TEST(MultipartTest, RefusesBrokenBodies) {
  struct Broken {
    const char* what;
    std::string body;
  };
  // 33 parts that are each valid, closed by a proper "--b--", so this body fails only for its
  // number of parts: the reader's limit lies below 33.
  const std::string many = [] {
    std::string body;
    for (int i = 0; i < 33; ++i) body += "--b\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nx\r\n";
    return body + "--b--";
  }();
  // "only a look-alike boundary" contrasts with the padding case above: trailing spaces or a tab
  // after a delimiter are allowed, but extra characters such as "xyz" or "z" make the line no
  // delimiter at all.
  const Broken cases[] = {
      {"no boundary at all", "Content-Disposition: form-data; name=\"a\"\r\n\r\nx"},
      {"no closing boundary", "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx"},
      {"cut in the headers", "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n"},
      {"no name", "--b\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b--"},
      {"not form-data", "--b\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--b--"},
      {"no disposition", "--b\r\nContent-Type: text/plain\r\n\r\nx\r\n--b--"},
      {"no headers", "--b\r\n\r\nx\r\n--b--"},
      {"header line without a colon", "--b\r\nContent-Disposition form-data; name=\"a\"\r\n\r\nx\r\n--b--"},
      {"only a look-alike boundary", "--bxyz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--bz"},
      {"too many parts", many},
  };
  for (const Broken& c : cases) {
    const auto parts = ParseMultipart(c.body, "b");
    // ASSERT stops at the first body that parses, so failure() is never read from a success.
    ASSERT_FALSE(parts.ok()) << c.what;
    EXPECT_EQ(parts.failure().status, 400) << c.what;
  }
}

// Both parts are named "a"; FindPart must return the first one ("1") and nullptr for a name that
// no part has.
TEST(MultipartTest, FindsTheFirstPartOfAName) {
  const auto parts = ParseMultipart(
      "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
      "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n2\r\n--b--",
      "b");
  ASSERT_TRUE(parts.ok());
  ASSERT_NE(FindPart(*parts, "a"), nullptr);
  EXPECT_EQ(FindPart(*parts, "a")->content, "1");
  EXPECT_EQ(FindPart(*parts, "fname"), nullptr);
}

// The cases show the rules: the type and the parameter name match in any case, the boundary may
// follow other parameters, quotes are removed and may hold ';', a trailing space is dropped; a
// missing or empty value, another multipart subtype or a non-multipart type give nullopt.
TEST(MultipartTest, ReadsTheBoundaryOfTheContentType) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"multipart/form-data; boundary=TzjHlsQkygWfkhfzfwFDAGyYYVqpm9CxI9", kClientBoundary},
      {"Multipart/Form-Data;boundary=\"quoted; value\"", "quoted; value"},
      {"multipart/form-data; charset=utf-8; boundary=abc", "abc"},
      {"multipart/form-data; BOUNDARY=abc ", "abc"},
      {"multipart/form-data", std::nullopt},
      {"multipart/form-data; boundary=", std::nullopt},
      {"multipart/form-data; boundary=\"\"", std::nullopt},
      {"multipart/mixed; boundary=abc", std::nullopt},
      {"application/x-www-form-urlencoded", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [type, boundary] : cases) EXPECT_EQ(MultipartBoundary(type), boundary) << type;
  // 70 characters are accepted and 71 refused, so 70 is the longest boundary.
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + std::string(70, 'x')), std::string(70, 'x'));
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'x')), std::nullopt);
}

}  // namespace
