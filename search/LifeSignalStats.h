// The life-signal frequency statistics: over all stocks, those whose day
// bars had a life signal (signals/CalcSSXH.h) within the last N bars, with
// the number of life signals within the last M bars, written as a
// tab-separated text table for a spreadsheet (GBK, CR LF, like the other
// text exports: core/TextLines.h).
//
// The whole-market walk is a search engine (StockSeek.h): each stock's day
// history is a free-standing copy loaded on the run's worker and dropped as
// soon as the stock is done, so a run never holds more than one history and
// never touches the stock manager's own records. Rows come in the manager's
// order (by code text).
//
// Threads: the engine as StockSeek.h says; the free functions anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "core/SignalList.h"
#include "core/StockType.h"
#include "core/Vocabulary.h"
#include "search/StockSeek.h"

namespace qa::search {

// The life/death kinds of a stock's day bars: the adjusted day copy, the DIF
// divergence test only, the whole list, last bar final. False ("no
// result") for no bars or any failure.
bool CalcDaySSXHTypes(const TDayList& days, TSignalTypes_SSXH& types);

// Judges one stock's kinds: false when none of the last n kinds is a life
// signal; else `count` is the number of life signals among the last m
// kinds and the answer is whether the row is kept (count above 0, or
// skip_zero off). Fewer kinds than n or m: all of them.
bool LifeSignalRow(const TSignalTypes_SSXH& types, int32_t n, int32_t m, bool skip_zero, int32_t& count);

// The file: header, "%d\t%.6d\t%s\t%d" rows numbered from 1, the note line
// with N and M. False, and no file, without rows or when it cannot be
// written (an existing file then stays whole).
[[nodiscard]] bool SaveLifeSignalCounts(const std::string& file_name, int32_t n, int32_t m,
                                        const std::vector<RDataRecord_SSXH_PLTJ>& rows);

// The collection as a search over every stock of the manager (progress on
// the main window's status bar; its stop ends the run and marks it
// stopped). Test never passes a stock: the rows are the result.
class TStockSeek_SSXH_PLTJ : public TStockSeek_Progress_ZCT {
 public:
  TStockSeek_SSXH_PLTJ(int32_t n, int32_t m, bool skip_zero) : n_(n), m_(m), skip_zero_(skip_zero) {}
  std::unique_ptr<TStockIterator> CreateIterator() override;
  void Progress(TStock* stock) override;
  bool Test(TSeekStock& stock) override;

  // Only meaningful once the run is over.
  const TStockList_SSXH_PLTJ& Rows() const { return rows_; }
  std::vector<RDataRecord_SSXH_PLTJ> RowArray() const;
  bool Stopped() const { return stopped_; }
  bool Valid() const { return n_ > 0 && m_ > 0; }

 private:
  int32_t n_, m_;
  bool skip_zero_;
  bool stopped_ = false;
  TStockList_SSXH_PLTJ rows_;
  TSignalTypes_SSXH types_;
  std::vector<std::string> names_;  // by manager index
};

}  // namespace qa::search
