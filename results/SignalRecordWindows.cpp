/*
 * Lists stored signal records in grid windows and registers the factories that create those
 * windows by signal type. A shared base holds the period bar and the optional type tabs, asks the
 * server for records, and narrows the cached ones by date, stock range, level and period. Three
 * window classes build on it and differ in their columns and in how FillGrid writes the rows. An
 * option change ends in RefillFromPicker, while a click on a type tab changes the signal type and
 * then runs Query. The cache is looked up by the current signal type, so the type has to be set
 * before a refill.
 */
#include "results/SignalRecordWindows.h"

#include <algorithm>
#include <exception>

#include "chart/IndicatorParams.h"
#include "core/IndicatorBlocks.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/PeriodButtons.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"
#include "quote/DywqProtocols.h"
#include "results/ResultLaunchers.h"
#include "results/SignalRecordCells.h"
#include "views/StockGrid.h"
#include "views/TabSet.h"

namespace qa::results {
namespace {

constexpr TColor kSignalTabSelectedColour = 3170795;

// The hint store of the data manager, as the cells read it.
THintLookup DataManagerHints() {
  // The range test comes before the casts because they would wrap: type 300 would become 44 and
  // fetch the text of another signal.
  return [](int type, int value, std::string& text) {
    if (type < 0 || type > 255 || value < 0 || value > 65535) return false;
    return DataManager().GetStockData_DYWQ_XX()->GetHintText(static_cast<uint8_t>(type),
                                                             static_cast<uint16_t>(value), 0, text);
  };
}

void SetSignalHeader(TStockGrid& grid, std::vector<std::string> captions, std::initializer_list<std::pair<int, int>> widths) {
  grid.SetHeader(captions);
  for (auto [col, width] : widths) grid.SetColWidth(col, width);
}

// The cells every list shares: 代码, 名称, 日期, 时间, 周期 (columns 1 to 5).
void SetCommonCells(TStockGrid& grid, int row, const RDataRecord_DYWQ_ZB& r) {
  // The lookup result is dropped on purpose: the row is written even when the lookup fails, with
  // whatever the two strings then hold.
  std::string name, code_text;
  (void)GetCodeTextAndNameOfInt(r.StockCode, name, code_text, true);
  grid.SetValueCellC(row, 1, kCellCentre, r.StockCode, code_text);
  grid.SetTextCellC(row, 2, kCellCentre, name);
  grid.SetNumberCellC(row, 3, kCellCentre, std::to_string(r.ReportDate));
  grid.SetNumberCellC(row, 4, kCellCentre, HmsText(r.ReportTime));
  grid.SetTextCellC(row, 5, kCellCentre, PeriodName(r.DateType, r.DateDays));
}

}  // namespace

// The order here is the order of the type tabs. The first entry, 85, is also the type this group
// is registered under, so keep the two in step.
const std::vector<int>& GssTypes() {
  static const std::vector<int> types = {85, 108, 87, 88, 89, 90, 91, 92, 93, 94, 95, 99, 100,
                                         101, 110, 96, 97, 98, 102, 103, 104, 105, 106, 107};
  return types;
}

const std::vector<int>& NgssTypes() {
  static const std::vector<int> types = {117, 120, 109, 121, 115, 118, 119};
  return types;
}

// The first entry does more than lead the tabs: TFrmBWSS reads Types().front() to choose its
// columns, so the list has to start with a didu type other than 126.
const std::vector<int>& DiduTypes() {
  static const std::vector<int> types = {123, 124, 125, 146, 152, 151, 148, 153, 155, 154};
  return types;
}

// ---- TFrmDywqSignalList -------------------------------------------------------------------------

namespace {
// The option row's height: three rows of period buttons with their counts.
constexpr int kOptionHeight = 150;
}  // namespace

// An empty type list gives a window without type tabs. The period buttons are left to Create,
// because BuildPeriodBar asks BarMinutePeriods and a base constructor cannot reach a derived
// class's answer. With 5, 8 and 10 bar columns the page control becomes 424, 476 and 592 pixels
// wide.
TFrmDywqSignalList::TFrmDywqSignalList(TScreen* screen, std::vector<int> types, int bar_columns)
    : TFrmJG_B(screen), types_(std::move(types)), bar_columns_(bar_columns) {
  // Room for the period bar: three rows of buttons with their counts.
  const int pages_width = std::max(424, bar_columns_ * 58 + 12);
  OptionPanel().SetBounds(OptionPanel().Left(), OptionPanel().Top(), OptionPanel().Width(), kOptionHeight);
  Pages().SetBounds(0, 0, pages_width, kOptionHeight);
  ts_period_ = &Pages().AddPage("周期");
  ts_period_->SetName("tsPeriod");
  // The first tab of the page control.
  ts_period_->SendToBack();
  if (!types_.empty()) {
    ts_zb_ = &Add<TTabSetEx>();
    ts_zb_->SetName("tsZB");
    ts_zb_->SetPainter(kTabPainterDB);
    ts_zb_->SetBounds(0, 0, Width(), 27);
    ts_zb_->SetAlign(TAlign::kTop);
    ts_zb_->TabHeight = 25;
    ts_zb_->SelectedFill = kSignalTabSelectedColour;
    // The caption is the only link from a tab back to its type: OnTypeTab looks the name up again,
    // so both places have to use the same form of the name.
    for (int type : types_) ts_zb_->Tabs().push_back(std::string(GetSignalName(type, false)));
    ts_zb_->SetOnChange([this](TTabSetEx&) { OnTypeTab(); });
  }
}

// Runs before the base class is destroyed, so the buttons are cleared while the base's part of the
// form still exists.
TFrmDywqSignalList::~TFrmDywqSignalList() { ClearPeriodButtons(bar_); }

void TFrmDywqSignalList::Create() {
  // A second call returns here, so the period bar is not built again and the chosen period is
  // kept.
  if (Created()) return;
  TFrmJG_B::Create();
  BuildPeriodBar();
}

// A negative signal type means that none is chosen; max turns it into 0, so the lookup gets no
// negative type.
TStockData_DYWQ_ZB& TFrmDywqSignalList::Cache() const {
  return *DataManager().GetStockData_DYWQ_ZB(std::max(SignalType(), 0));
}

int32_t TFrmDywqSignalList::GetDefaultDate() { return LatestDataDate(Cache().LastDate()); }

// Looks at the dates alone. Stock range, level and period are not tested, so the grid can still
// end up empty when this returns true.
bool TFrmDywqSignalList::HasRows() {
  int32_t begin = 0, end = 0;
  GetDateRange(Cache().LastDate(), begin, end);
  return DywqListHasDateInRange(Cache().List(), begin, end);
}

// Returns true only when a request has gone out. A custom date already in the cache needs none,
// and without a type or a connection nothing is sent. The other date choices send a request even
// if the cache holds records. WndProc handles the message for arrived records.
bool TFrmDywqSignalList::RequestData() {
  if (SignalType() < 0) return false;
  const int32_t date = PickerDate();
  const int choice = GetDateChoice();
  int index = 0;
  if (choice == kDateCustom && FindDywqRecordByDate(Cache().List(), date, index)) return false;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  // The request's flag byte carries the date choice.
  line.Protocols().DYWQ_ZB().Request(Handle(), static_cast<uint8_t>(SignalType()), choice != kDateCustom, date, date);
  return true;
}

// The period filter goes back to all periods here, and the tab caption with it, so that the
// caption does not name a period that is no longer applied.
void TFrmDywqSignalList::SavePeriods(bool clear) {
  TFrmJG_B::SavePeriods(clear);
  current_button_ = AllPeriodsButtonIndex(bar_);
  ts_period_->SetCaption("周期");
}

uint32_t TFrmDywqSignalList::BarMinutePeriods() const { return PeriodBit(kPeriodMin120); }

void TFrmDywqSignalList::BuildPeriodBar() {
  const uint32_t periods = PeriodBit(kPeriodDay) | PeriodBit(kPeriodWeek) | PeriodBit(kPeriodMonth) | BarMinutePeriods();
  BuildPeriodButtons(ts_period_, bar_, true, 10, periods);
  // The option row is tall enough for three rows of buttons with their
  // counts; a bar of more rows (the four minute periods of type 114) gets
  // the height its rows need.
  constexpr int kRow = kPeriodButtonHeight + 1 + kPeriodLabelHeight;
  // Rounds up to whole rows: with 5 columns, 10 buttons need 2 rows and 11 need 3.
  const int rows = (bar_.Count() + bar_columns_ - 1) / bar_columns_;
  // The difference between outer and inner height is measured on the control itself, so the sum
  // below holds whatever the tab strip takes.
  const int frame = Pages().Height() - Pages().AlignRect().Height();  // tab strip and borders
  const int height = std::max(kOptionHeight, frame + 5 + rows * kRow + 1);
  // Works in both directions: a bar with more rows raises the height, and a later rebuild with
  // fewer rows brings it back to kOptionHeight. Panel and page control change together.
  if (height != Pages().Height()) {
    OptionPanel().SetHeight(height);
    Pages().SetHeight(height);
  }
  LayoutPeriodButtons(ts_period_, bar_, bar_columns_, 5, 1, 1, 5);
  SetPeriodButtonsHandler(bar_, [this](TControl& sender) { OnPeriodButton(sender); });
  // An index into the previous set of buttons means nothing after a rebuild, so the choice falls
  // back to all periods.
  current_button_ = AllPeriodsButtonIndex(bar_);
  ts_period_->SetCaption("周期");
}

// A button that the bar does not know counts as all periods. The index can still be negative if
// the bar has no such entry, hence the test before Items is read. While switching_ is set the
// choice is stored but the grid is not refilled.
void TFrmDywqSignalList::OnPeriodButton(TControl& button) {
  int index = FindPeriodButton(bar_, &button);
  if (index < 0) index = AllPeriodsButtonIndex(bar_);
  current_button_ = index;
  if (index >= 0 && index != AllPeriodsButtonIndex(bar_)) {
    ts_period_->SetCaption("周期(" + bar_.Items(index)->button->Caption() + ")");
  } else {
    ts_period_->SetCaption("周期");
  }
  Pages().Invalidate();
  if (OptionsReady() && !switching_) RefillFromPicker();
}

// More than a read: SelectDywqRecords also writes the per-period counts into bar_. That is why the
// FillGrid methods call this first and ShowPeriodCounts afterwards.
std::vector<RDataRecord_DYWQ_ZB> TFrmDywqSignalList::SelectRecords() {
  int32_t begin = 0, end = 0;
  GetDateRange(Cache().LastDate(), begin, end);
  TDywqSelectOptions options;
  options.stock_range = StockRange();
  options.level = LevelFilter();
  options.current_button = current_button_;
  options.sort = SortSelection();
  return SelectDywqRecords(DywqRecordsInDateRange(Cache().List(), begin, end), options, bar_);
}

void TFrmDywqSignalList::SelectTypeTab() {
  if (ts_zb_ == nullptr) return;
  const std::string name(GetSignalName(SignalType(), false));
  const auto& tabs = ts_zb_->Tabs();
  const auto it = std::find(tabs.begin(), tabs.end(), name);
  // The old value is restored rather than set to false, because this can run inside OnTypeTab, by
  // way of SetSignalType, where the flag is already set. While it is set, the tab's change event
  // is ignored.
  const bool was = switching_;
  switching_ = true;
  // A type without a tab of its own leaves no tab selected.
  ts_zb_->SetTabIndex(it == tabs.end() ? -1 : static_cast<int>(it - tabs.begin()));
  switching_ = was;
}

void TFrmDywqSignalList::OnTypeTab() {
  if (switching_ || !OptionsReady() || ts_zb_ == nullptr) return;
  const int index = ts_zb_->TabIndex();
  if (index < 0 || index >= static_cast<int>(ts_zb_->Tabs().size())) return;
  THLSignalType type{};
  // A caption that names no signal type is ignored.
  if (!FindSignalByName(ts_zb_->Tabs()[static_cast<size_t>(index)], type, false)) return;
  if (static_cast<int>(type) == SignalType()) return;
  // Keeps this handler and OnPeriodButton from reacting to the changes that SetSignalType makes to
  // the controls. The flag is cleared before Query, which then works on the new type.
  switching_ = true;
  SetSignalType(static_cast<int>(type));
  switching_ = false;
  Query();
  AfterPause(100, nullptr);
}

void TFrmDywqSignalList::DoShow() {
  TFrmJG_B::DoShow();
  // The layout arguments repeat those in BuildPeriodBar. Change both together, or the buttons will
  // move when the window is shown.
  LayoutPeriodButtons(ts_period_, bar_, bar_columns_, 5, 1, 1, 5);
}

int64_t TFrmDywqSignalList::WndProc(Message& m) {
  if (m.msg == kMsgDywqSignalsArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG_B::WndProc(m);
}

// ---- TFrmDYWQ_ZB ---------------------------------------------------------------------------------------

TFrmDYWQ_ZB::TFrmDYWQ_ZB(TScreen* screen) : TFrmDywqSignalList(screen, {}, 5) {
  SetName("FrmDYWQ_ZB");
  SetCaption("找涨停");
  SetClientSize(874, 612);
  ts_xsjb_ = &Pages().AddPage("标号范围");
  ts_xsjb_->SetName("tsXSJB");
  rg_xsjb_ = &ts_xsjb_->Add<TRadioGroup>();
  rg_xsjb_->SetName("rgXSJB");
  rg_xsjb_->SetBounds(4, 4, 410, 56);
  rg_xsjb_->SetColumns(4);
  rg_xsjb_->SetItems(std::vector<std::string>(std::begin(kLevelCaptions), std::end(kLevelCaptions)));
  // Set before the click handler is attached, so the starting choice cannot cause a refill of a
  // window still being built.
  rg_xsjb_->SetItemIndex(3);
  rg_xsjb_->SetOnClick([this](TControl&) { rgXSJBClick(); });
  ts_xsjb_->SetTabVisible(false);
}

// The answer depends on the signal type, so the bar has to be rebuilt after the type changes;
// LoadPeriods does this.
uint32_t TFrmDYWQ_ZB::BarMinutePeriods() const {
  if (SignalType() == 114) {
    return PeriodBit(kPeriodMin60) | PeriodBit(kPeriodMin80) | PeriodBit(kPeriodMin90) | PeriodBit(kPeriodMin120);
  }
  return PeriodBit(kPeriodMin120);
}

// The hidden tab has to count as no filter: the radio group starts at 3 and would otherwise drop
// records of types that have no level choice.
int TFrmDYWQ_ZB::LevelFilter() const {
  if (!ts_xsjb_->TabVisible()) return 0;
  const int choice = rg_xsjb_->ItemIndex();
  return choice >= 1 && choice <= 3 ? choice : 0;
}

// The columns after 周期 depend on the type, and FillGrid writes its cells in the same order, so a
// change here needs one there. Widths go by column number from 0: for type 123, columns 7 and 8
// are 信息 and 备注.
void TFrmDYWQ_ZB::SetColumns() {
  if (Grid() == nullptr) return;
  const int type = SignalType();
  std::vector<std::string> columns = {"序号", "代码", "名称", "日期", "时间", "周期"};
  if (type == 114) {
    columns.insert(columns.end(), {"建议", "备注"});
    SetSignalHeader(*Grid(), columns, {{7, 200}});
  } else if (type == 123 || type == 126) {
    columns.insert(columns.end(), {"标号", "信息", "备注"});
    SetSignalHeader(*Grid(), columns, {{7, 200}, {8, 200}});
  } else if (type == 76 || (type >= 80 && type <= 113) || (type >= 115 && type <= 121) || type == 132) {
    // 114 was handled above and lies outside both ranges; 122 also lies outside them and gets the
    // remark column alone.
    columns.insert(columns.end(), {"标号", "备注"});
    SetSignalHeader(*Grid(), columns, {{7, 200}});
  } else {
    columns.push_back("备注");
    SetSignalHeader(*Grid(), columns, {{6, 200}});
  }
  Grid()->SetIniSection(GetGridStyleName());
}

void TFrmDYWQ_ZB::SetSignalType(int type) {
  if (type == SignalType()) return;
  TFrmJG_B::SetSignalType(type);
  // If the base class did not take the new type, the columns and the level tab stay as they were.
  if (type != SignalType()) return;
  SetColumns();
  ts_xsjb_->SetTabVisible(type == 132);
  // The level tab has just been hidden, so it must not remain the active page.
  if (type != 132 && Pages().ActivePage() == ts_xsjb_) Pages().SetActivePageIndex(0);
}

void TFrmDYWQ_ZB::LoadPeriods() {
  TFrmJG_B::LoadPeriods();
  BuildPeriodBar();
}

// The caption is written here too, so it is right whether or not setting the index raises the
// click handler.
void TFrmDYWQ_ZB::ResetOptions() {
  rg_xsjb_->SetItemIndex(3);
  ts_xsjb_->SetCaption(std::string("标号范围(") + kLevelCaptions[3] + ")");
}

void TFrmDYWQ_ZB::rgXSJBClick() {
  const int choice = rg_xsjb_->ItemIndex();
  // Accepts the same choices as LevelFilter: 1 to 3 are named in the caption, and anything else
  // shows the plain caption because it does not filter.
  ts_xsjb_->SetCaption(choice >= 1 && choice <= 3 ? std::string("标号范围(") + kLevelCaptions[choice] + ")"
                                                  : std::string("标号范围"));
  Pages().Invalidate();
  if (OptionsReady() && !Switching()) RefillFromPicker();
}

void TFrmDYWQ_ZB::FillGrid(int32_t) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const std::vector<RDataRecord_DYWQ_ZB> records = SelectRecords();
  ShowPeriodCounts(const_cast<TDataList_ZQKJ&>(PeriodBar()), false);
  const int type = SignalType();
  // Read from the header instead of the type, so the label cell follows what SetColumns put there.
  // The size test keeps index 6 in range.
  const bool has_label = grid->GetColCount() > 0 && grid->Captions().size() > 6 && grid->Captions()[6] == "标号";
  const bool has_info = type == 123 || type == 126;
  const THintLookup hints = DataManagerHints();
  grid->SetStyle(GlobalIndicatorParams());
  // The row count includes the header: three records give 4 rows, while the cell calls number the
  // records 0 to 2.
  grid->SetRowCount(1 + static_cast<int>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const RDataRecord_DYWQ_ZB& r = records[i];
    const int row = static_cast<int>(i);
    SetCommonCells(*grid, row, r);
    // Columns 0 to 5 are fixed, and the rest are filled by a running index. The remark lands in
    // column 8 for type 123, in 7 for type 114 and in 6 for type 122.
    int col = 6;
    if (type == 114) {
      grid->SetTextCellC(row, col++, kCellCentre, std::string(DywqAdviceName(r.SignalSign)));
    } else if (has_label) {
      grid->SetTextCellC(row, col++, kCellCentre, DywqLabelText(r));
    }
    if (has_info) grid->SetTextCellC(row, col++, kCellLeft, DywqInfoText(r, hints, TInfoFallback::kReduced));
    grid->SetTextCellC(row, col, kCellLeft, DywqRemarkText(r));
  }
  grid->Redraw();
}

// ---- TFrmGSS -----------------------------------------------------------------------------------------------

TFrmGSS::TFrmGSS(TScreen* screen, std::vector<int> types)
    : TFrmDywqSignalList(screen, types.empty() ? GssTypes() : std::move(types), 8) {
  SetName("FrmGSS");
  SetCaption("根搜索");
  SetClientSize(722, 612);
  SetMinSize(720, 610);
  PeriodsButton().SetVisible(false);
}

std::unique_ptr<TStockGrid> TFrmGSS::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  // The columns are the same for all types of this window, so they are set once with the grid and
  // not at each type change.
  SetSignalHeader(*grid, {"序号", "代码", "名称", "日期", "时间", "周期", "标号", "备注"}, {{7, 200}});
  grid->SetIniSection(GetGridStyleName());
  return grid;
}

