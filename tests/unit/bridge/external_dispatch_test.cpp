/*
 * Checks the callback table and InvokeCallback. Names map to fixed ids by exact byte comparison,
 * and InvokeCallback unpacks the page's argument list into the matching CCallbackHandler method.
 * Missing arguments become empty text, numbers are read by decimal conversion, and ColourFromText
 * packs three comma-separated bytes. A StrictMock handler fails the test on any call not set up
 * with EXPECT_CALL, which is how the cases that should reach no handler are checked.
 */
#include "bridge/external_dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace quenta {
namespace {

using ::testing::_;
using ::testing::StrictMock;

class MockHandler : public CCallbackHandler {
 public:
  MOCK_METHOD(void, AltUserInfo, (const std::string&, const std::string&, const std::string&,
                                  const std::string&, const std::string&, const std::string&), (override));
  MOCK_METHOD(void, Close, (), (override));
  MOCK_METHOD(void, ViewMsg, (const std::string&, const std::string&), (override));
  MOCK_METHOD(void, UserLogin, (const std::string&, const std::string&, const std::string&,
                                const std::string&, const std::string&, const std::string&,
                                const std::string&, const std::string&, const std::string&,
                                const std::string&, const std::string&, const std::string&), (override));
  MOCK_METHOD(void, SendMessage, (const std::string&), (override));
  MOCK_METHOD(void, ResizeMdlg, (), (override));
  MOCK_METHOD(void, DeleteUserInfo, (const std::string&), (override));
  MOCK_METHOD(void, RepeatLoginCheck, (const std::string&), (override));
  MOCK_METHOD(void, ReLogin, (), (override));
  MOCK_METHOD(void, Logining, (), (override));
  MOCK_METHOD(void, StopLogining, (), (override));
  MOCK_METHOD(void, Update, (), (override));
  MOCK_METHOD(void, HideTip, (), (override));
  MOCK_METHOD(void, MouseDown, (const std::string&, const std::string&, const std::string&), (override));
  MOCK_METHOD(void, MouseUp, (const std::string&), (override));
  MOCK_METHOD(void, MouseMove, (const std::string&, const std::string&, const std::string&), (override));
  MOCK_METHOD(void, CutPic, (), (override));
  MOCK_METHOD(void, CutPicAct, (const std::string&), (override));
  MOCK_METHOD(void, CutSet, (const std::string&, int), (override));
  MOCK_METHOD(void, Visitor, (const std::string&, const std::string&), (override));
  MOCK_METHOD(void, ImgView, (const std::string&, const std::string&), (override));
  MOCK_METHOD(void, CutPicDraw, (int, Colour, int), (override));
  MOCK_METHOD(void, CloseSystemTip, (), (override));
  MOCK_METHOD(void, ShowSystemTip, (const std::string&), (override));
};

// Lookup is byte for byte: a changed case or a trailing space gives kUnknownCallback.
TEST(CallbackTableTest, NamesMapToTheirFixedIdsByteForByte) {
  const struct {
    const char* name;
    int id;
  } cases[] = {
      {"CB_AltUserInfo", 1}, {"CB_Close", 2}, {"CB_UserLogin", 4}, {"CB_SendMessage", 5},
      {"CB_CutPicAct", 18}, {"CB_CutSet", 20}, {"CB_CommonAct", 24},
      {"cb_close", kUnknownCallback},   // case matters
      {"CB_Close ", kUnknownCallback},  // no trimming
      {"", kUnknownCallback},
  };
  for (const auto& c : cases) EXPECT_EQ(CallbackIdOf(c.name), c.id) << c.name;

  // Every id in the table is distinct, they run from 1 to 24, and 19 is unused.
  std::set<int> ids;
  for (const CallbackName& entry : CallbackTable()) ids.insert(entry.id);
  EXPECT_EQ(ids.size(), CallbackTable().size()) << "every name has an id of its own";
  EXPECT_EQ(ids.count(19), 0u) << "id 19 belongs to no name";
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 24);
}

