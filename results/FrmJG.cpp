/*
 * Runs the common cycle of a result window: build the controls, fill the grid from a cache, ask
 * the server, and refill when the answer arrives. Create must run after construction, as it calls
 * virtual methods that subclasses override. Query shows cached rows first, then sends a request
 * and may put up the loading hint. DataArrived or the timeout ends that wait, refills for the
 * picker's date and shows the no-data hint if there are still no rows. The connection comes from
 * ResultQuoteLine, which a caller can replace.
 */
#include "results/FrmJG.h"

#include <cmath>
#include <utility>

#include "app/MainFrm.h"
#include "app/Globals.h"
#include "chart/IndicatorParams.h"
#include "core/HookCensus.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "quote/RequestCommands.h"
#include "quote/StockServiceThread.h"
#include "results/PlainResultParts.h"
#include "results/ResultMainSide.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// The program's line: the service thread of the running main window.
class ProgramQuoteLine final : public IResultQuoteLine {
 public:
  bool IsConnected() override {
    TStockServiceThread* t = Thread();
    return t != nullptr && t->IsConnected();
  }
  TStockProtocols_V1& Protocols() override { return Thread()->Protocols(); }

 private:
  // The main window's thread comes first; the global one serves when there is no main window or it
  // has no thread.
  static TStockServiceThread* Thread() {
    if (app::TMainFrm* main = app::MainForm(); main != nullptr && main->ServiceThread() != nullptr) {
      return main->ServiceThread();
    }
    return app::ServiceThread();
  }
};

IResultQuoteLine*& LineSlot() {
  static IResultQuoteLine* line = nullptr;
  return line;
}

constexpr const char* kBaseColumns[] = {"序号", "股票代码", "股票名称", "日期", "周期"};

}  // namespace

// The slot is read at each call, so a replaced line takes effect at once for callers that do not
// keep the reference.
IResultQuoteLine& ResultQuoteLine() {
  static ProgramQuoteLine program;
  return LineSlot() != nullptr ? *LineSlot() : program;
}

void SetResultQuoteLine(IResultQuoteLine* line) { LineSlot() = line; }

// The outputs are usable even on failure, so a caller may ignore the result, as OnStockSelected
// does.
bool ParseRowPeriod(const std::string& text, uint8_t& period, int32_t& days) {
  if (ParsePeriodText(text, period, days)) return true;
  period = kPeriodDay;
  days = 1;
  return false;
}

// ---- TFrmJG ----------------------------------------------------------------------------

