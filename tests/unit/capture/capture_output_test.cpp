// The finish of a screenshot on the fake desktop: the picture's names and address, the clipboard's
// text, the upload handed to its worker, and where the address goes for a page-started and a
// hot-key capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "capture/capture_names.h"
#include "capture/capture_output.h"
#include "capture/clipboard_html.h"
#include "core/folders.h"
#include "platform/fake/fake_platform.h"
#include "support/files.h"
#include "support/main_window_fixture.h"

namespace quenta {
namespace {

using platform::MouseButton;
using platform::Point;
using platform::fake::FakePlatform;
using platform::fake::FakeWindow;

constexpr const char* kUploadAddress = "http://127.0.0.1:18080/member/ajax_fileupload.php?source=-50&SS_ID=abc";

TEST(CaptureNamesTest, LocalFileNameAndImageAddress) {
  const struct {
    platform::CivilTime now;
    const char* file;
    const char* url;
  } cases[] = {
      // Every field two digits, zero-padded: the name always holds 14 digits.
      {{2026, 1, 2, 3, 4, 5}, "ucut_20260102030405.jpg", "http://127.0.0.1:18081/qv/202601/1001-1765432100123.jpg"},
      {{2026, 12, 31, 23, 59, 59}, "ucut_20261231235959.jpg", "http://127.0.0.1:18081/qv/202612/1001-1765432100123.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureFileName(c.now), c.file);
    EXPECT_EQ(MakeImageUrl("http://127.0.0.1:18081", c.now, "1001", "1765432100123.jpg"), c.url);
  }
}

// The name keeps its form; within one second no two names repeat, even for every number there is.
TEST(CaptureNamesTest, UploadNamesNeverRepeatWithinASecond) {
  UploadNames names;
  std::set<std::string> drawn;
  for (int i = 0; i < 888; ++i) {
    const std::string name = names.Next(1765432100);
    ASSERT_EQ(name.size(), 10u + 3u + 4u) << name;
    EXPECT_TRUE(name.starts_with("1765432100") && name.ends_with(".jpg")) << name;
    const int digits = std::stoi(name.substr(10, 3));
    EXPECT_GE(digits, 111);
    EXPECT_LE(digits, 998);
    EXPECT_TRUE(drawn.insert(name).second) << "repeated within the second: " << name;
  }
  EXPECT_EQ(drawn.size(), 888u);
  // Past every number of the second a name is still made rather than waiting.
  EXPECT_TRUE(names.Next(1765432100).starts_with("1765432100"));
  EXPECT_TRUE(names.Next(1765432101).starts_with("1765432101"));
}

TEST(ClipboardHtmlTest, HeaderNumbersLocateTheDocumentAndTheFragment) {
  const std::string fragment = "<img src='http://a/b/c.jpg' />";
  ASSERT_EQ(fragment.size(), 30u);
  const std::string text = HtmlFormatText(fragment);
  EXPECT_EQ(text,
            "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000200\r\nStartFragment:00000111\r\nEndFragment:00000166\r\n"
            "<html><body>\r\n<!--StartFragment -->\r\n<img src='http://a/b/c.jpg' />\r\n<!--EndFragment-->\r\n"
            "</body></html>");
  EXPECT_EQ(text.size(), 200u) << "EndHTML is the whole length";
  EXPECT_EQ(text.substr(97, 12), "<html><body>");
  EXPECT_EQ(text.substr(111, 21), "<!--StartFragment -->");
  EXPECT_EQ(text.substr(166, 18), "<!--EndFragment-->");
}

class CaptureOutputTest : public testing::MainWindowFixture {
 protected:
  CaptureOutputTest() { Prepare(*dlg_); }

  void Prepare(CMainDlg& dlg) {
    dlg.capture_output().SetUploadStarter([this](PictureUpload upload) { uploads_.push_back(std::move(upload)); });
  }

  // The main window up with user 1001 logged in.
  void RunLoggedIn(const std::function<void(FakeWindow&)>& script, FakePlatform* instance = nullptr,
                   CMainDlg* dlg = nullptr) {
    CMainDlg& main = dlg ? *dlg : *dlg_;
    Run(
        [&](FakeWindow& window) {
          main.session().account = "1001";
          main.capture().SetUploadAddress(kUploadAddress);
          std::filesystem::create_directories(main.folders().user);
          script(window);
        },
        instance, dlg);
  }

  static void Select(FakePlatform& instance, Point from, Point to) {
    platform::OverlayEvents& events = *instance.ui.overlay()->events();
    events.OnMouseDown(MouseButton::kLeft, from);
    events.OnMouseMove(to);
    events.OnMouseUp(MouseButton::kLeft, to);
  }

  std::string ExpectedUrl(const std::string& remote_name) const {
    return "http://127.0.0.1:18081/qv/201305/1001-" + remote_name;  // the fake clock's month
  }

  std::vector<PictureUpload> uploads_;
};

// A page-started capture: the upload gets the picture and its job, the clipboard and the main page
// get the address, and a second finish in the same second gets another name.
TEST_F(CaptureOutputTest, PageCaptureSendsItsAddressIntoThisPage) {
  RunLoggedIn([&](FakeWindow& window) {
    for (int i = 0; i < 2; ++i) {
      window.browser().CallFromPage("CB_CutPic", {});
      Select(instance_, {300, 200}, {500, 350});
      const platform::Image shown = instance_.ui.overlay()->ReadPixels({300, 200, 500, 350});
      instance_.ui.overlay()->events()->OnDoubleClick({400, 300});
      instance_.ui.RunPending();

      ASSERT_EQ(uploads_.size(), static_cast<std::size_t>(i + 1));
      const PictureUpload& upload = uploads_.back();
      EXPECT_EQ(upload.picture.width, 200);
      EXPECT_EQ(upload.picture.pixels, shown.pixels) << "what the window showed inside the selection";
      EXPECT_EQ(upload.job.upload_address, kUploadAddress);
      EXPECT_EQ(upload.job.local_path, dlg_->folders().temp_screenshot + "ucut_20130506140322.jpg");
      EXPECT_TRUE(upload.job.remote_name.starts_with(std::to_string(instance_.clock.UnixSeconds())));

      const std::string url = ExpectedUrl(upload.job.remote_name);
      EXPECT_EQ(dlg_->capture_output().image_url(), url);
      EXPECT_EQ(window.browser().scripts().back(), "ex_sendcutimg('" + url + "')");
      const std::string fragment = "<img src='" + url + "' />";
      ASSERT_EQ(instance_.clipboard.formats().size(), 2u);
      EXPECT_EQ(instance_.clipboard.formats()[0].name, "HTML Format");
      EXPECT_EQ(instance_.clipboard.formats()[0].bytes, HtmlFormatText(fragment));
      EXPECT_EQ(instance_.clipboard.formats()[1].name, "text/html");
      EXPECT_EQ(instance_.clipboard.formats()[1].bytes, fragment);
      EXPECT_FALSE(dlg_->capture().active());
      EXPECT_EQ(instance_.ui.overlay(), nullptr);
    }
    EXPECT_NE(uploads_[0].job.remote_name, uploads_[1].job.remote_name) << "same second, other name";
    EXPECT_FALSE(std::filesystem::exists(CaptureHandOffFile(dlg_->folders())));
  });
}

// The worker writes the picture as PNG under its ".jpg" name, then sends it to the upload address.
TEST_F(CaptureOutputTest, TheWorkerWritesThePictureThenUploadsIt) {
  RunLoggedIn([&](FakeWindow& window) {
    window.browser().CallFromPage("CB_CutPic", {});
    Select(instance_, {10, 20}, {74, 52});
    instance_.ui.overlay()->events()->OnDoubleClick({30, 30});
  });
  ASSERT_EQ(uploads_.size(), 1u);
  const CutUploadJob job = uploads_[0].job;
  instance_.http.Answer("http://127.0.0.1:18080/member/ajax_fileupload.php?source=-50&SS_ID=abc",
                        platform::fake::FakeHttpAnswer::With(200));
  WriteAndUpload(util_, std::move(uploads_[0]));

  const std::string file = testing::Slurp(job.local_path);
  ASSERT_GT(file.size(), 24u);
  EXPECT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(file.substr(16, 8), std::string("\0\0\0\x40\0\0\0\x20", 8)) << "64 x 32";
  const auto requests = instance_.http.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "POST");
  EXPECT_NE(requests[0].body.find("name=\"fname\"\r\n\r\n" + job.remote_name + "\r\n"), std::string::npos);
  EXPECT_NE(requests[0].body.find(file), std::string::npos) << "the file's bytes as written";
  EXPECT_EQ(Log().find("图片上传失败"), std::string::npos);
}

// A hot-key capture goes to the instance that was active at the key, through the hand-over file;
// a selection cleared with the right button and made anew keeps that way out.
TEST_F(CaptureOutputTest, HotKeyCaptureIsSentByTheInstanceActiveAtTheKey) {
  FakePlatform second(world_, 200, "/x/Plovex_Quenta");
  CClientUtil second_util{second.clock, second.http};
  const std::unique_ptr<CMainDlg> second_dlg = MakeMainWindow(second, second_util);
  for (const bool clear_first : {false, true}) {
    RunLoggedIn([&](FakeWindow& window) {
      dlg_->OnActivate(false);
      RunLoggedIn(
          [&](FakeWindow& other) {
            second_dlg->OnActivate(true);
            const std::size_t scripts = window.browser().scripts().size();
            ASSERT_TRUE(world_.hot_key.Press()) << "the first instance holds the key";
            Select(instance_, {300, 200}, {500, 350});
            if (clear_first) {
              instance_.ui.overlay()->events()->OnMouseUp(MouseButton::kRight, {400, 300});
              Select(instance_, {100, 100}, {200, 200});
            }
            instance_.ui.overlay()->events()->OnDoubleClick({150, 150});

            const std::string url = dlg_->capture_output().image_url();
            EXPECT_EQ(url, ExpectedUrl(uploads_.back().job.remote_name));
            EXPECT_EQ(testing::Slurp(CaptureHandOffFile(dlg_->folders())), url);
            EXPECT_EQ(instance_.clipboard.formats().at(1).bytes, "<img src='" + url + "' />");
            std::set<int> told;
            for (const auto& record : world_.bus.records()) {
              if (record.kind == "post" && record.message == WM_CAPTURE_DONE && record.wparam == 1) {
                told.insert(record.to_pid);
              }
            }
            EXPECT_EQ(told, (std::set<int>{100, 200})) << "every running instance";
            world_.bus.DeliverPosted();
            EXPECT_EQ(other.browser().scripts().back(), "ex_sendcutimg('" + url + "')");
            EXPECT_EQ(window.browser().scripts().size(), scripts) << "the instance holding the key sends nothing";
            EXPECT_FALSE(std::filesystem::exists(CaptureHandOffFile(dlg_->folders())));
          },
          &second, second_dlg.get());
    });
  }
}

// The hand-over file cannot be made: logged, nobody told, and the rest of the finish still done.
TEST_F(CaptureOutputTest, AHandOverFileThatCannotBeMadeIsLogged) {
  RunLoggedIn([&](FakeWindow& window) {
    std::filesystem::create_directories(CaptureHandOffFile(dlg_->folders()));  // a folder in its place
    ASSERT_TRUE(world_.hot_key.Press());
    Select(instance_, {300, 200}, {500, 350});
    instance_.ui.overlay()->events()->OnDoubleClick({400, 300});
    instance_.ui.RunPending();

    EXPECT_NE(Log().find("创建cutjpg_path.txt失败！"), std::string::npos);
    EXPECT_EQ(world_.bus.DeliverPosted(), 0);
    EXPECT_EQ(uploads_.size(), 1u);
    EXPECT_EQ(instance_.clipboard.formats().size(), 2u);
    for (const std::string& script : window.browser().scripts()) EXPECT_FALSE(script.starts_with("ex_sendcutimg"));
    EXPECT_EQ(instance_.ui.overlay(), nullptr) << "the capture still ends";
  });
}

// The address reaches the page as one string argument, whatever it holds.
TEST_F(CaptureOutputTest, TheAddressGoesIntoThePageAsOneStringArgument) {
  RunLoggedIn([&](FakeWindow& window) {
    dlg_->capture_output().SendCutImage("http://x/qv/1');alert(1);('");
    EXPECT_EQ(window.browser().scripts().back(), "ex_sendcutimg('http://x/qv/1\\');alert(1);(\\'')");
  });
}

}  // namespace
}  // namespace quenta
