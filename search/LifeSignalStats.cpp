/*
 * Finds stocks with a recent stmFANG kind, counts how often it occurs and writes the counts as a
 * table. For each stock Test gets the kinds from CalcDaySSXHTypes, has LifeSignalRow judge them
 * and adds a row. CreateIterator has to run first, because it fills the name list that Test
 * indexes with the iterator's position. SaveLifeSignalCounts works on finished rows only and does
 * not touch the search.
 */
#include "search/LifeSignalStats.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/DayList.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/TextLines.h"
#include "chart/SearchHost.h"
#include "signals/CalcSSXH.h"

namespace qa::search {

// The list is emptied at the start and again after an exception, since Test reuses one list for
// all stocks and must not see the kinds of an earlier one.
bool CalcDaySSXHTypes(const TDayList& days, TSignalTypes_SSXH& types) {
  types.clear();
  if (days.empty()) return false;
  try {
    const TDayList adjusted = MakePeriodBars(days, kPeriodDay, 1, false, 0);
    return CalcSSXHTypesDefault(kSSXHDifTest, adjusted, 0, -1, kSSXHFinal, types);
  } catch (const std::exception& e) {
    WriteLog(std::string("生命信号频率统计: ") + e.what());
    types.clear();
    return false;
  }
}

// With n = 5 and m = 20, signals third and twelfth from the end give a count of 2. With n = 5 and
// m = 2, the third from the end passes the first test but the count is 0, so skip_zero decides.
bool LifeSignalRow(const TSignalTypes_SSXH& types, int32_t n, int32_t m, bool skip_zero, int32_t& count) {
  count = 0;
  if (n <= 0 || m <= 0) return false;
  const size_t size = types.size();
  // Clamping k to the list size keeps the iterator from moving before the beginning of a short
  // list.
  const auto tail = [&](int32_t k) { return types.end() - static_cast<std::ptrdiff_t>(std::min<size_t>(size, static_cast<size_t>(k))); };
  if (std::find(tail(n), types.end(), stmFANG) == types.end()) return false;
  count = static_cast<int32_t>(std::count(tail(m), types.end(), stmFANG));
  return count > 0 || !skip_zero;
}

bool SaveLifeSignalCounts(const std::string& file_name, int32_t n, int32_t m,
                          const std::vector<RDataRecord_SSXH_PLTJ>& rows) {
  if (rows.empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(rows.size() + 2);
  lines.emplace_back("序号\t股票代码\t股票名称\t生命信号次数");
  char number[48];
  for (size_t i = 0; i < rows.size(); ++i) {
    const RDataRecord_SSXH_PLTJ& r = rows[i];
    // The code as the user knows it: six digits, also for a Beijing stock.
    std::snprintf(number, sizeof number, "%zu\t", i + 1);
    lines.push_back(number + DisplayCodeOfInt(r.code, false) + "\t" + r.name + "\t" + std::to_string(r.life_count));
  }
  lines.push_back("备注：统计当前" + std::to_string(n) + "日内出现过生命信号的股票，在" + std::to_string(m) +
                  "日内出现生命信号的次数。");
  if (!WriteTextLines(file_name, lines)) {
    WriteLog("生命信号频率统计: 文件写入失败 " + file_name);
    return false;
  }
  return true;
}

std::unique_ptr<TStockIterator> TStockSeek_SSXH_PLTJ::CreateIterator() {
  if (!Valid()) return nullptr;
  // The names are read here, on the GUI thread; the test runs on the worker.
  const TStockManager& manager = GetStockManager();
  names_.clear();
  // A null stock still gets an empty name, which keeps positions in names_ equal to manager
  // indexes.
  for (int i = 0; i < manager.Count(); ++i) {
    const TStock* s = manager.Items(i);
    names_.push_back(s != nullptr ? s->Name() : std::string());
  }
  return std::make_unique<TStockManagerIterator>(manager);
}

void TStockSeek_SSXH_PLTJ::Progress(TStock* stock) {
  (void)stock;
  TStockIterator* it = Iterator();
  if (it == nullptr) return;
  // The status bar's stop ends the walk after this stock: the table is then
  // not whole and is not written.
  if (HostStepProgress(it->CurrentIndex() + 1, 0) < 0) {
    it->Stop(true);
    stopped_ = true;
  }
}

bool TStockSeek_SSXH_PLTJ::Test(TSeekStock& stock) {
  try {
    if (!CalcDaySSXHTypes(stock.Days(), types_)) return false;
    int32_t count = 0;
    if (!LifeSignalRow(types_, n_, m_, skip_zero_, count)) return false;
    const TStockIterator* it = Iterator();
    // Without an iterator the index is set just past the names, so the range check below yields an
    // empty name.
    const size_t index = it != nullptr ? static_cast<size_t>(it->CurrentIndex()) : names_.size();
    rows_.Add({stock.Code(), index < names_.size() ? names_[index] : std::string(), count});
  } catch (const std::exception& e) {
    WriteLog("生命信号频率统计: " + stock.Id().code_text + " " + e.what());
  }
  return false;
}

std::vector<RDataRecord_SSXH_PLTJ> TStockSeek_SSXH_PLTJ::RowArray() const { return rows_.SaveToArray(); }

}  // namespace qa::search
