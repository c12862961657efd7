// The member addresses the pages use: contacts, conversations, sending, settings, visitors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "service/service_harness.h"

namespace {

using service_test::DemoAccounts;
using service_test::RunningService;
using service_test::Session;

class MemberApiTest : public ::testing::Test {
 protected:
  // Logs in the first three demo accounts, sessions_[i] matching DemoAccounts().at(i); the service
  // runs with --dev so /dev/visitor is available.
  void SetUp() override {
    ASSERT_TRUE(service_.ready()) << ::testing::PrintToString(service_.start_output());
    for (std::size_t i = 0; i < 3; ++i) {
      sessions_[i] = service_.LogIn(DemoAccounts().at(i).account);
      ASSERT_FALSE(sessions_[i].id.empty());
    }
  }

  // The JSON of a 200 answer; discarded on anything else.
  nlohmann::json Get(const std::string& path, const Session& session, const std::string& query = "") {
    const auto answer = service_.Web().Get(path + "?SS_ID=" + session.id + query);
    // Anything but a 200 with exactly this content type is discarded, as is a body that does not
    // parse, since parsing here does not throw.
    if (!answer || answer->status != 200 ||
        answer->get_header_value("Content-Type") != "application/json; charset=utf-8") {
      return nlohmann::json::value_t::discarded;
    }
    return nlohmann::json::parse(answer->body, nullptr, false);
  }

  httplib::Result Post(const std::string& path, const Session& session, const httplib::Params& form) {
    // httplib sends the Params as a form body; the session stays in the query.
    return service_.Web().Post(path + "?SS_ID=" + session.id, form);
  }

  long long Send(const Session& from, const Session& to, const std::string& text) {
    const auto answer = Post("/chat/api/send", from, {{"to", to.member}, {"text", text}});
    // 0 marks a failed send; a 200 body that is not JSON makes parse throw.
    if (!answer || answer->status != 200) return 0;
    return nlohmann::json::parse(answer->body)["id"].get<long long>();
  }

  RunningService service_{service_test::StartOptions().Dev()};
  Session sessions_[3];
};

TEST_F(MemberApiTest, ContactsPutTheLatestConversationFirst) {
  const Session& me = sessions_[0];
  nlohmann::json contacts = Get("/chat/api/contacts", me);
  ASSERT_EQ(contacts.size(), DemoAccounts().size() - 1) << contacts.dump();
  // With no messages yet, contacts follow DemoAccounts order without oneself, each with no last
  // message and nothing unread.
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    EXPECT_EQ(contacts[i]["account"], DemoAccounts().at(i + 1).account) << "by member number without chats";
    EXPECT_EQ(contacts[i]["nickname"], DemoAccounts().at(i + 1).nickname);
    EXPECT_EQ(contacts[i]["logo"], service_.web_address() + "/pic/" + DemoAccounts().at(i + 1).logo);
    EXPECT_TRUE(contacts[i]["last"].is_null());
    EXPECT_EQ(contacts[i]["unread"], 0);
  }

  Send(sessions_[1], me, "from the second");
  Send(sessions_[2], me, "from the third");
  Send(sessions_[2], me, "again from the third");
  // Sent last, so the conversation with the second comes first even though its last message is
  // mine; unread counts only the other's messages, 1 here and 2 for the third.
  const long long mine = Send(me, sessions_[1], "my answer to the second");
  contacts = Get("/chat/api/contacts", me);
  ASSERT_EQ(contacts.size(), 3u);
  EXPECT_EQ(contacts[0]["memberNumber"], sessions_[1].member);
  EXPECT_EQ(contacts[0]["unread"], 1);
  EXPECT_EQ(contacts[0]["last"]["id"], mine);
  EXPECT_EQ(contacts[0]["last"]["kind"], "text");
  EXPECT_EQ(contacts[0]["last"]["text"], "my answer to the second");
  EXPECT_EQ(contacts[1]["memberNumber"], sessions_[2].member);
  EXPECT_EQ(contacts[1]["unread"], 2);
  EXPECT_EQ(contacts[1]["last"]["text"], "again from the third");
  EXPECT_TRUE(contacts[2]["last"].is_null());
}