TFrmJG::TFrmJG(TScreen* screen) : TForm(screen) {
  SetName("FrmJG");
  SetCaption("荐股");
  SetBorderStyle(TFormBorderStyle::kSizeable);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(640, 366);
  SetMinSize(600, 350);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);

  pnl_bar_ = &AddPlainResultPanel(*this, "pnlBar", TAlign::kBottom, 20);
  chk_auto_show_ = &pnl_bar_->Add<TCheckBox>();
  chk_auto_show_->SetName("chkAutoShow");
  chk_auto_show_->SetCaption("自动弹出");
  chk_auto_show_->SetBounds(pnl_bar_->Width() - 84, 2, 80, 16);
  chk_auto_show_->SetAnchors(kAkTop | kAkRight);
  // Checked before the handler is attached: a programmatic change raises the click, which would
  // call SetAutoShow during construction.
  chk_auto_show_->SetChecked(true);
  chk_auto_show_->SetOnClick([this](TControl&) { chkAutoShowClick(); });

  pnl_page_ = &AddPlainResultPanel(*this, "pnlPage", TAlign::kClient, 0);
  pnl_view_ = &AddPlainResultPanel(*pnl_page_, "pnlView", TAlign::kClient, 0);

  // The disclaimer at the bottom edge; a later bottom panel goes above it.
  // Three lines of the 12 px face (the first one empty); our text lines
  // are 14 px apart, so the frame's 36 px grow to 42.
  frm_jsxx_ = &AddResultDisclaimer(*pnl_view_);

  pnl_option_ = &AddPlainResultPanel(*pnl_view_, "pnlOption", TAlign::kBottom, 66);
  pnl_button_ = &AddPlainResultPanel(*pnl_option_, "pnlButton", TAlign::kRight, 207);
  page_control_ = &pnl_option_->Add<TPageControl>();
  page_control_->SetName("PageControl1");
  page_control_->SetBounds(0, 0, 344, 66);
  page_control_->SetAlign(TAlign::kLeft);
  ts_lsgz_ = &page_control_->AddPage("历史跟踪");
  ts_lsgz_->SetName("tsLSGZ");
  dtp_date_ = &ts_lsgz_->Add<TDateTimePicker>();
  dtp_date_->SetName("dtpDate");
  dtp_date_->SetBounds(8, 10, 110, 22);
  // The whole part of a TDateTime is the day, so floor drops the time: 45000.75 becomes 45000.
  dtp_date_->SetDateTime(std::floor(Now()));
  dtp_date_->SetOnChange([this](TControl&) { dtpDateChange(); });
  btn_history_ = &ts_lsgz_->Add<TButton>();
  btn_history_->SetName("btnHistory");
  btn_history_->SetCaption("查询");
  btn_history_->SetBounds(124, 9, 56, 24);
  btn_history_->SetOnClick([this](TControl&) { btnHistoryClick(); });
  chk_auto_query_ = &ts_lsgz_->Add<TCheckBox>();
  chk_auto_query_->SetName("chkAutoQuery");
  chk_auto_query_->SetCaption("选择日期后自动查询");
  chk_auto_query_->SetBounds(188, 12, 144, 18);  // within the 336-px page
  chk_auto_query_->SetChecked(true);

  btn_export_ = &pnl_button_->Add<TButton>();
  btn_export_->SetName("btnExportList");
  btn_export_->SetCaption("在列表中显示");
  btn_export_->SetBounds(8, 20, 100, 25);
  btn_export_->SetOnClick([this](TControl&) { btnExportListClick(); });
  bt_close_ = &pnl_button_->Add<TButton>();
  bt_close_->SetName("btClose");
  bt_close_->SetCaption("关 闭");
  bt_close_->SetBounds(116, 20, 80, 25);
  bt_close_->SetOnClick([this](TControl&) { btCloseClick(); });

  pnl_grid_ = &AddPlainResultPanel(*pnl_view_, "pnlGrid", TAlign::kClient, 0);

  // The hint is a child of pnlView, not of pnlGrid, so BringToFront in ShowHint lifts it over the
  // grid panel, its sibling.
  pnl_hint_ = &AddResultHint(*pnl_view_);

}

TFrmJG::~TFrmJG() {
  // Tells the holder first, so it forgets the window before the teardown goes on. The pause is
  // cancelled next because its callback may use this object.
  if (on_destroyed_) on_destroyed_();
  pause_.Cancel();
  // The grid's control lives on pnlGrid: the grid goes before the panels.
  grid_.reset();
}

void TFrmJG::Create() {
  if (created_) return;
  created_ = true;
  CreateGrid();
  CenterHint();
}

// The base stores no setting: DoShow brings the box up cleared, and a click on it is dropped. A
// subclass that keeps a setting overrides both methods.
bool TFrmJG::GetAutoShow() { return false; }
void TFrmJG::SetAutoShow(bool) {}

void TFrmJG::CreateGrid() { grid_ = CreateResultGrid(pnl_grid_); }

std::unique_ptr<TStockGrid> TFrmJG::CreateResultGrid(TWinControl* parent) {
  auto grid = std::make_unique<TStockGrid>();
  grid->PlaceOn(parent);
  grid->SetAlign(TAlign::kClient);
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetHeader(std::vector<std::string>(std::begin(kBaseColumns), std::end(kBaseColumns)));
  // The grid is passed along so that windows with several grids can share one handler. The
  // callback holds this, so the grid must not outlive the window.
  grid->SetOnStockSelected([this](TStockGrid& g, const std::string& code) { OnStockSelected(g, code); });
  grid->SetIniFile(&GetSysConfig().IniFile());
  grid->SetIniSection(GetGridStyleName());
  return grid;
}