// The base takes the type first, because the refill reads the cache of the current type. The tab
// is matched last, which also covers a type set from outside the tabs.
void TFrmGSS::SetSignalType(int type) {
  if (type == SignalType()) return;
  TFrmJG_B::SetSignalType(type);
  if (OptionsReady()) {
    HideHint();
    RefillFromPicker();
  }
  SelectTypeTab();
}

void TFrmGSS::FillGrid(int32_t) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const std::vector<RDataRecord_DYWQ_ZB> records = SelectRecords();
  ShowPeriodCounts(const_cast<TDataList_ZQKJ&>(PeriodBar()), false);
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetRowCount(1 + static_cast<int>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const RDataRecord_DYWQ_ZB& r = records[i];
    const int row = static_cast<int>(i);
    SetCommonCells(*grid, row, r);
    // This window shows the numeric label even when the record carries a label text.
    grid->SetNumberCellC(row, 6, kCellCentre, std::to_string(r.SignalValue));
    grid->SetTextCellC(row, 7, kCellLeft, DywqRemarkText(r));
  }
  grid->Redraw();
}

// ---- TFrmBWSS ------------------------------------------------------------------------------------------------

TFrmBWSS::TFrmBWSS(TScreen* screen, std::vector<int> types)
    : TFrmDywqSignalList(screen, types.empty() ? std::vector<int>{127} : std::move(types), 10) {
  SetName("FrmBWSS");
  SetCaption("viza");
  // 1300 px wide, no wider than the screen's work area: on a 1024-px screen
  // the right part (the note beside the buttons) would lie off the screen.
  SetClientSize(1300, 612);
  if (const TScreen* screen_of = Screen(); screen_of != nullptr && Width() > screen_of->WorkArea().Width()) {
    SetWidth(screen_of->WorkArea().Width());
  }
  PeriodsButton().SetVisible(false);
  TPanel& buttons = ButtonPanel();
  // The controls added below start at x 210 and the note is 120 wide, so the panel needs 330.
  buttons.SetBounds(buttons.Left(), buttons.Top(), 330, buttons.Height());
  TLabel& note = buttons.Add<TLabel>();
  note.SetName("lblDayProfit");
  note.SetCaption("说明：每日累计收益按\r\n\r\n         日排序。");
  note.SetBounds(210, 8, 120, 48);
  spn_day_ = &buttons.Add<TSpinEdit>();
  spn_day_->SetName("spnDayProfitIndex");
  spn_day_->SetRange(1, 500);
  // Set before the change handler is attached, so it causes no refill. FillGrid reads it as a day
  // number counted from 1.
  spn_day_->SetValue(2);
  // On the note's blank middle line, clear of "日排序。" under it.
  spn_day_->SetBounds(210, 24, 48, 16);
  spn_day_->SetOnChange([this](TControl&) { spnDayProfitIndexChange(); });
  btn_save_ = &buttons.Add<TButton>();
  btn_save_->SetName("btnSaveFile");
  btn_save_->SetCaption("导出列表数据");
  btn_save_->SetBounds(210, 56, 100, 25);
  btn_save_->SetOnClick([this](TControl&) { btnSaveFileClick(); });
}

