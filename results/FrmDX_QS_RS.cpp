/*
 * Shows the stocks of short-term strong or oversold regions, chosen by a kind and a period, in a
 * grid. Showing the window starts a one-shot timer that calls LoadList. If the data manager's
 * three short-term caches are ready the list is filled at once; otherwise a worker thread computes
 * them and a task posted to the GUI thread stores the results and fills the list. The grid, the
 * window and the export button all use the same stocks_ vector. RegisterRegionListWindow hooks the
 * window into the search services by its class name.
 */
#include "results/FrmDX_QS_RS.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <thread>

#include "chart/IndicatorParams.h"
#include "chart/SearchHost.h"
#include "chart/SearchServices.h"
#include "core/Log.h"
#include "core/RecordList.h"
#include "core/Stock.h"
#include "core/settings/ConfigFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "search/SearchDialogKit.h"
#include "results/ResultMainSide.h"
#include "views/GridStyles.h"

namespace qa::results {
namespace {

search::TSearchDialogHolder<TFrmDX_QS_RS>& RegionListHolder() {
  static search::TSearchDialogHolder<TFrmDX_QS_RS> holder;
  return holder;
}

TShortTermCalc& RegionListCalcSlot() {
  // While this function is empty, LoadList computes on a worker thread; a function set here runs
  // on the calling thread instead.
  static TShortTermCalc calc;
  return calc;
}

// Head positions shown for every kind; RegionListColumns adds up to three more that depend on the
// kind.
constexpr int kRegionListShown[] = {0, 1, 2, 7, 9};

}  // namespace

void SetShortTermCalc(TShortTermCalc calc) { RegionListCalcSlot() = std::move(calc); }

// Kinds 0 and 2 are the strong side, the others the oversold side; kinds 2 and 3 show a rate, the
// others days. Kind 3 with period 1 gives "短线超跌区域股票搜索_弱势率_周", and a period above 2 reads "全部".
std::string RegionListCaption(uint8_t kind, uint8_t period) {
  const char* first = kind == 0 || kind == 2 ? "短线强势区域股票搜索" : "短线超跌区域股票搜索";
  const char* second = kind == 2 ? "强势率" : kind == 3 ? "弱势率" : "天数";
  const char* third = period == 0 ? "日" : period == 1 ? "周" : period == 2 ? "月" : "全部";
  return std::string(first) + "_" + second + "_" + third;
}

TGridHeadRecords RegionListColumns(uint8_t kind) {
  TGridHeadRecords records;
  InitGridHeadRecords(records);
  for (TGridHeadRecord& r : records) r.Visable = false;
  for (int k : kRegionListShown) records[static_cast<size_t>(k)].Visable = true;
  // The day counts stand at 50 to 52 and the rates at 53 to 55, one column each for day, week and
  // month. Kinds 2 and 3 share the rate columns, so kind 3 renames them below.
  const int first = kind == 0 || kind == 1 ? 50 : 53;
  for (int k = first; k < first + 3; ++k) {
    if (IsGridColumnInStyle(2, k)) records[static_cast<size_t>(k)].Visable = true;
  }
  if (kind == 3) {
    static constexpr const char* kWeak[3] = {"短线弱势率(日)", "短线弱势率(周)", "短线弱势率(月)"};
    for (int i = 0; i < 3; ++i) records[static_cast<size_t>(53 + i)].Name = kWeak[i];
  }
  int n = 0;
  // Visible columns are numbered without gaps and hidden ones get -1. For kind 0, with all three
  // extra columns in the style, positions 0, 1, 2, 7, 9, 50, 51, 52 become 0 to 7.
  for (TGridHeadRecord& r : records) r.DataColIndex = r.Visable ? n++ : -1;
  return records;
}

// The head's widths (the default column table's), each at least what its
// caption and cells need, then the widths the user saved.
void TGrid_DX_QS_RS::LoadLayout() {
  // Counts visible columns only, because the grid's column numbers skip the hidden head records.
  int col = 0;
  for (const TGridHeadRecord& r : Columns()) {
    if (!r.Visable) continue;
    if (col >= GetColCount()) break;
    SetColWidth(col, std::max(r.ColWidth, TextFitWidth(col)));
    ++col;
  }
  TStockGrid_GPSJ::LoadLayout();
}
void TGrid_DX_QS_RS::SaveLayout() { TStockGrid_GPSJ::SaveLayout(); }

// ---- the computation off the window's thread ----------------------------------------------------

struct TFrmDX_QS_RS::Worker {
  std::thread thread;
  std::mutex mu;
  // Guarded by mu; set by the window's destructor and read by the posted task before it touches
  // the window.
  bool window_gone = false;
  ~Worker() {
    // Destroying a std::thread that is still joinable ends the program, so the last owner waits
    // here until the computation is done.
    if (thread.joinable()) thread.join();
  }
};

// ---- the window ------------------------------------------------------------------------------

TFrmDX_QS_RS::TFrmDX_QS_RS(TScreen* screen) : TForm(screen) {
  SetName("FrmDX_QS_RS");
  SetBorderStyle(TFormBorderStyle::kSizeable);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(720, 460);
  TPanel& bottom = Add<TPanel>();
  bottom.SetName("pnlBottom");
  bottom.SetCaption("");
  bottom.SetBevelOuter(TBevelCut::kNone);
  // The width has to be set before the buttons are placed from the right edge: at 720 they start
  // at 520 and 628. The right anchor then keeps their distance when the window is resized.
  bottom.SetBounds(0, 0, Width(), 44);
  bottom.SetAlign(TAlign::kBottom);
  TLabel& note = bottom.Add<TLabel>();
  note.SetName("lblNote");
  note.SetAutoSize(false);
  note.SetWordWrap(true);
  note.SetCaption("注意：\r\n搜索较为耗时，请耐心等待。");
  note.SetBounds(8, 4, 300, 36);
  export_ = &bottom.Add<TButton>();
  export_->SetName("btnExport");
  export_->SetCaption("在列表中显示");
  export_->SetBounds(bottom.Width() - 200, 10, 100, 25);
  export_->SetAnchors(kAkTop | kAkRight);
  export_->SetOnClick([this](TControl&) {
    std::vector<std::string> codes;
    for (TStock* s : stocks_) codes.push_back(s->CodeText());
    ResultMainSide().ShowCodeList(codes);
    Close();
  });
  close_ = &bottom.Add<TButton>();
  close_->SetName("btnClose");
  close_->SetCaption("关闭");
  close_->SetBounds(bottom.Width() - 92, 10, 80, 25);
  close_->SetAnchors(kAkTop | kAkRight);
  close_->SetOnClick([this](TControl&) { Close(); });
  TPanel& body = Add<TPanel>();
  body.SetName("pnlGrid");
  body.SetCaption("");
  body.SetBevelOuter(TBevelCut::kNone);
  body.SetAlign(TAlign::kClient);
  grid_ = std::make_unique<TGrid_DX_QS_RS>();
  grid_->PlaceOn(&body);
  grid_->SetAlign(TAlign::kClient);
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetIniFile(&GetSysConfig().IniFile());
  grid_->SetIniSection("StoctGrid_DX_QS_RS");
  // The grid is given a pointer to the window's own vector, so FillList changes the grid's stocks
  // by refilling stocks_.
  grid_->SetStockList(&stocks_);
  grid_->SetOnStockSelected([](TStockGrid&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
  timer_ = std::make_unique<TTimer>();
  timer_->SetEnabled(false);
  timer_->SetInterval(200);
  timer_->SetOnTimer([this] {
    // Switched off first, so each showing of the window leads to one load, 200 ms later.
    timer_->SetEnabled(false);
    LoadList();
  });
  // Needs the grid with its settings section in place, since SetKind loads the column layout and
  // fills the grid.
  SetKind(0);
  UpdateCaption();
}

TFrmDX_QS_RS::~TFrmDX_QS_RS() {
  RegionListHolder().Forget(this);
  if (worker_ != nullptr) {
    {
      // The lock must be released before the reset below, which may destroy the mutex along with
      // the worker.
      std::lock_guard lock(worker_->mu);
      worker_->window_gone = true;
    }
    worker_.reset();  // joins
  }
  timer_.reset();
  grid_.reset();
}

// Changes the caption only; the list follows the new period at the next FillList, so callers load
// or show the window afterwards.
void TFrmDX_QS_RS::SetPeriod(uint8_t period) {
  period_ = period;
  UpdateCaption();
}

void TFrmDX_QS_RS::SetKind(uint8_t kind) {
  kind_ = kind;
  // The new columns must be set before LoadLayout, which walks them to set the widths.
  grid_->SetHeadRecords(RegionListColumns(kind));
  grid_->LoadLayout();
  grid_->FillData();
  UpdateCaption();
}

void TFrmDX_QS_RS::UpdateCaption() { SetCaption(RegionListCaption(kind_, period_)); }

void TFrmDX_QS_RS::DoShow() {
  TForm::DoShow();
  timer_->SetEnabled(true);
}

void TFrmDX_QS_RS::FillList() {
  // Lets the ranking read a cache by its number; a cache that does not exist answers false.
  const TShortTermTopFn top = [](int cache, int kind, int n, std::vector<int32_t>& out) {
    TStockData_DX_QS* data = DataManager().GetStockData_DX_QS(cache);
    return data != nullptr && data->GetTop(kind, n, out);
  };
  // Periods above 2 are all passed as 3, matching the "全部" of the caption.
  ShortTermTopStocks(kind_, period_ <= 2 ? period_ : 3, stocks_, top);
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetDate(HostNewestDataDate());
}

void TFrmDX_QS_RS::LoadList() {
  // A second call during a computation returns here; the running one fills the list when it ends,
  // using the kind and period set by then.
  if (computing_) return;
  if (DataManager().ShortTermDataReady()) {
    FillList();
    return;
  }
  computing_ = true;
  if (Screen() != nullptr) Screen()->SetCursor(kCrHourGlass);
  // Taken once, so the results are computed and stored under the same date even if the newest date
  // moves on meanwhile.
  const int32_t date = HostNewestDataDate();
  if (TShortTermCalc& calc = RegionListCalcSlot(); calc) {
    // A replaced computation (tests) runs here.
    try {
      calc(date);
    } catch (const std::exception& e) {
      WriteLog(std::string("澜岳短线区域股票搜索: ") + e.what());
    }
    computing_ = false;
    if (Screen() != nullptr) Screen()->SetCursor(kCrDefault);
    FillList();
    return;
  }
  // The three caches are collected on a worker from the stocks noted here,
  // and taken over on the GUI thread.
  auto worker = std::make_shared<Worker>();
  // An earlier worker still held here is joined by this assignment; computing_ being false means
  // its results were already taken over.
  worker_ = worker;
  std::vector<TShortTermStock> stocks = ShortTermStocks();
  // The thread holds only a weak pointer. With a shared one it could become the last owner, and
  // the worker's destructor would then try to join its own thread.
  worker->thread = std::thread([weak = std::weak_ptr<Worker>(worker), stocks = std::move(stocks), date, this] {
    auto lists = std::make_shared<std::array<TStockList_DX_QS, 3>>();
    // An exception leaving a thread function would end the program. After a caught one the task is
    // still posted, so computing_ and the cursor are reset.
    try {
      CollectShortTermStatsAll(*lists, date, stocks);
    } catch (const std::exception& e) {
      WriteLog(std::string("计算搜索数据(短线)出现错误：") + e.what());
    }
    (void)PostThreadTask([weak, lists, date, this] {
      // A null pointer means the window has dropped its worker, so this may no longer be used. The
      // destructor and this task both belong to the GUI thread, so the window cannot go away
      // between the check and the use.
      std::shared_ptr<Worker> w = weak.lock();
      if (w == nullptr) return;
      {
        std::lock_guard lock(w->mu);
        if (w->window_gone) return;
      }
      for (int k = 0; k < 3; ++k) {
        if (TStockData_DX_QS* data = DataManager().GetStockData_DX_QS(k)) {
          data->Take(date, (*lists)[static_cast<size_t>(k)]);
        }
      }
      computing_ = false;
      if (Screen() != nullptr) Screen()->SetCursor(kCrDefault);
      FillList();
    });
  });
}

TFrmDX_QS_RS& GetFrmDX_QS_RS() { return RegionListHolder().Get(); }
TFrmDX_QS_RS* FrmDX_QS_RSIfMade() { return RegionListHolder().IfMade(); }
void FreeFrmDX_QS_RS() { RegionListHolder().Free(); }

void RegisterRegionListWindow() {
  TSearchServices services = SearchServices();
  // The previous handler is kept and called for all other names, so several windows can hook in
  // one after another.
  TShowSearchDialog before = services.ShowDialog;
  services.ShowDialog = [before](std::string_view name, int tag, TSearchResultList& list) {
    if (name != "TFrmDX_QS_RS") return before ? before(name, tag, list) : false;
    TFrmDX_QS_RS& frm = GetFrmDX_QS_RS();
    // The tag packs both choices as kind times 1000 plus period: 2001 means kind 2 and period 1.
    frm.SetKind(static_cast<uint8_t>(tag / 1000));
    frm.SetPeriod(static_cast<uint8_t>(tag % 1000));
    // A window already on screen gets no new DoShow, so its timer would not start and the load is
    // called directly.
    if (frm.Visible()) {
      frm.LoadList();
    } else {
      frm.Show();
    }
    // The window hands its list over itself ("在列表中显示").
    return false;
  };
  SetSearchServices(std::move(services));
}

}  // namespace qa::results
