/*
 * Picks stocks by indicator conditions and lists those that pass. The condition dialog turns its
 * controls into a TSelectStockConditions and starts from SelectionFromParams; StoreSelection
 * writes an accepted choice back to the global signal parameters, with the three trend boxes in a
 * static beside them. The analysis window gives the choice to a seek engine, which copies the
 * stocks' labels up front, tests one history at a time and remembers the rows that pass. Run waits
 * in the message loop for the end of the run, then fills the grid, whose codes can become the
 * caller's stock list.
 */
#include "search/SelectStockFrm.h"

#include <cstdio>

#include "chart/IndicatorParams.h"
#include "core/IndicatorBlocks.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "core/settings/ConfigFile.h"
#include "search/SeekRun.h"
#include "search/StatFormKit.h"
#include "search/StockSeek.h"
#include "views/GraphText.h"
#include "views/StockGrid.h"

namespace qa::search {

using statkit::AddButton;
using statkit::AddCheck;
using statkit::AddLabel;

// ---- the condition dialog ------------------------------------------------------------------

TEdit* TSelectStockConditionFrm::AddNumber(TWinControl& parent, const std::string& name, int x, int y) {
  // The dialog's fields keep this pointer without owning it: nothing here deletes the edit, so it
  // is usable just as long as the parent's controls are.
  TEdit& e = parent.Add<TEdit>();
  e.SetName(name);
  e.SetBounds(x, y, 36, 21);
  // Three digits cap a typed value at 999, for day counts, bounds and divergence distances alike.
  statkit::DigitsOnly(e, 3);
  return &e;
}

TSelectStockConditionFrm::TSelectStockConditionFrm(TScreen* screen) : TForm(screen) {
  SetName("SelectStockConditionFrm");
  SetCaption("指标选股条件");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(470, 400);
  // RM1 (RSI) on the left, RM2 (WMS) on the right.
  (void)AddLabel(*this, "lblRsiDays1", "RM1指标（", 16, 16, 70);
  rsi_days_ = AddNumber(*this, "yRSIDays", 86, 12);
  (void)AddLabel(*this, "lblRsiDays2", "天）", 126, 16, 30);
  (void)AddLabel(*this, "lblWmsDays1", "RM2指标（", 246, 16, 70);
  wms_days_ = AddNumber(*this, "yWMSDays", 316, 12);
  (void)AddLabel(*this, "lblWmsDays2", "天）", 356, 16, 30);
  // The Max box means "at or above", so MaxRsi is a floor for the indicator and MinRsi a ceiling,
  // the reverse of what the names suggest. The WMS pair follows the same pattern.
  max_rsi_checked_ = &AddCheck(*this, "yMaxRSIChecked", "RM1大于等于", 16, 44, 100, false);
  max_rsi_ = AddNumber(*this, "yMaxRSI", 120, 42);
  min_rsi_checked_ = &AddCheck(*this, "yMinRSIChecked", "RM1小于等于", 16, 70, 100, false);
  min_rsi_ = AddNumber(*this, "yMinRSI", 120, 68);
  max_wms_checked_ = &AddCheck(*this, "yMaxWMSChecked", "RM2大于等于", 246, 44, 100, false);
  max_wms_ = AddNumber(*this, "yMaxWMS", 350, 42);
  min_wms_checked_ = &AddCheck(*this, "yMinWMSChecked", "RM2小于等于", 246, 70, 100, false);
  min_wms_ = AddNumber(*this, "yMinWMS", 350, 68);
  down_price_zero_ = &AddCheck(*this, "yDownPriceZeroChecked", "澜岳趋势价格中下降价格等于零的股票", 16, 100, 400, false);
  sale_rsi_ = &AddCheck(*this, "ySaleRSIChecked", "澜岳主趋势为下降趋势", 16, 124, 200, false);
  buy_rsi_ = &AddCheck(*this, "yBuyRSIChecked", "澜岳主趋势为上升趋势", 246, 124, 200, false);
  for (int i = 0; i < 5; ++i) {
    // Rows start at 154, 182, 210, 238 and 266; the last edit ends at 266 + 21 = 287, just above
    // the relation panel at 296. A sixth row would run into it.
    const int y = 154 + i * 28;
    (void)AddLabel(*this, "lblDeviationRSI" + std::to_string(i + 1) + "a", "RM1指标与股价背离（", 16, y + 4, 128);
    deviation_rsi_[static_cast<size_t>(i)] = AddNumber(*this, "yDeviationRSI" + std::to_string(i + 1), 146, y);
    (void)AddLabel(*this, "lblDeviationRSI" + std::to_string(i + 1) + "b", "）", 184, y + 4, 14);
    (void)AddLabel(*this, "lblDeviationWMS" + std::to_string(i + 1) + "a", "RM2指标与股价背离（", 246, y + 4, 128);
    deviation_wms_[static_cast<size_t>(i)] = AddNumber(*this, "yDeviationWMS" + std::to_string(i + 1), 376, y);
    (void)AddLabel(*this, "lblDeviationWMS" + std::to_string(i + 1) + "b", "）", 414, y + 4, 14);
  }
  // The two radio buttons share this panel as parent. Selection reads just the "and" button and
  // SetSelection checks one button without clearing the other, so the pair must exclude each
  // other.
  TPanel& relation = Add<TPanel>();
  relation.SetName("pnlRelation");
  relation.SetCaption("");
  relation.SetBounds(16, 296, 440, 24);
  and_ = &relation.Add<TRadioButton>();
  and_->SetName("yAnd");
  and_->SetCaption("所有条件为“与(and)”");
  and_->SetBounds(0, 2, 200, 17);
  or_ = &relation.Add<TRadioButton>();
  or_->SetName("yOr");
  or_->SetCaption("所有条件为“或(or)”");
  or_->SetBounds(230, 2, 200, 17);
  or_->SetChecked(true);
  (void)AddLabel(*this, "lblNote", "注意：所有数字都可以自行设值", 16, 330, 300);
  TButton& ok = AddButton(*this, "btnOK", "确定", 296, 362);
  ok.SetDefault(true);
  ok.SetModalResult(kMrOk);
  TButton& cancel = AddButton(*this, "btnCancel", "取消", 380, 362);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  // Must stay last: SetSelection writes through the control pointers set above, which are null
  // until their controls exist. It also replaces the "or" preset.
  SetSelection(SelectionFromParams());
}

TSelectStockConditions TSelectStockConditionFrm::Selection() const {
  // The fallback applies when the text yields no number; a typed 0 is a number and stays 0. So an
  // emptied RM1 day box gives 10 while "0" gives 0. The fallbacks equal the initial values in
  // TSelectStockConditions.
  const auto value = [](const TEdit* e, int32_t def) { return statkit::IntOf(e->Text()).value_or(def); };
  TSelectStockConditions c;
  c.RsiDays = value(rsi_days_, 10);
  c.WmsDays = value(wms_days_, 10);
  c.MaxRsiChecked = max_rsi_checked_->Checked();
  c.MaxRsi = value(max_rsi_, 100);
  c.MinRsiChecked = min_rsi_checked_->Checked();
  c.MinRsi = value(min_rsi_, 0);
  c.MaxWmsChecked = max_wms_checked_->Checked();
  c.MaxWms = value(max_wms_, 100);
  c.MinWmsChecked = min_wms_checked_->Checked();
  c.MinWms = value(min_wms_, 0);
  c.DownPriceZero = down_price_zero_->Checked();
  c.SaleTrend = sale_rsi_->Checked();
  c.BuyTrend = buy_rsi_->Checked();
  for (size_t i = 0; i < 5; ++i) {
    c.DeviationRsi[i] = value(deviation_rsi_[i], 0);
    c.DeviationWms[i] = value(deviation_wms_[i], 0);
  }
  c.And = and_->Checked();
  return c;
}

// Numbers are filled in even where their box is unchecked, so a bound that is switched off keeps
// its value for the next time.
void TSelectStockConditionFrm::SetSelection(const TSelectStockConditions& c) {
  rsi_days_->SetText(std::to_string(c.RsiDays));
  wms_days_->SetText(std::to_string(c.WmsDays));
  max_rsi_checked_->SetChecked(c.MaxRsiChecked);
  max_rsi_->SetText(std::to_string(c.MaxRsi));
  min_rsi_checked_->SetChecked(c.MinRsiChecked);
  min_rsi_->SetText(std::to_string(c.MinRsi));
  max_wms_checked_->SetChecked(c.MaxWmsChecked);
  max_wms_->SetText(std::to_string(c.MaxWms));
  min_wms_checked_->SetChecked(c.MinWmsChecked);
  min_wms_->SetText(std::to_string(c.MinWms));
  down_price_zero_->SetChecked(c.DownPriceZero);
  sale_rsi_->SetChecked(c.SaleTrend);
  buy_rsi_->SetChecked(c.BuyTrend);
  for (size_t i = 0; i < 5; ++i) {
    deviation_rsi_[i]->SetText(std::to_string(c.DeviationRsi[i]));
    deviation_wms_[i]->SetText(std::to_string(c.DeviationWms[i]));
  }
  (c.And ? and_ : or_)->SetChecked(true);
}

// Carries over what TMarkingConditions takes from the selection. The three trend boxes are left
// out, so a caller of this interface does not learn of them.
TMarkingConditions TSelectStockConditionFrm::Conditions() const {
  const TSelectStockConditions c = Selection();
  TMarkingConditions m;
  m.MaxWMS = c.MaxWms;
  m.MinWMS = c.MinWms;
  m.MaxRSI = c.MaxRsi;
  m.MinRSI = c.MinRsi;
  m.RsiDays = c.RsiDays;
  m.WmsDays = c.WmsDays;
  for (size_t i = 0; i < 5; ++i) {
    m.DeviationRSI[i] = c.DeviationRsi[i];
    m.DeviationWMS[i] = c.DeviationWms[i];
  }
  m.MaxWMSChecked = c.MaxWmsChecked;
  m.MinWMSChecked = c.MinWmsChecked;
  m.MaxRSIChecked = c.MaxRsiChecked;
  m.MinRSIChecked = c.MinRsiChecked;
  m.AndRelation = c.And;
  return m;
}

namespace {
// The trend boxes are no signal parameters: kept for the session.
struct SelectTrendBoxes {
  bool down_price_zero = false, sale = false, buy = false;
};
// One instance for the whole program, made on first use with the boxes off. StoreSelection writes
// it and SelectionFromParams reads it, without a lock, so both belong on the GUI thread.
SelectTrendBoxes& LastSelectTrendBoxes() {
  static SelectTrendBoxes boxes;
  return boxes;
}
}  // namespace

TSelectStockConditions SelectionFromParams() {
  const RDataRecord_XHCS& xh = GlobalSignalParams();
  TSelectStockConditions c;
  // Day counts of zero or less, such as parameters not yet set, become 10; a stored 14 stays 14.
  // The bounds and distances below are taken as they are, since 0 is a valid value there.
  const auto days = [](int32_t v, int32_t def) { return v > 0 ? v : def; };
  c.RsiDays = days(xh.RsiDays, 10);
  c.WmsDays = days(xh.WmsDays, 10);
  c.MaxWms = xh.MaxWMS;
  c.MinWms = xh.MinWMS;
  c.MaxRsi = xh.MaxRSI;
  c.MinRsi = xh.MinRSI;
  c.MaxWmsChecked = xh.MaxWMSChecked;
  c.MinWmsChecked = xh.MinWMSChecked;
  c.MaxRsiChecked = xh.MaxRSIChecked;
  c.MinRsiChecked = xh.MinRSIChecked;
  for (size_t i = 0; i < 5; ++i) {
    c.DeviationRsi[i] = xh.DeviationRSI[i];
    c.DeviationWms[i] = xh.DeviationWMS[i];
  }
  // Any stored value other than 1 means "or"; StoreSelection writes 1 or 0 to match.
  c.And = xh.ConditionRelation == 1;
  const SelectTrendBoxes& t = LastSelectTrendBoxes();
  c.DownPriceZero = t.down_price_zero;
  c.SaleTrend = t.sale;
  c.BuyTrend = t.buy;
  return c;
}

// The counterpart of SelectionFromParams: a field added to one must be added to the other, or the
// dialog loses it between two openings.
void StoreSelection(const TSelectStockConditions& c) {
  RDataRecord_XHCS& xh = GlobalSignalParams();
  xh.RsiDays = c.RsiDays;
  xh.WmsDays = c.WmsDays;
  xh.MaxWMS = c.MaxWms;
  xh.MinWMS = c.MinWms;
  xh.MaxRSI = c.MaxRsi;
  xh.MinRSI = c.MinRsi;
  xh.MaxWMSChecked = c.MaxWmsChecked;
  xh.MinWMSChecked = c.MinWmsChecked;
  xh.MaxRSIChecked = c.MaxRsiChecked;
  xh.MinRSIChecked = c.MinRsiChecked;
  for (size_t i = 0; i < 5; ++i) {
    xh.DeviationRSI[i] = c.DeviationRsi[i];
    xh.DeviationWMS[i] = c.DeviationWms[i];
  }
  xh.ConditionRelation = c.And ? 1 : 0;
  LastSelectTrendBoxes() = {c.DownPriceZero, c.SaleTrend, c.BuyTrend};
}

// ---- the engine ------------------------------------------------------------------------------

namespace {

// Every stock of the manager; each history is loaded, tested and dropped on
// the run's worker.
class TStockSeek_SelectStock : public TStockSeek_Progress_ZCT {
 public:
  explicit TStockSeek_SelectStock(const TSelectStockConditions& c) : conditions_(c) {}
  // Copies the labels of the stocks before the run, so Test needs just an index to find its row. A
  // null stock still gets an empty row: skipping it would shift the later rows against the
  // iterator's CurrentIndex and give passing stocks the wrong name.
  std::unique_ptr<TStockIterator> CreateIterator() override {
    const TStockManager& m = GetStockManager();
    rows_.clear();
    for (int i = 0; i < m.Count(); ++i) {
      const TStock* s = m.Items(i);
      TSelectStockRow row;
      if (s != nullptr) {
        row.code = s->Code();
        row.code_text = s->CodeText();
        row.name = s->Name();
        row.price_format = std::string(s->PriceFormat());
      }
      rows_.push_back(std::move(row));
    }
    return std::make_unique<TStockManagerIterator>(m);
  }
  bool Test(TSeekStock& stock) override {
    const TStockIterator* it = Iterator();
    // Without an iterator the index is set to the row count, which the next line refuses. A
    // negative CurrentIndex is refused too, because the cast to size_t turns -1 into a huge
    // number.
    const size_t index = it != nullptr ? static_cast<size_t>(it->CurrentIndex()) : rows_.size();
    if (index >= rows_.size()) return false;
    const TDayList& days = stock.Days();
    const TSelectStockResult r = TestSelectStock(days, conditions_);
    if (!r.passes) return false;
    TSelectStockRow& row = rows_[index];
    row.w = r.w;
    row.r = r.r;
    row.has_day = !days.empty();
    // Copies the bar itself, not the pointer to it, because the row is shown after the stock's
    // history has been dropped.
    if (row.has_day) row.day = *days.back();
    passed_.push_back(index);
    return true;
  }
  // Returns copies in the order the stocks passed. Test fills passed_ during the run, so call this
  // after the run has finished.
  std::vector<TSelectStockRow> Passed() const {
    std::vector<TSelectStockRow> out;
    for (size_t i : passed_) out.push_back(rows_[i]);
    return out;
  }

