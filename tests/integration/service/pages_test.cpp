// The pages under --www, their assets and the service's pictures, with the sessions they need.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "service/service_harness.h"
#include "support/files.h"

namespace {

using service_test::DemoAccounts;
using service_test::kPlaceholderPages;
using service_test::RunningService;
using service_test::Session;

// Gives the content the harness placed for a page or asset, or "?" for a name not in
// kPlaceholderPages, so checking an unlisted file fails rather than matching by chance.
std::string Placeholder(const std::string& file) {
  for (const auto& [name, content] : kPlaceholderPages) {
    if (name == file) return content;
  }
  return "?";
}

class PagesTest : public ::testing::Test {
 protected:
  // Each test starts with a ready service and a live session for the first demo account; an ASSERT
  // failing here skips the test body.
  void SetUp() override {
    ASSERT_TRUE(service_.ready()) << ::testing::PrintToString(service_.start_output());
    member_ = service_.LogIn(DemoAccounts().at(0).account);
    ASSERT_FALSE(member_.id.empty());
  }

  // Each test gets its own service process, started with the Dev options that also provide the
  // /dev endpoints used below.
  RunningService service_{service_test::StartOptions().Dev()};
  Session member_;
};

// `other` is the second demo account's member id, used as the profile to open; every address must
// give its placeholder page as UTF-8 HTML.
TEST_F(PagesTest, ServesEachPageAtItsAddress) {
  const std::string other = service_.LogIn(DemoAccounts().at(1).account).member;
  struct Case {
    std::string target;
    std::string page;
  };
  const Case cases[] = {
      {"/", "login.html"},
      {"/chat/win/quentawin.html?SS_ID=" + member_.id, "quentawin.html"},
      {"/chat/member/profile.html?id=" + other + "&SS_ID=" + member_.id, "profile.html"},
      {"/about/quenta/", "about.html"},
      {"/u/" + DemoAccounts().at(2).account, "user.html"},
  };
  for (const Case& c : cases) {
    const auto answer = service_.Web().Get(c.target);
    ASSERT_TRUE(answer) << c.target;
    EXPECT_EQ(answer->status, 200) << c.target;
    EXPECT_EQ(answer->body, Placeholder(c.page)) << c.target;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8") << c.target;
  }
}

// The second login as the same account has to end the first session, which is what makes `ended`
// dead. Each page is then tried with an empty session, a well-formed unknown one and the ended
// one, and must answer 403 as HTML.
TEST_F(PagesTest, SessionPagesAnswer403WithoutALiveSession) {
  const std::string ended = member_.id;
  ASSERT_FALSE(service_.LogIn(DemoAccounts().at(0).account).id.empty());
  for (const std::string& session : {std::string(), std::string("0123456789abcdef0123456789abcdef"), ended}) {
    for (const char* page : {"/chat/win/quentawin.html?SS_ID=", "/chat/member/profile.html?id=1&SS_ID=",
                             "/member/quenta_readmsg.php?id=1&SS_ID="}) {
      const auto answer = service_.Web().Get(std::string(page) + session);
      ASSERT_TRUE(answer) << page;
      EXPECT_EQ(answer->status, 403) << page << session;
      EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8") << page;
    }
  }
}

// A notice for the first account is made through /dev/notice, and the second account sends it a
// chat message. Only the owner may open the notice; a chat message id does not count as a notice,
// an unknown id is 404 and a non-numeric id 400. The HTML page and the JSON API must give the same
// status for each case.
TEST_F(PagesTest, ANoticePageOpensOnlyForItsMember) {
  const Session other = service_.LogIn(DemoAccounts().at(1).account);
  const auto notice = service_.Web().Post("/dev/notice", httplib::Params{{"account", DemoAccounts().at(0).account},
                                                                          {"text", "read me"}});
  ASSERT_TRUE(notice);
  // The dev endpoint answers with JSON whose "ids" array holds the new notice's id first.
  const std::string id = std::to_string(nlohmann::json::parse(notice->body)["ids"][0].get<long long>());
  const auto chat = service_.Web().Post("/chat/api/send?SS_ID=" + other.id,
                                        httplib::Params{{"to", member_.member}, {"text", "a chat message"}});
  ASSERT_TRUE(chat);
  const std::string chat_id = std::to_string(nlohmann::json::parse(chat->body)["id"].get<long long>());

  struct Case {
    std::string id;
    std::string session;
    int status;
  };
  const Case cases[] = {
      {id, member_.id, 200},      // the member's own notice
      {id, other.id, 404},        // someone else's
      {chat_id, member_.id, 404}, // a chat message is no notice
      {"999999", member_.id, 404},
      {"x", member_.id, 400},
  };
  for (const Case& c : cases) {
    const auto page = service_.Web().Get("/member/quenta_readmsg.php?id=" + c.id + "&SS_ID=" + c.session);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, c.status) << c.id;
    if (c.status == 200) {
      EXPECT_EQ(page->body, Placeholder("readmsg.html"));
    }
    const auto api = service_.Web().Get("/chat/api/notice?id=" + c.id + "&SS_ID=" + c.session);
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, c.status) << c.id;
    if (c.status == 200) {
      const nlohmann::json shown = nlohmann::json::parse(api->body);
      EXPECT_EQ(shown["id"].get<long long>(), std::stoll(id));
      EXPECT_EQ(shown["text"], "read me");
      // The shown time is always a string 19 characters long.
      EXPECT_EQ(shown["time"].get<std::string>().size(), 19u);
    }
  }
}

