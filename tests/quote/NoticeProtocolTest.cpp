/*
 * Builds notice bodies byte by byte, offers them to the registry's notice handler and checks where
 * each one ends up: in a window message, in a stock's status values, in the computation-state
 * cache or in the saved configuration. The fixture routes messages to two windows, the main one
 * and a second one that records what it gets, so a test can tell which target was chosen. Cache
 * and configuration are reached through global accessors, so tests clear the cache before they
 * count or look up entries. The last test uses a handler of its own, because restoring saved
 * states happens only before a handler's first notice.
 */
#include "quote/NoticeProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/AllProtocols.h"
#include "quote/ResultWindows.h"
#include "tests/support/CalcStateNotices.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using namespace std::string_literals;
using test::Le16;
using test::Le32;
using test::LeI32;

// Ten bytes: five 16-bit words, with the notice kind in the second.
std::string Header(uint16_t mode) { return Le16(1) + Le16(mode) + Le16(0) + Le16(0) + Le16(0); }
std::string U8(uint8_t v) { return std::string(1, static_cast<char>(v)); }
// Kind 0: letter, value, silent flag.
std::string Kind0(char letter, int32_t value, uint8_t silent = 0) {
  return Header(0) + U8(static_cast<uint8_t>(letter)) + LeI32(value) + U8(silent);
}
// Kinds 1 to 6: value, silent flag.
std::string KindValue(uint16_t kind, int32_t value, uint8_t silent = 0) { return Header(kind) + LeI32(value) + U8(silent); }
// Kind 9: a text block with the computation kind and the flag 1.
std::string Kind9(uint8_t kind, const std::string& text, int32_t flag = 1) {
  // The text length fills the two words that Header leaves at zero. The s suffix keeps the three
  // zero bytes, which a plain literal would lose as an empty C string.
  return Le16(1) + Le16(9) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) + Le16(8) + U8(kind) + "\0\0\0"s +
         LeI32(flag) + text;
}

class NoticeProtocolTest : public test::ReplyFixture {
 protected:
  NoticeProtocolTest() {
    other_ = loop_.RegisterWindow([this](Message& m) {
      other_got_.push_back({m.window, m.msg, m.wparam, m.lparam});
      return int64_t{0};
    });
    // The last window and the pick window are both other_, while signal letters resolve to
    // main_window_. The two message counts therefore separate these routes.
    host_.last_window = other_;
    TResultWindowHooks hooks;
    hooks.signal_result_window = [this](int type) {
      signal_types_.push_back(type);
      return main_window_;
    };
    hooks.kpl_window = [this] { return other_; };
    SetResultWindowHooks(hooks);
    (void)GetStockManager().AddStockByCode(600000, "S", 0);
  }
  // The hooks are global and capture this fixture, so they must be emptied before it goes away.
  ~NoticeProtocolTest() override { SetResultWindowHooks({}); }
  TStockProtocol_SJTZ& Sjtz() { return Registry().SJTZ(); }
  // OfferBody must return true even for a body whose content is then ignored or refused. A failed
  // assertion here leaves only Offer, and the calling test runs on.
  void Offer(const std::string& body) { ASSERT_TRUE(Sjtz().OfferBody(Bytes(body))); }

