// 丰盈搜索, 根搜索, 牛根搜索, 加急电报, 财富球, ziza, didu and kin: signal-record lists; 工具 › 丰盈搜索 / 大搜索 / 澜岳荐股, or on a push.
// The signal-record result windows on TFrmJG_B: each lists the records the
// server computed for one signal type over the chosen date range, with a bar
// of period buttons ("全部", 日, 周, 月, 2日 to 10日, minute periods) that
// filters the rows by period and shows under each button how many records
// the period has ("%d只", counted before the period filter).
//
//  TFrmDYWQ_ZB "找涨停"  one signal type at a time (丰盈搜索 and its kinds,
//                        加急电报, 交易提示, davu, 财富球); type 132 adds the
//                        "标号范围" level tab.
//  TFrmGSS     "根搜索"  a group of types shown as tabs (根搜索, 牛根搜索).
//  TFrmBWSS    "viza"    types whose records carry a trade outcome: first
//                        time, final and cumulative profit, every day's
//                        profit drawn in the rise/fall/flat colours; a spin
//                        edit chooses the day 每日累计收益 sorts by; the list
//                        exports as tab-separated text.
//
// Data: the data manager's per-type signal cache (TStockData_DYWQ_ZB),
// requested with TStockProtocol_DYWQ_ZB; message 1703 refills. A custom date
// already held is never asked again; every other date choice asks.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordList.h"
#include "results/FrmJG_B.h"

namespace qa {
class TSpinEdit;
class TStockData_DYWQ_ZB;
class TTabSetEx;
}  // namespace qa

namespace qa::results {

inline constexpr uint32_t kMsgDywqSignalsArrived = 1703;
inline constexpr const char* kLevelCaptions[4] = {"全部", "1级", "2级", "3级"};

// What the three windows share: the period bar, the type tabs, the cache,
// the request and the record selection.
class TFrmDywqSignalList : public TFrmJG_B {
 public:
  // `types`: the tab list (none: no tab strip); `bar_columns`: the layout
  // of the period bar.
  TFrmDywqSignalList(TScreen* screen, std::vector<int> types, int bar_columns);
  ~TFrmDywqSignalList() override;

  void Create() override;
  int32_t GetDefaultDate() override;
  int GetPeriodColumn() override { return 5; }
  bool HasRows() override;
  bool RequestData() override;
  void SavePeriods(bool clear) override;

  // ---- the period bar ----
  // Rebuilds the buttons for the current type; 全部 current, no refill.
  void BuildPeriodBar();
  const TDataList_ZQKJ& PeriodBar() const { return bar_; }
  // The current entry (its index in PeriodBar()).
  int CurrentPeriodButton() const { return current_button_; }
  void OnPeriodButton(TControl& button);
  TTabSheet& PeriodTab() const { return *ts_period_; }

  // ---- the type tabs ----
  const std::vector<int>& Types() const { return types_; }
  TTabSetEx* TypeTabs() const { return ts_zb_; }
  void OnTypeTab();

  // The records the grid shows now (date range, stock range, the level
  // filter of the window, the period button).
  std::vector<RDataRecord_DYWQ_ZB> SelectRecords();

 protected:
  int64_t WndProc(Message& m) override;
  // Lays the bar out again in the tab's size of now.
  void DoShow() override;
  TStockData_DYWQ_ZB& Cache() const;
  // The minute periods of the bar (a period-set of codes).
  virtual uint32_t BarMinutePeriods() const;
  // 1..3 while the level filter applies; 0 otherwise.
  virtual int LevelFilter() const { return 0; }
  virtual bool SortSelection() const { return true; }
  // Selects the tab of the current type (none when the type has none)
  // without running the tab's click.
  void SelectTypeTab();
  bool Switching() const { return switching_; }
  void SetSwitching(bool on) { switching_ = on; }

 private:
  std::vector<int> types_;
  int bar_columns_;
  TDataList_ZQKJ bar_;
  int current_button_ = -1;
  TTabSheet* ts_period_ = nullptr;
  TTabSetEx* ts_zb_ = nullptr;
  bool switching_ = false;
};

class TFrmDYWQ_ZB : public TFrmDywqSignalList {
 public:
  explicit TFrmDYWQ_ZB(TScreen* screen = nullptr);

  void SetSignalType(int type) override;
  void LoadPeriods() override;
  void ResetOptions() override;
  void FillGrid(int32_t date) override;

  void rgXSJBClick();
  TTabSheet& LevelTab() const { return *ts_xsjb_; }
  TRadioGroup& LevelGroup() const { return *rg_xsjb_; }

 protected:
  uint32_t BarMinutePeriods() const override;
  int LevelFilter() const override;

 private:
  void SetColumns();
  TTabSheet* ts_xsjb_ = nullptr;
  TRadioGroup* rg_xsjb_ = nullptr;
};

class TFrmGSS : public TFrmDywqSignalList {
 public:
  // An empty list means the 根搜索 group.
  explicit TFrmGSS(TScreen* screen = nullptr, std::vector<int> types = {});

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  void SetSignalType(int type) override;
  void FillGrid(int32_t date) override;

 protected:
  bool SortSelection() const override { return false; }
};

class TFrmBWSS : public TFrmDywqSignalList {
 public:
  // An empty list means type 127 alone.
  explicit TFrmBWSS(TScreen* screen = nullptr, std::vector<int> types = {});

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  void SetSignalType(int type) override;
  void FillGrid(int32_t date) override;

  void spnDayProfitIndexChange();
  // Writes the grid (header and rows, tab-separated) to the file; false
  // (logged) when it cannot be written.
  bool ExportList(const std::string& path);
  void btnSaveFileClick();
  TSpinEdit& DayProfitSpin() const { return *spn_day_; }
  TButton& SaveFileButton() const { return *btn_save_; }
  bool DiduList() const;
  // The first data column drawn by DrawProfitCell (最终收益).
  int FirstProfitColumn() const { return DiduList() ? 11 : 10; }

 protected:
  void DoShow() override;

 private:
  TSpinEdit* spn_day_ = nullptr;
  TButton* btn_save_ = nullptr;
  bool resort_ = false;
};

// The type lists of the factory's windows.
const std::vector<int>& GssTypes();
const std::vector<int>& NgssTypes();
const std::vector<int>& DiduTypes();

// Registers the factory groups of the three windows with the launchers.
void RegisterSignalRecordWindows();

}  // namespace qa::results
