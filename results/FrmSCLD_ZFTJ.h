// 市场雷达（涨幅统计）: today's market-radar catches per stock; 工具 › 股票雷达 › 市场雷达（涨幅统计）.
// TFrmSCLD_ZFTJ "市场雷达（涨幅统计）": the stocks the server's market radar
// caught today, one row per stock with how often it was caught (次数), the
// time and price of its latest catch and three change percents (涨幅,
// 5分钟涨幅, 最大涨幅) against the radar's reference prices; sorted by
// 5分钟涨幅, highest first. Tabs "最新" (only the newest catch time) and
// "全部"; "更新数据" asks the server again, "保存数据" writes the grid as
// tab-separated text (.xls or .txt). Refills on message 1690.
//
// Single instance made by GetFrmSCLD_ZFTJ. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/gfx/Form.h"

namespace qa {
class TStockGrid;
class TTabSetEx;
}  // namespace qa

namespace qa::results {

inline constexpr uint32_t kMsgRadarArrived = 1690;
inline constexpr const char* kRadarSaveFilter = "Microsoft Excel 工作薄(*.xls)|*.xls|文本文件(*.txt)|*.txt";

// The radar record's price and reference prices (thousandths, 32-bit
// floats after the code): 0 price, 1 for 涨幅, 2 for 最大涨幅, 3 for 5分钟涨幅.
float RadarPrice(const RDataRecords_SCLD& r, int which);
void SetRadarPrice(RDataRecords_SCLD& r, int which, float value);

// 次数 of each kept record: the records of `all` with its code and a time
// not after its own. One pass to group the times by code, then a binary
// search per kept record.
std::vector<int> RadarCatchCounts(const std::vector<RDataRecords_SCLD>& all, const std::vector<RDataRecords_SCLD>& kept);

class TFrmSCLD_ZFTJ : public TForm {
 public:
  explicit TFrmSCLD_ZFTJ(TScreen* screen = nullptr);
  ~TFrmSCLD_ZFTJ() override;

  void Create() {}
  // Rows of the records at or after `time` (0: all), one per stock.
  void Fill(double time);
  // Fills by the chosen tab ("最新": the newest record's time).
  void FillByTab();
  void SelectTab(int index);  // 0 最新, 1 全部
  // "更新数据": the radar request when connected; false otherwise.
  bool btnUpdateClick();
  // The user's launch: the request when the cache is empty and connected.
  bool RequestIfEmpty();
  // "保存数据": asks for a file name, writes the grid; false when cancelled
  // or the file cannot be written (logged).
  bool btnSaveClick();

  TStockGrid& Grid() const { return *grid_; }
  TTabSetEx& Tabs() const { return *tabs_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  std::unique_ptr<TStockGrid> grid_;
  TTabSetEx* tabs_ = nullptr;
  std::function<void()> on_destroyed_;
};

TFrmSCLD_ZFTJ& GetFrmSCLD_ZFTJ();
TFrmSCLD_ZFTJ* FrmSCLD_ZFTJIfMade();
void RegisterRadarStatisticsWindow();
void FreeRadarStatisticsWindow();

}  // namespace qa::results
