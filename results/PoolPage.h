// One page of a stock-pool window: the date bar ("搜索日期" with its choices,
// the custom range pickers, "立即搜索" and the page-switch button), the
// filter bar ("过滤：" ST, 北交所, 科创板, 创业板, 仅看自选 and the two hand-over
// buttons "在列表中显示", "加到自选股"), the owner-drawn list and a footer. The
// page owns its records, runs its request on a request thread (a newer one
// detaches the older), fills and sorts its list, keeps the listed prices
// live from the real-time store and paints every cell with the pool
// painters.
//
// What differs between the pool windows (columns, the web call, the record
// type, the extra cells) comes in the page's TSpec. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/gfx/StdControls.h"
#include "quote/StockPools.h"

namespace qa {
class Canvas;
class TButton;
class TCheckBox;
class TDateTimePicker;
class TRadioButton;
class TStock;
class TTimer;
class TVirtualDrawTree;
class TVTNode;
}  // namespace qa

namespace qa::results {

class TQaPoolRequest;

inline constexpr const char* kPoolTextFromAfterTo = "起始日期不能大于结束日期";
inline constexpr const char* kPoolTextRangeTooLong = "查询时间范围不能超过90天";
inline constexpr const char* kPoolTextNoneChecked = "请勾选要添加到自选股的股票";
inline constexpr const char* kPoolTextEmpty = "暂无最新数据";
// Shown in the list while its request waits for the web service.
inline constexpr const char* kPoolTextWaiting = "正在请求数据，请稍候……";
inline constexpr int kPoolMaxRangeDays = 90;
inline constexpr int kPoolRowHeight = 44;
inline constexpr TColor kPoolMyStockNameColor = Rgb(255, 136, 0);
inline constexpr TColor kPoolFlashUpStrong = Rgb(254, 189, 187);
inline constexpr TColor kPoolFlashUpLight = Rgb(255, 239, 239);
inline constexpr TColor kPoolFlashDownStrong = Rgb(192, 221, 168);
inline constexpr TColor kPoolFlashDownLight = Rgb(233, 238, 229);

// The date choices of the two page kinds.
enum class TPoolDateChoice : uint8_t { kToday, kYesterday, kBeforeday, kWeek, kMonth, kCustom };

// What a page reads and changes of one record.
struct TQaPoolRecordView {
  std::string code_text;
  TQaStockPlate* plate = nullptr;
  double* real_price = nullptr;
  double* real_profit = nullptr;
  TDateTime buy_date = 0;
};

// A list row: the stock's integer code, the record shown, the flash.
struct TQaPoolRow {
  int32_t code = 0;
  TQaPoolObject* record = nullptr;
  bool flashing = false;
  TColor strong = 0;
  TColor light = 0;
};

struct TQaPoolColumn {
  const char* caption;
  int width;
};

// The date range of a choice with L the latest trading day; false for the
// custom choice (the pickers decide).
bool PoolChoiceRange(TPoolDateChoice choice, TDateTime latest, TDateTime& from, TDateTime& to);
// The range checks: "" when the range may be asked, else the message.
std::string PoolRangeError(TDateTime from, TDateTime to);
// IncMonth (the day clamped to the month's end).
TDateTime PoolIncMonth(TDateTime day, int months);

class TQaPoolPage : public TPanel {
 public:
  struct TSpec {
    std::string name;  // "S1", "S2"
    bool history = false;  // the S2 date choices (近一周, 近一月, 自定义)
    std::vector<TQaPoolColumn> columns;
    uint32_t sortable = 0;  // bit c: column c sorts
    int default_sort = 4;
    bool my_filter = true;  // "仅看自选" shown
    std::string go_caption;  // the page-switch button; empty for none
    std::vector<std::string> footer_lines;
    // What the request takes from the GUI thread when it starts (the
    // advisor window's user); null: nothing.
    std::function<std::string()> request_context;
    // The web call of the range (yyyymmdd), on the request thread.
    std::function<bool(int32_t from, int32_t to, const std::string& context, TQaPoolObjects& list,
                       std::string& error)>
        fetch;
    int file_signal = -1;
    std::function<TQaPoolRecordView(TQaPoolObject&)> view;
    // Sort keys of the columns past 4: <0, 0, >0 ascending.
    std::function<int(const TQaPoolObject& a, const TQaPoolObject& b, int column)> compare;
    // Cells of the columns past 4.
    std::function<void(Canvas&, TQaPoolObject&, int column, const TRect& r)> draw_cell;
    // A row's height before the 44-pixel floor; null: 44.
    std::function<int(TQaPoolObject&)> measure;
    // Stores a new latest price (null: RealPrice only).
    std::function<void(TQaPoolObject&, double price)> set_price;
    bool refresh_all_rows = false;  // every row, not only the visible ones
    std::vector<int> resort_columns{3};
  };

