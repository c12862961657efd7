// The sync poll: messages one per answer in order, the session's state, visitors, system notices.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "service/service_harness.h"

namespace {

using service_test::DemoAccounts;
using service_test::Keys;
using service_test::Pairs;
using service_test::RunningService;
using service_test::Session;
using service_test::Sync;
using service_test::ValueOf;

// The four keys every sync answer ends with, in this order. An answer with only these carries no
// message and no visitors.
const std::vector<std::string> kStateKeys = {"ie_islogin", "ie_uidnow", "ie_lastid", "ie_myuid"};
// The keys of one message, in answer order. They come before the state keys.
const std::vector<std::string> kMessageKeys = {"mid",  "uid",     "name",     "msg",      "time",
                                               "receivetime", "logo", "contact", "channelq", "iswarned"};

// The full key order of an answer that carries one message: the ten message keys, then the four
// state keys.
std::vector<std::string> MessageAnswerKeys() {
  std::vector<std::string> keys = kMessageKeys;
  keys.insert(keys.end(), kStateKeys.begin(), kStateKeys.end());
  return keys;
}

// Each test starts a service with Dev(), which the /dev/ posts below rely on, and logs in the
// first two demo accounts.
class SyncTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body. An empty id would mean a failed login, and every
  // later sync would then test an unknown session instead.
  void SetUp() override {
    ASSERT_TRUE(service_.ready()) << ::testing::PrintToString(service_.start_output());
    alice_ = service_.LogIn(DemoAccounts().at(0).account);
    bob_ = service_.LogIn(DemoAccounts().at(1).account);
    ASSERT_FALSE(alice_.id.empty());
    ASSERT_FALSE(bob_.id.empty());
  }

  // The new message's id.
  long long Send(const Session& from, const Session& to, const std::string& text, const std::string& kind = "text") {
    // Returns 0 on no answer or a status other than 200. value("id", 0LL) also gives 0 when the
    // JSON has no id, so a caller that checks for a positive id catches any failed send.
    const auto answer = service_.Web().Post("/chat/api/send?SS_ID=" + from.id,
                                            httplib::Params{{"to", to.member}, {"text", text}, {"kind", kind}});
    if (!answer || answer->status != 200) return 0;
    return nlohmann::json::parse(answer->body).value("id", 0LL);
  }

  // Posts a url-encoded form without a session, as the /dev/ routes take it.
  httplib::Result DevPost(const std::string& path, const httplib::Params& form) {
    return service_.Web().Post(path, form);
  }

  // What closing the notice's page tells the service: {"closed":…}, or the status of a refusal.
  std::string CloseNotice(const Session& session, const std::string& id) {
    // Returns the body on 200 and the status number as text otherwise, e.g. "401" or "400", so one
    // string comparison checks either outcome.
    const auto answer = service_.Web().Post("/chat/api/notice/close?SS_ID=" + session.id, httplib::Params{{"id", id}});
    if (!answer) return "no answer";
    return answer->status == 200 ? answer->body : std::to_string(answer->status);
  }

  // The ids of notices sent to one account.
  std::vector<std::string> Notify(const std::string& account, const std::vector<std::string>& texts) {
    // Sends one notice per text and keeps the single id each answer lists. Any failed send returns
    // an empty list, so the caller's size assertion fails instead of using partial ids.
    std::vector<std::string> ids;
    for (const std::string& text : texts) {
      const auto sent = DevPost("/dev/notice", {{"account", account}, {"text", text}});
      if (!sent || sent->status != 200) return {};
      ids.push_back(std::to_string(nlohmann::json::parse(sent->body)["ids"][0].get<long long>()));
    }
    return ids;
  }

  // Built by the member initializer before SetUp runs, so SetUp can already ask whether it is
  // ready.
  RunningService service_{service_test::StartOptions().Dev()};
  Session alice_;
  Session bob_;
};

