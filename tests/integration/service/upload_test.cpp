// Picture uploads in the client's form and a browser's, published on the image server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "service/service_harness.h"
#include "support/files.h"

namespace {

using service_test::DemoAccounts;
using service_test::RunningService;

// The boundary each form is built with. The Content-Type header of a post must name the same one.
constexpr char kClientBoundary[] = "TzjHlsQkygWfkhfzfwFDAGyYYVqpm9CxI9";
constexpr char kBrowserBoundary[] = "----WebKitFormBoundaryQ3bN0c5VZr2qkq9f";

// The client's form: an extra CR LF ends the file part, nothing follows the closing "--".
std::string ClientForm(const std::string& fname, const std::string& picture) {
  // fname comes first. The file part always says ucut_x.jpg and image/pjpeg, yet the tests expect
  // the published name from fname and the served type from the picture. It ends with an extra CR
  // LF and nothing after the closing "--".
  const std::string b = kClientBoundary;
  return "--" + b + "\r\nContent-Disposition: form-data; name=\"fname\"\r\n\r\n" + fname + "\r\n--" + b +
         "\r\nContent-Disposition: form-data; name=\"fileToUpload\"; filename=\"ucut_x.jpg\"\r\n"
         "Content-Type: image/pjpeg\r\n\r\n" +
         picture + "\r\n\r\n--" + b + "--";
}

// The file part comes first, with the generic type application/octet-stream, and fname follows it.
// The form ends with "--" and CR LF.
std::string BrowserForm(const std::string& fname, const std::string& picture) {
  const std::string b = kBrowserBoundary;
  return "--" + b + "\r\nContent-Disposition: form-data; name=\"fileToUpload\"; filename=\"" + fname +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + picture + "\r\n--" + b +
         "\r\nContent-Disposition: form-data; name=\"fname\"\r\n\r\n" + fname + "\r\n--" + b + "--\r\n";
}

// 16 + 200 + 12 = 228 bytes. The explicit lengths keep the embedded zero bytes, which a plain
// C-string constructor would cut off.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(200, '\x01') +
                         std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
// 14 bytes, with explicit length for the same reason.
const std::string kGif = std::string("GIF89a\x01\0\x01\0\0\0\0;", 14);

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.ready()) << ::testing::PrintToString(service_.start_output());
    // Holds only the session id of the first demo account, since the uploads below need nothing
    // else.
    session_ = service_.LogIn(DemoAccounts().at(0).account).id;
    ASSERT_FALSE(session_.empty());
  }

  // Posts with source=-50, the value every successful upload in these tests uses, and names the
  // boundary in Content-Type.
  httplib::Result Upload(const std::string& body, const std::string& boundary, const std::string& session) {
    return service_.Web().Post("/member/ajax_fileupload.php?source=-50&SS_ID=" + session, body,
                               "multipart/form-data; boundary=" + boundary);
  }

  RunningService service_;
  std::string session_;
};

// Each upload answers with a url under images_address()/qv/: a six-digit month, then
// /account-name. The name comes from fname, with the space turned into an underscore, as "shot
// 2.png" becomes "shot_2.png".
TEST_F(UploadTest, PicturesComeBackByteForByteFromTheImageServer) {
  const std::string jpeg = quenta::testing::Slurp(std::string(QUENTA_SERVICE_SEED_DIR) + "/pic/avatar5.jpg");
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    const char* what;
    std::string body;
    std::string boundary;
    std::string name;
    std::string picture;
    std::string type;
  };
  const Case cases[] = {
      {"client form, JPEG", ClientForm("ucut_x.jpg", jpeg), kClientBoundary, "ucut_x.jpg", jpeg, "image/jpeg"},
      {"client form, PNG", ClientForm("shot 2.png", kPng), kClientBoundary, "shot_2.png", kPng, "image/png"},
      {"browser form, GIF", BrowserForm("anim.gif", kGif), kBrowserBoundary, "anim.gif", kGif, "image/gif"},
      {"browser form, PNG", BrowserForm("p.png", kPng), kBrowserBoundary, "p.png", kPng, "image/png"},
  };
  const std::string account = DemoAccounts().at(0).account;
  for (const Case& c : cases) {
    const auto answer = Upload(c.body, c.boundary, session_);
    ASSERT_TRUE(answer) << c.what;
    ASSERT_EQ(answer->status, 200) << c.what << ": " << answer->body;
    const std::string url = nlohmann::json::parse(answer->body)["url"];
    const std::string prefix = service_.images_address() + "/qv/";
    ASSERT_TRUE(url.starts_with(prefix)) << url;
    const std::string month = url.substr(prefix.size(), 6);
    // npos means all six characters are digits.
    EXPECT_EQ(month.find_first_not_of("0123456789"), std::string::npos) << url;
    EXPECT_EQ(url.substr(prefix.size() + 6), "/" + account + "-" + c.name);

    // Any six-digit month serves it.
    for (const std::string& asked : {month, std::string("199901")}) {
      const auto picture = service_.Images().Get("/qv/" + asked + "/" + account + "-" + c.name);
      ASSERT_TRUE(picture) << c.what;
      ASSERT_EQ(picture->status, 200) << c.what;
      EXPECT_EQ(picture->body, c.picture) << c.what;
      // The served type follows each picture, JPEG, PNG or GIF, whatever type the form declared.
      EXPECT_EQ(picture->get_header_value("Content-Type"), c.type) << c.what;
    }
  }
  // An unknown name, a four-digit month and another account's prefix for p.png each get 404.
  for (const std::string& missing : {"/qv/202401/" + account + "-nothing.png", "/qv/2024/" + account + "-p.png",
                                     "/qv/202401/" + DemoAccounts().at(1).account + "-p.png"}) {
    const auto picture = service_.Images().Get(missing);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 404) << missing;
  }
}

