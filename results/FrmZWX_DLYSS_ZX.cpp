/*
 * Runs a queue search on the server and lists the stocks it returns, with a modal dialog for
 * editing the conditions. The window keeps the conditions in days_, and the packed conditions plus
 * the chosen period are what it looks up in the data manager's cache. Query fills the grid from
 * that cache and sends a request only when the answer is incomplete; the arrival message then
 * fills the grid again from the same cache. Period clicks do nothing until the first show has set
 * ready_.
 */
#include "results/FrmZWX_DLYSS_ZX.h"

#include <cstring>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/Period.h"
#include "core/files/RecordFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/StockProtocols.h"
#include "results/SearchButtonBar.h"
#include "search/ZwxQueue.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// The order fixes the cell indexes: FillGrid writes code, name and period to columns 1, 2 and 3,
// and GetPeriodColumn answers 3.
constexpr const char* kQueueColumns[] = {"序号", "代码", "名称", "周期"};

TSingleWindow<TFrmZWX_DLYSS_ZX>& QueueHolder() {
  static TSingleWindow<TFrmZWX_DLYSS_ZX> holder;
  return holder;
}

TStockData_ZWX_DLYSS& QueueCache() { return *DataManager().GetStockData_ZWX_DLYSS(); }

}  // namespace

// ---- the options dialog -----------------------------------------------------------------

TFrmZWX_DLYSS_CS_A::TFrmZWX_DLYSS_CS_A(TScreen* screen) : TForm(screen) {
  SetName("FrmZWX_DLYSS_CS_A");
  SetCaption("子午线队列云搜索选项");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(924, 493);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);
  TPanel& buttons = Add<TPanel>();
  buttons.SetName("pnlButtons");
  buttons.SetCaption("");
  buttons.SetBevelOuter(TBevelCut::kNone);
  buttons.SetBounds(0, 0, Width(), 40);
  buttons.SetAlign(TAlign::kBottom);
  TButton& def = buttons.Add<TButton>();
  def.SetName("btnDefault");
  def.SetCaption("默认");
  def.SetBounds(8, 8, 80, 25);
  def.SetOnClick([this](TControl&) { btnDefaultClick(); });
  TButton& ok = buttons.Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确定");
  ok.SetBounds(924 - 176, 8, 80, 25);
  ok.SetOnClick([this](TControl&) { btnOKClick(); });
  TButton& cancel = buttons.Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetBounds(924 - 88, 8, 80, 25);
  cancel.SetOnClick([this](TControl&) { SetModalResult(kMrCancel); });
  frame_ = &Add<search::TFrmZWX_DLYSS_CS>();
  frame_->SetBounds(0, 0, Width(), Height() - 40);
  frame_->SetAlign(TAlign::kClient);
}

TFrmZWX_DLYSS_CS_A::~TFrmZWX_DLYSS_CS_A() = default;

// Copies into the frame's own storage. The line loop stops at the shorter list, so surplus lines
// in the frame keep their values.
void TFrmZWX_DLYSS_CS_A::SetDays(const TQueueConditionDays& days) {
  search::TQueueDays& held = frame_->Days();
  for (size_t d = 0; d < held.size(); ++d) {
    held[d].on = days[d].on;
    for (size_t i = 0; i < held[d].lines.size() && i < days[d].lines.size(); ++i) held[d].lines[i] = days[d].lines[i];
  }
  frame_->ShowFirstDay();
}

TQueueConditionDays TFrmZWX_DLYSS_CS_A::Days() const { return frame_->FixedDays(); }

void TFrmZWX_DLYSS_CS_A::btnDefaultClick() { frame_->ResetDefaults(); }

// The day being edited has to be stored before the dialog closes, because btnOptionsClick reads
// Days() once ShowModal has returned.
void TFrmZWX_DLYSS_CS_A::btnOKClick() {
  frame_->StoreDay();
  SetModalResult(kMrOk);
}

// ---- the window -------------------------------------------------------------------------

