// The price distribution of the day: the volume traded at each price,
// split into bought (on the ask side) and sold volume, built from the
// stock's ticks. Two forms: the side form in the quote overview strip (the
// lowest levels, highest price on top, one row each) and the full page of
// the price-distribution view (columns of levels, paged, sorted by price or
// by volume).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "quote/LogicCaches.h"
#include "views/MinuteGraphs.h"

namespace qa {

class TPopupMenu;

inline constexpr int kDistributionMinWidth = 70;
inline constexpr int kDistributionTitleHeight = 30;
inline constexpr int kDistributionPageRowHeight = 22;
inline constexpr int kDistributionColumnWidth = 300;
inline constexpr const char* kDistributionPageHint = "PageUp 上页 PageDown 下页";

class TStockGraph_FJTJ : public THqStockGraph {
 public:
  using TDblClickEvent = std::function<void(TStockGraph_FJTJ& sender)>;

  explicit TStockGraph_FJTJ(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~TStockGraph_FJTJ() override;

  // Takes code, price format and previous close from the store (a prefixed
  // code's store cloned without repeated ticks first), or from the code
  // text without one; refills the levels, sorts them and redraws.
  void SetHqData(TStockHqData* store) override;
  // The levels' order; nothing in the side form (ascending prices).
  virtual void SortLevels() {}

  const TStockData_FJTJ& Distribution() const { return *distribution_; }
  int32_t StockCode() const { return stock_code_; }
  const std::string& PriceFormat() const { return price_format_; }
  int32_t PrevClose() const { return prev_close_; }
  void SetOnDblClick(TDblClickEvent h) { on_dbl_click_ = std::move(h); }
  void SetPopupMenu(TPopupMenu* menu);

 protected:
  // Background and frame, as both forms paint them.
  void PaintFrame();
  std::string PriceText(uint32_t price) const;
  // The bar: outlined on the background; the total in the fall colour,
  // the bought part over it in the rise colour, both against the largest
  // level `max_volume`.
  void DrawLevelBar(Canvas& c, const TRect& r, const RDataRecords_FJTJ& level, int32_t max_volume) const;
  TStockData_FJTJ& MutableDistribution() { return *distribution_; }

 private:
  std::unique_ptr<TStockData_FJTJ> distribution_;
  int32_t stock_code_ = 0;
  std::string price_format_ = "%.2f";
  int32_t prev_close_ = 0;
  TDblClickEvent on_dbl_click_;
};

// The side form of the overview strip.
class TStockGraph_FJTJ_XT : public TStockGraph_FJTJ {
 public:
  using TStockGraph_FJTJ::TStockGraph_FJTJ;
  void Paint() override;
};

// The full page.
class TStockGraph_FJTJ_DT : public TStockGraph_FJTJ {
 public:
  explicit TStockGraph_FJTJ_DT(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);

  // 0 by price, highest first; 1 by level volume, smallest first.
  void SortLevels() override;
  void SetSortKind(int kind);
  int SortKind() const { return sort_kind_; }
  bool ShowVolume() const { return show_volume_; }
  void SetShowVolume(bool on) { show_volume_ = on; }

  // Paging by (RowsPerColumn - 1) x ColumnCount levels; the host repaints.
  void FirstPage() { first_level_ = 0; }
  void PageDown();
  void PageUp();
  int FirstLevel() const { return first_level_; }

  // The last paint's layout.
  int ColumnCount() const { return column_count_; }
  int RowsPerColumn() const { return rows_per_column_; }

  void Paint() override;

 private:
  int LevelsPerPage() const { return (rows_per_column_ - 1) * column_count_; }
  void DrawHeader(Canvas& c, const TRect& r);
  void DrawLevelRow(Canvas& c, const TRect& r, const RDataRecords_FJTJ& level, int32_t max_volume, int64_t total);

  bool show_volume_ = true;
  int sort_kind_ = 0;
  int first_level_ = 0;
  int column_count_ = 3;
  int rows_per_column_ = 2;
};

// The page's layout for a body of `width` x `height` pixels: at least 3
// columns of about 300 pixels and at least 2 rows of 22.
int DistributionColumns(int width);
int DistributionRows(int body_height);

}  // namespace qa
