/*
 * Lists the day's picks from the data manager's cache, one row per stock, filtered by the periods
 * the user ticks. The period boxes are run by TFormItem_CXZQ, which edits the window's chosen_
 * list and then refills the grid, so ticking a box filters cached picks without asking the server.
 * A query clears the cache, empties the grid and sends chosen_; the arrival message or
 * ShowFromPush later fills the grid again. An empty chosen_ means every period throughout, and the
 * list is loaded in the constructor and saved in the destructor.
 */
#include "results/FrmZWX_SSXG.h"

#include <algorithm>
#include <string>

#include "app/Globals.h"
#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/SignalList.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "platform/Clock.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"
#include "quote/StockProtocols.h"
#include "results/ResultLaunchers.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

constexpr const char* kPickDisclaimer =
    "注：以上所有数据均来自大数据推演，它具有极高的投资决策参考价值，但不可能100%的准确，证券市场是风险市场，"
    "投资者需谨慎抉择，数据仅供参考！";
constexpr const char* kPickStateQuerying = "状态：正在查询……";
constexpr const char* kPickStateDone = "状态：查询完成";
// Has to equal the day's entry in PickPeriodNames, since DefaultClicked finds the box to tick by
// comparing captions with it.
constexpr const char* kPickDefaultPeriod = "日";

TSingleWindow<TFrmZWX_SSXG>& PickHolder() {
  static TSingleWindow<TFrmZWX_SSXG> holder;
  return holder;
}

}  // namespace

// Five fixed codes, then the day, then 2 to 20 days: 5 + 1 + 19 = 25 names, built once. These
// texts also serve as keys, being the box captions, the entries of chosen_ and what PickRows
// compares.
const std::vector<std::string>& PickPeriodNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (uint8_t code : {uint8_t{7}, uint8_t{8}, uint8_t{12}, uint8_t{10}, uint8_t{11}}) v.push_back(PeriodName(code, 1));
    v.push_back(PeriodName(0, 1));
    for (int d = 2; d <= 20; ++d) v.push_back(PeriodName(3, d));
    return v;
  }();
  return names;
}

// A stock picked in several periods comes as several records; Update merges them under its code,
// so picks for 日 and 2日 of one stock give one row. With both periods chosen the row names both,
// with one chosen only that one.
std::vector<TPickRow> PickRows(const std::vector<RDataRecords_ZWX_XG_A>& picks,
                               const std::vector<std::string>& chosen) {
  TDataList_ZWX_XG_A_XS list;
  for (const RDataRecords_ZWX_XG_A& r : picks) {
    const std::string name = PeriodName(r.kind1, r.kind2);
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
    (void)list.Update(RDataRecord_ZWX_XG_A_XS{r.code, name});
  }
  std::vector<TPickRow> rows;
  for (int i = 0; i < list.Count(); ++i) rows.push_back({list.Items(i)->key, list.Items(i)->text});
  return rows;
}

// ---- the period boxes --------------------------------------------------------------------------

void TFormItem_CXZQ::Load() {
  // Setting a box can raise its click handler, which would rewrite chosen_ halfway through the
  // loop; the flag makes the handlers return at once.
  loading_ = true;
  TFrmZWX_SSXG& w = window_;
  const bool all = w.chosen_.empty();
  w.all_->SetChecked(all);
  for (TCheckBox* box : w.boxes_) {
    const bool in = std::find(w.chosen_.begin(), w.chosen_.end(), box->Caption()) != w.chosen_.end();
    box->SetChecked(all || in);
    box->SetEnabled(!all);
  }
  loading_ = false;
}

// Ticking 全部 ticks and locks every box and empties chosen_. Unticking it only unlocks the boxes:
// they stay ticked and chosen_ stays empty, so the rows do not change until a single box is
// clicked.
void TFormItem_CXZQ::AllClicked() {
  if (loading_ || selecting_) return;
  selecting_ = true;
  TFrmZWX_SSXG& w = window_;
  const bool all = w.all_->Checked();
  w.default_->SetEnabled(!all);
  for (TCheckBox* box : w.boxes_) {
    if (all) box->SetChecked(true);
    box->SetEnabled(!all);
  }
  if (all) w.chosen_.clear();
  selecting_ = false;
  w.RefillFromPicker();
}

void TFormItem_CXZQ::DefaultClicked() {
  TFrmZWX_SSXG& w = window_;
  if (loading_ || w.all_->Checked()) return;
  clicking_ = true;
  w.chosen_ = {kPickDefaultPeriod};
  for (TCheckBox* box : w.boxes_) {
    box->SetChecked(box->Caption() == kPickDefaultPeriod);
    box->SetEnabled(true);
  }
  clicking_ = false;
  w.RefillFromPicker();
}

