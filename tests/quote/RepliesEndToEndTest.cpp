// The data replies end to end on loopback: the quote service thread logs in
// to the quote test server, which answers from a synthetic market, and the
// replies reach the stock manager, the local files and the quote stores as
// in the program. The same road runs with every reply compressed, and with
// replies written in small pieces with garbage between frames. Time runs on
// a FakeClock; waits on socket events are bounded, and nothing sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/StockCode.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/HistoryMerge.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "quote/ConnectionController.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/MinData.h"
#include "quote/AllProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyHooks.h"
#include "quote/Socket.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::PumpUntil;

// Bound of every wait here (a whole market goes over the line, under the
// sanitizers); never reached when all is well.
constexpr int kWaitMs = 20000;

enum class Faults { kNone, kCompressed, kSplitWithGarbage };

test::SyntheticQuotes::Options MarketOptions() {
  test::SyntheticQuotes::Options o;
  o.seed = 7;
  o.stock_count = 1200;
  o.last_date = 20240628;
  o.day_count = 400;
  o.minute_days = 8;
  return o;
}

class RepliesEndToEndTest : public test::QuoteServerTest, public ::testing::WithParamInterface<Faults> {
 protected:
  RepliesEndToEndTest() : QuoteServerTest(*conv::YmdToDate(20240628) + 10.0 / 24, {.tcp = true, .udp = false}) {}

  void SetUp() override {
    test::MarketScript::Options o;
    o.market_time = 100000;
    o.compress = GetParam() == Faults::kCompressed;
    if (GetParam() == Faults::kSplitWithGarbage) {
      o.split_bytes = 7;
      o.garbage_bytes = 5;
    }
    script_.SetOptions(o);
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    rec_.SetAlso([this](Message& m) {
      // The main window writes the stock list once it is complete.
      if (m.msg == kMsgStockListProgress && m.wparam == 5) {
        (void)GetStockManager().SaveStockCodeFile(ProgramPath("StockCode.dat"));
      }
      if (controller_) controller_->HandleMessage(m);
    });
    thread_.SetDefaultWindow(rec_.window);
    ASSERT_TRUE(thread_.Start());
    controller_ = std::make_unique<TConnectionController>(thread_, rec_.window);
    controller_->SetAccount("user", "secret");
    TReplyHooks hooks;
    hooks.is_code_shown = [this](int32_t code) { return code == shown_; };
    SetReplyHooks(hooks);
    PickStocks();
  }
  void TearDown() override {
    thread_.SetAutoReconnect(false);
    thread_.StopAndJoin();
    server_.Stop();
    SetReplyHooks({});
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }

  // Three stocks that are no index; the first splits inside its newest 300 days.
  void PickStocks() {
    const std::vector<int32_t>& days = market_.TradingDays();
    const int32_t window_start = days[days.size() - 300];
    for (const TSampleStock& s : market_.Stocks()) {
      if (market_.IsIndex(s.code)) continue;
      const int32_t split = market_.SplitDate(s.code);
      if (shown_ == 0 && split > window_start) {
        shown_ = s.code;
      } else if (other_ == 0 && shown_ != 0) {
        other_ = s.code;
      } else if (third_ == 0 && other_ != 0) {
        third_ = s.code;
        break;
      }
    }
    ASSERT_NE(third_, 0);
  }

  std::vector<RDataRecords_STK_ORG_K> StkFile(int32_t code) const {
    std::vector<RDataRecords_STK_ORG_K> out;
    (void)ReadStkKFile(GetStkFileNameOfCode(1, code), out);
    return out;
  }

  test::TempDir dir_{true};
  test::SyntheticQuotes market_{MarketOptions()};
  test::QuoteLoginScript login_{server_};
  test::MarketScript script_{server_, market_};
  TStockServiceThread thread_{std::make_unique<TTcpSocket>()};
  std::unique_ptr<TConnectionController> controller_;
  int32_t shown_ = 0, other_ = 0, third_ = 0;
};

