// The upload's fixed texts: the file part's content type by extension, and the closing.
#include <gtest/gtest.h>

#include "net/form_upload.h"

namespace quenta {
namespace {

TEST(FormUploadTest, FilePartContentTypeFollowsTheExtensionInCapitals) {
  const struct {
    const char* file_name;
    const char* type;
  } cases[] = {
      {"ucut_20130506140322.jpg", "image/pjpeg"},  // a ".jpg" is pjpeg whatever it holds
      {"a.JPEG", "image/pjpeg"},
      {"a.Png", "image/png"},                      // compared in capitals
      {"a.gif", "image/gif"},
      {"a.png.txt", "application/octet-stream"},   // only the text after the last dot counts
      {"png", "image/png"},                        // no dot: the whole name is the extension
      {"picture", "application/octet-stream"},
      {"a.", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilePartHeader("fileToUpload", c.file_name),
              std::string("--TzjHlsQkygWfkhfzfwFDAGyYYVqpm9CxI9\r\nContent-Disposition: form-data; "
                          "name=\"fileToUpload\"; filename=\"") +
                  c.file_name + "\"\r\nContent-Type: " + c.type + "\r\n\r\n")
        << c.file_name;
  }
}

TEST(FormUploadTest, TheHostFieldNamesThePortOnlyWhenItIsNotTheDefault) {
  EXPECT_TRUE(UploadHeaderBlock({"http", "127.0.0.1", 18080, "/"}).ends_with("\r\nHost:127.0.0.1:18080\r\n"));
  EXPECT_TRUE(UploadHeaderBlock({"http", "chat.example", 80, "/"}).ends_with("\r\nHost:chat.example\r\n"));
  EXPECT_TRUE(UploadHeaderBlock({"https", "chat.example", 443, "/"}).ends_with("\r\nHost:chat.example\r\n"));
}

}  // namespace
}  // namespace quenta
