/*
 * Shows the server's stock searches, one window per search type, out of a cache kept per type and
 * search days value. A click on either button bar drops a stale cache entry, while the query
 * button drops the entry whatever its age; both then go through Query, which refills the grid and
 * asks the server if the choice is incomplete. Answers are announced by a window message, and
 * WndProc reads the rows from the cache again. The flag ready_ gates the bars: clicks do nothing
 * before the first show, while the type is switched, or for 200 ms after a requery.
 */
#include "results/FrmZXSS.h"

#include <array>
#include <string>

#include "chart/IndicatorParams.h"
#include "core/Period.h"
#include "core/files/RecordFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/StockProtocols.h"
#include "results/OnlineSearchRules.h"
#include "results/SearchButtonBar.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

constexpr const char* kZxssColumns[] = {"序号", "代码", "名称", "周期"};
constexpr int kZxssTypes = 3;

std::array<TSingleWindow<TFrmZXSS>, kZxssTypes>& ZxssHolders() {
  static std::array<TSingleWindow<TFrmZXSS>, kZxssTypes> holders;
  return holders;
}

// 全部 goes first, so bar button i stands for StockSearchPeriods()[i - 1]: button 1 is index 0.
// QueryOf and RequestData rely on this offset.
std::vector<std::string> ZxssPeriodCaptions() {
  std::vector<std::string> captions = {"全部"};
  for (const TSearchPeriodButton& p : StockSearchPeriods()) captions.push_back(p.caption);
  return captions;
}

}  // namespace

TFrmZXSS::TFrmZXSS(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmZXSS");
  SetClientSize(745, 543);
  // The searches choose periods, not dates: no picker, no auto-show.
  Pages().SetVisible(false);
  BarPanel().SetVisible(false);

  TPanel& search = ViewPanel().Add<TPanel>();
  search.SetName("pnlSearch");
  search.SetCaption("");
  search.SetBevelOuter(TBevelCut::kNone);
  periods_ = std::make_unique<TSearchButtonBar>(search, "grpDateType", "K线周期", "lblDateType");
  periods_->SetButtons(ZxssPeriodCaptions(), 8, 52, true);
  periods_->SetOnClick([this](int i) { PeriodClick(i); });
  days_ = std::make_unique<TSearchButtonBar>(search, "grpCalcDays", "查询周期", "lblCalcDays");
  days_->SetOnClick([this](int i) { DaysClick(i); });
  periods_->Box().SetBounds(4, 2, periods_->Box().Width(), periods_->NeededHeight());
  search.SetBounds(0, 0, ViewPanel().Width(), 170);
  search.SetAlign(TAlign::kBottom);

  btn_query_ = &OptionPanel().Add<TButton>();
  btn_query_->SetName("btnQuery");
  btn_query_->SetCaption("查 询");
  btn_query_->SetBounds(8, 20, 80, 25);
  btn_query_->SetOnClick([this](TControl&) { btnQueryClick(); });
  chk_st_ = &OptionPanel().Add<TCheckBox>();
  chk_st_->SetName("chkST");
  chk_st_->SetCaption("显示ST股");
  chk_st_->SetBounds(100, 24, 90, 18);
  chk_st_->SetChecked(true);
  chk_st_->SetOnClick([this](TControl&) { chkSTClick(); });
  // Comes last because it fills days_ and places it below periods_. ready_ is still false here, so
  // the RequeryStale at its end returns before it touches the cache or the server.
  SetSearchType(0);
}

// Defined here, where TSearchButtonBar is a complete type; the header only forward-declares it,
// and the unique_ptr members need the full type to delete it.
TFrmZXSS::~TFrmZXSS() = default;

std::unique_ptr<TStockGrid> TFrmZXSS::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetHeader(std::vector<std::string>(std::begin(kZxssColumns), std::end(kZxssColumns)));
  return grid;
}