  explicit TQaPoolPage(TSpec spec);
  ~TQaPoolPage() override;

  const TSpec& Spec() const { return spec_; }

  // ---- the range ----
  void SetChoice(TPoolDateChoice choice);
  TPoolDateChoice Choice() const;
  // First show: the today choice (S1) or the week (S2), the pickers preset.
  void FirstShow(TDateTime latest);
  void SetTodayCaption(TDateTime day);
  // The range of the choice now (L from LatestTradeDay).
  void GetRange(TDateTime& from, TDateTime& to) const;
  TDateTimePicker& FromPicker() const { return *from_; }
  TDateTimePicker& ToPicker() const { return *to_; }

  // ---- requests ----
  // The range checks (an error box and false when refused), then a new
  // request; a pending one is detached.
  bool Request();
  bool Busy() const { return busy_; }
  bool HasPending() const { return pending_ != nullptr; }
  // The window closes: the pending request's data and error go nowhere.
  void DetachPendingResults();
  // The window goes: the pending request is detached wholly.
  void DetachPending();
  const TQaPoolObjects& Records() const { return records_; }

  // ---- the list ----
  void FillList();
  void SortList();
  TVirtualDrawTree& List() const { return *list_; }
  // The codes of the checked rows.
  std::vector<int32_t> CheckedCodes() const;
  void AddCheckedToMyStocks();
  // Returns true (the window then closes).
  void ShowCheckedInList();
  // The distinct code texts of all rows.
  std::vector<std::string> RowCodeTexts() const;
  void RefreshQuotes();
  // The row of a stock (nullptr when not listed).
  TQaPoolRow* RowOfCode(int32_t code) const;

  // ---- controls ----
  TButton& SearchButton() const { return *btn_search_; }
  TButton* GoButton() const { return btn_go_; }
  TButton& ShowInListButton() const { return *btn_grid_; }
  TButton& AddToMyButton() const { return *btn_my_; }
  TCheckBox& FilterBox(int i) const { return *filters_[static_cast<size_t>(i)]; }  // ST, BJ, KCB, CYB, ZXG
  TRadioButton& ChoiceButton(TPoolDateChoice c) const;
  TPanel& Footer() const { return *footer_; }

  // Set by the window.
  std::function<void()> on_go;
  std::function<void()> on_close_window;
  std::function<void()> on_busy_changed;

 private:
  void BuildDateBar();
  void BuildFilterBar();
  void BuildList();
  void SetBusy(bool on);
  bool Passes(const std::string& code_text, TStock* stock) const;
  int CompareRows(const TVTNode& a, const TVTNode& b, int column) const;
  void DrawCell(Canvas& canvas, TVTNode& node, int column, const TRect& r);
  void HeaderClick(int column, TMouseButton button, TShiftState shift);
  void TakeData(TQaPoolObjects& list);
  void ChoiceClicked();

  TSpec spec_;
  TQaPoolObjects records_;
  std::shared_ptr<TQaPoolRequest> pending_;
  bool busy_ = false;
  std::unique_ptr<TTimer> wait_timer_;
  TPanel* date_bar_ = nullptr;
  TPanel* date_panel_ = nullptr;
  TPanel* filter_bar_ = nullptr;
  TPanel* footer_ = nullptr;
  std::vector<TRadioButton*> choices_;
  std::vector<TPoolDateChoice> choice_kinds_;
  TDateTimePicker* from_ = nullptr;
  TDateTimePicker* to_ = nullptr;
  TButton* btn_search_ = nullptr;
  TButton* btn_go_ = nullptr;
  TButton* btn_grid_ = nullptr;
  TButton* btn_my_ = nullptr;
  std::vector<TCheckBox*> filters_;
  TVirtualDrawTree* list_ = nullptr;
};

}  // namespace qa::results