std::string TFrmJG::GetGridStyleName() { return "StockGrid_JG"; }

int32_t TFrmJG::GetDefaultDate() { return 0; }

void TFrmJG::GetRecords(int32_t, RDataRecords_TS_& rows) { rows.clear(); }

int TFrmJG::GetPeriodColumn() { return 4; }

void TFrmJG::FillGrid(int32_t date) {
  if (!grid_) return;
  RDataRecords_TS_ rows;
  GetRecords(date, rows);
  grid_->SetStyle(GlobalIndicatorParams());
  // One row more than the records, for the header; HasRows therefore tests for more than 1.
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name, code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RDataRecords_TS& r = rows[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.key2, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, r.key2, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetNumberCellC(row, 3, kCellCentre, std::to_string(r.key1));
    grid_->SetTextCellC(row, 4, kCellCentre, std::string(PeriodShortName(r.kind)));
  }
  grid_->Redraw();
}

void TFrmJG::DataArrived() {
  // A hidden window can skip the message, since DoShow fills from the cache again.
  if (!Visible()) return;
  StopLoadingWait();
  HideHint();
  RefillFromPicker();
  // Comes after the refill, because ShowHint keeps the hint hidden once HasRows is true.
  ShowHint(kHintNoData);
}

bool TFrmJG::RequestForQuery() { return RequestData(); }

void TFrmJG::Query() {
  RefillFromPicker();
  if (RequestForQuery()) {
    ShowHint(kHintLoading);
    // Started after ShowHint, which itself stops a running wait, and only when the hint is
    // visible: with cached rows in the grid nothing waits.
    if (pnl_hint_->Visible()) StartLoadingWait();
  } else {
    HideHint();
  }
}

bool TFrmJG::HasRows() { return grid_ && grid_->GetRowCount() > 1; }

int32_t TFrmJG::PickerDate() const { return conv::DateToYmd(dtp_date_->DateTime()); }

void TFrmJG::SetPickerDate(int32_t ymd) {
  // A number that YmdToDate cannot convert falls back to today.
  const std::optional<TDateTime> d = conv::YmdToDate(ymd);
  dtp_date_->SetDateTime(d ? *d : std::floor(Now()));
}

void TFrmJG::RefillFromPicker() {
  if (Visible()) FillGrid(PickerDate());
}

void TFrmJG::ShowHint(const std::string& text) {
  StopLoadingWait();
  const bool show = !HasRows();
  pnl_hint_->SetVisible(show);
  if (!show) return;
  pnl_hint_->SetCaption(text);
  pnl_hint_->Invalidate();
  pnl_hint_->BringToFront();
}

void TFrmJG::HideHint() {
  StopLoadingWait();
  pnl_hint_->SetVisible(false);
}

void TFrmJG::CenterHint() {
  // Halved with rounding toward zero, as integer division does.
  const int left = (pnl_grid_->Width() - pnl_hint_->Width()) / 2;
  const int top = (pnl_grid_->Height() - pnl_hint_->Height()) / 2;
  // The grid panel's own offset is added because the hint is placed in pnlView coordinates. A
  // 640-pixel panel at Left 0 and a 200-pixel hint give 220.
  pnl_hint_->SetBounds(pnl_grid_->Left() + left, pnl_grid_->Top() + top, pnl_hint_->Width(), pnl_hint_->Height());
}

bool TFrmJG::TodayRequestDue() {
  if (PickerDate() != TodayYmd()) return false;
  const TDateTime now = Now();
  // A gap of 5 whole seconds is refused, 6 passes. Refusals leave the stamp alone, so repeated
  // tries do not stretch the wait.
  if (today_stamp_ != 0 && WholeSecondsBetween(today_stamp_, now) <= 5) return false;
  today_stamp_ = now;
  return true;
}

bool TFrmJG::GetRowPeriod(TStockGrid& grid, uint8_t& period, int32_t& days) {
  const int col = GetPeriodColumn();
  // A column index outside the grid is treated as an empty text, which yields day, 1.
  if (col < 0 || col >= grid.GetColCount()) return ParseRowPeriod(std::string(), period, days);
  return ParseRowPeriod(grid.GetDataCellText(grid.SelectedRow(), col), period, days);
}