 private:
  TSelectStockConditions conditions_;
  std::vector<TSelectStockRow> rows_;
  std::vector<size_t> passed_;
};

// The position of a title is the column number Fill writes to, 0 to 13. Moving or adding one means
// changing the numbers there and the "--" loop's limit of 14.
constexpr const char* kSelectStockColumns[] = {"序号",   "代码",   "名称", "日期",   "开盘价", "最高价", "最低价",
                                               "收盘价", "涨跌",   "涨跌幅", "成交量", "WMS%", "RSI",  "澜岳趋势"};
constexpr const char* kSelectFrmSection = "SelectFrm";

// Rounds for display only: 49.6 shows as "50", while the test has used the full value.
std::string ZeroDecimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

}  // namespace

// ---- the analysis window ---------------------------------------------------------------------

TSelectStockFrm::TSelectStockFrm(TScreen* screen) : TForm(screen) {
  SetName("SelectFrm");
  SetCaption("股票统计分析");
  SetBorderStyle(TFormBorderStyle::kSizeable);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(860, 480);
  TPanel& buttons = Add<TPanel>();
  buttons.SetName("pnlButtons");
  buttons.SetCaption("");
  buttons.SetBounds(0, 0, 860, 36);
  buttons.SetAlign(TAlign::kTop);
  AddButton(buttons, "btnSelect", "选择条件", 8, 6, 90).SetOnClick([this](TControl&) { btnSelectClick(); });
  AddButton(buttons, "btnText", "文本输出", 104, 6, 90).SetOnClick([this](TControl&) { btnTextClick(); });
  TButton& exit = AddButton(buttons, "btnExit", "退出", 200, 6, 90);
  exit.SetModalResult(kMrCancel);
  exit.SetCancel(true);
  AddButton(buttons, "btnRefresh", "退出（刷新主界面股票列表）", 296, 6, 200).SetOnClick([this](TControl&) {
    btnRefreshClick();
  });
  TPanel& body = Add<TPanel>();
  body.SetName("pnlGrid");
  body.SetCaption("");
  body.SetAlign(TAlign::kClient);
  grid_ = std::make_unique<TStockGrid>();
  grid_->PlaceOn(&body);
  grid_->SetAlign(TAlign::kClient);
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetHeader(std::vector<std::string>(std::begin(kSelectStockColumns), std::end(kSelectStockColumns)));
  grid_->SetIniFile(&GetSysConfig().IniFile());
  grid_->SetIniSection("指标选股");
  grid_->SetRowCount(1);
  grid_->FitColumnsToTexts();
  // The geometry of the last use.
  const TIniFile& ini = GetSysConfig().IniFile();
  // Each default is the window's present value, so a key absent from the file leaves that side as
  // set up above.
  SetBounds(ini.ReadInteger(kSelectFrmSection, "left", Left()), ini.ReadInteger(kSelectFrmSection, "top", Top()),
            ini.ReadInteger(kSelectFrmSection, "width", Width()), ini.ReadInteger(kSelectFrmSection, "height", Height()));
  const int32_t state = ini.ReadInteger(kSelectFrmSection, "WindowState", 0);
  if (state == 1 || state == 2) SetWindowState(static_cast<TWindowState>(state));
}

// Defined here, where TStockGrid is a complete type: the header only declares that class, and
// unique_ptr cannot delete an incomplete type.
TSelectStockFrm::~TSelectStockFrm() = default;

bool TSelectStockFrm::CloseQuery() {
  TIniFile& ini = GetSysConfig().IniFile();
  // Position and size are saved just in the normal state. Otherwise a maximised window would store
  // its full-screen size, and the size to return to would be lost.
  if (WindowState() == TWindowState::kNormal) {
    ini.WriteInteger(kSelectFrmSection, "top", Top());
    ini.WriteInteger(kSelectFrmSection, "left", Left());
    ini.WriteInteger(kSelectFrmSection, "width", Width());
    ini.WriteInteger(kSelectFrmSection, "height", Height());
  }
  ini.WriteInteger(kSelectFrmSection, "WindowState", static_cast<int32_t>(WindowState()));
  return TForm::CloseQuery();
}

void TSelectStockFrm::btnSelectClick() {
  TSelectStockConditionFrm dialog(Screen());
  if (!dialog.ShowModal()) return;
  const TSelectStockConditions c = dialog.Selection();
  // Stored before the run, so the dialog opens with these choices next time even if the run does
  // not start. Cancelling has already returned and changes neither parameters nor grid.
  StoreSelection(c);
  Run(c);
}

void TSelectStockFrm::Run(const TSelectStockConditions& c) {
  statkit::Hourglass busy(Screen());
  auto seek = std::make_unique<TStockSeek_SelectStock>(c);
  // The move below hands ownership to the run but leaves the object where it is, so this pointer
  // holds while run exists. That is why Passed() is read before the function ends.
  TStockSeek_SelectStock* engine = seek.get();
  if (loader_) engine->SetDayLoader(loader_);
  TSeekRun run(std::move(seek));
  bool finished = false;
  // A run that does not start leaves the previous rows in the grid. A run that ends with an error
  // is logged, and the stocks that passed up to then are still listed.
  if (!run.Start([&](std::vector<TStock*>, bool ok, const std::string& error) {
        finished = true;
        if (!ok) WriteLog("股票统计分析: " + error);
      })) {
    return;
  }
  if (MessageLoop* loop = MessageLoop::Current()) (void)loop->RunUntil([&] { return finished; });
  Fill(engine->Passed());
}

void TSelectStockFrm::Fill(const std::vector<TSelectStockRow>& rows) {
  grid_->SetStyle(GlobalIndicatorParams());
  // The extra row is the header. Three stocks give a count of 4, their cells are written with rows
  // 0 to 2, and SetCurrentRow and ListedCodes count the first stock as 1.
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const TSelectStockRow& s = rows[i];
    const int row = static_cast<int>(i);
    grid_->SetTextCell(row, 0, kCellCentre, kColorWhite, std::to_string(i + 1));
    grid_->SetValueCellC(row, 1, kCellCentre, s.code, IntCodeDisplayText(s.code, true));
    grid_->SetTextCellC(row, 2, kCellCentre, s.name);
    if (!s.has_day) {
      for (int col = 3; col < 14; ++col) grid_->SetTextCellC(row, col, kCellRight, "--");
      continue;
    }
    const RDataRecord_STK_DAY& d = s.day;
    const int32_t pc = d.base.prev_close;
    grid_->SetNumberCellC(row, 3, kCellCentre, std::to_string(d.key_date));
    const int32_t prices[4] = {d.base.open, d.base.high, d.base.low, d.base.close};
    for (int k = 0; k < 4; ++k) {
      grid_->SetNumberCell(row, 4 + k, kCellRight, GetUpDownColor(prices[k], pc),
                           FormatScaledValue(s.price_format, prices[k]));
    }
    const TColor color = GetUpDownColor(d.base.close, pc);
    // Widened to 64 bits before subtracting, so the difference of two 32-bit prices cannot
    // overflow.
    grid_->SetNumberCell(row, 8, kCellRight, color, FormatScaledValue(s.price_format, int64_t{d.base.close} - pc));
    char percent[64];
    // The guard avoids dividing by a previous close of zero: 1000 to 1050 gives "5.00", and
    // without a positive previous close the cell shows "--".
    std::snprintf(percent, sizeof percent, "%.2f", pc > 0 ? (static_cast<double>(d.base.close) - pc) / pc * 100 : 0.0);
    grid_->SetNumberCell(row, 9, kCellRight, color, pc > 0 ? std::string(percent) : std::string("--"));
    grid_->SetNumberCellC(row, 10, kCellRight, std::to_string(d.base.volume));
    grid_->SetNumberCellC(row, 11, kCellRight, ZeroDecimals(s.w));
    grid_->SetNumberCellC(row, 12, kCellRight, ZeroDecimals(s.r));
    grid_->SetNumberCellC(row, 13, kCellRight, std::to_string(d.zx[4]));
  }
  // Columns as wide as their texts (unless the user sized them): the
  // fourteen fit the window's width.
  grid_->FitColumnsToTexts();
  if (!rows.empty()) grid_->SetCurrentRow(1);
  grid_->Redraw();
}