TFrmZWX_DLYSS_ZX::TFrmZWX_DLYSS_ZX(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmZWX_DLYSS_ZX");
  SetCaption("子午线队列云搜索（在线搜索）");
  SetClientSize(750, 491);
  Pages().SetVisible(false);
  BarPanel().SetVisible(false);

  TPanel& search = ViewPanel().Add<TPanel>();
  search.SetName("pnlSearch");
  search.SetCaption("");
  search.SetBevelOuter(TBevelCut::kNone);
  periods_ = std::make_unique<TSearchButtonBar>(search, "grpDateType", "K线周期", "lblDateType");
  // Button 0 is 全部 and button i stands for entry i - 1 of QueueSearchPeriods; QueryOf and
  // RequestData rely on this shift.
  std::vector<std::string> captions = {"全部"};
  for (const TSearchPeriodButton& p : QueueSearchPeriods()) captions.push_back(p.caption);
  periods_->SetButtons(captions, 10, 44, true);
  periods_->SetOnClick([this](int i) { PeriodClick(i); });
  periods_->Box().SetBounds(4, 2, periods_->Box().Width(), periods_->NeededHeight());
  search.SetBounds(0, 0, ViewPanel().Width(), periods_->NeededHeight() + 6);
  search.SetAlign(TAlign::kBottom);

  btn_query_ = &OptionPanel().Add<TButton>();
  btn_query_->SetName("btnQuery");
  btn_query_->SetCaption("重新查询");
  btn_query_->SetBounds(8, 20, 80, 25);
  btn_query_->SetOnClick([this](TControl&) { btnQueryClick(); });
  TButton& options = OptionPanel().Add<TButton>();
  options.SetName("btnOptions");
  options.SetCaption("子午线选项");
  options.SetBounds(96, 20, 90, 25);
  options.SetOnClick([this](TControl&) { btnOptionsClick(); });
  chk_st_ = &OptionPanel().Add<TCheckBox>();
  chk_st_->SetName("chkST");
  chk_st_->SetCaption("显示ST股");
  chk_st_->SetBounds(196, 24, 90, 18);
  // Ticked before the handler is attached, so building the window starts no refill.
  chk_st_->SetChecked(true);
  chk_st_->SetOnClick([this](TControl&) { RefillFromPicker(); });
}

TFrmZWX_DLYSS_ZX::~TFrmZWX_DLYSS_ZX() = default;

std::unique_ptr<TStockGrid> TFrmZWX_DLYSS_ZX::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetHeader(std::vector<std::string>(std::begin(kQueueColumns), std::end(kQueueColumns)));
  return grid;
}

std::string TFrmZWX_DLYSS_ZX::GetGridStyleName() { return "StockGrid_ZWX_DLYSS_ZX"; }
int TFrmZWX_DLYSS_ZX::GetPeriodColumn() { return 3; }
bool TFrmZWX_DLYSS_ZX::HasRows() { return false; }

bool TFrmZWX_DLYSS_ZX::HasParameters() const { return QueueParamsSet(days_); }

void TFrmZWX_DLYSS_ZX::SetConditions(const TQueueConditionDays& days) { days_ = days; }

// Index 0 or below selects all groups, while button 3 takes entry 2 of the period list. The ST box
// goes into q.all, so it affects what is read from the cache and not what RequestData sends.
TSearchQuery TFrmZWX_DLYSS_ZX::QueryOf(int button) const {
  TSearchQuery q;
  q.all = chk_st_->Checked();
  if (button <= 0) {
    q.selection.all_groups = true;
  } else {
    const TSearchPeriodButton& p = QueueSearchPeriods()[static_cast<size_t>(button - 1)];
    q.selection.kind = p.period;
    q.selection.value = p.days;
  }
  return q;
}

// An answer without rows can still be complete; HasResults tells the two apart. For 全部 the number
// of groups held must reach the number of periods, so one missing group makes Query ask again.
bool TFrmZWX_DLYSS_ZX::IsComplete() const {
  if (!HasParameters()) return false;
  const TQueueParams params = Params();
  const int choice = periods_->Current();
  if (choice <= 0) return QueueCache().GroupCount(params) >= static_cast<int>(QueueSearchPeriods().size());
  return QueueCache().Has(params, QueryOf(choice));
}

bool TFrmZWX_DLYSS_ZX::HasResults() const {
  if (!HasParameters()) return false;
  std::vector<RDataRecords_ZWX_XG_A> rows;
  return QueueCache().Get(Params(), QueryOf(periods_->Current()), rows);
}

bool TFrmZWX_DLYSS_ZX::RequestData() {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected() || !HasParameters()) return false;
  const int choice = periods_->Current();
  TSearchSettings settings;
  if (choice <= 0) {
    settings.flag = 1;
  } else {
    const TSearchPeriodButton& p = QueueSearchPeriods()[static_cast<size_t>(choice - 1)];
    settings.kind = p.period;
    settings.value = p.days;
  }
  const TQueueParams params = Params();
  TSearchConditions conditions{};
  for (size_t d = 0; d < conditions.size(); ++d) {
    // The packed block holds the days end to end, so day d begins at byte d *
    // kSearchConditionSize. The same block is the key for the cache lookups.
    std::memcpy(conditions[d].data(), params.data() + d * kSearchConditionSize, kSearchConditionSize);
  }
  line.Protocols().ZWX_DLYSS().Request(Handle(), settings, conditions);
  return true;
}