  // Fixed at 10:00 on 5 January 2024, so arrival times can be compared exactly. It is declared
  // before scoped_, which refers to it and so is destroyed first.
  FakeClock clock_{*conv::YmdToDate(20240105) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  HWND other_ = 0;
  std::vector<test::PostedMessage> other_got_;
  std::vector<int> signal_types_;
};

// Who is told of each notice kind, with what.
TEST_F(NoticeProtocolTest, DispatchByKind) {
  struct Case {
    const char* name;
    std::string body;
    int main_count;
    int other_count;
    int64_t wparam;
    int64_t lparam;
    uint8_t last_kind;
  } cases[] = {
      {"letter H dropped", Kind0('H', 5), 0, 0, 0, 0, 0},
      {"signal letter: its result window", Kind0('A', 5), 1, 0, 5, 'A', 0},
      {"reply-window letter", Kind0('2', 6), 0, 1, 6, '2', 0},
      {"silent", Kind0('A', 5, 1), 0, 0, 0, 0, 0},
      {"kind 1", KindValue(1, 7), 0, 1, 7, 0, 1},
      {"kind 0x81 as kind 1", KindValue(0x81, 8), 0, 1, 8, 0, 0x81},
      {"kind 5: the pick window", KindValue(5, 9), 0, 1, 9, 0, 5},
      {"kind 7", Header(7) + "B"s + Le16(3) + "\0\0"s + U8(0), 1, 0, 7, 3 * 65536 + 'B', 7},
      {"kind 2 ignored", KindValue(2, 1), 0, 0, 0, 0, 2},
      {"kind 1 short body: fields read 0", Header(1), 0, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Delivers what the previous case left queued before both records are cleared.
    Pump();
    posted_.clear();
    other_got_.clear();
    Offer(c.body);
    EXPECT_EQ(Sjtz().LastKind(), c.last_kind);
    const auto main = MessagesOf(kMsgDataNotice);
    ASSERT_EQ(static_cast<int>(main.size()), c.main_count);
    ASSERT_EQ(static_cast<int>(other_got_.size()), c.other_count);
    // No case expects messages in both windows, so the one with a count holds the message to
    // compare. For kind 7, lparam packs the 16-bit value above the letter: 3 * 65536 + 66 =
    // 196674.
    const auto& got = c.main_count ? main : other_got_;
    if (!got.empty()) {
      EXPECT_EQ(got[0].wparam, c.wparam);
      EXPECT_EQ(got[0].lparam, c.lparam);
    }
  }
  // The two entries come from the plain and the silent 'A' notice: the hook is asked even when
  // nothing is posted afterwards. 'H' and '2' never reach it.
  EXPECT_EQ(signal_types_, (std::vector<int>{'A', 'A'}));
}

TEST_F(NoticeProtocolTest, StockStatusValues) {
  Offer(Header(8) + LeI32(600000) + LeI32(1) + LeI32(2) + LeI32(3));
  const TServerDataNotice& n = GetStockManager().FindStockByIntCode(600000)->ServerDataNotice();
  EXPECT_EQ(n.values, (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(n.arrived, clock_.MarketNow());
  // The unknown code must neither create an entry nor touch the values already held for 600000.
  Offer(Header(8) + LeI32(600001) + LeI32(4) + LeI32(5) + LeI32(6));  // no such stock: nothing
  EXPECT_EQ(n.values[0], 1);
  EXPECT_TRUE(Pump().empty());
}

TEST_F(NoticeProtocolTest, ComputationStates) {
  TStockData_JSZT& cache = *DataManager().GetStockData_JSZT_B();
  struct Case {
    const char* name;
    std::string text;
    bool stored;
  } cases[] = {
      {"four items", "0,20240105,1,2", false},
      {"item 5 is 6", "0,20240105,1,2,6", false},
      {"item 2 is 0", "0,0,1,2,3", false},
      {"good", " 0, 20240105 ,930,1500,3 ", true},
  };
  // Items in the case names count from 1. The good text also shows that blanks around items and
  // the trailing padding are tolerated.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache.Clear();
    Offer(Kind9('d', c.text + std::string(20, ' ')));
    EXPECT_EQ(cache.List().Count(), c.stored ? 1 : 0);
  }
  // Item 1 = 0 was saved under its kind; a record of item 1 = 3 updates the
  // cache only.
  RDataRecords_JSZT saved = GetSysConfig().GetJSZT().GetTaskState('d');
  // The second item became value2 and the fifth became state.
  EXPECT_EQ(saved.value2, 20240105);
  EXPECT_EQ(saved.state, 3);
  Offer(Kind9('e', "3,20240106,930,1500,2" + std::string(20, ' ')));
  // The last case left one record for 'd', so 'e' makes two. Its saved value2 stays 0 because
  // nothing was written for that kind.
  EXPECT_EQ(cache.List().Count(), 2);
  EXPECT_EQ(GetSysConfig().GetJSZT().GetTaskState('e').value2, 0);
  // A flag other than 1 and an empty text are refused.
  cache.Clear();
  Offer(Kind9('d', "0,20240105,930,1500,3" + std::string(20, ' '), 2));
  Offer(Kind9('d', ""));
  EXPECT_EQ(cache.List().Count(), 0);
}

// The test server's per-stock computation states reach the cache under the
// stock's code, with the state of the market time.
TEST_F(NoticeProtocolTest, ServedPerStockComputationStates) {
  TStockData_JSZT& cache = *DataManager().GetStockData_JSZT_B();
  struct Case {
    int32_t time;
    uint8_t state;
  } cases[] = {{100000, 2}, {113000, 3}, {125959, 3}, {130000, 2}, {150000, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Without this, the state of the previous time could satisfy the lookup below.
    cache.Clear();
    EXPECT_EQ(test::CalcStateAt(c.time), c.state);
    Offer(test::CalcStateNoticeBody(104, 600000, 20240105, c.time, 1, test::CalcStateAt(c.time)));
    RDataRecords_JSZT got{};
    ASSERT_TRUE(cache.FindKindValue(104, 600000, got));
    EXPECT_EQ(got.value2, 20240105);
    EXPECT_EQ(got.state, c.state);
    // The lookup matches the code as well as the kind, so a neighbouring code finds nothing.
    EXPECT_FALSE(cache.FindKindValue(104, 600001, got));
  }
}

// Before the first notice the saved states come back into the cache.
TEST_F(NoticeProtocolTest, RestoresSavedStates) {
  RDataRecords_JSZT r{};
  r.kind = 'g';
  r.value2 = 20240105;
  r.state = 2;
  GetSysConfig().GetJSZT().SetTaskState('g', r);
  r.kind = 'i';  // not a restored kind
  GetSysConfig().GetJSZT().SetTaskState('i', r);
  DataManager().GetStockData_JSZT_B()->Clear();
  TStockProtocol_SJTZ fresh(host_);
  // Kind 2 has no effect of its own, so whatever the cache holds afterwards was restored from the
  // configuration.
  ASSERT_TRUE(fresh.OfferBody(Bytes(KindValue(2, 0))));
  RDataRecords_JSZT out{};
  EXPECT_TRUE(DataManager().GetStockData_JSZT_B()->Find('g', out));
  EXPECT_FALSE(DataManager().GetStockData_JSZT_B()->Find('i', out));
}

}  // namespace
}  // namespace qa