TEST_P(RepliesEndToEndTest, MainRoad) {
  controller_->Connect("Test", "127.0.0.1", server_.tcp_port(), true);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgLoginResult) > 0; }, kWaitMs));

  // --- The stock list: 1128 (4), then 1128 (5, n), then "StockCode.dat".
  thread_.CheckStockCodeFile();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return FileExists(ProgramPath("StockCode.dat")); }, kWaitMs));
  std::vector<test::MessageRecorder::Got> progress;
  for (const test::MessageRecorder::Got& g : rec_.got) {
    if (g.msg == kMsgStockListProgress) progress.push_back(g);
  }
  const int64_t n = static_cast<int64_t>(market_.Stocks().size());
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].wparam, 4);
  EXPECT_EQ(progress[1].wparam, 5);
  EXPECT_EQ(progress[1].lparam, n);
  EXPECT_EQ(GetStockManager().Count(), n);
  EXPECT_EQ(FileSize(ProgramPath("StockCode.dat")), n * 20);

  // --- 300 day bars of a shown stock and of one that no view shows.
  for (int32_t code : {shown_, other_}) {
    thread_.RequestHistoryData(rec_.window, FormatCode6(code), 1, 0, 0, 300);
  }
  ASSERT_TRUE(PumpUntil(
      loop_, [&] { return StkFile(shown_).size() == 300 && StkFile(other_).size() == 300; }, kWaitMs));
  const TStock* shown = GetStockManager().FindStockByIntCode(shown_);
  EXPECT_EQ(shown->DayCount(), 300);
  EXPECT_EQ(GetStockManager().FindStockByIntCode(other_)->DayCount(), 0);
  test::QuoteBar newest;
  ASSERT_TRUE(market_.DayBar(shown_, 20240628, 100000, newest));
  EXPECT_EQ(shown->LastDay()->base.close, newest.close);
  // The split day inside those bars gives one ex-rights record.
  const std::vector<RDataRecords_CQCX> ex_rights_ = DataManager().GetStockData_CQCX()->List().SaveToArray();
  std::vector<RDataRecords_CQCX> of_shown;
  for (const RDataRecords_CQCX& r : ex_rights_) {
    if (r.code == shown_) of_shown.push_back(r);
  }
  ASSERT_EQ(of_shown.size(), 1u);
  EXPECT_EQ(of_shown[0].next_date, market_.SplitDate(shown_));
  EXPECT_EQ(of_shown[0].next_prev_close, of_shown[0].close / 2);
  const std::vector<int32_t>& days = market_.TradingDays();
  EXPECT_EQ(ex_rights_.size(), market_.SplitDate(other_) > days[days.size() - 300] ? 2u : 1u);

  // --- One date of the whole market: a per-date file and a pending line;
  //     one save-thread pass later the per-stock files hold that date.
  const int32_t date = market_.TradingDays()[market_.TradingDays().size() - 3];
  thread_.Protocols().STKDATA_Day().Request(rec_.window, 1, date, date);
  const std::string per_date = GetHistoryFileName(1, std::to_string(date));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return FileExists(per_date); }, kWaitMs));
  std::string pending;
  ASSERT_TRUE(ReadWholeFile(GetDownDateFileName(), pending));
  EXPECT_EQ(pending.substr(0, 12), std::to_string(date) + ".org");
  EXPECT_EQ(std::count(pending.begin(), pending.end(), '\n'), 1);
  EXPECT_TRUE(StkFile(third_).empty());
  // The save thread's pass works on local files only (one per-stock file for
  // each of the 1200 stocks), whatever the transport was: once is enough.
  if (GetParam() == Faults::kNone) {
    const TMergeReport report = MergeDownloadedHistory(GlobalDataLock());
    EXPECT_FALSE(report.aborted);
    const std::vector<RDataRecords_STK_ORG_K> third = StkFile(third_);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].date, date);
  }

  // --- Real-time pushes: the real-time store and today's bar (priority 1).
  GetSysConfig().IniFile().WriteBool("Server", "TimeRemind", true);
  thread_.RequestRealTime(rec_.window, FormatCode6(shown_) + "\n" + FormatCode6(other_));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return GetRealTimeData().Count() == 2; }, kWaitMs));
  test::QuoteSnapshot snap;
  ASSERT_TRUE(market_.Snapshot(shown_, 100000, snap));
  RRealTimeRecord stored;
  ASSERT_TRUE(GetRealTimeData().GetRecord(shown_, stored));
  EXPECT_EQ(stored.last, snap.last);
  EXPECT_EQ(stored.volume, snap.volume);
  EXPECT_EQ(GetRealTimeData().Date(), 20240628);
  EXPECT_EQ(shown->LastDay()->key_date, 20240628);
  // The bar from the quote updates the last day over the downloaded one.
  EXPECT_EQ(shown->LastDay()->base.close, snap.last);
  EXPECT_EQ(shown->LastDay()->base.volume, snap.volume);

  // --- No push for 30 s during trading hours: 1666 once.
  ASSERT_TRUE(loop_.AdvanceClock(29000));
  EXPECT_EQ(rec_.Count(kMsgQuotesStalled), 0);
  ASSERT_TRUE(loop_.AdvanceClock(1000));
  ASSERT_TRUE(loop_.AdvanceClock(60000));
  EXPECT_EQ(rec_.Count(kMsgQuotesStalled), 1);

  // --- Ticks and minute bars.
  thread_.RequestTicks(rec_.window, FormatCode6(other_), 0);
  const size_t ticks = market_.Ticks(other_, 100000).size();
  ASSERT_TRUE(PumpUntil(
      loop_,
      [&] {
        const TStockHqData* s = GetHqDataStore().FindByCode(other_);
        return s != nullptr && s->TickCount() >= static_cast<int>(ticks);
      },
      kWaitMs));
  // All five-minute bars of the minute days, asked as a minute chart asks:
  // the real-time push has put today's bar into the cache already, and the
  // days before it are still missing.
  ASSERT_NE(GetMinDataByMinutes(5)->FindByIntCode(shown_), nullptr);
  thread_.SendMinuteBarRequest(rec_.window, FormatCode6(shown_), false, 5);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgMinuteBars) > 0; }, kWaitMs));
  const size_t bars = market_.MinuteBars(shown_, 5, 0, 0, 100000).size();
  ASSERT_GT(bars, 300u);
  const TStockMinData* five = GetMinDataByMinutes(5)->FindByIntCode(shown_);
  ASSERT_NE(five, nullptr);
  EXPECT_GE(five->Count(), static_cast<int>(bars));
  const TStockMinData* thirty = GetMinDataByMinutes(30)->FindByIntCode(shown_);
  ASSERT_NE(thirty, nullptr);
  EXPECT_GT(thirty->Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, RepliesEndToEndTest,
                         ::testing::Values(Faults::kNone, Faults::kCompressed, Faults::kSplitWithGarbage),
                         [](const auto& info) {
                           switch (info.param) {
                             case Faults::kNone: return std::string("Plain");
                             case Faults::kCompressed: return std::string("Compressed");
                             default: return std::string("SplitWithGarbage");
                           }
                         });

}  // namespace
}  // namespace qa
