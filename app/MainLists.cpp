// The main window's stock lists: board, my-stock and plate lists, stepping
// through the list from a chart, import and export, and the list producers
// (signal lists, forecast and down-days lists, the MACD smart selection, the
// wash-cycle search and the searches of the search subsystem).
//
// Scans run on the GUI thread and process pending messages as they go, so
// one scan at a time: a producer started while another runs is refused, and
// closing the window during a scan stops it and closes after its clean-up.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/ListCommands.h"
#include "app/ListScans.h"
#include "app/MainFrm.h"
#include "app/FeatureItemsMenus.h"
#include "app/MyStocks.h"
#include "chart/SearchHost.h"
#include "chart/SearchServices.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/settings/ConfigFile.h"
#include "platform/Files.h"
#include "quote/DataManager.h"
#include "quote/DywqStatLists.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "platform/Loop.h"
#include "platform/Threads.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/outside/OtherMarket.h"
#include "views/BaseView.h"
#include "views/ExchangeDataGrid.h"
#include "views/GridStyles.h"
#include "views/StockGrid.h"
#include "views/StockGridView.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

// A function-local static is built on first use, so the slots can be reached from another unit's
// static initialisation.
TListCommandHooks& MainListsHooks() {
  static TListCommandHooks hooks;
  return hooks;
}

// Hourglass while a command runs.
class MainListsHourglass {
 public:
  // The earlier cursor is remembered, so nested hourglasses restore correctly as they end in
  // reverse order. A null screen makes the object do nothing.
  explicit MainListsHourglass(TScreen* screen) : screen_(screen) {
    if (screen_ != nullptr) {
      saved_ = screen_->Cursor();
      screen_->SetCursor(kCrHourGlass);
    }
  }
  ~MainListsHourglass() {
    if (screen_ != nullptr) screen_->SetCursor(saved_);
  }
  // A copy would put the cursor back a second time, and possibly too early.
  MainListsHourglass(const MainListsHourglass&) = delete;
  MainListsHourglass& operator=(const MainListsHourglass&) = delete;

 private:
  TScreen* screen_;
  TCursor saved_ = kCrDefault;
};

// Position 2 of 3 gives "67%". A total of 0 gives "0%" instead of a division by zero.
std::string MainListsPercent(int position, int total) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", total > 0 ? static_cast<double>(position) / total * 100 : 0.0);
  return buf;
}

void MainListsNotAvailable(const std::string& what) { ShowFeatureNotAvailable(what, TFeatureCaller::kUser); }

TStock* MainListsFind(std::string_view code) { return GetStockManager().FindStockByCode(code); }

// Binary mode keeps the caller's "\r\n" as written, and an existing file is replaced. The flush
// comes before the result so that a write error at the end is reported too.
bool MainListsWriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

const TListCommandHooks& ListCommandHooks() { return MainListsHooks(); }
// Replaces the whole set of slots. A provider that fills only some of them must start from a copy
// of ListCommandHooks(), or the others are emptied.
void SetListCommandHooks(TListCommandHooks hooks) { MainListsHooks() = std::move(hooks); }

// ---- actions ------------------------------------------------------------------------------