TEST(InvokeCallbackTest, PassesTheArgumentsInThePagesOrder) {
  StrictMock<MockHandler> handler;
  EXPECT_CALL(handler, UserLogin("2", "2", "1", "2", "30001", "", "http://l/pic/a", "%E5%BC%A0", "sid",
                                 "1001", "pw", "1"));
  // Id 4 passes all twelve arguments in the same order to UserLogin.
  InvokeCallback(4, {"2", "2", "1", "2", "30001", "", "http://l/pic/a", "%E5%BC%A0", "sid", "1001", "pw", "1"},
                 handler);

  EXPECT_CALL(handler, AltUserInfo("logo", "nick", "vs", "vp", "ms", "mp"));
  InvokeCallback(1, {"logo", "nick", "vs", "vp", "ms", "mp"}, handler);

  EXPECT_CALL(handler, MouseMove("10", "-4", "tip"));
  InvokeCallback(16, {"10", "-4", "tip"}, handler);
}

TEST(InvokeCallbackTest, MissingArgumentsReadAsEmptyText) {
  StrictMock<MockHandler> handler;
  EXPECT_CALL(handler, ViewMsg("42", ""));
  // Id 3 with one argument fills the second with empty text; id 5 with none passes empty text.
  InvokeCallback(3, {"42"}, handler);
  EXPECT_CALL(handler, SendMessage(""));
  InvokeCallback(5, {}, handler);
}

TEST(InvokeCallbackTest, ReadsNumbersByDecimalConversion) {
  StrictMock<MockHandler> handler;
  // CB_CutSet: letters only give 0, leading digits count.
  EXPECT_CALL(handler, CutSet("hide", 0));
  // Decimal conversion reads the leading digits: "abc" gives 0, "12px" gives 12.
  InvokeCallback(20, {"hide", "abc"}, handler);
  EXPECT_CALL(handler, CutSet("menu", 12));
  InvokeCallback(20, {"menu", "12px"}, handler);
  // CB_CutPicDraw(value, colour, tool) reaches the handler as (tool, colour, value).
  EXPECT_CALL(handler, CutPicDraw(-1, 255u | 0u << 8 | 16u << 16, 3));
  InvokeCallback(23, {"3", "  255, 0 ,16  ", "-1"}, handler);
}

// The first part is the lowest byte: "1,2,3" gives 0x030201. Each part is masked to one byte, so
// 300 becomes 300 & 0xFF, which is 44.
TEST(ColourFromTextTest, SplitsAtTheFirstTwoCommas) {
  const struct {
    const char* text;
    Colour colour;
  } cases[] = {
      {"255,0,16", 0x1000FF},
      {" 1,2,3 ", 0x030201},
      {"1,2", 0x000201},          // a missing part is 0
      {"1,2,3,4", 0x030201},      // the third part stops at its first non-digit
      {"", 0},
      {"x,y,z", 0},
      {"300,0,0", 300 & 0xFF},   // each part is one byte
  };
  for (const auto& c : cases) EXPECT_EQ(ColourFromText(c.text), c.colour) << c.text;
}

// Id 24 picks ShowSystemTip for "tip_sys" and CloseSystemTip for "tip_close", both compared
// exactly.
TEST(InvokeCallbackTest, CommonActChoosesItsHandlerByTheExactAction) {
  StrictMock<MockHandler> handler;
  EXPECT_CALL(handler, ShowSystemTip("300-200"));
  InvokeCallback(24, {"300-200", "tip_sys"}, handler);
  EXPECT_CALL(handler, CloseSystemTip());
  InvokeCallback(24, {"", "tip_close"}, handler);
  // Any other action, or a different case, reaches no handler (the strict mock would fail).
  InvokeCallback(24, {"300-200", "TIP_SYS"}, handler);
  InvokeCallback(24, {"", "tip_other"}, handler);
}

TEST(InvokeCallbackTest, IdsOutsideTheTableDoNothing) {
  StrictMock<MockHandler> handler;
  // Ids below 1, above 24 or equal to 19 call nothing, whatever arguments come with them.
  for (int id : {0, 19, 25, -1, 1000}) InvokeCallback(id, {"a", "b", "c"}, handler);
}

}  // namespace
}  // namespace quenta