// Every sync sends the same query with lastid=0, yet each gives the next message. The service
// itself remembers what it has handed to this session.
TEST_F(SyncTest, GivesMessagesOnePerAnswerInOrderThenNone) {
  const std::vector<std::string> texts = {"first", "a&b=c %41 +", "第三条 消息"};
  std::vector<long long> ids;
  for (const std::string& text : texts) ids.push_back(Send(alice_, bob_, text));
  // Ids must rise strictly, because the loop expects them in sending order. A 0 from a failed Send
  // also fails here.
  ASSERT_TRUE(ids[0] > 0 && ids[0] < ids[1] && ids[1] < ids[2]);

  const auto& alice = DemoAccounts().at(0);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Pairs answer =
        Sync(service_, bob_.id, "&lastid=0&shown=1&active=1&reconnect=0&idle=0&uidnow=" + alice_.member);
    ASSERT_EQ(Keys(answer), MessageAnswerKeys()) << i;
    EXPECT_EQ(ValueOf(answer, "mid"), std::to_string(ids[i]));
    EXPECT_EQ(ValueOf(answer, "uid"), alice_.member);
    EXPECT_EQ(ValueOf(answer, "name"), alice.nickname);
    EXPECT_EQ(ValueOf(answer, "msg"), texts[i]);
    EXPECT_EQ(ValueOf(answer, "logo"), service_.web_address() + "/pic/" + alice.logo);
    EXPECT_EQ(ValueOf(answer, "contact"), alice.account);
    EXPECT_EQ(ValueOf(answer, "channelq"), "text");
    EXPECT_EQ(ValueOf(answer, "iswarned"), "0");
    // Nineteen characters is the length of a "YYYY-MM-DD HH:MM:SS" time, the form shown in the
    // answer-building test.
    EXPECT_EQ(ValueOf(answer, "time")->size(), 19u);
    EXPECT_EQ(ValueOf(answer, "receivetime")->size(), 19u);
    EXPECT_EQ(ValueOf(answer, "ie_islogin"), "1");
    EXPECT_EQ(ValueOf(answer, "ie_uidnow"), alice_.member);
    // ie_lastid is the newest message id in every answer, not the id of the message just given.
    EXPECT_EQ(ValueOf(answer, "ie_lastid"), std::to_string(ids.back()));
    EXPECT_EQ(ValueOf(answer, "ie_myuid"), bob_.member);
  }
  // Once all three are given, only the state keys remain.
  EXPECT_EQ(Keys(Sync(service_, bob_.id)), kStateKeys);
  // The sender's own session is given none of it.
  EXPECT_EQ(Keys(Sync(service_, alice_.id)), kStateKeys);
}

TEST_F(SyncTest, EveryValueIsPercentEncoded) {
  Send(alice_, bob_, "a&b=c d+e%f");
  // Fetched raw rather than through Sync, so the header and the exact encoded text can be checked.
  const auto raw = service_.Web().Get("/chat/api/sync?SS_ID=" + bob_.id);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  // The encoded text must sit between two & separators, so it is one whole value with no separator
  // left unencoded inside.
  EXPECT_NE(raw->body.find("&msg=a%26b%3Dc%20d%2Be%25f&"), std::string::npos) << raw->body;
  for (const auto& [key, value] : service_test::SyncPairs(raw->body)) EXPECT_FALSE(key.empty()) << raw->body;
}

// lastid=first skips the first message. The second sync gets nothing although it sends lastid=0: a
// message already given is not given again, and lastid does not rewind.
TEST_F(SyncTest, SkipsMessagesUpToLastId) {
  const long long first = Send(alice_, bob_, "one");
  const long long second = Send(alice_, bob_, "two");
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id, "&lastid=" + std::to_string(first)), "mid"), std::to_string(second));
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id, "&lastid=0"), "mid"), std::nullopt);
}