void TMainFrm::BuildListActions() {
  // An action that already exists under the name keeps its caption and only gets the new handler;
  // the caption given here is used for a newly made action.
  auto add = [this](const std::string& name, const char* caption, std::function<void()> run) {
    TAction* a = actions_->Find(name);
    if (a == nullptr) a = &actions_->Add(name, caption);
    a->SetOnExecute([run = std::move(run)](TAction&) { run(); });
  };
  add("MyStock", "自选股", [this] { ShowMyStockList(); });
  add("actZXG_ADD", "加入自选股", [this] { AddCurrentToMyStocks(); });
  add("actZXG_DEL", "删除选中股票从当前板块", [this] { DeleteFromCurrentPlate(); });
  add("ActionExportStockList", "导出股票列表", [this] { ExportStockList(); });
  add("ActionImportStockList", "导入股票列表", [this] { ImportStockList(); });
  add("mExportStockData", "导出股票数据", [this] { ExportStockData(); });
  add("mDeleteStockData", "删除该股所有数据", [this] { DeleteCurrentStockData(); });
  add("mShowNewestData", "显示最新数据", [this] { ShowNewestData(); });
  add("mSelectHistoryData", "选择历史数据", [this] { ChooseHistoryDate(); });
  add("mPriorDate", "向前", [this] { StepHistoryDate(-1); });
  add("mNextDate", "向后", [this] { StepHistoryDate(1); });
  add("mniStockList_RZRQ", "融资融券", [this] { ShowMarginList(); });
  add("mStepPrior", "上一只股票", [this] { StepStock(-1); });
  add("mStepNext", "下一只股票", [this] { StepStock(1); });
  add("mDownLoadHistoryData", "下载历史数据", [] {
    // The slot is looked up when the command runs, not when the action is built, so a provider may
    // be registered after this method.
    if (ListCommandHooks().download_history) {
      ListCommandHooks().download_history();
    } else {
      MainListsNotAvailable("下载历史数据");
    }
  });
  add("mBatchOperation", "当前全部股票批量操作", [this] {
    if (view_mode_ != kModeList) return;
    if (!ListCommandHooks().batch_window) return MainListsNotAvailable("当前全部股票批量操作");
    ListCommandHooks().batch_window(list_source_, ListViewCodes(StateListView()));
  });
  // The single selected code goes out as a list of one, through the same hook that
  // "mAddAllToPlate" gives the whole list. Without a selected row the command ends silently.
  add("mAddSelectedToPlate", "当前选中股票加入自定义板块", [this] {
    if (view_mode_ != kModeList) return;
    const std::string code = SelectedListCode();
    if (code.empty()) return;
    if (!ListCommandHooks().add_to_user_plate) return MainListsNotAvailable("加入自定义板块");
    ListCommandHooks().add_to_user_plate({code});
  });
  add("mAddAllToPlate", "当前全部股票加入自定义板块", [this] {
    if (view_mode_ != kModeList) return;
    if (!ListCommandHooks().add_to_user_plate) return MainListsNotAvailable("加入自定义板块");
    ListCommandHooks().add_to_user_plate(ListViewCodes(StateListView()));
  });
  // Takes the stock of current_code_ instead of a grid row, so unlike the two commands before it,
  // it has no mode check.
  add("mAddCurrentToPlate", "加入自定义板块", [this] {
    if (!ListCommandHooks().add_to_user_plate) return MainListsNotAvailable("加入自定义板块");
    ListCommandHooks().add_to_user_plate({current_code_});
  });
  // Makes one action per message command. The caption is captured as a pointer, so callers must
  // pass a string that lives as long as the action, as the literals below do.
  auto message = [&add](const char* name, const char* caption, bool newest, int kind) {
    add(name, caption, [newest, kind, caption] {
      const auto& hook = newest ? ListCommandHooks().newest_message : ListCommandHooks().message_list;
      if (hook) {
        hook(kind);
      } else {
        MainListsNotAvailable(caption);
      }
    });
  };
  message("ActionGetNewestStockMessage", "最新股票信息", true, 0);
  message("ActionGetStockMessage", "全部澜岳信息", false, 0);
  message("mNewestOperateRemind", "最新操作提示", true, 1);
  message("mAllOperateRemind", "全部操作提示", false, 1);

  // Signal lists: the menu entries' names.
  static constexpr const char* kSignalNames[12] = {
      "mZxBuySignal", "mZxSaleSignal", "mZxUpList", "mZxDownList", "mDxBuySignal", "mDxSaleSignal",
      "mDxUpList",    "mDxDownList",   "mZxDxBuyList", "mZxDxSaleList", "mZxDxUpList", "mZxDxDownList"};
  // The position in kSignalNames is the kind given to RunSignalList, so the order of the names
  // must not change: "mDxBuySignal" at index 4 runs kind 4.
  for (int k = 0; k < 12; ++k) add(kSignalNames[k], "", [this, k] { RunSignalList(k); });
  static constexpr const char* kForecastNames[4] = {"mZxForecastBuySignal", "mZxForecastSaleSignal",
                                                    "mDxForecastBuySignal", "mDxForecastSaleSignal"};
  // Here too the index is the kind: RunForecastList treats 0 and 2 as buy and 1 and 3 as sale.
  for (int k = 0; k < 4; ++k) add(kForecastNames[k], "", [this, k] { RunForecastList(k); });
  add("mZxTrendPriceQuery", "澜岳中线趋势价格查询列表", [this] { RunDownDaysList(); });
  add("mZxTrendQuery", "澜岳中线趋势组合查询列表", [this] { RunTrendCombination(0); });
  add("mDxTrendQuery", "澜岳短线趋势组合查询列表", [this] { RunTrendCombination(1); });
  add("ActionSearch1", "搜一", [this] { RunRegionLevelSearch(); });
  add("actRODO_SS", "dozu图搜索", [this] { RunRsiSearch(); });
  add("actSearch_GP_ZNXG", "智能选股", [this] { RunMacdSelection(); });
  add("mSearchWash", "搜索洗刷刷", [this] { RunWashSearch(); });
  add("mZhiBiaoXuanGu", "指标选股", [this] { RunIndicatorSelection(); });
  add("actSearch_JX", "均线搜索", [this] { RunAverageLineSearch(); });
  // The last argument asks for an hourglass during the scan; the class name selects the dialog
  // that RunResultSearch creates.
  add("mniDYWQ_DXCX", "股票指标多选查询", [this] { RunResultSearch("TFrmDYWQ_DXCX", false); });
  add("mniDYWQ_QSSS", "股票强势搜索", [this] { RunResultSearch("TFrmDYWQ_QSSS", false); });
  add("actSearch_GP_LXSZ", "股价连续上涨云搜索", [this] { RunResultSearch("TSearchFrm_ZF", false); });
  add("actSearch_GP_ZDPH", "涨跌排行", [this] { RunResultSearch("TFrmSearch_ZFPH", false); });
  add("actSearch_YSS_A", "云搜索A", [this] { RunResultSearch("TSearchFrm_TJ", true); });
  // The meridian searches and the WR search: their dialogs by class name.
  add("actZWX_YSS", "子午线云搜索", [this] { RunResultSearch("TFrmZWX_YSS", false); });
  add("actZWX_JCTG", "子午线渐次抬高云搜索", [this] { RunResultSearch("TFrmZWX_JCTG", false); });
  add("actZWX_JZZ", "子午线基准值搜索", [this] { RunResultSearch("TFrmZWX_JZZ", false); });
  add("actZWX_DLYSS", "子午线队列云搜索", [this] { RunResultSearch("TFrmZWX_DLYSS", false); });
  add("actZWX_ZDY_DLYSS", "子午线自定义队列云搜索", [this] { RunResultSearch("TFrmZWX_ZDY_DLYSS", false); });
  add("actSearch_WR", "WR自定义搜索", [this] { RunResultSearch("TFrmWR_ZDYSS", false); });
  add("mSearch_YSS_B", "云搜索B", [this] { RunResultSearch("TSearchFrm_TJ_B", true); });
  add("mStockList_H", "高点列表", [this] { RunDywqList(1); });
  add("mStockList_L", "低点列表", [this] { RunDywqList(2); });
  static constexpr struct {
    const char* name;
    int kind, period;
  } kBasic[] = {{"mBaseSearch_H_D", 1, 1}, {"mBaseSearch_H_W", 1, 2}, {"mBaseSearch_H_M", 1, 4},
                {"mBaseSearch_H_ZDY", 1, 0}, {"mBaseSearch_L_D", 2, 1}, {"mBaseSearch_L_W", 2, 2},
                {"mBaseSearch_L_M", 2, 4}, {"mBaseSearch_L_ZDY", 2, 0}};
  // Each entry is captured by value, so the handler keeps its own kind and period:
  // "mBaseSearch_L_W" runs kind 2 with period 2.
  for (const auto& b : kBasic) add(b.name, "", [this, b] { RunDywqBasicSearch(b.kind, b.period); });
  add("mAdvanceSearch_H", "高点搜索(高级)", [this] { RunDywqAdvancedSearch(1); });
  add("mAdvanceSearch_L", "低点搜索(高级)", [this] { RunDywqAdvancedSearch(2); });
  add("mAdvanceSearch_H_R", "高级搜索中间结果(高点)", [this] { ExportDywqAdvanced(1); });
  add("mAdvanceSearch_L_R", "高级搜索中间结果(低点)", [this] { ExportDywqAdvanced(2); });
  add("mStockStat_UD_H", "级别涨跌幅家数(高点)", [this] { RunDywqLevelCounts(1); });
  add("mStockStat_UD_L", "级别涨跌幅家数(低点)", [this] { RunDywqLevelCounts(2); });
  // Board lists by Tag.
  for (int tag : {1, 2, 3, 4, 5, 7, 8, 11, 22, 50, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 100,
                  201, 202, 203, 210, 211, 212, 213, 220, 221, 222, 223, 224, 225}) {
    // The tag is part of the action's name, so tag 201 becomes "BoardList201".
    add("BoardList" + std::to_string(tag), "", [this, tag] { ShowBoardList(tag); });
  }

  stop_button_->SetOnClick([this](TControl&) { AskStopSearch(); });
  date_button_->SetOnClick([this](TControl&) { ChooseHistoryDate(); });
  BuildListPopups();
  // A scan that runs stops first; the window closes after its clean-up.
  // Otherwise the close query set before (the shutdown's) answers.
  SetOnCloseQuery([this, before = OnCloseQuery()](TCustomForm& form, bool& can_close) {
    // StopBackgroundSearch also clears scan_running_, so after it the test below passes and the
    // window can close at once.
    if (background_search_ != nullptr) {
      // A search on its worker stops; its hits are dropped.
      StopBackgroundSearch();
    }
    if (scan_running_) {
      // The scan stops at its next step; the window closes after the clean-up.
      stop_requested_ = true;
      // RunScan reads this flag at its end and calls Close() again; that second query then finds
      // no scan running.
      close_after_scan_ = true;
      can_close = false;
      return;
    }
    if (before) before(form, can_close);
  });
}