TEST_F(MemberApiTest, AConversationIsReadInPagesAndMarkedRead) {
  const Session& me = sessions_[0];
  const Session& other = sessions_[1];
  std::vector<long long> ids;
  // Even i goes from other to me, odd i from me to other, so ids[0] is the other's and ids[1]
  // mine.
  for (int i = 0; i < 205; ++i) ids.push_back(Send(i % 2 ? me : other, i % 2 ? other : me, "n" + std::to_string(i)));
  // Sent after all 205, this makes the third's conversation the latest, which puts the other one
  // at index 1 in contacts.
  Send(sessions_[2], me, "another conversation");

  nlohmann::json page = Get("/chat/api/messages", me, "&with=" + other.member);
  // The first page holds the 200 oldest messages, oldest first.
  ASSERT_EQ(page.size(), 200u);
  EXPECT_EQ(page[0]["id"], ids[0]);
  EXPECT_EQ(page[0]["from"], other.member);
  EXPECT_EQ(page[0]["to"], me.member);
  EXPECT_EQ(page[0]["text"], "n0");
  EXPECT_EQ(page[1]["from"], me.member);
  EXPECT_EQ(page[199]["id"], ids[199]);
  // Read up to the page's end: the other's three messages after it are still unread.
  EXPECT_EQ(Get("/chat/api/contacts", me)[1]["unread"], 3);

  // after takes the last id seen and returns the rest, ids[200] to ids[204].
  page = Get("/chat/api/messages", me, "&with=" + other.member + "&after=" + std::to_string(ids[199]));
  // Of these five, the even ones 200, 202 and 204 came from the other: the three the earlier check
  // found unread.
  ASSERT_EQ(page.size(), 5u);
  EXPECT_EQ(page[4]["id"], ids[204]);
  nlohmann::json contacts = Get("/chat/api/contacts", me);
  EXPECT_EQ(contacts[0]["memberNumber"], sessions_[2].member);
  EXPECT_EQ(contacts[0]["unread"], 1) << "another conversation stays unread";
  EXPECT_EQ(contacts[1]["unread"], 0);

  // An unknown member, oneself, a non-number, no with at all and a negative after are each a 400.
  const std::string bad_queries[] = {"&with=999", "&with=" + me.member, "&with=x", "",
                                     "&with=" + other.member + "&after=-1"};
  for (const std::string& query : bad_queries) {
    const auto answer = service_.Web().Get("/chat/api/messages?SS_ID=" + me.id + query);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << query;
  }
}

TEST_F(MemberApiTest, SendingChecksTheMessage) {
  const Session& me = sessions_[0];
  const std::string to = sessions_[1].member;
  // An address on the service's image server with a six-digit folder under /qv/; the case with a
  // four-digit folder is refused.
  const std::string own_image = service_.images_address() + "/qv/202401/1001-a.png";
  struct Case {
    const char* what;
    httplib::Params form;
    int status;
  };
  // Four cases are accepted: text, explicit text, the image and the 16 KiB text; 16 KiB plus one
  // byte is refused.
  const Case cases[] = {
      {"text", {{"to", to}, {"text", "你好"}}, 200},
      {"explicit text", {{"to", to}, {"text", "x"}, {"kind", "text"}}, 200},
      {"image on our image server", {{"to", to}, {"text", own_image}, {"kind", "image"}}, 200},
      {"empty text", {{"to", to}, {"text", ""}}, 400},
      {"longest", {{"to", to}, {"text", std::string(16 * 1024, 'x')}}, 200},
      {"too long", {{"to", to}, {"text", std::string(16 * 1024 + 1, 'x')}}, 400},
      {"unknown member", {{"to", "999"}, {"text", "x"}}, 400},
      {"oneself", {{"to", me.member}, {"text", "x"}}, 400},
      {"no to", {{"text", "x"}}, 400},
      {"image elsewhere", {{"to", to}, {"text", "http://elsewhere.example/qv/202401/a.png"}, {"kind", "image"}}, 400},
      {"image not a picture address", {{"to", to}, {"text", service_.images_address() + "/qv/2024/a.png"},
                                       {"kind", "image"}}, 400},
      {"unknown kind", {{"to", to}, {"text", "x"}, {"kind", "file"}}, 400},
  };
  for (const Case& c : cases) {
    const auto answer = Post("/chat/api/send", me, c.form);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    const nlohmann::json body = nlohmann::json::parse(answer->body, nullptr, false);
    if (c.status == 200) {
      EXPECT_TRUE(body["id"].is_number_integer()) << c.what;
      EXPECT_EQ(body["time"].get<std::string>().size(), 19u) << c.what;
    } else {
      EXPECT_TRUE(body.contains("error")) << c.what;
    }
  }
  // The other side sees the four accepted messages in sending order, so index 2 is the image and
  // index 3 the 16 KiB text.
  const nlohmann::json sent = Get("/chat/api/messages", sessions_[1], "&with=" + me.member);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2]["kind"], "image");
  EXPECT_EQ(sent[2]["text"], own_image);
  EXPECT_EQ(sent[3]["text"].get<std::string>().size(), 16u * 1024);
}

