// The search and statistics windows of the stock-search subsystem, as the
// chart engine, the views and the main window use them: interfaces only.
//
// The search subsystem sits above the chart engine and the views; it
// implements these interfaces and installs its makers at start-up
// (SetSearchServices). Callers ask for a window through the makers and get
// null while no implementation is installed. Its pane (子午线, pane type 59,
// class "TStockCalculateZWX") is registered with the pane factory like any
// other pane class (chart/CreateStockCalculate.h).
//
// Result lists: the searches put their hits into a list of stocks of the
// stock manager (not owned; the stocks outlive the list).
//
// GUI thread only: every window runs on the GUI thread; a search may test
// its stocks on a worker of its own (TResultSearchFrm::StartResult).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace qa {

class TStock;
struct RDataRecord_KXQJTJ;

using TSearchResultList = std::vector<TStock*>;

// Progress of a long search: total and the running position; setting the
// position to -1 stops the search.
using TSearchProgressEvent = std::function<void(int total, int& position)>;

// The pane type of the 子午线 pane.
inline constexpr int kZwxPaneType = 59;

// The interval-statistics window (made once): takes a finished interval
// selection of a chart before the menu that opens it pops up.
class TFrmKXQJTJ {
 public:
  virtual ~TFrmKXQJTJ() = default;
  virtual void SetSelection(const RDataRecord_KXQJTJ& selection) = 0;
  virtual void Show() = 0;
};

// The indicator search dialog.
class TQaSelectFrm {
 public:
  virtual ~TQaSelectFrm() = default;
  // Modal: the conditions; true on OK (the user's list is not touched
  // before).
  virtual bool AskConditions() = 0;
  // Runs the conditions asked (no dialog). line_kind 0 mid-line, 1
  // short-line. True when it cleared the list and put its hits into it.
  virtual bool Search(TSearchResultList& list, int line_kind) = 0;
  virtual void SetOnProgress(TSearchProgressEvent handler) = 0;
  // Its "最新数据" option is checked.
  virtual bool NewestChosen() const = 0;
  // The newest local data date when NewestChosen, else its date picker's
  // (yyyymmdd).
  virtual int32_t DataDate() const = 0;
};

// The region-level search dialog.
class TRegionLevelSeekFrm {
 public:
  virtual ~TRegionLevelSeekFrm() = default;
  // Modal: the conditions; true on OK.
  virtual bool AskConditions() = 0;
  // Runs the conditions asked (no dialog): clears the list, puts the hits.
  virtual bool Search(TSearchResultList& list) = 0;
  virtual bool NewestChosen() const = 0;
};

// The square/circle search dialog.
class TQaRsiSelectConditionFrm {
 public:
  virtual ~TQaRsiSelectConditionFrm() = default;
  // Modal: the conditions; true on OK.
  virtual bool AskConditions() = 0;
  // Runs the conditions asked (no dialog): clears the list, puts the hits.
  virtual bool Search(TSearchResultList& list) = 0;
  virtual void SetOnProgress(TSearchProgressEvent handler) = 0;
  virtual bool NewestChosen() const = 0;
  virtual int32_t DataDate() const = 0;
  // 1 unless "连续出现" is checked; then its day count (1 when not a
  // number).
  virtual int RunDays() const = 0;
};

// A search dialog whose result stocks go into a list (TSearchFrm_ZF,
// TSearchFrm_TJ, TSearchFrm_TJ_B, TFrmSearch_ZFPH, TFrmDYWQ_DXCX,
// TFrmDYWQ_QSSS, TFrmDX_QS_RS and the 子午线 dialogs).
class TResultSearchFrm {
 public:
  virtual ~TResultSearchFrm() = default;
  // Modal; true on OK. `tag` is the menu entry's Tag for the dialogs that
  // take their kind and period from it (0 otherwise).
  virtual bool ShowModal(int tag) = 0;
  virtual void FillResult(TSearchResultList& list) = 0;
  // A dialog whose search runs off the GUI thread: after OK, starts the run
  // and returns at once; `done` gets the hits on the GUI thread from the
  // loop's queue (ok false after a failure, with the hits found so far), and
  // is not called after StopResult. False when the dialog fills its list
  // with FillResult instead.
  virtual bool StartResult(std::function<void(TSearchResultList hits, bool ok)> done) {
    (void)done;
    return false;
  }
  // Ends a started run after the stock in hand and waits for it.
  virtual void StopResult() {}
};

// The square/circle statistics window.
class TFyStatFrm {
 public:
  virtual ~TFyStatFrm() = default;
  // When its grid exists: takes the global parameter block and recomputes.
  virtual void Refresh() = 0;
};