// A message still unread when bob logs in again is announced by the new session. Fetching the
// conversation marks it read. A later session then gives no mid but still reports it as the newest
// id.
TEST_F(SyncTest, ANewSessionAnnouncesWhatCameWhileAway) {
  const long long unread = Send(alice_, bob_, "while you were away");
  const Session again = service_.LogIn(DemoAccounts().at(1).account);
  EXPECT_EQ(ValueOf(Sync(service_, again.id), "mid"), std::to_string(unread));

  // Once read in the conversation, a later session no longer announces it.
  ASSERT_TRUE(service_.Web().Get("/chat/api/messages?SS_ID=" + again.id + "&with=" + alice_.member));
  const Session later = service_.LogIn(DemoAccounts().at(1).account);
  const Pairs answer = Sync(service_, later.id);
  EXPECT_EQ(ValueOf(answer, "mid"), std::nullopt);
  EXPECT_EQ(ValueOf(answer, "ie_lastid"), std::to_string(unread));
}

// An image is sent as a message of kind "image" whose text is the picture's address, and the sync
// gives that address back unchanged.
TEST_F(SyncTest, AnImageMessageCarriesItsAddress) {
  const std::string address = service_.images_address() + "/qv/202405/" + DemoAccounts().at(0).account + "-shot.png";
  ASSERT_GT(Send(alice_, bob_, address, "image"), 0);
  const Pairs answer = Sync(service_, bob_.id);
  EXPECT_EQ(ValueOf(answer, "channelq"), "image");
  EXPECT_EQ(ValueOf(answer, "msg"), address);
}

TEST_F(SyncTest, TellsHowTheSessionEnded) {
  EXPECT_EQ(ValueOf(Sync(service_, alice_.id), "ie_islogin"), "1");
  // Logged in at another terminal, by hand.
  const auto ended = DevPost("/dev/end-session", {{"account", DemoAccounts().at(0).account}});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->body, R"({"ended":1})");
  Send(bob_, alice_, "not for an ended session");
  Pairs answer = Sync(service_, alice_.id);
  EXPECT_EQ(Keys(answer), kStateKeys);
  EXPECT_EQ(ValueOf(answer, "ie_islogin"), "-2");
  EXPECT_EQ(ValueOf(answer, "ie_myuid"), alice_.member);

  // Logged in at another terminal, for real.
  service_.LogIn(DemoAccounts().at(1).account);
  // Logging bob's account in again takes over the fixture's bob_ session, just as the dev route
  // did for alice.
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "ie_islogin"), "-2");

  // An empty id, a well-formed id never issued and a path-like string all answer 0 for login,
  // lastid and myuid. ie_uidnow echoes the query's 9.
  for (const std::string& unknown : {std::string(), std::string("0123456789abcdef0123456789abcdef"),
                                     std::string("../etc")}) {
    answer = Sync(service_, unknown, "&uidnow=9");
    EXPECT_EQ(Keys(answer), kStateKeys) << unknown;
    EXPECT_EQ(ValueOf(answer, "ie_islogin"), "0") << unknown;
    EXPECT_EQ(ValueOf(answer, "ie_uidnow"), "9") << unknown;
    EXPECT_EQ(ValueOf(answer, "ie_lastid"), "0") << unknown;
    EXPECT_EQ(ValueOf(answer, "ie_myuid"), "0") << unknown;
  }
}

