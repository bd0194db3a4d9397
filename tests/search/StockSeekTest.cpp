// The search engine: Execute's contract (nil list, empty range, iterator
// freed and AfterRun skipped on a failure), the progress message's numbers
// and its signed answer, the plate kind's effect on the all-stocks flag,
// result order, and the run on a worker thread (same hits, a stop keeps its
// hits, the window's loop stays live, closing drops the hits, the
// manager's stocks keep their histories).
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart/SearchHost.h"
#include "core/DayList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/Threads.h"
#include "search/SeekRun.h"
#include "search/StockSeek.h"

namespace qa::search {
namespace stock_seek_test {
namespace {

// Day bars on consecutive dates from 20260105 with the given closes.
TDayList Bars(int32_t code, const std::vector<int32_t>& closes) {
  TDayList out;
  int32_t prev = closes.empty() ? 0 : closes.front();
  for (size_t i = 0; i < closes.size(); ++i) {
    auto r = std::make_unique<RDataRecord_STK_DAY>();
    r->code = code;
    r->key_date = 20260105 + static_cast<int32_t>(i);
    r->base.prev_close = prev;
    r->base.open = r->base.high = r->base.low = r->base.close = closes[i];
    r->base.volume = 1000;
    prev = closes[i];
    out.push_back(std::move(r));
  }
  return out;
}

// Passes the stocks whose code is odd; counts tests, progress and AfterRun.
class CountingSeek : public TStockSeek {
 public:
  bool Test(TSeekStock& stock) override {
    ++tested;
    (void)stock.Days();
    if (throw_at > 0 && tested == throw_at) throw std::runtime_error("bad stock");
    return stock.Code() % 2 == 1;
  }
  void AfterRun() override {
    ++after_runs;
    TStockSeek::AfterRun();
  }
  std::atomic<int> tested{0};
  int throw_at = 0;
  int after_runs = 0;
};

class StockSeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetStockManager().ClearStocks();
    for (int i = 1; i <= 100; ++i) stocks_.push_back(GetStockManager().AddStockByCode(600000 + i, "股票", 0));
  }
  void TearDown() override {
    GetStockManager().ClearStocks();
    SetSearchHost({});
  }
  // An engine over the given stocks (the list given by the caller).
  template <class Seek = CountingSeek>
  std::unique_ptr<Seek> Over(const std::vector<TStock*>& stocks) {
    auto seek = std::make_unique<Seek>();
    seek->SetPlateKind(2);
    seek->SetListGiven(true);
    seek->StockList() = stocks;
    seek->SetDayLoader([](const TSeekStockId&, TDayList&) { return false; });
    return seek;
  }
  std::vector<TStock*> First(int n) const { return {stocks_.begin(), stocks_.begin() + n}; }

  MessageLoop loop_;
  std::vector<TStock*> stocks_;
};

TEST_F(StockSeekTest, ExecuteOnNilListAndEmptyRange) {
  auto seek = Over({});
  EXPECT_FALSE(seek->Execute(nullptr));
  EXPECT_EQ(seek->after_runs, 0);
  std::vector<TStock*> list = {stocks_[0]};
  EXPECT_TRUE(seek->Execute(&list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(seek->tested, 0);
  EXPECT_EQ(seek->Iterator(), nullptr);
}

TEST_F(StockSeekTest, ProgressMessageNumbersAndSignedAnswer) {
  struct Case {
    const char* what;
    int count;
    int stop_at;       // the position answered with `answer`; 0: never
    int64_t answer;
    int tested;
  };
  const Case cases[] = {
      {"one stock", 1, 0, 0, 1},
      {"five stocks", 5, 0, 0, 5},
      {"stop at the first of 100", 100, 1, -1, 1},
      {"stop at 40 of 100", 100, 40, -5, 40},
      {"low 32 bits negative", 10, 3, 0xFFFFFFFFLL, 3},
      {"2^32 is 0 as 32 bits", 10, 3, 1LL << 32, 10},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int64_t, int64_t>> seen;
    const HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t {
      if (m.msg != kWmSeekProgress) return 0;
      seen.emplace_back(m.wparam, m.lparam);
      return m.lparam == c.stop_at ? c.answer : m.lparam;
    });
    auto seek = Over(First(c.count));
    std::vector<TStock*> list;
    ASSERT_TRUE(seek->ExecuteFor(w, &list)) << c.what;
    EXPECT_FALSE(seek->Running()) << c.what;
    EXPECT_EQ(seek->tested, c.tested) << c.what;
    ASSERT_EQ(static_cast<int>(seen.size()), c.tested) << c.what;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].first, c.count - 1) << c.what;
      EXPECT_EQ(seen[i].second, static_cast<int64_t>(i) + 1) << c.what;
    }
    // A stopped run still ends normally with the hits it found.
    EXPECT_EQ(seek->after_runs, 1) << c.what;
    EXPECT_EQ(static_cast<int>(list.size()), (c.tested + 1) / 2) << c.what;
    loop_.CloseWindow(w);
  }
}