std::string TFrmZXSS::GetGridStyleName() { return "StockGrid_ZXSS"; }
int TFrmZXSS::GetPeriodColumn() { return 3; }
bool TFrmZXSS::HasRows() { return false; }

TStockData_ZXSS& TFrmZXSS::Cache() const { return *DataManager().GetStockData_ZXSS(type_); }

// Rebuilds the days bar, whose choices depend on the type. ready_ is held false meanwhile, so a
// click callback raised by the rebuild starts no query, and then gets its earlier value back:
// before the first show the closing RequeryStale does nothing, later it queries for the new type.
void TFrmZXSS::SetSearchType(int type) {
  const bool ready = ready_;
  ready_ = false;
  type_ = type;
  SetCaption(StockSearchCaption(type));
  const std::vector<TSearchDaysButton> buttons = StockSearchDayButtons(type);
  std::vector<std::string> captions;
  // Stays 0, the first button, when no button carries the default days value.
  int def = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    captions.push_back(buttons[i].caption);
    if (buttons[i].value == StockSearchDefaultDays(type)) def = static_cast<int>(i);
  }
  days_->SetButtons(captions, type == 0 ? 4 : 5, type == 0 ? 120 : 60, false);
  days_->SetCurrent(def);
  days_->Box().SetBounds(4, periods_->Box().Top() + periods_->Box().Height() + 2, days_->Box().Width(),
                         days_->NeededHeight());
  ready_ = ready;
  RequeryStale();
}

int32_t TFrmZXSS::SearchDays() const {
  const std::vector<TSearchDaysButton> buttons = StockSearchDayButtons(type_);
  const int i = days_->Current();
  // An index outside the buttons, such as -1, gives the type's default days.
  return i >= 0 && i < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(i)].value
                                                        : StockSearchDefaultDays(type_);
}

TSearchQuery TFrmZXSS::QueryOf(int button) const {
  TSearchQuery q;
  // The check box is part of the query, so the same cached lists give other rows when it changes,
  // without a new request.
  q.all = chk_st_->Checked();
  if (button <= 0) {
    q.selection.all_groups = true;
  } else {
    const TSearchPeriodButton& p = StockSearchPeriods()[static_cast<size_t>(button - 1)];
    q.selection.kind = p.period;
    q.selection.value = p.days;
  }
  return q;
}

bool TFrmZXSS::IsComplete() const {
  const int choice = periods_->Current();
  // Counts the groups held against the number of periods instead of asking for each one.
  if (choice <= 0) return Cache().GroupCount(SearchDays()) >= static_cast<int>(StockSearchPeriods().size());
  return Cache().Has(QueryOf(choice), SearchDays());
}

bool TFrmZXSS::HasResults() const {
  std::vector<RDataRecords_ZWX_XG_A> rows;
  return Cache().Get(QueryOf(periods_->Current()), SearchDays(), rows);
}

// Returns false, with nothing sent or changed, when the line is down. The cache gets the days
// value as request id before the first request goes out. The value also travels as one byte, so it
// must stay within 0 to 255.
bool TFrmZXSS::RequestData() {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  const int32_t c = SearchDays();
  Cache().SetRequestId(c);
  TStockProtocol_ZXSS& zxss = line.Protocols().ZXSS();
  const int choice = periods_->Current();
  const auto& periods = StockSearchPeriods();
  for (size_t i = 0; i < periods.size(); ++i) {
    // With 全部 (choice 0) no period is skipped; with choice 3 only periods[2] is sent.
    if (choice > 0 && static_cast<size_t>(choice - 1) != i) continue;
    zxss.Request(Handle(), static_cast<uint8_t>(type_), static_cast<uint8_t>(c), periods[i].days, periods[i].period);
  }
  return true;
}