void TFrmJG::btnHistoryClick() {
  btn_history_->SetEnabled(false);
  try {
    Query();
  } catch (const std::exception& e) {
    // The error is logged, not passed on, so the pause below still starts and gives the button
    // back.
    WriteLog(std::string("TFrmJG.btnHistoryClick出现错误：") + e.what());
  }
  AfterPause(200, [this] { btn_history_->SetEnabled(true); });
}

void TFrmJG::dtpDateChange() {
  const TDateTime date = std::floor(dtp_date_->DateTime());
  // A repeated event for the same day, or a change of the time only, starts no query. The date is
  // remembered only when a query runs.
  if (date == last_picker_date_ || !chk_auto_query_->Checked()) return;
  last_picker_date_ = date;
  Query();
  // The picker stays usable: the pause only spaces the queries out.
  AfterPause(100, nullptr);
}

void TFrmJG::chkAutoShowClick() {
  if (!quiet_) SetAutoShow(chk_auto_show_->Checked());
}

void TFrmJG::SetBoxQuietly(TCheckBox& box, bool on) {
  // A programmatic change raises the box's click: the handlers look at quiet_.
  const bool keep = quiet_;
  quiet_ = true;
  box.SetChecked(on);
  // The earlier value returns rather than false, so a nested call keeps the outer one quiet.
  quiet_ = keep;
}

void TFrmJG::btnExportListClick() {
  std::vector<std::string> codes;
  if (grid_) {
    for (int row = 1; row < grid_->GetRowCount(); ++row) codes.push_back(grid_->GetDataCellText(row, 1));
  }
  // Also sent when the grid is missing or has no rows; the list is then empty.
  ResultMainSide().ShowCodeList(codes);
  Close();
}

void TFrmJG::btCloseClick() { Close(); }

void TFrmJG::OnStockSelected(TStockGrid& grid, const std::string& code) {
  IResultMainSide& main = ResultMainSide();
  main.ShowStockChart(code);
  uint8_t period = kPeriodDay;
  int32_t days = 1;
  (void)GetRowPeriod(grid, period, days);
  main.SetChartPeriod(period, days);
}

int64_t TFrmJG::WndProc(Message& m) {
  if (m.msg == kMsgResultDataChanged) {
    DataArrived();
    return 0;
  }
  return TForm::WndProc(m);
}

void TFrmJG::DoShow() {
  page_control_->SetActivePageIndex(0);
  // Set quietly, so showing the window does not write the setting back.
  SetBoxQuietly(*chk_auto_show_, GetAutoShow());
  const int32_t def = GetDefaultDate();
  // The picker must be set before RefillFromPicker, which reads it. A default of 0, or one that
  // YmdToDate cannot convert, gives today.
  SetPickerDate(def > 0 && conv::YmdToDate(def) ? def : TodayYmd());
  if (grid_) {
    grid_->SetStyle(GlobalIndicatorParams());
    pnl_hint_->SetColor(GlobalIndicatorParams().GridBackColor);
  }
  HideHint();
  RefillFromPicker();
  TForm::DoShow();
}

void TFrmJG::BoundsChanged(const TRect& old_bounds) {
  TForm::BoundsChanged(old_bounds);
  // Sizes already change in the constructor, before the hint exists.
  if (pnl_hint_ != nullptr) CenterHint();
}

void TFrmJG::StartLoadingWait() {
  // The timer lives only while the wait runs: no timer outlasts its loop.
  loading_ = std::make_unique<TTimer>();
  loading_->SetInterval(kLoadingTimeoutMs);
  loading_->SetOnTimer([this] { LoadingTimedOut(); });
}

void TFrmJG::LoadingTimedOut() {
  StopLoadingWait();
  // No answer came: what the cache holds now is all there is.
  if (!pnl_hint_->Visible()) return;
  WriteLog(Caption() + ": 查询无应答");
  HideHint();
  RefillFromPicker();
  ShowHint(kHintNoData);
}

}  // namespace qa::results