TEST_F(StockSeekTest, PlateKindAndAllStocksFlag) {
  struct Case {
    uint8_t kind;
    bool all_after;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
    TStockSeek seek;
    seek.SetAllStocks(true);
    seek.SetPlateKind(c.kind);
    EXPECT_EQ(seek.AllStocks(), c.all_after) << int(c.kind);
    EXPECT_EQ(seek.PlateKind(), c.kind);
  }
}

TEST_F(StockSeekTest, ResultOrderFollowsTheIterator) {
  // A given list in its own order (here backwards).
  std::vector<TStock*> backwards(stocks_.rbegin(), stocks_.rbegin() + 6);
  auto seek = Over(backwards);
  std::vector<TStock*> list;
  ASSERT_TRUE(seek->Execute(&list));
  EXPECT_EQ(list, (std::vector<TStock*>{backwards[1], backwards[3], backwards[5]}));  // the odd codes
  // All stocks: the manager's order; the names and the list are ignored.
  seek->SetPlateKind(0);
  seek->SetAllStocks(true);
  seek->PlateNames() = {"深圳B股"};
  ASSERT_TRUE(seek->Execute(&list));
  ASSERT_EQ(list.size(), 50u);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], stocks_[i * 2]);
}

TEST_F(StockSeekTest, AFailingTestFreesTheIteratorAndSkipsAfterRun) {
  auto seek = Over(First(10));
  seek->throw_at = 3;
  std::vector<TStock*> list;
  EXPECT_THROW((void)seek->Execute(&list), std::runtime_error);
  EXPECT_EQ(seek->Iterator(), nullptr);
  EXPECT_EQ(seek->after_runs, 0);
  EXPECT_EQ(seek->tested, 3);
}

// The whole-market scan mark around a search on this thread: taken and
// released by a run, released after a failing run, and a run refused while
// another scan holds it (nothing tested, no stale hits, the other's mark
// kept).
TEST_F(StockSeekTest, MarkedRunsHoldTheScanMarkOnlyWhileTheyRun) {
  struct Case {
    const char* name;
    bool other_scan;
    int throw_at;
    bool answer;
    size_t hits;
    int tested;
  };
  for (const Case& c : {Case{"free", false, 0, true, 5u, 10}, Case{"another scan", true, 0, false, 0u, 0},
                        Case{"failing run", false, 3, false, 0u, 3}}) {
    SCOPED_TRACE(c.name);
    auto seek = Over(First(10));
    seek->throw_at = c.throw_at;
    if (c.other_scan) {
      ASSERT_TRUE(GetStockManager().SetBusy(true));
    }
    std::vector<TStock*> list = {stocks_[50]};
    bool answer = false;
    if (c.throw_at > 0) {
      EXPECT_THROW((void)ExecuteMarked(*seek, list, "test"), std::runtime_error);
    } else {
      answer = ExecuteMarked(*seek, list, "test");
    }
    EXPECT_EQ(answer, c.answer);
    if (c.throw_at == 0) {
      EXPECT_EQ(list.size(), c.hits);
    }
    EXPECT_EQ(seek->tested, c.tested);
    EXPECT_EQ(GetStockManager().Busy(), c.other_scan);
    (void)GetStockManager().SetBusy(false);
  }
}

TEST_F(StockSeekTest, StatusBarProgressStepsAndStops) {
  std::vector<int> steps;
  int begun = -1, ended = 0;
  TSearchHost host;
  host.begin_progress = [&](int max) { begun = max; };
  host.step_progress = [&](int position, int) {
    steps.push_back(position);
    return position == 4 ? -1 : position;
  };
  host.end_progress = [&] { ++ended; };
  SetSearchHost(host);
  auto seek = Over<TStockSeek_Progress_ZCT>(First(10));
  std::vector<TStock*> list;
  ASSERT_TRUE(seek->Execute(&list));
  EXPECT_EQ(begun, 10);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ended, 1);
}

// ---- a stock's history as a test sees it --------------------------------------------------------

TEST_F(StockSeekTest, TestsSeeACopyWithTheDayInMemoryOnTop) {
  TStock& s = *stocks_[0];
  // In memory: the last day only, newer than the files; the files: three days.
  RDataRecords_STK_ORG_K org{};
  org.code = s.Code();
  org.date = 20260110;
  org.base.close = 12345;
  org.base.volume = 10;
  ASSERT_TRUE(s.MergeOrgRecord(org, 3));
  TSeekStock item(s, [](const TSeekStockId& id, TDayList& out) {
    out = Bars(id.code, {1000, 1100, 1200});
    return true;
  });
  const TDayList& days = item.Days();
  ASSERT_EQ(days.size(), 4u);
  EXPECT_EQ(days.back()->key_date, 20260110);
  EXPECT_EQ(days.back()->base.close, 12345);
  // The manager's stock is as it was.
  EXPECT_EQ(s.DayCount(), 1);
  // The same date in the files: the record in memory wins.
  TSeekStock same(s, [](const TSeekStockId& id, TDayList& out) {
    out = Bars(id.code, {1000, 1100, 1200, 1300, 1400, 1500});  // up to 20260110
    return true;
  });
  ASSERT_EQ(same.Days().size(), 6u);
  EXPECT_EQ(same.Days().back()->base.close, 12345);
}

