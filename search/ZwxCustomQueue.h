// 子午线自定义队列云搜索: 工具 › 子午线 › 子午线自定义队列云搜索, an entry the program keeps hidden (no button opens it).
// "子午线自定义队列云搜索": the queue rule over raw RSI lines (0..100) of
// day counts the user names ("Z" followed by the count), tested at every
// bar of a date range; each (stock, bar) where the rule held becomes a
// result row, listed in the result window "子午线搜索结果" instead of the
// main window's list. "子午线自定义参数" edits the list of day counts, kept
// as [ZWX_ZDY_DLYSS] "DAY".
//
// The result window lives in the result-window folder above this one; it
// registers itself as the results shower (SetZwxResultsShower) at start-up.
//
// GUI thread only; the engine's Test also runs there (the dialog's search
// runs inside the dialog).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MeridianConditions.h"
#include "core/SignalList.h"
#include "platform/gfx/Form.h"
#include "search/StockSeek.h"
#include "search/ZwxQueue.h"

namespace qa {
class TButton;
class TDateTimePicker;
class TMemo;
class TSpinEdit;
}  // namespace qa

namespace qa::search {

class TFrmPeriod;
class TfrmStockPlate;

// One result row, as RDataRecords_ZWX_SSJG stores it (code, period, custom
// day count, date; little-endian, packed).
struct TZwxResult {
  int32_t code = 0;
  uint8_t period = 0;
  uint8_t days = 0;
  int32_t date = 0;
  bool operator==(const TZwxResult&) const = default;
};
RDataRecords_ZWX_SSJG EncodeZwxResult(const TZwxResult& r);
TZwxResult DecodeZwxResult(const RDataRecords_ZWX_SSJG& r);

// Shows the results (the result window registers it).
using TZwxResultsShower = std::function<void(const std::vector<RDataRecords_ZWX_SSJG>& results)>;
void SetZwxResultsShower(TZwxResultsShower shower);
const TZwxResultsShower& ZwxResultsShower();

// The day count a line name stands for: "Z" and a number after trimming;
// 0 when the name is not of that form.
int32_t CustomLineDays(const std::string& name);
// The error text of a list of line names ("" when they are good):
// "请设置指标名称!", "指标名称命名格式错误!" or "指标名称不能重复!".
std::string CheckCustomLineNames(const std::vector<std::string>& names, std::vector<int32_t>& counts);

class TStockSeek_ZWX_ZDY_DLYSS : public TStockSeek_Progress_ZCT {
 public:
  // Over all stocks until the plate frame sets the range.
  TStockSeek_ZWX_ZDY_DLYSS();
  // Appends the hits of the stock to the results; never accepts a stock.
  bool Test(TSeekStock& stock) override;
  // The hits of one stock's period bars.
  void Scan(int32_t code, const TDayList& bars);

  TQueueDays& Days() { return days_; }
  std::vector<int32_t>& Counts() { return counts_; }
  int32_t CustomDays() const { return custom_days_; }
  void SetCustomDays(int32_t n) { custom_days_ = n; }
  uint8_t Period() const { return period_; }
  void SetPeriod(uint8_t p) { period_ = p; }
  void SetRange(int32_t begin, int32_t end) {
    begin_ = begin;
    end_ = end;
  }
  // Not owned; nullptr: hits are dropped.
  void SetResults(TDataList_ZWX_SSJG* results) { results_ = results; }

 private:
  TQueueDays days_{};
  std::vector<int32_t> counts_;
  int32_t custom_days_ = 1;
  uint8_t period_ = 0;
  int32_t begin_ = 0;
  int32_t end_ = 0;
  TDataList_ZWX_SSJG* results_ = nullptr;
};

// "子午线自定义参数".
class TFrmZWX_ZDY_CS : public TForm {
 public:
  explicit TFrmZWX_ZDY_CS(const std::vector<int32_t>& days, TScreen* screen = nullptr);
  // "生成参数": 1..N into the memo.
  void Generate();
  // "确  定": false (with the error box) when the memo holds no positive
  // number; else the result is set and the dialog closes with OK.
  bool Confirm();
  const std::vector<int32_t>& Result() const { return result_; }
  TMemo& Memo() const { return *memo_; }
  TSpinEdit& Count() const { return *count_; }

 private:
  TMemo* memo_ = nullptr;
  TSpinEdit* count_ = nullptr;
  std::vector<int32_t> result_;
};

// "子午线自定义队列云搜索".
class TFrmZWX_ZDY_DLYSS : public TForm {
 public:
  explicit TFrmZWX_ZDY_DLYSS(TScreen* screen = nullptr);
  // "搜  索": false when a check failed (its box shown, the dialog open).
  bool SearchClicked();
  void RunSearch();
  void ShowResults();
  // "重置参数范围" after the parameter dialog gave `days`.
  void ApplyDays(const std::vector<int32_t>& days);
  // The parameter dialog, modal; runs ApplyDays on OK.
  void EditDays();

  TFrmZWX_DLYSS_CS& Editor() const { return *editor_; }
  TFrmPeriod& Period() const { return *period_; }
  TDateTimePicker& BeginPicker() const { return *begin_; }
  TDateTimePicker& EndPicker() const { return *end_; }
  TfrmStockPlate& Plate() const { return *plate_; }
  TDataList_ZWX_SSJG& Results() { return results_; }
  std::vector<TZwxResult> ResultRows() const;

 protected:
  void DoShow() override;

 private:
  TFrmZWX_DLYSS_CS* editor_ = nullptr;
  TFrmPeriod* period_ = nullptr;
  TDateTimePicker* begin_ = nullptr;
  TDateTimePicker* end_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
  TDataList_ZWX_SSJG results_;
};

void InstallZwxCustomQueueSearch();

}  // namespace qa::search
