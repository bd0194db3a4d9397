// Never opened by itself: the one-grid result windows on it (四只小猫, 涨停次数, ...) open from 工具 › 澜岳荐股 and 工具 › 大搜索.
// TFrmJG "荐股": the base of the windows that list the stocks a server-side
// signal or search picked on a date. The user sees one result grid (序号,
// 股票代码, 股票名称, 日期, 周期), a history tab with a date picker, "查询" and
// "选择日期后自动查询", an "自动弹出" box, "在列表中显示" (hands the listed codes
// to the main window's list), "关 闭", the red disclaimer frame and a black
// "无 数 据" hint over an empty grid.
//
// Data: each member window reads one cache of the data manager (GetRecords)
// and asks the server through RequestData; the reply handler fills that
// cache and posts the member's data-arrived message (or 1704, the server's
// data-changed notice) to this window, which then refills from the cache.
// Showing a window fills it from the cache only and never requests.
//
// Two-phase creation: construct, then Create() (the virtual grid set-up
// runs there, as the form's creation event). The accessors do both, and
// give the window to the current screen, which frees it with itself (a
// window never outlives the loop and screen it was made on).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/Conventions.h"
#include "platform/Pause.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"

namespace qa {

class TButton;
class TCheckBox;
class TDateTimePicker;
class TLabel;
class TPageControl;
class TPanel;
class TStockGrid;
class TStockProtocols_V1;
class TTabSheet;
class TTimer;

namespace results {

// The base result row: date (yyyymmdd), stock code, period code.
using RDataRecords_TS_ = std::vector<RDataRecords_TS>;

// The server's data-changed notice for a window's signal type.
inline constexpr uint32_t kMsgResultDataChanged = 1704;

// The quote line as the result windows use it: whether the service thread
// is connected, and its protocol handlers. The program's line is the main
// window's service thread; tests put a fake host in its place.
class IResultQuoteLine {
 public:
  virtual ~IResultQuoteLine() = default;
  virtual bool IsConnected() = 0;
  // REQUIRES: IsConnected() returned true.
  virtual TStockProtocols_V1& Protocols() = 0;
};
IResultQuoteLine& ResultQuoteLine();
// Not owned; null restores the program's line.
void SetResultQuoteLine(IResultQuoteLine* line);

// The disclaimer frame `TFrmJSXX`: one word-wrapped red label filling it.
inline constexpr const char* kDisclaimerText =
    "\r\n注意：以上所有数据均来自大数据推演，它具有较高的投资决策参考价值，但不可能100%的准确，"
    "证券市场是风险市场，投资者需谨慎抉择，数据仅供参考！";
inline constexpr const char* kHintNoData = "无 数 据";
inline constexpr const char* kHintLoading = "正在加载";
// How long "正在加载" waits for its answer: the server may answer a date it
// holds nothing for with an empty reply, which the client drops, so the
// window ends the wait itself and shows "无 数 据" over an empty grid.
inline constexpr int64_t kLoadingTimeoutMs = 10000;

// The period text of a grid cell: a short period name, or a day count
// followed by "日"; anything else gives day, 1 (and false).
bool ParseRowPeriod(const std::string& text, uint8_t& period, int32_t& days);

class TFrmJG : public TForm {
 public:
  explicit TFrmJG(TScreen* screen = nullptr);
  ~TFrmJG() override;

  // The form's creation event (FormCreate): the grid (CreateGrid), the
  // hint placed. Runs once; the accessors call it after construction.
  virtual void Create();

  // ---- virtual operations, in slot order ----
  virtual bool GetAutoShow();
  virtual void SetAutoShow(bool on);
  virtual void CreateGrid();
  virtual std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent);
  virtual std::string GetGridStyleName();
  virtual int32_t GetDefaultDate();
  virtual void GetRecords(int32_t date, RDataRecords_TS_& rows);
  virtual int GetPeriodColumn();
  virtual void FillGrid(int32_t date);
  virtual void DataArrived();
  virtual bool RequestForQuery();
  virtual void Query();
  virtual bool HasRows();
  virtual bool RequestData() = 0;

  // ---- helpers ----
  int32_t PickerDate() const;
  void SetPickerDate(int32_t ymd);
  void RefillFromPicker();
  void ShowHint(const std::string& text);
  void HideHint();
  void CenterHint();
  // True when the picker shows today and more than 5 whole seconds passed
  // since the last time this returned true; then the stamp becomes now.
  bool TodayRequestDue();
  bool GetRowPeriod(TStockGrid& grid, uint8_t& period, int32_t& days);