void TMainFrm::BuildListPopups() {
  // Builds both popups from one description. The analysis flag adds the two date entries and picks
  // the name of the style submenu and its fixed entry.
  auto build = [this](const char* name, bool analysis) {
    auto menu = std::make_unique<TPopupMenu>();
    menu->SetName(name);
    TMenuItem& items = menu->Items();
    auto bound = [this](TMenuItem& parent, const char* caption, const char* action) -> TMenuItem& {
      TMenuItem& item = parent.Add(caption);
      // An entry takes over the action if it exists by now, which is why BuildListActions calls
      // this method after its own actions are made. Otherwise the click runs the command by name.
      if (TAction* a = actions_->Find(action)) {
        item.SetAction(a);
      } else {
        item.SetOnClick([this, action](TMenuItem&) { (void)RunCommand(action); });
      }
      return item;
    };
    if (analysis) {
      bound(items, "显示最新数据", "mShowNewestData");
      bound(items, "选择历史数据", "mSelectHistoryData");
    }
    TMenuItem& search = items.Add("股票搜索");
    // Filled at run time by the short-line regions item.
    search.Add("短线强势区域股票搜索");
    search.Add("短线超跌区域股票搜索");
    for (const char* caption : {"云搜索 - 盘后", "云搜索 - 盘中", "盘中云股", "开盘量比荐股"}) {
      search.Add(caption, [this, caption](TMenuItem&) { RunMenuItem(caption); });
    }
    bound(items, "当前选中股票加入自定义板块", "mAddSelectedToPlate");
    bound(items, "当前全部股票加入自定义板块", "mAddAllToPlate");
    bound(items, "当前全部股票批量操作", "mBatchOperation");
    bound(items, "删除选中股票从当前板块", "actZXG_DEL");
    items.Add("重设列宽");
    TMenuItem& styles = items.Add("版面风格");
    styles.SetName(analysis ? "pGridStyle" : "pGridStyle2");
    bound(items, "版面管理", "mGridStyleDelete");
    bound(items, "版面设置", "N157");
    // The fixed entry and its separator (Tag -1), then one entry per style,
    // kept by the grid-style item, which follows the style file at every
    // popup.
    TMenuItem& fixed = styles.Add(analysis ? "实时" : "盘后");
    fixed.SetTag(-1);
    styles.AddSeparator().SetTag(-1);
    // The handler keeps references to two items of the very menu it is set on, so they live as
    // long as the handler can run.
    menu->SetOnPopup([this, analysis, &styles, &fixed](TPopupMenu&) {
      // The real-time or analysis action may not exist when the menu is built, so the fixed entry
      // is bound at the first popup that finds it.
      if (fixed.Action() == nullptr) {
        if (TAction* a = actions_->Find(analysis ? "ActionViewRealTime" : "ActionViewAnalyse")) fixed.SetAction(a);
      }
      TMainFormItem_GridStyle& item = FormManager().GridStyles();
      // The entries are rebuilt before the check marks are set, so that the marks go to the new
      // items.
      item.BuildStyleMenu(styles);
      item.CheckStyleMenus();
    });
    return menu;
  };
  popup3_ = build("PopupMenu3", true);
  popup4_ = build("PopupMenu4", false);
}

void TMainFrm::RegisterListMenusWithItems() {
  // The popups are handed over as plain pointers and stay owned by the window, so this must follow
  // BuildListPopups.
  RegisterItemMenu(popup3_.get());
  RegisterItemMenu(popup4_.get());
  RegisterItemMenu(ChartPopup("mImagePopupMenu"));
}

void TMainFrm::SelectListGridStyle(int index) { FormManager().GridStyles().SetStyleIndex(index); }

// Keeps the present style when the styles are not loaded or the name is not among them.
void TMainFrm::SelectListGridStyleNamed(const std::string& name) {
  if (const TXMLGridStyleDataSet* doc = ProcessGridStyles()) {
    const int index = doc->IndexOfStyle(name);
    if (index >= 0) SelectListGridStyle(index);
  }
}

// ---- helpers ------------------------------------------------------------------------------

TBaseView* TMainFrm::StateListView() const {
  // real_time_state_ 0 means the analysis list; other values mean the real-time list.
  return View(real_time_state_ != 0 ? TMainView::kRealTimeList : TMainView::kAnalysisList);
}

std::vector<std::string> TMainFrm::ListViewCodes(TBaseView* view) const {
  std::vector<std::string> out;
  if (auto* grid = dynamic_cast<TStockGridView*>(view)) {
    // Row 0 is the header, so grid row r belongs to position r - 1 of the result.
    for (int r = 1; r < grid->GetRowCount(); ++r) out.push_back(grid->GetRowCode(r));
  }
  return out;
}

// Returns an empty code when the view is not a stock grid or the header or no valid row is
// current; callers take that as "nothing selected".
std::string TMainFrm::SelectedListCode() const {
  auto* grid = dynamic_cast<TStockGridView*>(StateListView());
  if (grid == nullptr) return {};
  const int row = grid->GetCurrentRow();
  return row >= 1 && row < grid->GetRowCount() ? grid->GetRowCode(row) : std::string();
}

// Makes a grid ready for the current list: popup, row dragging and the two handlers first, then
// style and date for the analysis list, and the stocks last. Views that are not stock grids are
// left alone.
void TMainFrm::BindListView(TBaseView* view) {
  auto* grid = dynamic_cast<TStockGridView*>(view);
  if (grid == nullptr) return;
  grid->SetPopupMenu(real_time_state_ != 0 ? popup4_.get() : popup3_.get());
  // Rows may be dragged only in a list whose order can be saved, that is my stocks (1) or a user
  // plate (2). Source 0 is a computed or board list.
  grid->SetRowMoveFlag(list_source_ != 0);
  grid->SetOnRowMoved([this](TStockGridView&, int from, int to) { ListRowMoved(from, to); });
  // A sort in the grid is written back to the window's list, so the list and the rows keep the
  // same order.
  grid->SetOnOrderChanged([this](TStockGrid& g) { ListSorted(g.RowCodes()); });
  // The analysis list shows the chosen grid style from its first showing,
  // for the shown data date.
  if (auto* analysis = dynamic_cast<TStockAnalyseDataListView*>(view)) {
    // A grid made before the styles were loaded has no columns: it takes the
    // chosen style now (a window run without the program's start-up, as
    // qa-cli's, loads the styles here).
    if (analysis->GetGridStyle() < 0 || analysis->Grid().Captions().empty()) {
      if (ProcessGridStyles() == nullptr) (void)LoadProcessGridStyles(GetExeFolder(), &GetSysConfig().IniFile());
      analysis->SetGridStyle(GridStyleIndex());
    }
    analysis->SetDate(analysis_date_);
  }
  view->SetStockList(StockList());
}

// Copies into the existing vector, so pointers to the window's list stay valid.
void TMainFrm::SetStockListFrom(const std::vector<TStock*>& stocks) { *StockList() = stocks; }

void TMainFrm::ShowListPrevious() { ShowListInMode(last_list_mode_); }

// Runs a scan and then its clean-up under two claims, the window's scan_running_ and the stock
// manager's busy state. False means only that the scan was refused; a scan that threw is logged,
// is still cleaned up, and gives true.
bool TMainFrm::RunScan(const char* what, const std::function<void()>& scan, const std::function<void()>& clean_up) {
  // The manager is asked only when the window is free, and a refusal by either leaves no claim to
  // undo.
  if (scan_running_ || !GetStockManager().SetBusy(true)) {
    WriteLog(std::string(what) + ": 另一个搜索正在进行");
    return false;
  }
  scan_running_ = true;
  try {
    scan();
  } catch (const std::exception& e) {
    WriteLog(std::string(what) + " 出现错误：" + e.what());
  } catch (...) {
    WriteLog(std::string(what) + " 出现错误");
  }
  try {
    // The clean-up runs after a failed scan as well, so it must cope with a half-filled list. A
    // standard exception from it is logged, and the claims below are still released.
    if (clean_up) clean_up();
  } catch (const std::exception& e) {
    WriteLog(std::string(what) + " 出现错误：" + e.what());
  }
  // Must come before Close(): the close query refuses to close while this flag is set.
  scan_running_ = false;
  (void)GetStockManager().SetBusy(false);
  if (close_after_scan_) {
    close_after_scan_ = false;
    Close();
  }
  return true;
}

// Takes the hits of a search on its own worker as the new list. The claims made in RunResultSearch
// are released here, before the list is shown.
void TMainFrm::FinishBackgroundSearch(std::vector<TStock*> hits, bool ok) {
  EndProgress();
  scan_running_ = false;
  (void)GetStockManager().SetBusy(false);
  // A stopped or failed run keeps the hits it found.
  if (!ok) WriteLog("搜索未完成，列出已找到的" + std::to_string(hits.size()) + "只股票");
  // The hits belong to neither my stocks nor a plate, so deleting from the plate and dragging rows
  // are off for them.
  SetListSource(0);
  *StockList() = std::move(hits);
  // The dialog goes after its run has handed over (not inside its call).
  if (background_search_ != nullptr) {
    (void)PostThreadTask([frm = std::shared_ptr<TResultSearchFrm>(std::move(background_search_))] {});
  }
  ShowListInMode(kModeList);
  ShowListCount();
}