// Rebuilds chosen_ from all the boxes instead of adding or removing one name. With only 日 ticked,
// unticking it finds no box checked, so the box is ticked again and chosen_ keeps 日; an empty list
// here would have meant every period.
void TFormItem_CXZQ::BoxClicked(TCheckBox& box) {
  if (loading_ || clicking_ || selecting_) return;
  clicking_ = true;
  TFrmZWX_SSXG& w = window_;
  std::vector<std::string> checked;
  for (TCheckBox* b : w.boxes_) {
    if (b->Checked()) checked.push_back(b->Caption());
  }
  if (checked.empty()) {
    // One period always stays chosen.
    box.SetChecked(true);
  } else {
    w.chosen_ = std::move(checked);
  }
  clicking_ = false;
  w.RefillFromPicker();
}

// ---- the window -----------------------------------------------------------------------------------

TFrmZWX_SSXG::TFrmZWX_SSXG(TScreen* screen) : TFrmJG(screen), item_(*this) {
  SetName("FrmZWX_SSXG");
  SetCaption("子午线实时选股");
  SetClientSize(700, 470);
  chosen_ = GetSysConfig().GetZWXXGA().LoadList();
  BarPanel().SetVisible(false);
  Pages().SetVisible(false);
  for (int i = 0; i < DisclaimerFrame().ControlCount(); ++i) {
    if (auto* label = dynamic_cast<TLabel*>(DisclaimerFrame().Controls(i))) label->SetCaption(kPickDisclaimer);
  }
  // The button bar: the state, "查 询", "在列表中显示", "关 闭", the period switch.
  TPanel& bar = OptionPanel();
  bar.SetHeight(40);
  ButtonPanel().SetWidth(420);
  state_ = &bar.Add<TLabel>();
  state_->SetName("lblState");
  state_->SetCaption(kPickStateQuerying);
  state_->SetBounds(8, 14, 200, 14);
  query_ = &ButtonPanel().Add<TButton>();
  query_->SetName("btnQuery");
  query_->SetCaption("查 询");
  query_->SetBounds(8, 8, 80, 25);
  query_->SetOnClick([this](TControl&) { QueryClicked(); });
  ExportButton().SetBounds(96, 8, 100, 25);
  CloseButton().SetBounds(204, 8, 80, 25);
  toggle_ = &ButtonPanel().Add<TButton>();
  toggle_->SetName("btnPeriods");
  toggle_->SetCaption("隐藏查询周期");
  toggle_->SetBounds(292, 8, 110, 25);
  toggle_->SetOnClick([this](TControl&) { TogglePeriods(); });

  group_ = &ViewPanel().Add<TGroupBox>();
  group_->SetName("grpXCZQ");
  group_->SetCaption("");
  all_ = &group_->Add<TCheckBox>();
  all_->SetName("chkAll");
  all_->SetCaption("全部查询周期");
  all_->SetBounds(5, 6, 110, 17);
  all_->SetOnClick([this](TControl&) { item_.AllClicked(); });
  default_ = &group_->Add<TLabel>();
  default_->SetName("lblDefault");
  default_->SetCaption(" 默认 ");
  default_->SetCursor(kCrHandPoint);
  default_->SetBounds(120, 8, 40, 14);
  default_->SetOnClick([this](TControl&) { item_.DefaultClicked(); });
  const std::vector<std::string>& names = PickPeriodNames();
  const int first_row = 6 + 17 + 4;
  for (size_t i = 0; i < names.size(); ++i) {
    TCheckBox& box = group_->Add<TCheckBox>();
    box.SetName("chkPeriod" + std::to_string(i));
    box.SetCaption(names[i]);
    box.SetTag(kPickPeriodTag);
    const int col = static_cast<int>(i % 10), row = static_cast<int>(i / 10);
    // Ten boxes to a row: box 24 lands in column 4, row 2, at x = 265 and y = 27 + 40 = 67. The
    // group's height below allows for three such rows, so more than 30 names would need a taller
    // group.
    box.SetBounds(col * 65 + 5, first_row + row * 20, 60, 17);
    // Captures the check box itself and not the loop's local name for it, so the handler still
    // works after the loop has ended.
    box.SetOnClick([this, &box](TControl&) { item_.BoxClicked(box); });
    boxes_.push_back(&box);
  }
  group_->SetBounds(0, 0, ViewPanel().Width(), first_row + 3 * 20 + 4);
  group_->SetAlign(TAlign::kBottom);
  Restack();
  state_->SetVisible(false);
}

TFrmZWX_SSXG::~TFrmZWX_SSXG() {
  // An exception leaving a destructor would end the program, so a failed save is logged and the
  // window still closes.
  try {
    GetSysConfig().GetZWXXGA().SaveList(chosen_);
  } catch (const std::exception& e) {
    WriteLog(std::string("子午线实时选股: ") + e.what());
  }
}

void TFrmZWX_SSXG::Restack() {
  // Bottom to top: the disclaimer, the period group, the button bar. A
  // moved bottom-aligned panel goes to the very bottom, so the lowest one
  // moves last.
  const int below = ViewPanel().Height() + 1000;
  OptionPanel().SetTop(below);
  // A hidden group is left out here, which is why TogglePeriods restacks when it shows the group
  // again.
  if (group_->Visible()) group_->SetTop(below);
  DisclaimerFrame().SetTop(below);
  ViewPanel().Realign();
}