  // ---- handlers (the user's clicks) ----
  void btnHistoryClick();
  void dtpDateChange();
  void chkAutoShowClick();
  void btnExportListClick();
  void btCloseClick();
  void OnStockSelected(TStockGrid& grid, const std::string& code);

  // ---- controls ----
  TStockGrid* Grid() const { return grid_.get(); }
  TPanel& GridPanel() const { return *pnl_grid_; }
  TPanel& OptionPanel() const { return *pnl_option_; }
  TPanel& ButtonPanel() const { return *pnl_button_; }
  TPanel& BarPanel() const { return *pnl_bar_; }
  TPanel& HintPanel() const { return *pnl_hint_; }
  TPanel& ViewPanel() const { return *pnl_view_; }
  TPanel& DisclaimerFrame() const { return *frm_jsxx_; }
  TPageControl& Pages() const { return *page_control_; }
  TTabSheet& HistoryTab() const { return *ts_lsgz_; }
  TDateTimePicker& DatePicker() const { return *dtp_date_; }
  TButton& HistoryButton() const { return *btn_history_; }
  TCheckBox& AutoQueryBox() const { return *chk_auto_query_; }
  TButton& ExportButton() const { return *btn_export_; }
  TButton& CloseButton() const { return *bt_close_; }
  TCheckBox& AutoShowBox() const { return *chk_auto_show_; }
  bool Created() const { return created_; }
  // Run by the destructor (the accessors forget the window).
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;
  void BoundsChanged(const TRect& old_bounds) override;
  // Runs `then` after `ms` milliseconds of the loop's clock (the pauses
  // after a query: the button stays disabled meanwhile).
  void AfterPause(int64_t ms, std::function<void()> then) { pause_.Start(ms, std::move(then)); }
  // "正在加载" waits kLoadingTimeoutMs for its answer; a data-arrived
  // message, hiding the hint or showing the window ends the wait.
  void StartLoadingWait();
  void StopLoadingWait() { loading_.reset(); }
  void LoadingTimedOut();
  // Checks or clears a box without running its click's work.
  void SetBoxQuietly(TCheckBox& box, bool on);
  bool Quiet() const { return quiet_; }

  std::unique_ptr<TStockGrid> grid_;

 private:
  TPanel* pnl_page_ = nullptr;
  TPanel* pnl_view_ = nullptr;
  TPanel* pnl_grid_ = nullptr;
  TPanel* pnl_option_ = nullptr;
  TPanel* pnl_button_ = nullptr;
  TPanel* pnl_bar_ = nullptr;
  TPanel* pnl_hint_ = nullptr;
  TPanel* frm_jsxx_ = nullptr;
  TPageControl* page_control_ = nullptr;
  TTabSheet* ts_lsgz_ = nullptr;
  TDateTimePicker* dtp_date_ = nullptr;
  TButton* btn_history_ = nullptr;
  TCheckBox* chk_auto_query_ = nullptr;
  TButton* btn_export_ = nullptr;
  TButton* bt_close_ = nullptr;
  TCheckBox* chk_auto_show_ = nullptr;
  TPause pause_;
  std::unique_ptr<TTimer> loading_;  // only while "正在加载" waits
  std::function<void()> on_destroyed_;
  TDateTime last_picker_date_ = 0;
  TDateTime today_stamp_ = 0;
  bool created_ = false;
  bool quiet_ = false;
};

// A window made once by its accessor: owned by the screen current at the
// first use (or by the holder without one), forgotten when it dies.
template <class T>
class TSingleWindow {
 public:
  T& Get() {
    if (form_ == nullptr) {
      auto made = std::make_unique<T>(TScreen::Current());
      T* form = made.get();
      form->SetOnDestroyed([this, form] {
        if (form_ == form) form_ = nullptr;
      });
      if (TScreen* screen = TScreen::Current()) {
        screen->Adopt(std::move(made));
        // A result window is never the program's main form.
        if (screen->MainForm() == form) screen->SetMainForm(nullptr);
      } else {
        own_ = std::move(made);
      }
      form_ = form;
      form->Create();
    }
    return *form_;
  }
  T* IfMade() const { return form_; }
  // Frees the window now (outside a dispatch) or once the dispatch ends.
  void Free() {
    if (form_ == nullptr) return;
    T* form = form_;
    form_ = nullptr;
    if (own_) {
      own_.reset();
    } else {
      form->Release();
    }
  }

 private:
  T* form_ = nullptr;
  std::unique_ptr<T> own_;
};

}  // namespace results
}  // namespace qa