// ---- the run on a worker thread ----------------------------------------------------------------

class SeekRunTest : public StockSeekTest {
 protected:
  // Runs until done was called.
  void Finish(TSeekRun& run, std::vector<TStock*>& hits, bool& ok) {
    bool done = false;
    ASSERT_TRUE(run.Start([&](std::vector<TStock*> h, bool k, const std::string&) {
      hits = std::move(h);
      ok = k;
      done = true;
    }));
    ASSERT_TRUE(loop_.RunUntil([&] { return done; }));
    EXPECT_FALSE(run.Running());
  }
};

TEST_F(SeekRunTest, SameHitsAsOnTheGuiThreadAndStopsKeepTheirHits) {
  for (int stop_at : {0, 1, 7}) {
    std::vector<int64_t> positions;
    const HWND w = loop_.RegisterWindow([&](Message& m) -> int64_t {
      positions.push_back(m.lparam);
      return m.lparam == stop_at ? -1 : m.lparam;
    });
    std::vector<TStock*> expected;
    ASSERT_TRUE(Over(First(20))->ExecuteFor(w, &expected));
    positions.clear();
    auto seek = Over(First(20));
    seek->SetProgressWindow(w);
    TSeekRun run(std::move(seek));
    std::vector<TStock*> hits;
    bool ok = false;
    Finish(run, hits, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(hits, expected) << stop_at;
    EXPECT_EQ(static_cast<int>(positions.size()), stop_at == 0 ? 20 : stop_at) << stop_at;
    loop_.CloseWindow(w);
  }
}

TEST_F(SeekRunTest, TheWindowStaysLiveWhileAStockIsTested) {
  FakeClock clock(46000.0, 1000);
  ScopedClock use(clock);
  // Manual reset: once released, the later stocks' loads return at once
  // (an auto-reset event held each of them for the wait's full minute).
  SyncEvent release(true, false);
  std::atomic<bool> in_test{false};
  auto seek = Over(First(3));
  seek->SetDayLoader([&](const TSeekStockId&, TDayList&) {
    in_test = true;
    loop_.Wake();
    release.WaitFor(60000);
    return false;
  });
  int ticks = 0;
  TTimer timer(&loop_);
  timer.SetInterval(100);
  timer.SetOnTimer([&] { ++ticks; });
  TSeekRun run(std::move(seek));
  bool done = false;
  ASSERT_TRUE(run.Start([&](std::vector<TStock*>, bool, const std::string&) { done = true; }));
  // The worker holds the first stock; the window's timers go on meanwhile.
  ASSERT_TRUE(loop_.RunUntil([&] { return in_test.load(); }));
  loop_.AdvanceClock(1000);
  EXPECT_EQ(ticks, 10);
  EXPECT_FALSE(done);
  release.Set();
  ASSERT_TRUE(loop_.RunUntil([&] { return done; }));
}

TEST_F(SeekRunTest, CancelDropsTheHitsAndAFailureSkipsAfterRun) {
  {
    SyncEvent release(false, false);
    std::atomic<bool> in_test{false};
    auto seek = Over(First(5));
    seek->SetDayLoader([&](const TSeekStockId&, TDayList&) {
      in_test = true;
      loop_.Wake();
      loop_.Wake();
      release.WaitFor(60000);
      return false;
    });
    auto run = std::make_unique<TSeekRun>(std::move(seek));
    bool done = false;
    ASSERT_TRUE(run->Start([&](std::vector<TStock*>, bool, const std::string&) { done = true; }));
    ASSERT_TRUE(loop_.RunUntil([&] { return in_test.load(); }));
    release.Set();
    run->Cancel();
    loop_.PumpUntilIdle();
    EXPECT_FALSE(done);
    EXPECT_FALSE(run->Running());
  }
  {
    auto seek = Over(First(10));
    seek->throw_at = 4;
    CountingSeek* raw = seek.get();
    TSeekRun run(std::move(seek));
    std::vector<TStock*> hits;
    bool ok = true;
    Finish(run, hits, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(raw->after_runs, 0);
    EXPECT_EQ(raw->Iterator(), nullptr);
    // The hits before the failure stay.
    EXPECT_EQ(hits, (std::vector<TStock*>{stocks_[0], stocks_[2]}));
  }
}

}  // namespace
}  // namespace stock_seek_test
}  // namespace qa::search