TEST_F(MemberApiTest, SettingsChangeTheMemberOrNothing) {
  const Session& me = sessions_[0];
  const nlohmann::json before = Get("/chat/api/me", me);
  ASSERT_EQ(before["account"], DemoAccounts().at(0).account);
  ASSERT_EQ(before["memberNumber"], me.member);

  const auto changed = Post("/chat/api/settings", me, {{"nickname", "新名字"}, {"logo", "avatar7"},
                                                        {"msgSound", "1"}, {"visitPopup", "3"}});
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->status, 200) << changed->body;
  const nlohmann::json after = Get("/chat/api/me", me);
  // The settings answer is the same JSON /chat/api/me returns afterwards.
  EXPECT_EQ(nlohmann::json::parse(changed->body), after);
  EXPECT_EQ(after["nickname"], "新名字");
  EXPECT_EQ(after["logo"], service_.web_address() + "/pic/avatar7");
  EXPECT_EQ(before["msgSound"], "2") << "new accounts are told of messages with a sound";
  EXPECT_EQ(after["msgSound"], "1");
  // Fields not sent keep their values.
  EXPECT_EQ(after["msgPopup"], before["msgPopup"]);
  EXPECT_EQ(after["visitPopup"], "3");
  // Others see the new face.
  EXPECT_EQ(Get("/chat/api/contacts", sessions_[1])[0]["nickname"], "新名字");

  // Each form is refused as a whole: the last pairs a valid nickname with a bad visitPopup, and
  // the final comparison shows the nickname did not change either.
  const httplib::Params bad[] = {
      {{"nickname", ""}},
      {{"nickname", std::string(65, 'n')}},
      {{"nickname", "line\nbreak"}},
      {{"logo", "notice"}},
      {{"logo", "../avatar1"}},
      {{"msgSound", "4"}},
      {{"msgPopup", "0"}},
      {{"visitSound", "12"}},
      {{"nickname", "fine"}, {"visitPopup", "x"}},
  };
  for (const httplib::Params& form : bad) {
    const auto answer = Post("/chat/api/settings", me, form);
    ASSERT_TRUE(answer);
    // Only the form's first pair is printed on failure.
    EXPECT_EQ(answer->status, 400) << form.begin()->first << "=" << form.begin()->second;
  }
  EXPECT_EQ(Get("/chat/api/me", me), after);
}

TEST_F(MemberApiTest, ListsThePresetLogos) {
  const auto answer = service_.Web().Get("/chat/api/avatars");
  ASSERT_TRUE(answer);
  const nlohmann::json avatars = nlohmann::json::parse(answer->body);
  // Eight presets, avatar1 to avatar8 in order; the list needs no session.
  ASSERT_EQ(avatars.size(), 8u);
  for (std::size_t i = 0; i < avatars.size(); ++i) {
    const std::string name = "avatar" + std::to_string(i + 1);
    EXPECT_EQ(avatars[i]["name"], name);
    EXPECT_EQ(avatars[i]["logo"], service_.web_address() + "/pic/" + name);
  }
}