std::unique_ptr<TStockGrid> TFrmZWX_SSXG::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetColWidth(4, 400);
  return grid;
}

std::string TFrmZWX_SSXG::GetGridStyleName() { return "StockGrid_ZWXXGA"; }

void TFrmZWX_SSXG::FillGrid(int32_t /*date*/) {
  if (!grid_) return;
  const TStockData_ZWX_XG_A& cache = *DataManager().GetStockData_ZWX_XG_A();
  std::vector<RDataRecords_ZWX_XG_A> picks;
  // Copies every cached record and leaves the filtering to PickRows, so a changed tick needs only
  // a refill.
  for (int i = 0; i < cache.ListRef().Count(); ++i) picks.push_back(*cache.ListRef().Items(i));
  const std::vector<TPickRow> rows = PickRows(picks, chosen_);
  // The picks are today's: the date of the answer is the market's date.
  const std::string date = std::to_string(TodayYmd());
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name, code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(rows[i].code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, rows[i].code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetNumberCellC(row, 3, kCellCentre, date);
    grid_->SetTextCellC(row, 4, kCellLeft, rows[i].periods);
  }
  if (!rows.empty()) grid_->SetCurrentRow(1);
  grid_->Redraw();
}

// Without a connection it returns before touching the state label, so the label does not claim a
// query is running.
bool TFrmZWX_SSXG::RequestData() {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  state_->SetCaption(kPickStateQuerying);
  state_->SetVisible(true);
  line.Protocols().ZWX_XG_A().Request(Handle(), app::StartupSettings().user_id, chosen_);
  return true;
}

void TFrmZWX_SSXG::QueryClicked() {
  query_->SetEnabled(false);
  // Anything thrown here is caught and logged, so the code below is still reached and the button
  // does not stay disabled. The grid is refilled from the cleared cache first, which removes the
  // old rows while the answer is awaited.
  try {
    DataManager().GetStockData_ZWX_XG_A()->Clear();
    FillGrid(0);
    (void)RequestData();
  } catch (const std::exception& e) {
    WriteLog(std::string("TFrmZWX_SSXG.btnQueryClick出现错误：") + e.what());
  }
  // The button comes back after a pause on the loop's clock; the window
  // stays live meanwhile.
  AfterPause(500, [this] { query_->SetEnabled(true); });
}

void TFrmZWX_SSXG::TogglePeriods() {
  if (group_->Visible()) {
    group_->SetVisible(false);
    toggle_->SetCaption("显示查询周期");
  } else {
    group_->SetVisible(true);
    toggle_->SetCaption("隐藏查询周期");
    Restack();
  }
}

// Row 0 is the header, so a row count of 4 gives the codes of rows 1 to 3. Before the grid exists
// the list is empty.
std::vector<std::string> TFrmZWX_SSXG::GetGridCodes() const {
  std::vector<std::string> codes;
  if (!grid_) return codes;
  for (int row = 1; row < grid_->GetRowCount(); ++row) codes.push_back(grid_->GetDataCellText(row, 1));
  return codes;
}

void TFrmZWX_SSXG::ShowFromPush() {
  state_->SetCaption(kPickStateDone);
  state_->SetVisible(true);
  if (!Visible()) {
    Show();
  } else {
    RefillFromPicker();
  }
}

void TFrmZWX_SSXG::DoShow() {
  // Loaded before the base class shows the window, so the boxes match chosen_. Load does not set
  // the default label, so the next line does, from the 全部 box Load has just set.
  item_.Load();
  default_->SetEnabled(!all_->Checked());
  TFrmJG::DoShow();
}

int64_t TFrmZWX_SSXG::WndProc(Message& m) {
  if (m.msg == kMsgMeridianPickData) {
    if (Visible()) {
      state_->SetCaption(kPickStateDone);
      state_->SetVisible(true);
      RefillFromPicker();
    }
    return 0;
  }
  return TFrmJG::WndProc(m);
}

TFrmZWX_SSXG& GetFrmZWX_SSXG() { return PickHolder().Get(); }
TFrmZWX_SSXG* FrmZWX_SSXGIfMade() { return PickHolder().IfMade(); }
void FreeFrmZWX_SSXG() { PickHolder().Free(); }

void RegisterZwxPickWindow() {
  RegisterResultWindowClass("TFrmZWX_SSXG", {[]() -> TFrmJG& { return GetFrmZWX_SSXG(); },
                                             []() -> TFrmJG* { return FrmZWX_SSXGIfMade(); }, nullptr});
  // Starts from the hooks already installed and replaces one field, so that hooks set by others
  // survive.
  TResultWindowHooks hooks = GetResultWindowHooks();
  // Asks for the window only if it was made, so a mere visibility check never creates it; 0 means
  // no visible window.
  hooks.visible_meridian_pick_window = []() -> HWND {
    TFrmZWX_SSXG* f = FrmZWX_SSXGIfMade();
    return f != nullptr && f->Visible() ? f->Handle() : 0;
  };
  SetResultWindowHooks(std::move(hooks));
}

}  // namespace qa::results