// A taken-over session comes back only with reconnect=1. The newer session then reads -2, so an
// account has at most one live session.
TEST_F(SyncTest, LoggingBackInTakesTheSessionBack) {
  const std::string account = DemoAccounts().at(0).account;
  const Session elsewhere = service_.LogIn(account);  // alice_ is taken over
  EXPECT_EQ(ValueOf(Sync(service_, alice_.id), "ie_islogin"), "-2");
  EXPECT_EQ(ValueOf(Sync(service_, alice_.id, "&reconnect=0"), "ie_islogin"), "-2") << "only a log-back-in";
  EXPECT_EQ(ValueOf(Sync(service_, alice_.id, "&reconnect=1"), "ie_islogin"), "1");
  EXPECT_EQ(ValueOf(Sync(service_, elsewhere.id), "ie_islogin"), "-2") << "one live session per account";
  // Messages reach the session that came back.
  Send(bob_, alice_, "welcome back");
  EXPECT_EQ(ValueOf(Sync(service_, alice_.id), "msg"), "welcome back");

  // A session logged out stays out.
  ASSERT_TRUE(service_.Web().Get("/?pv_action=member.mem_logout&SS_ID=" + alice_.id));
  // After a logout, reconnect=1 no longer brings the session back.
  EXPECT_EQ(ValueOf(Sync(service_, alice_.id, "&reconnect=1"), "ie_islogin"), "0");
}

TEST_F(SyncTest, RefusesABadQuery) {
  // Non-numeric lastid, uidnow and idle values, and a bare % that is no complete escape, each get
  // 400 with a non-empty body.
  for (const char* query : {"&lastid=abc", "&uidnow=me", "&idle=x", "&lastid=%"}) {
    const auto answer = service_.Web().Get("/chat/api/sync?SS_ID=" + bob_.id + query);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << query;
    EXPECT_FALSE(answer->body.empty()) << query;
  }
}

// The page inside the client posts its values as a form; only the session stays in the query.
TEST_F(SyncTest, TakesItsValuesPostedAsAForm) {
  // A url-encoded form gives the same answer as the query. Here lastid=first skips "one", uidnow
  // is echoed, and the answer is 200.
  const long long first = Send(alice_, bob_, "one");
  const long long second = Send(alice_, bob_, "two");
  const std::string address = "/chat/api/sync?SS_ID=" + bob_.id;
  const auto posted = service_.Web().Post(address, httplib::Params{{"lastid", std::to_string(first)},
                                                                    {"uidnow", alice_.member},
                                                                    {"idle", "1234"}});
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->status, 200) << posted->body;
  const Pairs answer = service_test::SyncPairs(posted->body);
  EXPECT_EQ(ValueOf(answer, "mid"), std::to_string(second));
  EXPECT_EQ(ValueOf(answer, "ie_uidnow"), alice_.member);

  const long long third = Send(alice_, bob_, "three");
  struct Refused {
    std::string body;
    std::string type;
  };
  // A bad value in a form, a body that is no form, and a multipart body are each refused with 400.
  for (const Refused& refused : {Refused{"idle=x", "application/x-www-form-urlencoded"},
                                 Refused{"lastid=1", "text/plain"},
                                 Refused{"--b\r\nContent-Disposition: form-data; name=\"lastid\"\r\n\r\n1\r\n--b--\r\n",
                                         "multipart/form-data; boundary=b"}}) {
    const auto answer = service_.Web().Post(address, refused.body, refused.type);
    ASSERT_TRUE(answer);
    // The sync that follows still gets "three", so the refused polls handed out nothing.
    EXPECT_EQ(answer->status, 400) << refused.type;
  }
  // The refused polls took nothing.
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "mid"), std::to_string(third));
}