void TMainFrm::StopBackgroundSearch() {
  if (background_search_ == nullptr) return;
  // The search is told to stop before its dialog is destroyed. The window's list is left
  // untouched.
  background_search_->StopResult();
  background_search_.reset();
  EndProgress();
  scan_running_ = false;
  (void)GetStockManager().SetBusy(false);
}

void TMainFrm::RegisterSearchHost() {
  // The callbacks hold a pointer to this window, so UnregisterSearchHost must run before the
  // window is gone.
  TSearchHost host;
  host.begin_progress = [this](int max) { BeginProgress(max); };
  // The window's own loop keeps running while a search works on its
  // worker: the step sets the bar and answers, with no pumping here.
  host.step_progress = [this](int position, int total) {
    progress_->SetPosition(position);
    if (total > 0) {
      progress_->SetRange(0, total);
      SetStatusText(3, MainListsPercent(position, total));
    }
    // A negative answer asks the search to stop; otherwise it gets its own position back.
    return stop_requested_ ? -1 : position;
  };
  host.end_progress = [this] { EndProgress(); };
  host.list_codes = [this] { return GetListCodes(); };
  host.newest_data_date = [] { return NewestDataDate(); };
  SetSearchHost(std::move(host));
}

void TMainFrm::UnregisterSearchHost() { SetSearchHost({}); }

void TMainFrm::AskStopSearch() {
  if (MessageBox("你确实要停止dozu图的搜索吗？", std::string(kProgramTitle), kMbYesNo | kMbIconQuestion) == kIdYes) {
    // Only sets a flag. The running scan notices it at its next progress step and ends by itself.
    stop_requested_ = true;
  }
}

// Progress step for scans on the GUI thread. Unlike the host's step it also processes pending
// messages, which is how a click on the stop button gets in during such a scan.
int TMainFrm::SearchProgress(int position, int total) {
  progress_->SetPosition(position);
  if (total > 0) {
    progress_->SetRange(0, total);
    SetStatusText(3, MainListsPercent(position, total));
  }
  // Messages are handled at positions 0, 3, 6 and so on. Commands can arrive here, which is why
  // the producers test scan_running_ first.
  if (position % 3 == 0) {
    if (TApplication* app = TApplication::Current()) app->ProcessMessages();
  }
  // Read after the messages were handled, so a stop confirmed just now acts on this step.
  return stop_requested_ ? -1 : position;
}

// Drops the loaded days of the other stocks but leaves those of the current stock, which a chart
// may be showing. If current_code_ is unknown, no stock is spared.
void TMainFrm::ReleaseScanMemory() {
  const TStock* current = GetStockManager().FindStockByCode(current_code_);
  for (const auto& s : GetStockManager().Stocks()) {
    if (s.get() != current) s->KeepLastDayOnly();
  }
}

// ---- board and my-stock lists ---------------------------------------------------------------

void TMainFrm::ShowBoardList(int tag) {
  // A running scan may be filling the same list, so a new board is refused until it ends.
  if (scan_running_) return;
  SetListSource(0);
  {
    MainListsHourglass busy(Screen());
    std::vector<TStock*>& list = *StockList();
    list.clear();
    for (const auto& s : GetStockManager().Stocks()) {
      if (BoardTagPasses(tag, *s)) list.push_back(s.get());
    }
    // For a tag of another market the request is given the address of the window's list; for other
    // tags an earlier request is cancelled by the null list.
    if (auto req = OtherMarketRequestOfTag(tag)) {
      SetStockInfosRequest(req->first, req->second, &list);
    } else {
      SetStockInfosRequest(0, 0, nullptr);
    }
  }
  ShowStockList();
}

void TMainFrm::ShowMyStockList() {
  if (scan_running_) return;
  {
    MainListsHourglass busy(Screen());
    // The shown list is a copy of MyStocks(), so a later change has to be made in both.
    SetStockListFrom(MyStocks());
  }
  SetStockInfosRequest(0, 0, nullptr);
  ShowStockList();
  // Source 1 makes DeleteFromCurrentPlate and ListRowMoved work on the saved my-stock list.
  SetListSource(1);
}

void TMainFrm::AddCurrentToMyStocks() {
  TStock* stock = MainListsFind(current_code_);
  // A stock that is already in the list is refused with a message, so this command adds no
  // duplicates; an unknown code ends silently.
  if (stock != nullptr && IsInMyStocks(stock)) {
    ShowBox("该股票已经加入自选股了", "重复加入", kMbOk | kMbIconInformation);
    return;
  }
  if (stock == nullptr) return;
  MyStocks().push_back(stock);
  (void)SaveMyStocks(MyStocks());
  ShowBox("该股票已经成功的加入自选股了！", std::string(kProgramTitle), kMbOk);
  StockList()->push_back(stock);
  ShowListPrevious();
}

// Removes the selected stock from the saved my-stock list (source 1) or the user plate (source 2),
// then from the shown list. Other sources have nothing to delete from and end before the question.
void TMainFrm::DeleteFromCurrentPlate() {
  if (view_mode_ != kModeList) return;
  const std::string code = SelectedListCode();
  if (code.empty()) return;
  std::string question;
  std::string plate;
  if (list_source_ == 1) {
    question = "是否从自选股中删除股票代码为" + code + "的股票?";
  } else if (list_source_ == 2) {
    // Both hooks are checked before the user is asked, so a confirmed deletion does not end with a
    // missing one.
    if (!ListCommandHooks().shown_plate_name || !ListCommandHooks().remove_from_plate) {
      MainListsNotAvailable("自定义板块");
      return;
    }
    plate = ListCommandHooks().shown_plate_name();
    question = "是否从“" + plate + "”板块中删除股票代码为" + code + "的股票?";
  } else {
    return;
  }
  if (MessageBox(question, std::string(kProgramTitle), kMbYesNo | kMbIconQuestion) != kIdYes) return;
  TStock* stock = MainListsFind(code);
  if (list_source_ == 1) {
    auto& mine = MyStocks();
    const auto it = std::find_if(mine.begin(), mine.end(), [&](const TStock* s) { return s == stock; });
    if (it != mine.end()) mine.erase(it);
    (void)SaveMyStocks(mine);
  } else {
    (void)ListCommandHooks().remove_from_plate(plate, code);
  }
  // The shown list is a separate copy and loses the stock here without being built again.
  if (stock != nullptr) {
    auto& list = *StockList();
    const auto it = std::find(list.begin(), list.end(), stock);
    if (it != list.end()) list.erase(it);
    ShowListPrevious();
  }
}

// Saves a dragged row's new place. The stored order in my stocks or the plate is changed first,
// and the shown list follows only if that worked.
void TMainFrm::ListRowMoved(int from, int to) {
  if (view_mode_ != kModeList) return;
  auto* grid = dynamic_cast<TStockGridView*>(StateListView());
  if (grid == nullptr || from < 1 || to < 1 || from >= grid->GetRowCount() || to >= grid->GetRowCount()) return;
  const std::string from_code = grid->GetRowCode(from);
  const std::string to_code = grid->GetRowCode(to);
  bool moved = false;
  if (list_source_ == 1) {
    auto& mine = MyStocks();
    TStock* a = MainListsFind(from_code);
    TStock* b = MainListsFind(to_code);
    const auto ia = std::find(mine.begin(), mine.end(), a);
    const auto ib = std::find(mine.begin(), mine.end(), b);
    if (a != nullptr && b != nullptr && ia != mine.end() && ib != mine.end()) {
      // Both positions are taken before the erase, so the stock lands where the target stood. In A
      // B C D, moving A (0) to C (2) gives B C A D; moving D (3) to B (1) gives A D B C.
      const auto src = ia - mine.begin(), dst = ib - mine.begin();
      TStock* s = mine[static_cast<size_t>(src)];
      mine.erase(mine.begin() + src);
      mine.insert(mine.begin() + dst, s);
      (void)SaveMyStocks(mine);
      moved = true;
    }
  } else if (list_source_ == 2 && ListCommandHooks().shown_plate_name && ListCommandHooks().move_in_plate) {
    moved = ListCommandHooks().move_in_plate(ListCommandHooks().shown_plate_name(), from_code, to_code);
  }
  if (!moved) return;
  auto& list = *StockList();
  // Grid rows count from 1 below the header, so row 3 is list index 2. This relies on list and
  // grid having the same order, which ListSorted keeps up.
  const size_t s = static_cast<size_t>(from - 1), d = static_cast<size_t>(to - 1);
  if (s < list.size() && d < list.size()) {
    TStock* moving = list[s];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(s));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(d), moving);
  }
  ShowListPrevious();
  // The stock now stands in row `to`, so the selection is put on it after the list is shown again.
  if (auto* g = dynamic_cast<TStockGridView*>(StateListView())) g->SetCurrentRow(to);
}