// The moving-average search dialog (made per command).
class TAverageLineSearchFrm {
 public:
  virtual ~TAverageLineSearchFrm() = default;
  // Kind 8: caption "均线搜索%s" with the kind's text.
  virtual void SetSearchKind(int kind) = 0;
  virtual bool ShowModal() = 0;
  // Calls progress with the position before each stock; an answer of false
  // stops the search after the stock in hand (the hits so far stay).
  virtual void Search(TSearchResultList& list, const std::function<bool(int position)>& progress) = 0;
};

// The indicator-marking conditions of the main window.
struct TMarkingConditions {
  int32_t MaxWMS = 0, MinWMS = 0, MaxRSI = 0, MinRSI = 0;
  int32_t RsiDays = 0, WmsDays = 0;
  int32_t DeviationRSI[5] = {};
  int32_t DeviationWMS[5] = {};
  bool MaxWMSChecked = false, MinWMSChecked = false, MaxRSIChecked = false, MinRSIChecked = false;
  bool AndRelation = false;  // "and" chosen, else "or"
};

class TSelectStockConditionFrm {
 public:
  virtual ~TSelectStockConditionFrm() = default;
  virtual bool ShowModal() = 0;
  virtual TMarkingConditions Conditions() const = 0;
};

// Any other dialog of the search subsystem that the main menu only shows
// (by class name: TDownPriceConditionFrm, TSelectStockFrm, TAverageStatFrm,
// TKKFFTFrm, TCalFrm, TStockSwingFrm, TFrmSSXH_GLTJ, TFrmSSXH_PLTJ,
// TFrmZWX_SSXG, ...). True on OK; those that produce stocks fill `list`.
using TShowSearchDialog = std::function<bool(std::string_view class_name, int tag, TSearchResultList& list)>;

// The high/low level searches of the main menu, each with its dialog where
// it has one (the dialog's period set, stock range and date go with it).
// List flows fill `list` (cleared first) and answer false when the user
// cancelled or nothing was run.
struct THLSignalFlows {
  // "日"/"周"/"月"/"自定义" (period sets 1, 2, 4, 0 = the periods the user
  // ticks) of the high (kind 1) or low (2) base search.
  std::function<bool(int kind, int period_set, TSearchResultList& list)> BaseSearch;
  // "高点列表"/"低点列表": every stock with a positive code of the kind on
  // day, week or month of its newest day.
  std::function<bool(int kind, TSearchResultList& list)> List;
  // "高点搜索(高级)"/"低点搜索(高级)": the stocks whose day code is a level
  // of the statistics that meets the dialog's condition.
  std::function<bool(int kind, TSearchResultList& list)> AdvancedSearch;
  // "高级搜索中间结果(...)": the selected levels' table into
  // "HighAdvanceSeekResult.xls"/"LowAdvanceSeekResult.xls" (deleted when
  // none is selected).
  std::function<bool(int kind)> AdvancedExport;
  // "级别涨跌幅家数(...)": the one-span analysis of the chosen levels.
  std::function<bool(int kind)> LevelCounts;
};

// The conditions of the MACD smart selection dialog (TSmartSelectStockFrm):
// MACD and DIFF 1 above 0, -1 below 0, 0 any; BAR 1 above 0, 2 below 0,
// 3 from negative to positive, 4 from positive to negative (1 when none is
// checked).
struct TSmartSelectConditions {
  int Macd = 0;
  int Diff = 0;
  int Bar = 1;
};

struct TSearchServices {
  std::function<TFrmKXQJTJ*()> GetFrmKXQJTJ;  // made once, kept for the run
  std::function<TQaSelectFrm*()> QaSelectFrm;
  std::function<TRegionLevelSeekFrm*()> RegionLevelSeekFrm;
  std::function<TQaRsiSelectConditionFrm*()> QaRsiSelectConditionFrm;
  std::function<TFyStatFrm*()> FyStatFrm;  // null while not made
  // Per command.
  std::function<std::unique_ptr<TResultSearchFrm>(std::string_view class_name)> MakeResultSearchFrm;
  std::function<std::unique_ptr<TAverageLineSearchFrm>()> MakeAverageLineSearchFrm;
  std::function<std::unique_ptr<TSelectStockConditionFrm>()> MakeSelectStockConditionFrm;
  TShowSearchDialog ShowDialog;
  THLSignalFlows HLSignalFlows;
  // TSmartSelectStockFrm shown modally: its conditions on OK, else nullopt.
  std::function<std::optional<TSmartSelectConditions>()> SmartSelectStock;
  // TDownPriceConditionFrm shown modally: on OK its day count (`yDays`, 1
  // when not a number), else nullopt.
  std::function<std::optional<int>()> DownPriceDays;
};

// The installed makers (empty at first). GUI thread only.
const TSearchServices& SearchServices();
void SetSearchServices(TSearchServices services);

}  // namespace qa