// Type 126 counts as a didu type but has a window of another class, so it is excluded. front()
// needs a non-empty list, which the constructor ensures by replacing an empty one with 127.
bool TFrmBWSS::DiduList() const { return IsDiduSignalType(Types().front()) && Types().front() != 126; }

std::unique_ptr<TStockGrid> TFrmBWSS::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  // A didu list has the extra column 案例, which moves everything after it by one: 最终收益 is column 11
  // there and 10 otherwise. FillGrid and FirstProfitColumn have to agree with these positions.
  if (DiduList()) {
    SetSignalHeader(*grid,
                    {"序号", "代码", "名称", "日期", "时间", "周期", "标号", "案例", "信息", "备注", "首次时间",
                     "最终收益", "累计收益", "每日累计收益"},
                    {{7, 200}, {8, 200}, {9, 200}, {11, 170}, {12, 95}, {13, 3000}});
  } else {
    SetSignalHeader(*grid,
                    {"序号", "代码", "名称", "日期", "时间", "周期", "标号", "信息", "备注", "首次时间", "最终收益",
                     "累计收益", "每日累计收益"},
                    {{7, 200}, {8, 200}, {10, 170}, {11, 95}, {12, 3000}});
  }
  grid->SetIniSection(GetGridStyleName());
  grid->SetOnDrawCellText([this](TDrawCellTextArgs& args) {
    // Columns before the first profit column return unhandled and are left to the grid's own
    // drawing.
    if (args.data_col < FirstProfitColumn()) return;
    args.handled = true;
    DrawProfitText(args.canvas, args.rect, args.text, args.font_color, GlobalIndicatorParams());
  });
  return grid;
}