std::vector<std::string> TSelectStockFrm::ListedCodes() const {
  std::vector<std::string> out;
  // Starts at 1 to pass over the header row, so a grid without stocks gives an empty list.
  for (int row = 1; row < grid_->GetRowCount(); ++row) out.push_back(grid_->GetRowCode(row));
  return out;
}

void TSelectStockFrm::btnTextClick() {
  TSaveDialog dialog;
  dialog.SetDefaultExt("xls");
  dialog.SetFilter("Microsoft Excel 工作薄(*.xls)|*.xls|文本文件(*.txt)|*.txt");
  if (dialog.Execute()) (void)statkit::SaveGridText(*grid_, dialog.FileName());
}

void TSelectStockFrm::btnRefreshClick() {
  // Tells this way of closing apart from 退出: the registered dialog ignores the modal result and
  // asks RefreshList() instead.
  refresh_ = true;
  SetModalResult(kMrOk);
}

void RegisterSelectStockDialogs(TSearchServices& services) {
  RegisterSearchDialog("TSelectStockFrm", [](int, TSearchResultList& list) {
    TSelectStockFrm frm(TScreen::Current());
    (void)frm.ShowModal();
    // False leaves the caller's list untouched. Past this point the list is replaced, even by an
    // empty one when no stock was listed.
    if (!frm.RefreshList()) return false;
    list.clear();
    for (const std::string& code : frm.ListedCodes()) {
      // Codes the manager cannot find are passed over, so no null pointer enters the list.
      if (TStock* s = GetStockManager().FindStockByCode(code)) list.push_back(s);
    }
    return true;
  });
  // The maker hands out the qa interface of the same name as the dialog class, so callers see
  // ShowModal and Conditions but not Selection.
  services.MakeSelectStockConditionFrm = []() -> std::unique_ptr<qa::TSelectStockConditionFrm> {
    return std::make_unique<TSelectStockConditionFrm>(TScreen::Current());
  };
}

}  // namespace qa::search
