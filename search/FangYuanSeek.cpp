/*
 * Picks stocks whose bar on the search date carries a chosen square or circle mark, alone or as
 * the end of an unbroken run of bars. The run loads the history files it needs in Prepare, walks
 * the stocks from CreateIterator and calls Test on them. Test finds the bar of the date and hands
 * its position to TestBar, which applies the trend test and then the view test. Run lengths are
 * counted in positions of the bar list, so the earlier bars must be loaded before testing starts.
 */
#include "search/FangYuanSeek.h"

#include <mutex>
#include <string>

#include "core/DayList.h"
#include "core/Globals.h"
#include "platform/Threads.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/Files.h"

namespace qa::search {

TFyLevels FyLevelsOf(const RDataRecord_STK_DAY& bar) {
  TFyLevels out;
  for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<uint8_t>(bar.fy_status[k]);
  return out;
}

// For example {0, 50, 120, 50, 50} becomes {50, 50, 120, 50, 50}: index 2 is the highest marked
// level, so the square at index 0 is dropped. Index 0 is not examined because nothing lies below
// it.
void NormaliseFyLevels(TFyLevels& levels) {
  for (int k = 4; k >= 1; --k) {
    const uint8_t v = levels[static_cast<size_t>(k)];
    if (v == 0 || v > 99) {
      for (int j = 0; j < k; ++j) levels[static_cast<size_t>(j)] = 50;
      return;
    }
  }
}

bool FyExcludedCode(int32_t code) {
  return (code >= 9000 && code <= 199999) || (code >= 360000 && code <= 398999) ||
         (code >= 511000 && code <= 579999) || (code >= 582000 && code <= 582999) ||
         (code >= 938000 && code <= 939999);
}

namespace {

// The all-stocks range: a list of its own that the iterator walks.
class FyOwnListIterator : public TStockListIterator {
 public:
  // The base is built from *list before list_ takes the pointer over. Moving the unique_ptr leaves
  // the vector at the same address, so the reference given to the base stays good.
  explicit FyOwnListIterator(std::unique_ptr<std::vector<TStock*>> list)
      : TStockListIterator(*list), list_(std::move(list)) {}

 private:
  std::unique_ptr<std::vector<TStock*>> list_;
};

}  // namespace

std::unique_ptr<TStockIterator> TQaFangYuanCalc_Stock::CreateIterator() {
  if (!AllStocks()) return TStockSeek::CreateIterator();
  auto list = std::make_unique<std::vector<TStock*>>();
  const TStockManager& m = GetStockManager();
  for (int i = 0; i < m.Count(); ++i) {
    TStock* s = m.Items(i);
    if (s != nullptr && !FyExcludedCode(s->Code())) list->push_back(s);
  }
  return std::make_unique<FyOwnListIterator>(std::move(list));
}

void TQaFangYuanCalc_Stock::Prepare() {
  std::lock_guard lock(GlobalDataLock());
  if (!Newest()) GetStockManager().LoadDateHistoryFiles(Date());
  if (RunDays <= 1) return;
  const auto start = conv::YmdToDate(Date());
  if (!start) return;
  int loaded = 0;
  // Dates without a file are passed over and do not count as loaded. With RunDays 3 the loop looks
  // back at most 17 days and stops once 2 files are found.
  for (int step = 1; step <= 2 * RunDays + 11 && loaded < RunDays - 1; ++step) {
    const int32_t day = conv::DateToYmd(*start - step);
    if (!FileExists(ProgramPath("History/" + std::to_string(day) + ".org"))) continue;
    GetStockManager().LoadDateHistoryFiles(day);
    ++loaded;
  }
}

bool TQaFangYuanCalc_Stock::Test(TSeekStock& stock) {
  const TDayList& bars = stock.Days();
  if (bars.empty()) return false;
  int32_t index = -1;
  if (!FindDayByDate(bars, Date(), index)) return false;
  return TestBar(bars, index);
}

// A value of exactly 5000000 passes neither the rising nor the falling test.
bool TQaFangYuanCalc_Trend::TrendPasses(const RDataRecord_STK_DAY& bar) const {
  const auto passes = [this](int32_t v) {
    return Trend == 1 ? v < 5000000 : Trend == 2 ? v > 5000000 : true;
  };
  const bool zx = passes(bar.zx[4]), dx = passes(bar.dx[4]);
  return SignalLine == 0 ? zx : SignalLine == 1 ? dx : (zx || dx);
}

// Each chosen level must complete the run by itself; marks on different levels do not add up. The
// direction test applies to level index 0 only, and only on the tested bar.
bool TQaFangYuanCalc_View::ShapePasses(const TDayList& bars, int32_t index, const TFyLevels& levels,
                                       bool circle) const {
  const RDataRecord_STK_DAY& bar = *bars[static_cast<size_t>(index)];
  const bool direction = circle ? (bar.zx[4] > 5000000 || bar.dx[4] > 5000000)
                                : (bar.zx[4] < 5000000 || bar.dx[4] < 5000000);
  const auto shows = [circle](uint8_t v) { return circle ? v > 99 : v == 0; };
  for (size_t k = 0; k < 5; ++k) {
    if (!Levels[k] || !shows(levels[k])) continue;
    if (k == 0 && !direction) continue;
    if (RunDays < 2) return true;
    if (index < RunDays - 1) continue;
    bool run = true;
    // With index 10 and RunDays 3 this checks bars 8 and 9; bar 10 was already tested by its
    // normalised levels.
    for (int32_t j = index - RunDays + 1; run && j < index; ++j) {
      // The earlier bars as stored.
      const uint8_t v = FyLevelsOf(*bars[static_cast<size_t>(j)])[k];
      run = circle ? v >= 100 : v == 0;
    }
    if (run) return true;
  }
  return false;
}

bool TQaFangYuanCalc_View::ViewPasses(const TDayList& bars, int32_t index) const {
  TFyLevels levels = FyLevelsOf(*bars[static_cast<size_t>(index)]);
  NormaliseFyLevels(levels);
  switch (ChartKind) {
    case 0: return ShapePasses(bars, index, levels, false);
    case 1: return ShapePasses(bars, index, levels, true);
    default: return ShapePasses(bars, index, levels, false) || ShapePasses(bars, index, levels, true);
  }
}

bool TQaFangYuanCalc::TestBar(const TDayList& bars, int32_t index) {
  return TrendPasses(*bars[static_cast<size_t>(index)]) && ViewPasses(bars, index);
}

}  // namespace qa::search