void TFrmBWSS::SetSignalType(int type) {
  if (type == SignalType()) return;
  TFrmJG_B::SetSignalType(type);
  if (TStockGrid* grid = Grid(); grid != nullptr && DiduList()) {
    grid->SetColWidth(6, grid->GetColWidth(5));
    // max raises a narrow column to its minimum and keeps a wider one: a width of 100 becomes 172,
    // and 250 stays 250.
    grid->SetColWidth(7, std::max(grid->GetColWidth(7), 172));
    grid->SetColWidth(8, std::max(grid->GetColWidth(8), 394));
    grid->SetColWidth(9, std::max(grid->GetColWidth(9), 198));
  }
  if (OptionsReady()) {
    HideHint();
    RefillFromPicker();
  }
  SelectTypeTab();
}

void TFrmBWSS::FillGrid(int32_t) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const std::vector<RDataRecord_DYWQ_ZB> records = SelectRecords();
  ShowPeriodCounts(const_cast<TDataList_ZQKJ&>(PeriodBar()), false);
  const bool didu = DiduList();
  const int head = Types().front();
  const THintLookup hints = DataManagerHints();
  const int sort_day = spn_day_->Value();
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetRowCount(1 + static_cast<int>(records.size()));
  TProfitCells profit;
  for (size_t i = 0; i < records.size(); ++i) {
    const RDataRecord_DYWQ_ZB& r = records[i];
    const int row = static_cast<int>(i);
    SetCommonCells(*grid, row, r);
    if (r.ShowSignalValue.empty()) {
      grid->SetNumberCellC(row, 6, kCellCentre, std::to_string(r.SignalValue));
    } else {
      grid->SetTextCellC(row, 6, kCellCentre, r.ShowSignalValue);
    }
    int col = 7;
    if (didu) {
      std::string case_text, info;
      DywqCaseAndInfo(r, hints, case_text, info);
      grid->SetTextCellC(row, col++, kCellLeft, case_text);
      grid->SetTextCellC(row, col++, kCellLeft, info);
    } else if (head == 127 || head == 130) {
      grid->SetTextCellC(row, col++, kCellLeft, DywqInfoText(r, hints, TInfoFallback::kAsStored));
    } else {
      // Lists headed by 137, 140 or 147 have no info text here, but the cell is still written so
      // that col moves on and the later columns stay aligned.
      grid->SetTextCellC(row, col++, kCellLeft, std::string());
    }
    // The list's first type is passed, not the record's, since the special remarks for 140 and 147
    // belong to the whole window.
    grid->SetTextCellC(row, col++, kCellLeft, DywqRemarkText(r, head));
    grid->SetNumberCellC(row, col++, kCellCentre, HmsText(r.FirstTime));
    DywqProfitCells(r, sort_day, profit);
    grid->SetValueCellC(row, col++, kCellLeft, profit.final_value, profit.final_text);
    grid->SetValueCellC(row, col++, kCellLeft, profit.total_value, profit.total_text);
    // The text is for display, while the value is the profit of the chosen day and is what the
    // column sorts by. With day 2 and daily profits of 1.5, -0.80 and 2, that value is -0.80.
    grid->SetValueCellC(row, col, kCellLeft, profit.daily_value, profit.daily_text);
  }
  // A new sort day changes the values behind the daily cells, so an existing sort order has to be
  // applied again. Other refills keep the rows in the order just written.
  if (resort_ && grid->HasSortOrder()) {
    grid->ReSort();
  } else {
    grid->Redraw();
  }
}