// Refills first, so rows already cached show even while the answer is partial, then picks the
// hint. Missing conditions or a request that could not be sent leave no hint at all.
void TFrmZWX_DLYSS_ZX::Query() {
  RefillFromPicker();
  if (!HasParameters()) {
    HideHint();
  } else if (IsComplete()) {
    if (HasResults()) {
      HideHint();
    } else {
      ShowHint(kHintNoData);
    }
  } else if (RequestData()) {
    ShowHint(kHintLoading);
  } else {
    HideHint();
  }
}

void TFrmZWX_DLYSS_ZX::FillGrid(int32_t) {
  if (!grid_) return;
  std::vector<RDataRecords_ZWX_XG_A> rows;
  const bool params = HasParameters();
  const TQueueParams block = Params();
  if (params) (void)QueueCache().Get(block, QueryOf(periods_->Current()), rows);
  // Starts at 1 because 全部 carries no count. A period without a cached answer gets an empty text,
  // while one answered with no rows gets 0.
  for (int i = 1; i < periods_->Count(); ++i) {
    std::vector<RDataRecords_ZWX_XG_A> one;
    const bool held = params && QueueCache().Has(block, QueryOf(i));
    if (held) (void)QueueCache().Get(block, QueryOf(i), one);
    periods_->SetCountText(i, held ? std::to_string(one.size()) : "");
  }
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name, code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(rows[i].code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, rows[i].code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetTextCellC(row, 3, kCellCentre, PeriodName(rows[i].kind1, rows[i].kind2));
  }
  grid_->Redraw();
}

void TFrmZWX_DLYSS_ZX::StartQuery() {
  if (HasParameters()) {
    Query();
  } else if (ResultQuoteLine().IsConnected()) {
    btnOptionsClick();
  }
}

void TFrmZWX_DLYSS_ZX::btnQueryClick() {
  if (!HasParameters()) {
    (void)MessageBox("请设置子午线选项后在进行查询！", "错误", kMbOk | kMbIconError);
    return;
  }
  btn_query_->SetEnabled(false);
  // With the cache emptied IsComplete fails, so Query sends a new request instead of reusing the
  // held answer.
  QueueCache().Clear();
  Query();
  AfterPause(200, [this] { btn_query_->SetEnabled(true); });
}

void TFrmZWX_DLYSS_ZX::btnOptionsClick() {
  TFrmZWX_DLYSS_CS_A dialog(Screen());
  dialog.SetDays(days_);
  if (dialog.ShowModal() != kMrOk) return;
  days_ = dialog.Days();
  PeriodClick(periods_->Current());
}

// The index is unused because Query reads the bar's current button. Stale answers are dropped
// first, so that Query asks for them again. ready_ then stays false for 200 ms, which swallows
// quick repeated clicks.
void TFrmZWX_DLYSS_ZX::PeriodClick(int) {
  if (!ready_) return;
  ready_ = false;
  QueueCache().ResetIfStale();
  Query();
  AfterPause(200, [this] { ready_ = true; });
}

// While 全部 still lacks groups, each arrival refills the grid but leaves the loading hint up. A
// hidden window draws nothing, yet the message is still consumed.
int64_t TFrmZWX_DLYSS_ZX::WndProc(Message& m) {
  if (m.msg == kMsgQueueSearchArrived) {
    if (Visible()) {
      const bool complete = IsComplete();
      if (complete) HideHint();
      RefillFromPicker();
      if (complete && !HasResults()) ShowHint(kHintNoData);
    }
    return 0;
  }
  return TFrmJG::WndProc(m);
}

// The stale check comes before the base class's show work, so that work cannot draw an expired
// answer.
void TFrmZWX_DLYSS_ZX::DoShow() {
  QueueCache().ResetIfStale();
  TFrmJG::DoShow();
  ready_ = true;
}

TFrmZWX_DLYSS_ZX& GetFrmZWX_DLYSS_ZX() { return QueueHolder().Get(); }
TFrmZWX_DLYSS_ZX* FrmZWX_DLYSS_ZXIfMade() { return QueueHolder().IfMade(); }
void FreeFrmZWX_DLYSS_ZX() { QueueHolder().Free(); }

}  // namespace qa::results
