// Logging in, the login page's CORS, and the session every member address checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "service/service_harness.h"

namespace {

using service_test::DemoAccount;
using service_test::DemoAccounts;
using service_test::RunningService;
using service_test::Sync;
using service_test::ValueOf;

class LoginTest : public ::testing::Test {
 protected:
  // gtest builds a fresh fixture, and so a fresh service, for every test, so no sessions or
  // back-off carry over.
  void SetUp() override { ASSERT_TRUE(service_.ready()) << ::testing::PrintToString(service_.start_output()); }

  httplib::Result LogIn(const std::string& account, const std::string& password, const std::string& origin = "") {
    httplib::Headers headers;
    // Sent only when given, so the no-Origin case really lacks the header.
    if (!origin.empty()) headers.emplace("Origin", origin);
    return service_.Web().Post("/chat/api/login", headers,
                               "account=" + account + "&password=" + password, "application/x-www-form-urlencoded");
  }

  RunningService service_;
};

TEST_F(LoginTest, AnswersTheMemberAndANewSession) {
  const DemoAccount& demo = DemoAccounts().at(1);
  const auto answer = LogIn(demo.account, demo.password);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8");
  const nlohmann::json login = nlohmann::json::parse(answer->body);
  // Exactly these nine keys, every value a string, including the numbers and the session.
  const char* keys[] = {"msgSound", "msgPopup", "visitSound", "visitPopup", "memberNumber",
                        "logo",     "nickname", "sessionId",  "account"};
  ASSERT_EQ(login.size(), std::size(keys)) << login.dump();
  for (const char* key : keys) {
    ASSERT_TRUE(login.contains(key)) << key;
    EXPECT_TRUE(login[key].is_string()) << key;
  }
  EXPECT_EQ(login["account"], demo.account);
  EXPECT_EQ(service_test::PercentDecoded(login["nickname"]), demo.nickname);
  // Only % and uppercase hex digits, so the whole nickname is percent-encoded, not just its
  // special characters.
  EXPECT_EQ(login["nickname"].get<std::string>().find_first_not_of("%0123456789ABCDEF"), std::string::npos)
      << "a Chinese nickname is all escapes";
  EXPECT_EQ(login["logo"], service_.web_address() + "/pic/" + demo.logo);
  EXPECT_EQ(login["msgSound"], "2");
  const std::string session = login["sessionId"];
  // A session is 32 lowercase hex digits.
  EXPECT_EQ(session.size(), 32u);
  EXPECT_EQ(session.find_first_not_of("0123456789abcdef"), std::string::npos) << session;
  // The member number from the login must match what sync reports for the new session.
  EXPECT_EQ(ValueOf(Sync(service_, session), "ie_myuid"), login["memberNumber"]);
  EXPECT_NE(service_.LogIn(DemoAccounts().at(2).account).member, login["memberNumber"]);
}

TEST_F(LoginTest, RefusesWrongOrMissingCredentials) {
  const DemoAccount& demo = DemoAccounts().at(0);
  struct Case {
    const char* what;
    std::string body;
    int status;
    std::string error;
  };
  // The three 401 cases share one message; for the 400s only the presence of an error key is
  // checked, so their error is left empty.
  const Case cases[] = {
      {"wrong password", "account=" + demo.account + "&password=" + demo.password + "x", 401, "账号或密码错误"},
      {"unknown account", "account=nobody&password=" + demo.password, 401, "账号或密码错误"},
      {"empty password", "account=" + demo.account + "&password=", 401, "账号或密码错误"},
      {"no password", "account=" + demo.account, 400, ""},
      {"no account", "password=" + demo.password, 400, ""},
      {"undecodable", "account=%FF&password=x", 400, ""},
  };
  for (const Case& c : cases) {
    const auto answer = service_.Web().Post("/chat/api/login", c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what;
    // Parsing without exceptions turns a non-JSON body into a discarded value, which fails the
    // object check instead of throwing.
    const nlohmann::json error = nlohmann::json::parse(answer->body, nullptr, false);
    ASSERT_TRUE(error.is_object() && error.contains("error")) << c.what << ": " << answer->body;
    if (!c.error.empty()) {
      EXPECT_EQ(error["error"], c.error) << c.what;
    }
  }
}

TEST_F(LoginTest, AcceptsAMultipartForm) {
  const DemoAccount& demo = DemoAccounts().at(0);
  // Boundary x, each part ended by CRLF and the body closed with --x--.
  const std::string body = "--x\r\nContent-Disposition: form-data; name=\"account\"\r\n\r\n" + demo.account +
                           "\r\n--x\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\n" + demo.password +
                           "\r\n--x--\r\n";
  const auto answer = service_.Web().Post("/chat/api/login", body, "multipart/form-data; boundary=x");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200) << answer->body;
}

TEST_F(LoginTest, OnlyTheLocalLoginPageGetsCorsHeaders) {
  const DemoAccount& demo = DemoAccounts().at(0);
  struct Case {
    std::string origin;
    std::string password;
    bool cors;
  };
  // Only the exact Origin null gets CORS headers, whether the password is right or not; another
  // case, a list of origins, another site or no Origin get none.
  const Case cases[] = {
      {"null", demo.password, true},
      {"null", "wrong", true},
      {"", demo.password, false},
      {"http://evil.example", demo.password, false},
      {"Null", demo.password, false},
      {"null, null", demo.password, false},
  };
  for (const Case& c : cases) {
    const auto answer = LogIn(demo.account, c.password, c.origin);
    ASSERT_TRUE(answer) << c.origin;
    EXPECT_EQ(answer->has_header("Access-Control-Allow-Origin"), c.cors) << "[" << c.origin << "]";
    if (c.cors) {
      EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "null");
      EXPECT_EQ(answer->get_header_value("Vary"), "Origin");
    }
  }