// The flag applies to this one refill. It works only if RefillFromPicker reaches FillGrid before
// returning; a delayed fill would find it cleared.
void TFrmBWSS::spnDayProfitIndexChange() {
  if (!OptionsReady()) return;
  resort_ = true;
  RefillFromPicker();
  resort_ = false;
}

// Returns false without a grid or when saving throws a standard exception, which is logged with
// the path and goes no further. The click handler relies on that to put the cursor back.
bool TFrmBWSS::ExportList(const std::string& path) {
  if (Grid() == nullptr) return false;
  try {
    Grid()->SaveToTextFile(path);
    return true;
  } catch (const std::exception& e) {
    WriteLog("导出列表数据失败：" + path + " " + e.what());
    return false;
  }
}

void TFrmBWSS::btnSaveFileClick() {
  TSaveDialog dialog;
  // The pattern needs its "*." to match the files it offers.
  dialog.SetFilter("Excel文件(*.xls)|*.xls");
  dialog.SetDefaultExt("xls");
  if (!dialog.Execute() || dialog.FileName().empty()) return;
  TScreen* screen = Screen();
  const TCursor old = screen != nullptr ? screen->Cursor() : 0;
  if (screen != nullptr) screen->SetCursor(kCrHourGlass);
  (void)ExportList(dialog.FileName());
  if (screen != nullptr) screen->SetCursor(old);
}