// Two page loads by one browser count as two visits of one visitor. Four more visitors are added
// by hand, the first with a place holding & and =. Each entry reads id||address||place**.
TEST_F(SyncTest, GivesVisitsOnceAtMostFivePerAnswer) {
  const std::string account = DemoAccounts().at(1).account;
  // Two loads of the public page by one browser (its cookie kept), then new visitors by hand.
  const auto first_load = service_.Web().Get("/u/" + account);
  ASSERT_TRUE(first_load);
  ASSERT_EQ(first_load->status, 200);
  const std::string cookie = first_load->get_header_value("Set-Cookie");
  // Takes the text between the first '=' and the first ';' of Set-Cookie. For example,
  // "qv_visitor=v12; …" gives "v12".
  const std::string visitor = cookie.substr(cookie.find('=') + 1, cookie.find(';') - cookie.find('=') - 1);
  ASSERT_TRUE(visitor.starts_with("v")) << cookie;
  // The cookie is sent back after an unrelated one, so the service must find qv_visitor by name,
  // not by position.
  ASSERT_TRUE(service_.Web().Get("/u/" + account, {{"Cookie", "other=1; qv_visitor=" + visitor}}));
  std::vector<std::string> expected = {visitor + "||127.0.0.1||**", visitor + "||127.0.0.1||**"};
  for (int i = 0; i < 4; ++i) {
    const std::string place = i == 0 ? "上海 & 杭州=" : "";
    const auto added = DevPost("/dev/visitor", {{"account", account}, {"address", "10.0.0." + std::to_string(i)},
                                                {"place", place}});
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 200) << added->body;
    const std::string id = nlohmann::json::parse(added->body)["visitor"];
    EXPECT_NE(id, visitor);
    expected.push_back(id + "||10.0.0." + std::to_string(i) + "||" + place + "**");
  }

  const auto raw = service_.Web().Get("/chat/api/sync?SS_ID=" + bob_.id);
  ASSERT_TRUE(raw);
  // No bare | or * appears in the body, so the list's separators are percent-encoded there.
  EXPECT_EQ(raw->body.find('|'), std::string::npos) << "the list is encoded";
  EXPECT_EQ(raw->body.find('*'), std::string::npos) << "the list is encoded";
  Pairs answer = service_test::SyncPairs(raw->body);
  std::vector<std::string> keys = kStateKeys;
  keys.push_back("ie_visituser");
  ASSERT_EQ(Keys(answer), keys);
  std::string five;
  // Six entries wait: the first answer joins the first five, the next sync gives the sixth, and
  // the one after gives none.
  for (int i = 0; i < 5; ++i) five += expected[static_cast<std::size_t>(i)];
  EXPECT_EQ(ValueOf(answer, "ie_visituser"), five);

  answer = Sync(service_, bob_.id);
  EXPECT_EQ(ValueOf(answer, "ie_visituser"), expected[5]);
  EXPECT_EQ(Keys(Sync(service_, bob_.id)), kStateKeys);
  // Another member's session sees none of them.
  EXPECT_EQ(Keys(Sync(service_, alice_.id)), kStateKeys);
}

// An empty account sends the notice to every demo account, one id each. Each session then gets it
// as a message answer whose sender fields are fixed to the values checked below.
TEST_F(SyncTest, DeliversSystemNotices) {
  const auto sent = DevPost("/dev/notice", {{"account", ""}, {"text", "系统维护 & 升级"}});
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200) << sent->body;
  const auto ids = nlohmann::json::parse(sent->body)["ids"];
  ASSERT_EQ(ids.size(), DemoAccounts().size());

  std::vector<std::string> shown;
  for (const Session* session : {&alice_, &bob_}) {
    const Pairs answer = Sync(service_, session->id);
    ASSERT_EQ(Keys(answer), MessageAnswerKeys());
    EXPECT_EQ(ValueOf(answer, "uid"), "2147483647");
    EXPECT_EQ(ValueOf(answer, "name"), "系统通知");
    EXPECT_EQ(ValueOf(answer, "contact"), "system");
    EXPECT_EQ(ValueOf(answer, "logo"), service_.web_address() + "/pic/notice");
    EXPECT_EQ(ValueOf(answer, "msg"), "系统维护 & 升级");
    // The notice's page opens for its own member.
    const auto page = service_.Web().Get("/member/quenta_readmsg.php?id=" + *ValueOf(answer, "mid") +
                                         "&SS_ID=" + session->id);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    shown.push_back(*ValueOf(answer, "mid"));
  }

  // Each session shows its notice; the next one comes once that is closed.
  EXPECT_EQ(CloseNotice(alice_, shown[0]), R"({"closed":true})");
  // Alice has closed her notice, so a notice to her account alone comes at her next sync. Bob
  // still shows his, so he gets nothing.
  const auto one = DevPost("/dev/notice", {{"account", DemoAccounts().at(0).account}, {"text", "只给你"}});
  ASSERT_TRUE(one);
  EXPECT_EQ(nlohmann::json::parse(one->body)["ids"].size(), 1u);
  EXPECT_EQ(ValueOf(Sync(service_, alice_.id), "msg"), "只给你");
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "mid"), std::nullopt);

  // An unknown account and an empty text are both refused with 400.
  for (const httplib::Params& bad : {httplib::Params{{"account", "nobody"}, {"text", "x"}},
                                     httplib::Params{{"account", ""}, {"text", ""}}}) {
    const auto refused = DevPost("/dev/notice", bad);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
  }
}

}  // namespace

