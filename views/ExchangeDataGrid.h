// Two small grids of the display area: the tick-by-tick trade list of one
// stock (newest first, every trade marked as an active buy or sell) and one
// ranking of the multi-ranking view, with each stock's change against its
// market index.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/GridEngine.h"

namespace qa {

class THqData;
class TStockSortData;
class TStock;
struct THqDataRecord;

// The buy/sell mark of the trade list: the quote moved when the ask or the
// bid differs from the previous tick's; a buy when (bid < price or moved)
// and ((price >= ask and not moved) or the previous bid < price). The first
// tick (no previous) is a buy when its bid is below its price.
bool TickIsActiveBuy(const THqDataRecord& tick, const THqDataRecord* previous);

class TExchangeDataGrid : public TGrid {
 public:
  // The tick store is the first subject.
  explicit TExchangeDataGrid(THqData* ticks, TSubjectData* subject2 = nullptr);

  void SetCode(const std::string& code);
  const std::string& Code() const { return code_; }
  // FillData and Redraw, shown or not.
  void Update() override;
  void FillData() override;

 private:
  THqData* ticks_;
  std::string code_;
};

class TStockMultiSortGrid : public TGrid {
 public:
  using TStockSelectedEvent = std::function<void(TStockMultiSortGrid& sender, const std::string& code)>;

  explicit TStockMultiSortGrid(TStockSortData* store, TSubjectData* subject2 = nullptr);

  // Another ranking store (a subject that is no ranking store shows none).
  void SetSubject(TSubjectData* subject) override;

  // 'Q', 'R', 'S' or 'T' (another character: no index).
  char IndexMarket = 0;
  void SetRankingKind(int kind) { ranking_kind_ = kind; }
  int RankingKind() const { return ranking_kind_; }
  void SetOnStockSelected(TStockSelectedEvent h) { on_stock_selected_ = std::move(h); }
  // Kept for the owner.
  std::vector<TStock*>& OwnerList() { return owner_list_; }

  // As many 20-pixel rows as fit, 5 to 10.
  void FitRows();
  void Update() override;
  void Redraw() override;
  void RowSelected(int grid_row) override;
  void FillData() override;
  // The code of a row as RowSelected reads it, six digits; empty when the
  // row holds none.
  std::string RowCode(int grid_row) const;
  // The row RowSelected last took; -1 before.
  int SelectedRow() const { return selected_row_; }

 private:
  int32_t RowCodeValue(int grid_row) const;
  TStockSortData* store_;
  int selected_row_ = -1;
  int ranking_kind_ = 0;
  TStockSelectedEvent on_stock_selected_;
  std::vector<TStock*> owner_list_;
};

// The ranking value of a ranking kind as shown: kinds 1, 4, 7 -v/100 and
// kinds 0, 2, 3, 6 v/100 as "%.2f%%", kind 5 v/100 as "%.2f", kind 8
// v/10000 as "%.0f"; empty for other kinds.
std::string RankingValueText(int kind, int64_t value);
// The index a market letter compares a code with; 0 for none. `present`
// tells whether an index has a quote.
int32_t ComparisonIndex(char market, int32_t code, const std::function<bool(int32_t)>& present);

}  // namespace qa