void TFrmBWSS::DoShow() {
  TFrmDywqSignalList::DoShow();
  // The list headed by 147 offers no period choice, so its tab is hidden and the history page is
  // opened in its place.
  if (Types().front() == 147) {
    PeriodTab().SetTabVisible(false);
    Pages().SetActivePage(&HistoryTab());
  }
}

// ---- registration ------------------------------------------------------------------------------------------

void RegisterSignalRecordWindows() {
  // Each of these types is a group of its own with the same window class. The factory does not
  // pass the type on, so it has to be set on the new window.
  for (int type : {76, 80, 81, 82, 83, 84, 86, 111, 112, 113, 114, 122, 126, 132}) {
    RegisterSignalResultGroup(type, {[] { return std::make_unique<TFrmDYWQ_ZB>(TScreen::Current()); }, false});
  }
  // Registered under the first type of its tab list. TScreen::Current() is read when the factory
  // runs, not at registration.
  RegisterSignalResultGroup(85, {[] { return std::make_unique<TFrmGSS>(TScreen::Current(), GssTypes()); }, false});
  RegisterSignalResultGroup(117, {[] { return std::make_unique<TFrmGSS>(TScreen::Current(), NgssTypes()); }, false});
  // The factory captures type by value because it runs after this loop has ended; the window then
  // gets a list of that one type.
  for (int type : {127, 130, 137, 140, 147}) {
    RegisterSignalResultGroup(
        type, {[type] { return std::make_unique<TFrmBWSS>(TScreen::Current(), std::vector<int>{type}); }, false});
  }
  RegisterSignalResultGroup(123, {[] { return std::make_unique<TFrmBWSS>(TScreen::Current(), DiduTypes()); }, false});
}

}  // namespace qa::results
