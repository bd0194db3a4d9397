// 均线统计: moving-average state statistics of stocks; 未公开工具 › 均线统计 (a menu the program keeps hidden).
// The moving-average statistics tool (均线统计): classifies every day of a
// stock by the order of its 3-, 4- and 5-day averages (AverageStatCalc.h),
// lists the days in one grid and, per state code, how far the price moved
// within five days in the other; "批量统计" adds a run of stocks of the
// stock manager, "输出" writes the statistics grid as a text table.
// Geometry in [StatFrm] of the settings file. Made for one modal use.
//
// Histories are read into copies from the local files: the stocks on
// screen keep theirs. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "search/AverageStatCalc.h"
#include "search/StockSeek.h"

namespace qa {
class TEdit;
class TIniFile;
class TStock;
class TStockGrid;
}  // namespace qa

namespace qa::search {

class TAverageStatFrm : public TForm {
 public:
  explicit TAverageStatFrm(TScreen* screen = nullptr);
  ~TAverageStatFrm() override;

  // "计算": the stock of Edit1 with the periods 3, 4, 5; false when unknown.
  bool CalculateClick();
  // "统计": the working list of the last stock into the statistics.
  void StatClick();
  // "批量统计": false (an error box shown) when a period is no integer.
  bool MultiStatClick();
  // "输出" to a path; false when it cannot be written.
  bool ExportTo(const std::string& path);

  TStockGrid& DayGrid() { return *day_grid_; }
  TStockGrid& StatGrid() { return *stat_grid_; }
  const TAverageStatList& Stats() const { return stats_; }
  TEdit& Field(const std::string& name) const;
  void SetDayLoader(TSeekDayLoader loader) { loader_ = std::move(loader); }

 private:
  void Build();
  bool LoadDays(TStock& stock, TDayList& days) const;
  void ShowStateStats();
  void SaveGeometry();

  TIniFile* ini_ = nullptr;
  TSeekDayLoader loader_;
  std::vector<TAverageStatDay> work_;
  TAverageStatList stats_;
  std::unique_ptr<TStockGrid> day_grid_;
  std::unique_ptr<TStockGrid> stat_grid_;
};

}  // namespace qa::search