TEST_F(MemberApiTest, ListsVisitorsTheMostRecentFirst) {
  const std::string account = DemoAccounts().at(0).account;
  const auto first = service_.Web().Get("/u/" + account);
  ASSERT_TRUE(first);
  const std::string cookie = first->get_header_value("Set-Cookie");
  // The cookie value runs from the first = up to the first ;.
  const std::string returning = cookie.substr(cookie.find('=') + 1, cookie.find(';') - cookie.find('=') - 1);
  // A visitor from another address and place, recorded through the development address.
  ASSERT_TRUE(service_.Web().Post("/dev/visitor", httplib::Params{{"account", account}, {"address", "10.1.1.1"},
                                                                  {"place", "广州"}}));
  // The same cookie again makes the first visitor a returning one with 2 visits.
  ASSERT_TRUE(service_.Web().Get("/u/" + account, {{"Cookie", "qv_visitor=" + returning}}));
  // An unknown visitor in a cookie becomes a new one.
  const auto forged = service_.Web().Get("/u/" + account, {{"Cookie", "qv_visitor=v999"}});
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->get_header_value("Set-Cookie").find("qv_visitor=v999"), std::string::npos);

  // Most recent first: the forged cookie's new visitor, then the returning one, whose second visit
  // came after the recorded one, then the recorded one.
  const nlohmann::json visitors = Get("/chat/api/visitors", sessions_[0]);
  ASSERT_EQ(visitors.size(), 3u) << visitors.dump();
  EXPECT_NE(visitors[0]["id"], "v999");
  EXPECT_EQ(visitors[0]["visits"], 1);
  EXPECT_EQ(visitors[1]["id"], returning);
  EXPECT_EQ(visitors[1]["visits"], 2);
  EXPECT_EQ(visitors[1]["address"], "127.0.0.1");
  EXPECT_EQ(visitors[1]["place"], "");
  EXPECT_EQ(visitors[2]["address"], "10.1.1.1");
  EXPECT_EQ(visitors[2]["place"], "广州");
  EXPECT_EQ(visitors[2]["time"].get<std::string>().size(), 19u);
  // Visits to the first account are not shown to another member.
  EXPECT_TRUE(Get("/chat/api/visitors", sessions_[1]).empty());

  // An empty address, one with |, a place with **, and an address of 101 characters are each
  // refused.
  for (const httplib::Params& bad : {httplib::Params{{"account", account}, {"address", ""}},
                                     httplib::Params{{"account", account}, {"address", "a|b"}},
                                     httplib::Params{{"account", account}, {"address", "a"}, {"place", "x**"}},
                                     httplib::Params{{"account", account}, {"address", std::string(101, 'a')}}}) {
    const auto refused = service_.Web().Post("/dev/visitor", bad);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
  }
  // An unknown account is 404, unlike the malformed forms' 400.
  const auto unknown = service_.Web().Post("/dev/visitor", httplib::Params{{"account", "nobody"}, {"address", "a"}});
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

TEST_F(MemberApiTest, ShowsAPublicMember) {
  const auto& demo = DemoAccounts().at(2);
  const auto answer = service_.Web().Get("/api/public/user?account=" + demo.account);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200);
  // Exactly nickname and logo, nothing more.
  EXPECT_EQ(nlohmann::json::parse(answer->body),
            nlohmann::json({{"nickname", demo.nickname}, {"logo", service_.web_address() + "/pic/" + demo.logo}}));
  // An unknown account is 404 and a missing account parameter 400.
  const std::pair<const char*, int> others[] = {{"/api/public/user?account=nobody", 404}, {"/api/public/user", 400}};
  for (const auto& [target, status] : others) {
    const auto refused = service_.Web().Get(target);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, status) << target;
  }
}

}  // namespace