// Refills first, then picks the hint: a complete choice shows either no hint or the no-data hint,
// an incomplete one shows the loading hint if a request could be sent. Without a connection the
// hint is hidden, since no answer is on its way.
void TFrmZXSS::Query() {
  RefillFromPicker();
  if (IsComplete()) {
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

void TFrmZXSS::UpdateCounts() {
  const int32_t c = SearchDays();
  const bool entry = Cache().GroupCount(c) > 0;
  std::vector<RDataRecords_ZWX_XG_A> rows;
  // Starts at 1 because button 0, 全部, gets no count. A blank means the period has not answered,
  // "0" that it answered without matching rows.
  for (int i = 1; i < periods_->Count(); ++i) {
    if (!entry || !Cache().Has(QueryOf(i), c)) {
      periods_->SetCountText(i, "");
      continue;
    }
    (void)Cache().Get(QueryOf(i), c, rows);
    periods_->SetCountText(i, std::to_string(rows.size()));
  }
}

// The date argument is ignored, as these searches have no date. The row count is one more than the
// records, while the cells are written from row 0 on; column 0, 序号, is not written here.
void TFrmZXSS::FillGrid(int32_t) {
  if (!grid_) return;
  UpdateCounts();
  std::vector<RDataRecords_ZWX_XG_A> rows;
  (void)Cache().Get(QueryOf(periods_->Current()), SearchDays(), rows);
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name, code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RDataRecords_ZWX_XG_A& r = rows[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, r.code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetTextCellC(row, 3, kCellCentre, PeriodName(r.kind1, r.kind2));
  }
  grid_->Redraw();
}

void TFrmZXSS::StartQuery() {
  if (!IsComplete()) Query();
}

// The stale entry must go before Query, or IsComplete would accept the old lists and send nothing.
// ready_ stays false for 200 ms, so quick further clicks do not start a request each.
void TFrmZXSS::RequeryStale() {
  if (!ready_) return;
  ready_ = false;
  Cache().ResetIfStale(SearchDays());
  Query();
  AfterPause(200, [this] { ready_ = true; });
}

void TFrmZXSS::btnQueryClick() {
  btn_query_->SetEnabled(false);
  // Unconditional, unlike ResetIfStale: the user asked for new data, so even a recent entry is
  // dropped before Query looks at the cache.
  Cache().Reset(SearchDays());
  Query();
  AfterPause(200, [this] { btn_query_->SetEnabled(true); });
}

void TFrmZXSS::PeriodClick(int) { RequeryStale(); }
void TFrmZXSS::DaysClick(int) { RequeryStale(); }
void TFrmZXSS::chkSTClick() { RefillFromPicker(); }

int64_t TFrmZXSS::WndProc(Message& m) {
  if (m.msg == kMsgStockSearchArrived) {
    // A hidden window only swallows the message; the answer is read from the cache, not from the
    // message. While periods are still missing, the hint is left alone and the grid fills up
    // answer by answer.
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

void TFrmZXSS::DoShow() {
  // Stale lists are dropped before the base class shows the window. ready_ is set only after that,
  // so clicks raised during showing start no query.
  Cache().ResetIfStale(SearchDays());
  TFrmJG::DoShow();
  ready_ = true;
}

TFrmZXSS* GetZXSSForm(int type) {
  if (type < 0 || type >= kZxssTypes) return nullptr;
  TSingleWindow<TFrmZXSS>& holder = ZxssHolders()[static_cast<size_t>(type)];
  // Asked before Get, which makes the form. A new form starts as type 0 and must be switched once;
  // doing it on later calls would put the user's days choice back to the default.
  const bool made = holder.IfMade() != nullptr;
  TFrmZXSS& form = holder.Get();
  if (!made) form.SetSearchType(type);
  return &form;
}

TFrmZXSS* ZXSSFormIfMade(int type) {
  if (type < 0 || type >= kZxssTypes) return nullptr;
  return ZxssHolders()[static_cast<size_t>(type)].IfMade();
}

void FreeZXSSForms() {
  for (auto& holder : ZxssHolders()) holder.Free();
}

}  // namespace qa::results