void TMainFrm::ListSorted(const std::vector<std::string>& codes) {
  std::vector<TStock*> list;
  for (const std::string& c : codes) {
    // Codes the stock manager no longer knows drop out of the list.
    if (TStock* s = MainListsFind(c)) list.push_back(s);
  }
  SetStockListFrom(list);
}

void TMainFrm::AddToMyStocks(const std::vector<std::string>& codes) {
  auto& mine = MyStocks();
  for (const std::string& c : codes) {
    TStock* s = MainListsFind(c);
    // Unknown codes and stocks already in the list are skipped; the file is written once, after
    // the loop.
    if (s != nullptr && !IsInMyStocks(s)) mine.push_back(s);
  }
  (void)SaveMyStocks(mine);
  // The shown copy is refreshed only while it is the my-stock list that is on screen.
  if (list_source_ == 1 && view_mode_ == kModeList) {
    SetStockListFrom(mine);
    ShowStockList();
  }
}

void TMainFrm::ShowCodeList(const std::vector<std::string>& codes) {
  std::vector<TStock*> list;
  for (const std::string& c : codes) {
    TStock* s = MainListsFind(c);
    // The first appearance of a stock sets its place; repeated and unknown codes are left out.
    if (s != nullptr && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
  }
  SetStockListFrom(list);
  ShowStockList();
}

void TMainFrm::ShowMarginList() {
  if (scan_running_) return;
  {
    MainListsHourglass busy(Screen());
    std::vector<TStock*> list;
    // Without the margin table the list stays empty and is shown so.
    if (TStockData_GPDM_RZRQ* margin = DataManager().GetStockData_GPDM_RZRQ()) margin->FillStocks(list);
    SetStockListFrom(list);
  }
  SetListSource(0);
  ShowStockList();
}

// ---- stepping -------------------------------------------------------------------------------

void TMainFrm::StockPicked(const std::string& code) {
  // A stock chosen by hand ends stepping through the whole market; StepStock then tries the list
  // again.
  paging_ = false;
  ShowStockChart(code);
}

// Moves from the current stock to a neighbour. The grid comes from last_list_mode_; if the current
// stock is not in it, paging_ switches to the stock manager's order.
void TMainFrm::StepStock(int step) {
  TStockGridView* grid = nullptr;
  if (last_list_mode_ == kMode6XRanking) {
    grid = dynamic_cast<TStockGridView*>(View(TMainView::kRanking6X));
  } else if (last_list_mode_ == kMode8XRanking) {
    // The analysis list takes over the 8X ranking's list; its row moves by
    // the step from the ranking's selected row.
    auto* ranking = dynamic_cast<TStockMultiSortView*>(View(TMainView::kRanking8X));
    grid = dynamic_cast<TStockGridView*>(View(TMainView::kAnalysisList));
    if (ranking != nullptr && grid != nullptr) {
      // The ranking's stocks by the codes of its grid (a stock deleted since
      // is no longer found).
      std::vector<TStock*> stocks;
      int old_row = 0;
      if (TStockMultiSortGrid* g = ranking->CurrentGrid()) {
        for (int r = g->GetHeaderRows(); r < g->GetRowCount(); ++r) {
          if (TStock* s = MainListsFind(g->RowCode(r))) stocks.push_back(s);
        }
        // The selected row is counted without the header rows, and no selection becomes 0.
        old_row = std::max(0, g->SelectedRow() - g->GetHeaderRows());
      }
      SetStockListFrom(stocks);
      BindListView(grid);
      const int n = static_cast<int>(stocks.size());
      // The result stays inside the list: with 5 stocks, 4 + 1 remains 4. The next line adds 1 for
      // the header, so that is grid row 5.
      old_row = std::clamp(old_row + step, 0, std::max(0, n - 1));
      grid->SetCurrentRow(old_row + 1);
    }
  } else {
    if (real_time_state_ > 1) throw std::runtime_error("错误的股票数据视图");
    grid = dynamic_cast<TStockGridView*>(StateListView());
  }
  if (grid == nullptr) return;
  if (!paging_) {
    int found = -1;
    const int sel = grid->GetCurrentRow();
    // The selected row is tested before the search, so it is kept if the same code also appears
    // further up.
    if (sel >= 1 && sel < grid->GetRowCount() && grid->GetRowCode(sel) == current_code_) {
      found = sel;
    } else {
      for (int r = 1; r < grid->GetRowCount(); ++r) {
        if (grid->GetRowCode(r) == current_code_) {
          found = r;
          break;
        }
      }
    }
    if (found < 0) {
      // Stays set for later steps until StockPicked clears it, so the walk through the market does
      // not jump back to a list that happens to hold the stock.
      paging_ = true;
    } else if (found != sel) {
      grid->SetCurrentRow(found);
    }
  }
  if (paging_) {
    TStockManager& m = GetStockManager();
    const auto& all = m.Stocks();
    TStock* cur = m.FindStockByCode(current_code_);
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == cur; });
    if (it == all.end()) return;
    const auto next = (it - all.begin()) + step;
    // There is no wrap-around: a step past the first or last stock does nothing.
    if (next >= 0 && next < static_cast<std::ptrdiff_t>(all.size())) {
      ShowStockChart(all[static_cast<size_t>(next)]->CodeText());
    }
    return;
  }
  // A negative row means there is no row to step to, and the chart stays.
  const int row = SteppedRow(grid->GetCurrentRow(), step, grid->GetRowCount());
  if (row < 0) return;
  grid->ScrollToRow(row);
  grid->SetCurrentRow(row);
  const std::string code = grid->GetRowCode(row);
  // A chart that already shows this stock is not loaded again.
  if (!code.empty() && code != current_code_) ShowStockChart(code);
}

// ---- dates ------------------------------------------------------------------------------------

void TMainFrm::ShowNewestData() { ShowListInMode(kModeList, newest_date_); }

void TMainFrm::ChooseHistoryDate() {
  if (!ListCommandHooks().select_data_date) return MainListsNotAvailable("选择历史数据");
  const auto text = ListCommandHooks().select_data_date(date_shown_);
  if (!text) return;
  // The shown date is the fallback: text that std::stoi cannot read, or a number too large for it,
  // shows the same date again. No text at all means the user cancelled.
  int32_t date = date_shown_;
  try {
    date = std::stoi(*text);
  } catch (const std::exception&) {
  }
  ShowListInMode(view_mode_, date);
}

void TMainFrm::StepHistoryDate(int step) {
  if (view_mode_ != kModeList) return;
  TStockManager& m = GetStockManager();
  const int32_t target = step < 0 ? m.PrevHistoryDate(analysis_date_) : m.NextHistoryDate(analysis_date_);
  // 0 stands for "no such date", and the user is told how to generate the history files.
  if (target == 0) {
    ShowBox("历史查询库中的数据不存在或被破坏了，如果是由于没有历史数据查询库造成，请你首先生成历史数据查询库。\r"
            "选择菜单中的 “工具”， 再选择 “生成历史数据查询库” 即可自动生成历史数据查询库！",
            std::string(kProgramTitle), kMbOk | kMbIconInformation);
    return;
  }
  ShowListInMode(kModeList, target);
}