  // The preflight allows only POST with a Content-Type header.
  const auto preflight = service_.Web().Options("/chat/api/login", {{"Origin", "null"},
                                                                    {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "null");
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "POST");
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type");

  const auto foreign = service_.Web().Options("/chat/api/login", {{"Origin", "http://evil.example"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));

  // No other address answers any origin.
  const std::string session = service_.LogIn(demo.account).id;
  // Even with a live session and the null origin, these addresses add no CORS header.
  for (const std::string& path : {"/chat/api/me?SS_ID=" + session, "/chat/api/sync?SS_ID=" + session,
                                 std::string("/chat/api/avatars")}) {
    const auto answer = service_.Web().Get(path, {{"Origin", "null"}});
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin")) << path;
  }
}

TEST_F(LoginTest, MemberAddressesWantALiveSession) {
  const std::string live = service_.LogIn(DemoAccounts().at(0).account).id;
  ASSERT_FALSE(live.empty());
  const std::string ended = service_.LogIn(DemoAccounts().at(1).account).id;
  // Logging in again ends the session held in ended, leaving a well-formed id that is no longer
  // live.
  ASSERT_FALSE(service_.LogIn(DemoAccounts().at(1).account).id.empty());  // ends the one before
  struct Address {
    const char* method;
    const char* path;
    const char* form;
  };
  const Address addresses[] = {
      {"GET", "/chat/api/me", ""},
      {"GET", "/chat/api/contacts", ""},
      {"GET", "/chat/api/messages", "with=1"},
      {"POST", "/chat/api/send", "to=1&text=hi"},
      {"POST", "/chat/api/settings", "msgSound=2"},
      {"GET", "/chat/api/visitors", ""},
      {"GET", "/chat/api/notice", "id=1"},
      {"POST", "/member/ajax_fileupload.php", ""},
  };
  // Missing, empty, well-formed but unknown, not hex, and ended sessions.
  const std::string bad_sessions[] = {"", "SS_ID=", "SS_ID=0123456789abcdef0123456789abcdef", "SS_ID=not-hex",
                                      "SS_ID=" + ended};
  for (const Address& address : addresses) {
    for (const std::string& session : bad_sessions) {
      // GET targets get the form appended to the query; with an empty session this gives
      // path?&form, still without an SS_ID.
      const std::string target = std::string(address.path) + "?" + session;
      const auto answer = std::string(address.method) == "GET"
                              ? service_.Web().Get(target + "&" + address.form)
                              : service_.Web().Post(target, address.form, "application/x-www-form-urlencoded");
      ASSERT_TRUE(answer) << target;
      EXPECT_EQ(answer->status, 401) << target;
      EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8") << target;
      const nlohmann::json error = nlohmann::json::parse(answer->body, nullptr, false);
      EXPECT_TRUE(error.is_object() && error.contains("error")) << target << ": " << answer->body;
    }
  }
  // The live session still works, so the 401s above come from the sessions, not the addresses.
  const auto me = service_.Web().Get("/chat/api/me?SS_ID=" + live);
  ASSERT_TRUE(me);
  EXPECT_EQ(me->status, 200);
}

TEST_F(LoginTest, ASecondLoginEndsTheFirstSession) {
  const std::string account = DemoAccounts().at(0).account;
  const std::string first = service_.LogIn(account).id;
  const std::string second = service_.LogIn(account).id;
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  // Sync reports -2 for a session ended by a newer login and 1 for the live one; after a logout it
  // reports 0.
  EXPECT_EQ(ValueOf(Sync(service_, first), "ie_islogin"), "-2");
  EXPECT_EQ(ValueOf(Sync(service_, second), "ie_islogin"), "1");
  const auto old_me = service_.Web().Get("/chat/api/me?SS_ID=" + first);
  ASSERT_TRUE(old_me);
  EXPECT_EQ(old_me->status, 401);
}

TEST_F(LoginTest, LogoutEndsTheSession) {
  const std::string session = service_.LogIn(DemoAccounts().at(0).account).id;
  const auto logout = service_.Web().Get("/?pv_action=member.mem_logout&SS_ID=" + session);
  ASSERT_TRUE(logout);
  EXPECT_EQ(logout->status, 200);
  // Logout answers the plain text ok.
  EXPECT_EQ(logout->body, "ok");
  EXPECT_EQ(ValueOf(Sync(service_, session), "ie_islogin"), "0");
  const auto me = service_.Web().Get("/chat/api/me?SS_ID=" + session);
  ASSERT_TRUE(me);
  EXPECT_EQ(me->status, 401);

  // A well-formed but unknown session is 401; a live session with another action is 400.
  const auto unknown = service_.Web().Get("/?pv_action=member.mem_logout&SS_ID=0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 401);
  const auto other_action = service_.Web().Get("/?pv_action=member.other&SS_ID=" + session);
  ASSERT_TRUE(other_action);
  EXPECT_EQ(other_action->status, 400);
}

}  // namespace