// An unknown member id, an unknown account and ".." all give 404, while a profile request with no
// id at all is a 400.
TEST_F(PagesTest, ProfileAndPublicPagesOfUnknownMembersAre404) {
  for (const std::string& target : {"/chat/member/profile.html?id=999&SS_ID=" + member_.id, std::string("/u/nobody"),
                                    std::string("/u/..")}) {
    const auto answer = service_.Web().Get(target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404) << target;
  }
  const auto no_id = service_.Web().Get("/chat/member/profile.html?SS_ID=" + member_.id);
  ASSERT_TRUE(no_id);
  EXPECT_EQ(no_id->status, 400);
}

// Assets come from the harness's placeholder files, with a type chosen by extension. Traversal,
// literal or percent-encoded, as well as a hidden file, a missing file, a folder and a double
// slash all get a non-empty 404.
TEST_F(PagesTest, ServesAssetsWithTheirTypesAndNothingOutside) {
  const std::pair<const char*, const char*> assets[] = {
      {"app.js", "text/javascript; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"},
      {"logo.png", "image/png"},
      {"icon.svg", "image/svg+xml"},
      {"pages/help.html", "text/html; charset=utf-8"},
  };
  for (const auto& [file, type] : assets) {
    const auto answer = service_.Web().Get(std::string("/assets/") + file);
    ASSERT_TRUE(answer) << file;
    EXPECT_EQ(answer->status, 200) << file;
    EXPECT_EQ(answer->body, Placeholder(std::string("assets/") + file)) << file;
    EXPECT_EQ(answer->get_header_value("Content-Type"), type) << file;
  }
  for (const char* outside : {"/assets/../login.html", "/assets/%2e%2e/login.html", "/assets/pages/../../about.html",
                              "/assets/%2E%2E%2Fabout.html", "/assets/.hidden", "/assets/missing.js", "/assets/pages",
                              "/assets/pages//help.html"}) {
    const auto answer = service_.Web().Get(outside);
    ASSERT_TRUE(answer) << outside;
    EXPECT_EQ(answer->status, 404) << outside;
    EXPECT_FALSE(answer->body.empty()) << outside;
  }
}

// Each picture is served under its bare name as JPEG and under name plus "_one.ico" as an icon,
// byte for byte from the seed folder's pic directory.
TEST_F(PagesTest, ServesThePicturesAndTheirIcons) {
  const std::string folder = std::string(QUENTA_SERVICE_SEED_DIR) + "/pic/";
  // Copying each literal into a std::string lets the "+" below build the address.
  for (const std::string name : {"avatar1", "avatar8", "notice"}) {
    const auto picture = service_.Web().Get("/pic/" + name);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->status, 200) << name;
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(picture->body, quenta::testing::Slurp(folder + name + ".jpg"));
    const auto icon = service_.Web().Get("/pic/" + name + "_one.ico");
    ASSERT_TRUE(icon) << name;
    EXPECT_EQ(icon->status, 200) << name;
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/x-icon");
    EXPECT_EQ(icon->body, quenta::testing::Slurp(folder + name + "_one.ico"));
  }
  // Unknown names, "..", the name with its ".jpg" extension and an icon with no name all give 404.
  for (const char* missing : {"/pic/avatar99", "/pic/..", "/pic/avatar1.jpg", "/pic/_one.ico"}) {
    const auto answer = service_.Web().Get(missing);
    ASSERT_TRUE(answer) << missing;
    EXPECT_EQ(answer->status, 404) << missing;
  }
}

// Unknown addresses, including a bare API prefix and an API route with an extra segment, get a
// non-empty plain-text 404, unlike the HTML 403 of the session pages.
TEST_F(PagesTest, UnknownAddressesGetATextAnswer) {
  for (const char* path : {"/nothing", "/chat/api", "/chat/api/sync/extra", "/member/"}) {
    const auto answer = service_.Web().Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=utf-8") << path;
    EXPECT_FALSE(answer->body.empty()) << path;
  }
}

}  // namespace