// ---- import and export ------------------------------------------------------------------------

void TMainFrm::ExportStockList() {
  TSaveDialog dialog;
  dialog.SetFilter("文本文件(*.txt)|*.txt");
  dialog.SetDefaultExt("txt");
  if (!dialog.Execute()) return;
  // Always the analysis list, also in the real-time state.
  std::string text;
  // One code per line with a Windows line end, in grid order.
  for (const std::string& c : ListViewCodes(View(TMainView::kAnalysisList))) text += c + "\r\n";
  if (!MainListsWriteText(dialog.FileName(), text)) WriteLog("导出股票列表失败: " + dialog.FileName());
}

void TMainFrm::ImportStockList() {
  TOpenDialog dialog;
  dialog.SetFilter("文本文件(*.txt)|*.txt");
  dialog.SetDefaultExt("txt");
  if (!dialog.Execute()) return;
  std::ifstream in(dialog.FileName(), std::ios::binary);
  if (!in) {
    WriteLog("导入股票列表失败: " + dialog.FileName());
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The file is read completely before the list is replaced, so a file that cannot be opened
  // leaves the old list in place.
  SetStockListFrom(StocksOfCodeLines(text.str(), MainListsFind));
  ShowListPrevious();
}

void TMainFrm::ExportStockData() {
  // The mode picks the grid: stock list, day data or 6X ranking. In other modes the view stays
  // null and the command ends before a dialog appears.
  TBaseView* view = nullptr;
  if (view_mode_ == kModeList) view = StateListView();
  if (view_mode_ == kModeDayData) view = View(TMainView::kDayData);
  if (view_mode_ == kMode6XRanking) view = View(TMainView::kRanking6X);
  auto* grid = dynamic_cast<TStockGridView*>(view);
  if (grid == nullptr) return;
  TSaveDialog dialog;
  dialog.SetFilter("Microsoft Excel 工作薄(*.xls)|*.xls|文本文件(*.txt)|*.txt");
  dialog.SetDefaultExt("xls");
  if (!dialog.Execute()) return;
  (void)grid->ExportToFile(dialog.FileName());
}

// ---- deleting a stock ---------------------------------------------------------------------------

void TMainFrm::LetGoOfStock(const std::string& code) {
  TStockManager& m = GetStockManager();
  TStock* victim = m.FindStockByCode(code);
  // The stock shown next: its neighbour in the stock-manager order.
  std::string next;
  const auto& all = m.Stocks();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].get() != victim) continue;
    // The following stock is preferred and the last one falls back to the one before: of A, B, C,
    // deleting B gives C and deleting C gives B. A lone stock leaves `next` empty, and nothing is
    // redirected.
    if (i + 1 < all.size()) {
      next = all[i + 1]->CodeText();
    } else if (i > 0) {
      next = all[i - 1]->CodeText();
    }
    break;
  }
  // The request may hold the address of the window's list, see ShowBoardList, so it is cancelled
  // while the stock is being taken out.
  SetStockInfosRequest(0, 0, nullptr);
  for (auto& v : views_) {
    if (v && v->StockCode() == code && !next.empty()) v->SetStockCode(next);
  }
  if (current_code_ == code && !next.empty()) {
    current_code_ = next;
    SetCodeBoxText(next);
  }
}

