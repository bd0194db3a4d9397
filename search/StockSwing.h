// 股票振幅分析表: rise, amplitude and shadow counts of every stock over a range; 工具 › 数据统计 › 股票振幅统计分析.
// "股票振幅分析表": for every stock over a range of trading days, how many
// days rose and how many had an amplitude, an upper shadow or a lower shadow
// above thresholds, listed in a sortable grid (layout "SwingGrid") that can
// be handed to the main window's stock list.
//
// The pass over the market runs off the window's thread (TStatToolRun);
// the window stays live, reports each stock by message 1274 on its progress
// bar and "停止" ends the pass after the stock in hand, keeping the rows
// found so far. The thresholds live in [StockSwingStat] of the settings
// file: read when the grid is made, written when it is freed.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/gfx/Form.h"
#include "search/StockSwingCalc.h"
#include "search/StockSeek.h"

namespace qa {
class TButton;
class TDateTimePicker;
class TEdit;
class TIniFile;
class TLabel;
class TPanel;
class TProgressBar;
class TStatusBar;
class TStock;
class TStockGrid;
}  // namespace qa

namespace qa::search {

class TStatToolRun;

struct TStockSwingRow {
  TStock* stock = nullptr;
  TStockSwingResult r;
};

class TStockSwingGrid {
 public:
  // Reads the thresholds (defaults 6, 3, 3 without a settings file); the
  // range is 7 days before today to today.
  TStockSwingGrid(TWinControl* parent, TIniFile* ini);
  // Writes the thresholds.
  ~TStockSwingGrid();
  TStockSwingGrid(const TStockSwingGrid&) = delete;
  TStockSwingGrid& operator=(const TStockSwingGrid&) = delete;

  TStockGrid& Grid() { return *grid_; }
  TDateTime StartDate() const { return start_; }
  TDateTime EndDate() const { return end_; }
  void SetDates(TDateTime start, TDateTime end) {
    start_ = start;
    end_ = end;
  }
  const TStockSwingThresholds& Thresholds() const { return t_; }
  // Each value outside 1..100 becomes 0.
  void SetThresholds(int32_t swing, int32_t up, int32_t down);

  // The header with the thresholds; one empty data row.
  void RebuildHeader();
  void Fill(const std::vector<TStockSwingRow>& rows);
  int DataRows() const;

  static constexpr const char* kSection = "StockSwingStat";

 private:
  std::unique_ptr<TStockGrid> grid_;
  TIniFile* ini_;
  TDateTime start_;
  TDateTime end_;
  TStockSwingThresholds t_;
};

class TStockSwingFrm : public TForm {
 public:
  using TExportEvent = std::function<void(TStockSwingFrm& sender)>;

  explicit TStockSwingFrm(TScreen* screen = nullptr);
  ~TStockSwingFrm() override;

  // 0 none, 1 to a plate, 2 to the main list, 3 a row picked.
  int ExportMode() const { return mode_; }
  const std::string& PickedCode() const { return picked_code_; }
  void SetOnExport(TExportEvent h) { on_export_ = std::move(h); }
  // Clears the list and adds the stock of every data row's code.
  void GetStocks(std::vector<TStock*>& list) const;

  // "分析": takes the pickers and edits and starts the pass; false when one
  // runs already.
  bool Analyse();
  bool Running() const;
  void Stop();
  TStockSwingGrid& SwingGrid() { return *grid_; }
  // Tests: how the pass loads a stock's days.
  void SetDayLoader(TSeekDayLoader loader);

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  void Build();
  void TakeInputs();
  void Finished(std::vector<TStock*> hits);
  void FireExport(int mode, bool close);
  void RowPicked(int grid_row);

  std::unique_ptr<TStockSwingGrid> grid_;
  std::unique_ptr<TStatToolRun> run_;
  std::map<TStock*, TStockSwingResult> results_;
  TPanel* tools_ = nullptr;
  TDateTimePicker* start_ = nullptr;
  TDateTimePicker* end_ = nullptr;
  TEdit* swing_ = nullptr;
  TEdit* up_ = nullptr;
  TEdit* down_ = nullptr;
  TButton* analyse_ = nullptr;
  TButton* stop_ = nullptr;
  TStatusBar* status_ = nullptr;
  TProgressBar* progress_ = nullptr;
  TExportEvent on_export_;
  int mode_ = 0;
  std::string picked_code_;
};

// Made once; kept for the run (FreeStockSwingFrm: tests).
TStockSwingFrm& GetStockSwingFrm();
void FreeStockSwingFrm();

}  // namespace qa::search