// Notices came back at every login, and two sent together replaced each other in the client's one
// popup: each is given once per account, the next only when the shown one is closed.
TEST_F(SyncTest, GivesEachNoticeOnceAndOneAfterTheOther) {
  // Notices come one at a time per session. The second waits until the shown one is closed, while
  // chat messages pass it.
  const std::string account = DemoAccounts().at(1).account;
  const std::vector<std::string> notices = Notify(account, {"第一条通知", "第二条通知"});
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "mid"), notices[0]);

  // While the first is shown the second waits; chat messages do not.
  const long long chat = Send(alice_, bob_, "meanwhile");
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "mid"), std::to_string(chat));
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "mid"), std::nullopt);

  // Closing another notice than the shown one, or the notice of another session, changes nothing.
  EXPECT_EQ(CloseNotice(bob_, notices[1]), R"({"closed":false})");
  // Closing a notice other than the shown one, or closing it from another session, answers
  // {"closed":false} and releases nothing.
  EXPECT_EQ(CloseNotice(alice_, notices[0]), R"({"closed":false})");
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "mid"), std::nullopt);
  EXPECT_EQ(CloseNotice(bob_, notices[0]), R"({"closed":true})");
  // Closing the shown notice releases the second at the next sync. A repeated close of the same
  // notice reports false.
  EXPECT_EQ(ValueOf(Sync(service_, bob_.id), "mid"), notices[1]);
  EXPECT_EQ(CloseNotice(bob_, notices[0]), R"({"closed":false})") << "closed once";

  // A new login announces the unread chat message again, the notices never (the second was not
  // even closed).
  const Session again = service_.LogIn(account);
  Pairs answer = Sync(service_, again.id);
  // The chat message was only synced, never read in the conversation, so the new session announces
  // it again. The notices do not come back.
  EXPECT_EQ(ValueOf(answer, "mid"), std::to_string(chat));
  EXPECT_EQ(ValueOf(Sync(service_, again.id), "mid"), std::nullopt);

  // A new session shows none yet: a notice sent now comes at once.
  const std::vector<std::string> later = Notify(account, {"第三条通知"});
  // The new session shows no notice yet, so the third comes at its very next sync.
  ASSERT_EQ(later.size(), 1u);
  answer = Sync(service_, again.id);
  EXPECT_EQ(ValueOf(answer, "mid"), later[0]);
  EXPECT_EQ(ValueOf(answer, "msg"), "第三条通知");
}

TEST_F(SyncTest, ClosingANoticeNeedsALiveSessionAndAnId) {
  // An unknown session gets 401. An id that is empty, non-numeric, negative or fractional gets 400
  // from a live session.
  EXPECT_EQ(CloseNotice(Session{"0123456789abcdef0123456789abcdef", ""}, "1"), "401");
  for (const char* bad : {"", "x", "-1", "1.5"}) EXPECT_EQ(CloseNotice(bob_, bad), "400") << bad;
}