void TMainFrm::DeleteCurrentStockData() {
  if (scan_running_) return;
  // No is the default button, so a careless Enter deletes nothing.
  if (MessageBox("你确实要删除该股票的所有数据吗？", std::string(kProgramTitle),
                 kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
    return;
  }
  // A copy is needed: LetGoOfStock sets current_code_ to the neighbour before RemoveStock uses the
  // code.
  const std::string code = current_code_;
  // Tested before anything is changed, so a code unfit for a file name leaves the lists as they
  // are.
  if (!IsSafeFileCode(code)) {
    WriteLog("删除该股所有数据: 代码不能用作文件名: " + code);
    return;
  }
  {
    MainListsHourglass busy(Screen());
    TStock* stock = MainListsFind(code);
    if (stock == nullptr) return;
    auto& mine = MyStocks();
    // The stock leaves my stocks, the shown list and the views before the manager removes it, so
    // that none of them is left with a pointer to a removed stock.
    if (const auto it = std::find(mine.begin(), mine.end(), stock); it != mine.end()) mine.erase(it);
    auto& list = *StockList();
    list.erase(std::remove(list.begin(), list.end(), stock), list.end());
    (void)SaveMyStocks(mine);
    LetGoOfStock(code);
    std::lock_guard lock(GlobalDataLock());
    (void)GetStockManager().RemoveStock(code, false);
  }
  ShowListPrevious();
}

void TMainFrm::DeleteSelectedDay() {
  auto* view = dynamic_cast<TStockDataView*>(View(TMainView::kDayData));
  if (view == nullptr || view->GetStock() == nullptr || scan_running_) return;
  // Grid rows include the header, so the data index is the difference; a negative one means no day
  // is selected.
  const int row = view->Grid().GetCurrentRow() - view->Grid().GetHeaderRows();
  if (row < 0) return;
  const std::string d = view->GetRowColumn2Text(row);
  int32_t key_date = 0;
  for (char ch : d) {
    // Collects the digits of the date text: "2024-01-05" becomes 20240105. Once the number has
    // nine digits no more are added, so it stays below the int32_t limit and fails the range check
    // below.
    if (ch >= '0' && ch <= '9' && key_date < 100000000) key_date = key_date * 10 + (ch - '0');
  }
  if (key_date < 19000101 || key_date > 99991231) {
    WriteLog("删除当天数据: 所选行没有日期: " + d);
    return;
  }
  if (MessageBox("你确实要删除" + d + "日的数据吗？", std::string(kProgramTitle),
                 kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdNo) {
    return;
  }
  bool deleted = false;
  {
    std::lock_guard lock(GlobalDataLock());
    deleted = view->GetStock()->DeleteDay(key_date);
  }
  // The mode is entered again so that the day table is shown without the deleted day.
  if (deleted) SetViewMode(kModeDayData);
}

// ---- signal lists ---------------------------------------------------------------------------------

void TMainFrm::RunSignalList(int kind) {
  (void)RunScan(
      "RunSignalList",
      [&] {
        MainListsHourglass busy(Screen());
        SetListSource(0);
        std::vector<TStock*>& list = *StockList();
        list.clear();
        // Without a chosen analysis date the newest data date is used.
        const int32_t date = analysis_date_ > 0 ? analysis_date_ : newest_date_;
        {
          // The lock covers just the loading of the files and is released before the stocks are
          // tested.
          std::lock_guard lock(GlobalDataLock());
          GetStockManager().LoadDateHistoryFiles(date);
        }
        for (const auto& s : GetStockManager().Stocks()) {
          const RDataRecord_STK_DAY* d = DayForSignalList(*s, date);
          // A stock without a record for the date is left out; the others are judged by their zx
          // and dx signal values.
          if (d != nullptr && SignalListPasses(kind, d->zx[kSectionSignal], d->dx[kSectionSignal])) {
            list.push_back(s.get());
          }
        }
      },
      [this] {
        ShowListPrevious();
        ShowListInMode(kModeList);
      });
}

void TMainFrm::RunForecastList(int kind) {
  if (scan_running_) return;
  const bool buy = kind == 0 || kind == 2;
  if (!ListCommandHooks().forecast_percent) return MainListsNotAvailable(buy ? "买入信号预览" : "卖出信号预览");
  // The hook asks for the percentage, with the flag choosing buy or sale. No value means
  // cancelled, and since the list is cleared later it is still intact then.
  const auto p = ListCommandHooks().forecast_percent(buy);
  if (!p) return;
  (void)RunScan(
      "RunForecastList",
      [&] {
        MainListsHourglass busy(Screen());
        SetListSource(0);
        std::vector<TStock*>& list = *StockList();
        list.clear();
        // The clamp keeps the cast inside the four forecast kinds.
        const auto k = static_cast<TForecastKind>(std::clamp(kind, 0, 3));
        for (const auto& s : GetStockManager().Stocks()) {
          const RDataRecord_STK_DAY* last = s->LastDay();
          if (last != nullptr && ForecastPasses(k, *last, *p)) list.push_back(s.get());
        }
      },
      [this] { ShowStockList(); });
}

void TMainFrm::RunDownDaysList() {
  if (scan_running_) return;
  const auto& make = SearchServices().DownPriceDays;
  if (!make) return MainListsNotAvailable("澜岳中线趋势价格查询列表");
  const auto days = make();
  if (!days) return;
  // At least one day is tested, whatever number was entered.
  const int n = std::max(1, *days);
  (void)RunScan(
      "RunDownDaysList",
      [&] {
        std::vector<TStock*>& list = *StockList();
        list.clear();
        TStockManager& m = GetStockManager();
        BeginProgress(m.Count());
        const TStock* current = m.FindStockByCode(current_code_);
        int i = 0;
        for (const auto& s : m.Stocks()) {
          // Days are loaded only if too few are in memory: with n = 3, a stock holding just its
          // last day is loaded and one with 200 days is not.
          if (s->DayCount() < n) {
            std::lock_guard lock(GlobalDataLock());
            (void)s->LoadData(day_kind::kZx);
          }
          // Must come before the next line, which cuts the stock back to its last day and would
          // leave too little to test.
          if (DownDaysPasses(s->DayList(), n)) list.push_back(s.get());
          if (s.get() != current) s->KeepLastDayOnly();
          progress_->SetPosition(++i);
        }
      },
      [this] {
        EndProgress();
        ShowStockList();
      });
}

// ---- MACD smart selection -------------------------------------------------------------------

void TMainFrm::RunMacdSelection() {
  if (scan_running_) return;
  const auto& ask = SearchServices().SmartSelectStock;
  if (!ask) return MainListsNotAvailable("智能选股");
  const auto c = ask();
  if (!c) return;
  const TMacdSelectConditions cond{c->Macd, c->Diff, c->Bar};
  // Lives outside both lambdas: the scan fills it and the clean-up makes it the list. Until then
  // the old list stays, although messages are handled during the scan.
  std::vector<TStock*> hits;
  MainListsHourglass busy(Screen());
  (void)RunScan(
      "RunMacdSelection",
      [&] {
        TStockManager& m = GetStockManager();
        const int count = m.Count();
        BeginProgress(count);
        // A stop left over from an earlier run would otherwise end this one at its first step.
        stop_requested_ = false;
        // Messages every third stock, which also lets the stop button act.
        hits = RunMacdScan(m, cond, m.FindStockByCode(current_code_), [&](int position) {
          progress_->SetPosition(position);
          SetStatusText(3, MainListsPercent(position, count));
          if ((position - 1) % 3 == 0) {
            if (TApplication* app = TApplication::Current()) app->ProcessMessages();
          }
          // False asks the scan to end. The flag is read after the messages, so a stop just
          // confirmed takes effect here.
          return !stop_requested_;
        });
      },
      [&] {
        SetStockListFrom(hits);
        EndProgress();
        ShowListPrevious();
      });
}

// ---- wash-cycle search ----------------------------------------------------------------------

void TMainFrm::RunWashSearch() {
  (void)RunScan(
      "RunWashSearch",
      [&] {
        TStockManager& m = GetStockManager();
        BeginProgress(m.Count());
        std::vector<TStock*>& list = *StockList();
        list.clear();
        const TStock* current = m.FindStockByCode(current_code_);
        int i = 0;
        for (const auto& s : m.Stocks()) {
          // Counted before stocks without days are skipped, so the bar still shows the true place
          // in the whole market.
          ++i;
          if (s->DayCount() == 0) continue;
          progress_->SetPosition(i);
          {
            std::lock_guard lock(GlobalDataLock());
            (void)s->LoadData(day_kind::kRx);
          }
          // A wash value of 0 is a hit. It is worked out while the days are loaded, before the
          // next line drops them.
          if (WashValue(s->DayList()) == 0) list.push_back(s.get());
          if (s.get() != current) s->KeepLastDayOnly();
        }
      },
      [this] {
        ShowListInMode(kModeList);
        EndProgress();
      });
}

// ---- searches of the search subsystem ---------------------------------------------------------

void TMainFrm::RunTrendCombination(int line_kind) {
  if (scan_running_) return;
  const auto& make = SearchServices().QaSelectFrm;
  // An unset factory and one that returns null are handled alike. The dialog is used through a
  // plain pointer and is not freed here.
  TQaSelectFrm* frm = make ? make() : nullptr;
  if (frm == nullptr) return MainListsNotAvailable(line_kind == 0 ? "澜岳中线趋势组合查询列表" : "澜岳短线趋势组合查询列表");
  // Cancel keeps the user's list: it is cleared after OK.
  if (!frm->AskConditions()) return;
  // Filled by the scan and read by the clean-up; it stays 0 if the search throws before the date
  // is known.
  int32_t date = 0;
  (void)RunScan(
      "RunTrendCombination",
      [&] {
        BeginProgress(GetStockManager().Count());
        StockList()->clear();
        SetListSource(0);
        // The answer is written back into the dialog's position, so -1 from SearchProgress reaches
        // the search as the request to stop. The two arguments change places on the way.
        frm->SetOnProgress([this](int total, int& position) { position = SearchProgress(position, total); });
        (void)frm->Search(*StockList(), line_kind);
        date = frm->DataDate();
        // A search on older data has loaded days that are not needed afterwards, so they are
        // released.
        if (!frm->NewestChosen()) ReleaseScanMemory();
      },
      [&] {
        ShowListInMode(kModeList, date);
        EndProgress();
      });
}

void TMainFrm::RunRsiSearch() {
  if (scan_running_) return;
  const auto& make = SearchServices().QaRsiSelectConditionFrm;
  TQaRsiSelectConditionFrm* frm = make ? make() : nullptr;
  if (frm == nullptr) return MainListsNotAvailable("dozu图搜索");
  if (!frm->AskConditions()) return;  // Cancel keeps the user's list
  int32_t date = 0;
  (void)RunScan(
      "RunRsiSearch",
      [&] {
        BeginProgress(GetStockManager().Count());
        StockList()->clear();
        frm->SetOnProgress([this](int total, int& position) { position = SearchProgress(position, total); });
        (void)frm->Search(*StockList());
        date = frm->DataDate();
        // A search over several run days also releases the loaded days, even when the newest data
        // was chosen.
        if (!frm->NewestChosen() || frm->RunDays() > 1) ReleaseScanMemory();
      },
      [&] {
        ShowListInMode(kModeList, date);
        EndProgress();
      });
}

void TMainFrm::RunRegionLevelSearch() {
  if (scan_running_) return;
  const auto& make = SearchServices().RegionLevelSeekFrm;
  TRegionLevelSeekFrm* frm = make ? make() : nullptr;
  if (frm == nullptr) return MainListsNotAvailable("搜一");
  if (!frm->AskConditions()) return;  // Cancel keeps the user's list
  (void)RunScan(
      "RunRegionLevelSearch",
      [&] {
        MainListsHourglass busy(Screen());
        StockList()->clear();
        // The search fills a list of its own, and its hits are added afterwards; if it throws, the
        // shown list is left empty.
        TSearchResultList found;
        (void)frm->Search(found);
        StockList()->insert(StockList()->end(), found.begin(), found.end());
        if (!frm->NewestChosen()) ReleaseScanMemory();
      },
      [this] { ShowListInMode(kModeList); });
}

// Runs a search dialog in one of two ways: in the background if the dialog can start a worker,
// otherwise as a scan on this thread through RunScan.
void TMainFrm::RunResultSearch(const std::string& class_name, bool hourglass) {
  if (scan_running_) {
    WriteLog(class_name + ": 另一个搜索正在进行");
    return;
  }
  const auto& make = SearchServices().MakeResultSearchFrm;
  std::unique_ptr<TResultSearchFrm> frm = make ? make(class_name) : nullptr;
  if (!frm) return MainListsNotAvailable(class_name);
  if (!frm->ShowModal(0)) return;
  // A search with a worker of its own: the window stays live meanwhile and
  // its hits become the list when it ends.
  if (GetStockManager().SetBusy(true)) {
    // Set by hand because RunScan is not used on this way. Both claims outlive this method when
    // the search starts, and FinishBackgroundSearch or StopBackgroundSearch releases them.
    scan_running_ = true;
    // The window takes over the dialog, which has to live on after this method returns.
    background_search_ = std::move(frm);
    bool started = false;
    try {
      started = background_search_->StartResult(
          [this](TSearchResultList hits, bool ok) { FinishBackgroundSearch(std::move(hits), ok); });
    } catch (const std::exception& e) {
      // A start that throws is undone completely, and the search is not tried again on this
      // thread.
      WriteLog(class_name + " 出现错误：" + e.what());
      EndProgress();
      background_search_.reset();
      scan_running_ = false;
      (void)GetStockManager().SetBusy(false);
      return;
    }
    if (started) return;
    // The dialog has no worker: it is taken back and the claims are released, because RunScan
    // makes them itself and would otherwise refuse.
    frm = std::move(background_search_);
    scan_running_ = false;
    (void)GetStockManager().SetBusy(false);
  }
  (void)RunScan(
      "RunResultSearch",
      [&] {
        // Declared outside the condition so that the hourglass lasts until the list is filled.
        std::unique_ptr<MainListsHourglass> busy;
        if (hourglass) busy = std::make_unique<MainListsHourglass>(Screen());
        StockList()->clear();
        frm->FillResult(*StockList());
      },
      [this] { ShowListInMode(kModeList); });
}

void TMainFrm::RunAverageLineSearch() {
  if (scan_running_) return;
  const auto& make = SearchServices().MakeAverageLineSearchFrm;
  std::unique_ptr<TAverageLineSearchFrm> frm = make ? make() : nullptr;
  if (!frm) return MainListsNotAvailable("均线搜索");
  frm->SetSearchKind(8);
  if (!frm->ShowModal()) return;
  (void)RunScan(
      "RunAverageLineSearch",
      [&] {
        const int count = GetStockManager().Count();
        BeginProgress(count);
        // Clears a stop request from an earlier run before the first step can see it.
        stop_requested_ = false;
        StockList()->clear();
        // The search runs off this thread and keeps the window live itself;
        // the stop button ends it after the stock in hand.
        frm->Search(*StockList(), [this, count](int position) {
          progress_->SetPosition(position);
          SetStatusText(3, MainListsPercent(position, count));
          // False ends the search; the flag is set by AskStopSearch.
          return !stop_requested_;
        });
      },
      [this] {
        EndProgress();
        ShowListInMode(kModeList);
      });
}

void TMainFrm::RunIndicatorSelection() {
  if (scan_running_) return;
  const auto& show = SearchServices().ShowDialog;
  if (!show) return MainListsNotAvailable("指标选股");
  TSearchResultList found;
  // The dialog does the search itself and fills `found`. False leaves the shown list as it was.
  if (!show("TSelectStockFrm", 0, found)) return;
  SetStockListFrom(found);
  ShowListPrevious();
}

void TMainFrm::RunDywqList(int kind) {
  if (scan_running_) return;
  const auto& flow = SearchServices().HLSignalFlows.List;
  if (!flow) return MainListsNotAvailable(kind == 1 ? "高点列表" : "低点列表");
  // The flow is run before RunDywqFlow returns, so the lambda may capture the local names by
  // reference.
  RunDywqFlow(kind, [&] { return flow(kind, *StockList()); });
}

// Runs a high/low flow as the window's scan and shows the list it filled
// (not when the user cancelled its dialog).
void TMainFrm::RunDywqFlow(int kind, const std::function<bool()>& flow) {
  // Stays false when the flow is cancelled, throws, or the scan is refused, and then neither the
  // style nor the list is shown anew.
  bool shown = false;
  (void)RunScan(
      "RunDywqFlow",
      [&] {
        MainListsHourglass busy(Screen());
        shown = flow();
      },
      [this, kind, &shown] {
        if (!shown) return;
        // The grid style follows the kind, with 1 for highs, and is chosen before the list is
        // shown so that the list appears with its columns.
        SelectListGridStyleNamed(kind == 1 ? "碧波通宝高点" : "碧波通宝低点");
        ShowListInMode(kModeList);
      });
}

void TMainFrm::RunDywqBasicSearch(int kind, int period) {
  if (scan_running_) return;
  const auto& flow = SearchServices().HLSignalFlows.BaseSearch;
  if (!flow) return MainListsNotAvailable(kind == 1 ? "高点搜索(基本)" : "低点搜索(基本)");
  // Adds the period to the kind; the dialog, the search and the filling of the list are the flow's
  // part.
  RunDywqFlow(kind, [&] { return flow(kind, period, *StockList()); });
}

void TMainFrm::RunDywqAdvancedSearch(int kind) {
  if (scan_running_) return;
  const auto& flow = SearchServices().HLSignalFlows.AdvancedSearch;
  if (!flow) return MainListsNotAvailable(kind == 1 ? "高点搜索(高级)" : "低点搜索(高级)");
  RunDywqFlow(kind, [&] { return flow(kind, *StockList()); });
}

void TMainFrm::ExportDywqAdvanced(int kind) {
  const auto& flow = SearchServices().HLSignalFlows.AdvancedExport;
  if (!flow) return MainListsNotAvailable(kind == 1 ? "高级搜索中间结果(高点)" : "高级搜索中间结果(低点)");
  // The export fills no list, so it runs directly with an hourglass instead of as a scan.
  MainListsHourglass busy(Screen());
  (void)flow(kind);
}

void TMainFrm::RunDywqLevelCounts(int kind) {
  const auto& flow = SearchServices().HLSignalFlows.LevelCounts;
  // Like the export, this leaves the window's list alone and makes no claim on the scan state.
  if (!flow) return MainListsNotAvailable(kind == 1 ? "级别涨跌幅家数(高点)" : "级别涨跌幅家数(低点)");
  MainListsHourglass busy(Screen());
  (void)flow(kind);
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
// Registered during static initialisation. Each function looks at its slot when it is called, so
// it reports the present state and not that of the start. A new slot in TListCommandHooks needs
// its own line here to be reported.
[[maybe_unused]] const bool kHookSlotsOfMainLists = RegisterHookSlots({
    {"ListCommandHooks.forecast_percent", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().forecast_percent); }, ""},
    {"ListCommandHooks.shown_plate_name", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().shown_plate_name); }, ""},
    {"ListCommandHooks.remove_from_plate", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().remove_from_plate); }, ""},
    {"ListCommandHooks.move_in_plate", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().move_in_plate); }, ""},
    {"ListCommandHooks.add_to_user_plate", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().add_to_user_plate); }, ""},
    {"ListCommandHooks.select_data_date", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().select_data_date); }, ""},
    {"ListCommandHooks.download_history", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().download_history); }, ""},
    {"ListCommandHooks.batch_window", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().batch_window); }, ""},
    {"ListCommandHooks.message_list", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().message_list); }, ""},
    {"ListCommandHooks.newest_message", THookOwner::kStartUp, +[] { return static_cast<bool>(MainListsHooks().newest_message); }, ""},
});
}  // namespace
}  // namespace qa::app