// The names that ann and ann-b upload publish to the same file. The first account keeps it, the
// other gets 409, and the owner may replace it: the server then serves the GIF. Any six-digit
// month serves, so 202401 is used.
TEST(UploadNamesTest, ANameBelongsToTheFirstAccountThatUsedIt) {
  // "ann" + "b-c.png" and "ann-b" + "c.png" are both published as ann-b-c.png.
  RunningService service(service_test::StartOptions().Seed(R"({"accounts": [
      {"account": "ann", "password": "pw-ann", "nickname": "安", "logo": "avatar1"},
      {"account": "ann-b", "password": "pw-ann-b", "nickname": "安贝", "logo": "avatar2"}]})"));
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const std::string ann = service.LogIn("ann", "pw-ann").id;
  const std::string ann_b = service.LogIn("ann-b", "pw-ann-b").id;
  const auto upload = [&service](const std::string& session, const std::string& fname, const std::string& picture) {
    const auto answer = service.Web().Post("/member/ajax_fileupload.php?source=-50&SS_ID=" + session,
                                           ClientForm(fname, picture),
                                           "multipart/form-data; boundary=" + std::string(kClientBoundary));
    return answer ? answer->status : 0;
  };
  EXPECT_EQ(upload(ann, "b-c.png", kPng), 200);
  EXPECT_EQ(upload(ann_b, "c.png", kGif), 409);
  EXPECT_EQ(upload(ann, "b-c.png", kGif), 200) << "replacing one's own picture";
  const auto served = service.Images().Get("/qv/202401/ann-b-c.png");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, kGif);
}

TEST_F(UploadTest, RefusesWhatIsNotAPictureUpload) {
  struct Case {
    const char* what;
    std::string body;
    std::string content_type;
    int status;
  };
  // Three bytes past 20 MiB before the form's own bytes, which is enough for 413.
  const std::string big = "\xFF\xD8\xFF" + std::string(20 * 1024 * 1024, 'j');
  const std::string b = kClientBoundary;
  const std::string multipart = "multipart/form-data; boundary=" + b;
  // Every refusal must also answer with a JSON object that has an "error" key.
  const Case cases[] = {
      {"text file", ClientForm("notes.txt", "just text"), multipart, 415},
      {"svg", BrowserForm("x.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
       "multipart/form-data; boundary=" + std::string(kBrowserBoundary), 415},
      {"over 20 MiB", ClientForm("big.jpg", big), multipart, 413},
      {"not multipart", "fname=x.png", "application/x-www-form-urlencoded", 400},
      {"no boundary", ClientForm("x.png", kPng), "multipart/form-data", 400},
      {"no closing boundary", ClientForm("x.png", kPng).substr(0, 300), multipart, 400},
      {"no fname", "--" + b + "\r\nContent-Disposition: form-data; name=\"fileToUpload\"; filename=\"a.png\"\r\n\r\n" +
                       kPng + "\r\n--" + b + "--",
       multipart, 400},
      {"no file", "--" + b + "\r\nContent-Disposition: form-data; name=\"fname\"\r\n\r\na.png\r\n--" + b + "--",
       multipart, 400},
      {"fname without a file name", ClientForm("...", kPng), multipart, 400},
  };
  for (const Case& c : cases) {
    const auto answer = service_.Web().Post("/member/ajax_fileupload.php?source=-50&SS_ID=" + session_, c.body,
                                            c.content_type);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    // With exceptions off, a body that is not JSON parses to a discarded value that is_object
    // rejects, so the expectation fails instead of throwing.
    const nlohmann::json error = nlohmann::json::parse(answer->body, nullptr, false);
    EXPECT_TRUE(error.is_object() && error.contains("error")) << c.what << ": " << answer->body;
  }
  // A well-formed session id that was never issued gets 401.
  const auto anonymous = Upload(ClientForm("x.png", kPng), kClientBoundary, "0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
  // A non-numeric source is refused with 400 even when the form is valid.
  const auto bad_source = service_.Web().Post("/member/ajax_fileupload.php?source=x&SS_ID=" + session_,
                                              ClientForm("x.png", kPng), multipart);
  ASSERT_TRUE(bad_source);
  EXPECT_EQ(bad_source->status, 400);
}

}  // namespace
