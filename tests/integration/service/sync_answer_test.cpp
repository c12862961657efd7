// The text of the sync answer: key order, encoding of every value, the visit list.
#include <gtest/gtest.h>

#include <string>

#include "sync/sync_answer.h"

namespace {

using quenta::service::BuildSyncAnswer;
using quenta::service::LoginState;
using quenta::service::SyncAnswer;
using quenta::service::SyncMessage;
using quenta::service::SyncVisit;

// Builds a message whose name is non-ASCII and whose text holds &, =, %, + and spaces, so the
// expected text shows how each is percent-encoded. The fields follow SyncMessage's aggregate
// order.
SyncMessage ChatMessage() {
  return SyncMessage{42, 7, "王芳", "a&b=c 100% +", "2024-05-06 14:03:22", "2024-05-06 14:03:25",
                     "http://h:1/pic/avatar2", "1002", "text"};
}

TEST(SyncAnswerTest, WritesEachShapeExactly) {
  struct Case {
    const char* what;
    SyncAnswer answer;
    std::string text;
  };
  // A default SyncAnswer with only uidnow set stands for an unknown session, so login, lastid and
  // myuid are all written as 0.
  SyncAnswer gone;
  gone.uidnow = "12";

  SyncAnswer ended;
  ended.login = LoginState::kEndedElsewhere;
  ended.newest_id = 9;
  ended.member = 3;

  SyncAnswer message;
  message.login = LoginState::kAlive;
  message.message = ChatMessage();
  message.newest_id = 42;
  message.member = 3;

  SyncAnswer visits;
  visits.login = LoginState::kAlive;
  visits.member = 3;
  visits.visits = {{"v1", "10.0.0.1", "北京"}, {"v2", "::1", ""}};

  // Message keys come before the four ie_ state keys, and ie_visituser comes after them. Visit
  // fields are joined by %7C%7C and each visit ends in %2A%2A, even after an empty place.
  const Case cases[] = {
      {"unknown session", gone, "ie_islogin=0&ie_uidnow=12&ie_lastid=0&ie_myuid=0"},
      {"ended elsewhere", ended, "ie_islogin=-2&ie_uidnow=0&ie_lastid=9&ie_myuid=3"},
      {"message",
       message,
       "mid=42&uid=7&name=%E7%8E%8B%E8%8A%B3&msg=a%26b%3Dc%20100%25%20%2B&time=2024-05-06%2014%3A03%3A22"
       "&receivetime=2024-05-06%2014%3A03%3A25&logo=http%3A%2F%2Fh%3A1%2Fpic%2Favatar2&contact=1002"
       "&channelq=text&iswarned=0&ie_islogin=1&ie_uidnow=0&ie_lastid=42&ie_myuid=3"},
      {"visits", visits,
       "ie_islogin=1&ie_uidnow=0&ie_lastid=0&ie_myuid=3"
       "&ie_visituser=v1%7C%7C10.0.0.1%7C%7C%E5%8C%97%E4%BA%AC%2A%2Av2%7C%7C%3A%3A1%7C%7C%2A%2A"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildSyncAnswer(c.answer), c.text) << c.what;
}

}  // namespace
