// 收益计算: the signal-yield back-test; 未公开工具 › 收益计算 (a menu the program keeps hidden).
// The signal-yield window (unit 收益计算): a back-test of the mid-line and
// short-line signals, of region entries and exits, or of a plain date range
// (SignalYield.h) over one stock or the whole market: for each stock the
// compounded yield of its signal groups, with counts of winning, losing and
// flat stocks and the share of winners; the list can be written to a fixed-
// width text file.
//
// The pass runs off the window's thread (TStatToolRun); each stock's
// history is a copy loaded for the pass and freed after it, so the stocks
// on screen keep theirs. "停止" ends the pass after the stock in hand and
// keeps the rows so far. Made once, shown without a modal loop.
//
// GUI thread only.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "search/SignalYield.h"
#include "search/StockSeek.h"

namespace qa {
class TButton;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TListView;
class TProgressBar;
}  // namespace qa

namespace qa::search {

class TStatToolRun;

struct TShouYiRow {
  int32_t code = 0;
  TYieldRow row;
  double yield = 0;  // percent
  int32_t groups = 0;
};

class TShouYiFrm : public TForm {
 public:
  explicit TShouYiFrm(TScreen* screen = nullptr);
  ~TShouYiFrm() override;

  // The code edit's text as an integer code (Beijing form when the market
  // box shows "北京"); 0 when it is no number.
  int32_t ReadCode() const;
  // "计算"; false when nothing was started.
  bool Calculate();
  bool Running() const;
  void Stop();
  // Sorts ascending by the column (0 code, 1 name, 2 yield, 3 groups).
  void SortBy(int column);
  // Writes the list to the chosen path (name upper-cased, ".TXT" added);
  // false (logged) on failure or while a pass runs.
  bool ExportTo(const std::string& chosen);
  const std::vector<TShouYiRow>& Rows() const { return rows_; }
  std::string CountText(int which) const;  // 0 涨, 1 跌, 2 平, 3 准确率
  TListView& List() const { return *list_; }
  void SetDayLoader(TSeekDayLoader loader);

 protected:
  int64_t WndProc(Message& m) override;

 private:
  struct Shared;
  void Build();
  void ShowRows();
  void UpdateCounts();
  void Finished(bool whole_market);

  std::unique_ptr<TStatToolRun> run_;
  std::shared_ptr<Shared> shared_;
  std::vector<TShouYiRow> rows_;
  std::vector<TStock*> pass_stocks_;
  TEdit* code_ = nullptr;
  TComboBox* market_ = nullptr;
  TDateTimePicker* start_ = nullptr;
  TDateTimePicker* end_ = nullptr;
  TComboBox* type_ = nullptr;
  TProgressBar* progress_ = nullptr;
  TLabel* stock_code_ = nullptr;
  TLabel* stock_name_ = nullptr;
  TLabel* counts_[4] = {};
  TButton* calculate_ = nullptr;
  TButton* stop_ = nullptr;
  TListView* list_ = nullptr;
  bool whole_market_ = false;
};

TShouYiFrm& GetShouYiFrm();
TShouYiFrm* ShouYiFrmIfMade();
void FreeShouYiFrm();


}  // namespace qa::search
