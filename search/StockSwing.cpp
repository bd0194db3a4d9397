/*
 * Runs a swing scan over the market from a tool window and lists the outcome in a grid. Analyse
 * puts the pickers and edits into the grid object, takes dates and thresholds back from it by
 * value and gives the run two callbacks. The first tests a stock with CalcStockSwing and stores
 * its result in a shared map; the second moves that map into results_ and calls Finished, which
 * joins hits and results into the rows for Fill. Meanwhile WndProc turns progress messages into
 * bar positions. Rows leave through the export event, whose handler can read ExportMode, GetStocks
 * and PickedCode.
 */
#include "search/StockSwing.h"

#include <algorithm>
#include <utility>

#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "core/settings/ConfigFile.h"
#include "search/StatToolRun.h"
#include "search/ToolWindow.h"
#include "views/MainWindowServices.h"
#include "views/StockGrid.h"

namespace qa::search {

namespace {
// Declared ahead because the form's destructor uses the holder, which is defined at the end, after
// the class's methods.
TToolWindow<TStockSwingFrm>& StockSwingHolder();
// "100.00" and a margin.
constexpr int kSwingMinColWidth = 48;
}  // namespace

// ---- the grid ------------------------------------------------------------------------------

TStockSwingGrid::TStockSwingGrid(TWinControl* parent, TIniFile* ini)
    : grid_(std::make_unique<TStockGrid>()), ini_(ini) {
  // The integer part of a TDateTime is the day, so the cast drops the time: 45000.75 becomes
  // 45000, and start_ is then 44993. These are calendar days, so the range holds fewer trading
  // days.
  const TDateTime today = static_cast<double>(static_cast<int64_t>(Now()));
  start_ = today - 7;
  end_ = today;
  if (ini_ != nullptr) {
    t_.swing = ini_->ReadInteger(kSection, "SwingPercent", 6);
    t_.up = ini_->ReadInteger(kSection, "UpHatching", 3);
    t_.down = ini_->ReadInteger(kSection, "DownHatching", 3);
  }
  grid_->PlaceOn(parent);
  grid_->SetAlign(TAlign::kClient);
  grid_->SetStyle(GlobalIndicatorParams());
  RebuildHeader();
  grid_->SetIniFile(ini_);
  grid_->SetIniSection("SwingGrid");
}

// An exception that left a destructor would end the program, so a failed write is caught here.
// ini_ is not owned and must outlive the grid.
TStockSwingGrid::~TStockSwingGrid() {
  if (ini_ == nullptr) return;
  try {
    ini_->WriteInteger(kSection, "SwingPercent", t_.swing);
    ini_->WriteInteger(kSection, "UpHatching", t_.up);
    ini_->WriteInteger(kSection, "DownHatching", t_.down);
  } catch (const std::exception&) {
    // A settings file the system refuses keeps its old values.
  }
}

void TStockSwingGrid::SetThresholds(int32_t swing, int32_t up, int32_t down) {
  t_.swing = ClampSwingThreshold(swing);
  t_.up = ClampSwingThreshold(up);
  t_.down = ClampSwingThreshold(down);
}

// Captions 8, 10 and 12 contain the thresholds (a swing of 6 gives "振幅>6%的"), so this has to run
// again after each change of t_. The caption order must match the column numbers written in Fill.
void TStockSwingGrid::RebuildHeader() {
  const std::vector<std::string> captions = {
      "序号", "股票代码", "股票名称", "当前涨幅", "最高涨幅", "交易日数", "涨升日数", "占交易日数%",
      conv::Format("振幅>%d%%的", {t_.swing}), "占交易日数%", conv::Format("上影线>%d%%的", {t_.up}),
      "占交易日数%", conv::Format("下影线>%d%%的", {t_.down}), "占交易日数%"};
  grid_->SetHeader(captions);
  // The numbers' columns as wide as their captions (wider than the numbers
  // under them) and no wider, so that the fourteen fit the window.
  if (TDrawGridEx* g = grid_->GetGridControl()) {
    Canvas& canvas = MeasureCanvas(g->GetFont());
    // Columns 0 to 2 (number, code, name) keep their widths. The others get the caption's width in
    // the grid's own font plus 12, but at least 48.
    for (size_t col = 3; col < captions.size(); ++col) {
      grid_->SetColWidth(static_cast<int>(col), std::max(kSwingMinColWidth, canvas.TextExtent(captions[col]).cx + 12));
    }
  }
  grid_->SetRowCount(2);
  grid_->Redraw();
}

// Counts codes, not rows: row 0 is the header, and the one data row kept for an empty list has no
// code, so it must not count as a record.
int TStockSwingGrid::DataRows() const {
  int n = 0;
  for (int r = 1; r < grid_->GetRowCount(); ++r) n += !grid_->GetRowCode(r).empty();
  return n;
}

void TStockSwingGrid::Fill(const std::vector<TStockSwingRow>& rows) {
  const RDataRecord_ZBCS& style = GlobalIndicatorParams();
  grid_->SetStyle(style);
  // One data row stays even without results: 0 results give 2 rows with the header, 5 give 6.
  grid_->SetRowCount(1 + std::max<int>(1, static_cast<int>(rows.size())));
  auto change_color = [&](double v) {
    return v > 0 ? style.UpFontColor : v < 0 ? style.DownFontColor : style.LastCloseFontColor;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    const TStock& s = *rows[i].stock;
    const TStockSwingResult& r = rows[i].r;
    // RowPicked reads the stock back from this column, from the cell's value first and its text
    // second, so the code must stay in column 1.
    grid_->SetValueCell(row, 1, kCellLeft, style.GridContentColor, s.Code(), IntCodeDisplayText(s.Code(), true));
    grid_->SetTextCell(row, 2, kCellLeft, style.GridContentColor, s.Name());
    // The result holds fractions and the grid shows percent: 0.0523 is listed as 5.23.
    grid_->SetNumberCell(row, 3, kCellRight, change_color(r.interval_change),
                         conv::Format("%.2f", {r.interval_change * 100}));
    grid_->SetNumberCell(row, 4, kCellRight, change_color(r.highest_rise),
                         conv::Format("%.2f", {r.highest_rise * 100}));
    grid_->SetNumberCell(row, 5, kCellRight, style.ContentFontColor2, std::to_string(r.bars));
    // Same order as the header's last eight captions. Count k goes to column 6 + 2k and its share
    // to 7 + 2k, so k = 3 (lower shadows) fills 12 and 13. With 3 of 8 bars the share is 37.50.
    // bars is at least 1 here, because CalcStockSwing fails on a range without bars.
    const int32_t counts[4] = {r.rise_days, r.swing_days, r.up_days, r.down_days};
    for (int k = 0; k < 4; ++k) {
      const TColor color = k == 3 ? style.DownFontColor : style.UpFontColor;
      grid_->SetNumberCell(row, 6 + 2 * k, kCellRight, color, std::to_string(counts[k]));
      grid_->SetNumberCell(row, 7 + 2 * k, kCellRight, color,
                           conv::Format("%.2f", {static_cast<double>(counts[k]) / r.bars * 100}));
    }
  }
  grid_->Redraw();
}

// ---- the window --------------------------------------------------------------------------------

namespace {

// The offsets in the three helpers put all controls on one middle line of the 38 high panel: a
// label at 12 + 7 = 19, an edit at 8 + 10.5 and a button at 6 + 12.5, both 18.5.
TLabel& SwingLabel(TWinControl& parent, const std::string& caption, int x, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetCaption(caption);
  l.SetBounds(x, 12, w, 14);
  return l;
}

TEdit& SwingEdit(TWinControl& parent, const std::string& name, int x) {
  TEdit& e = parent.Add<TEdit>();
  e.SetName(name);
  e.SetBounds(x, 8, 32, 21);
  return e;
}

TButton& SwingButton(TWinControl& parent, const std::string& name, const std::string& caption, int x, int w) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetBounds(x, 6, w, 25);
  return b;
}

}  // namespace

// run_ exists before Build, since the handlers set there reach it through Running, Analyse and
// Stop.
TStockSwingFrm::TStockSwingFrm(TScreen* screen) : TForm(screen), run_(std::make_unique<TStatToolRun>()) { Build(); }

TStockSwingFrm::~TStockSwingFrm() {
  StockSwingHolder().Forget(this);
  // The run goes first, while results_ and the controls its callbacks use still exist; left to
  // member order, results_ would be destroyed before it. Freeing the grid object then writes the
  // thresholds.
  run_.reset();
  grid_.reset();
}

void TStockSwingFrm::Build() {
  SetName("StockSwingFrm");
  SetCaption("股票振幅分析表");
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(980, 560);
  tools_ = &Add<TPanel>();
  tools_->SetName("pnlTools");
  tools_->SetAlign(TAlign::kTop);
  tools_->SetHeight(38);
  (void)SwingLabel(*tools_, "交易日区间", 8, 64);
  start_ = &tools_->Add<TDateTimePicker>();
  start_->SetName("dtpStart");
  start_->SetBounds(76, 8, 100, 21);
  (void)SwingLabel(*tools_, "至", 182, 14);
  end_ = &tools_->Add<TDateTimePicker>();
  end_->SetName("dtpEnd");
  end_->SetBounds(200, 8, 100, 21);
  (void)SwingLabel(*tools_, "统计数据：", 310, 60);
  (void)SwingLabel(*tools_, "振幅>", 372, 34);
  swing_ = &SwingEdit(*tools_, "edtSwing", 406);
  (void)SwingLabel(*tools_, "%", 440, 12);
  (void)SwingLabel(*tools_, "上影>", 456, 34);
  up_ = &SwingEdit(*tools_, "edtUp", 490);
  (void)SwingLabel(*tools_, "%", 524, 12);
  (void)SwingLabel(*tools_, "下影>", 540, 34);
  down_ = &SwingEdit(*tools_, "edtDown", 574);
  (void)SwingLabel(*tools_, "%", 608, 12);
  analyse_ = &SwingButton(*tools_, "btnAnalyse", "分析", 626, 56);
  analyse_->SetOnClick([this](TControl&) { (void)Analyse(); });
  // Shown while the pass runs, in the place of "分析".
  stop_ = &SwingButton(*tools_, "btnStop", "停止", 626, 56);
  stop_->SetVisible(false);
  stop_->SetOnClick([this](TControl&) { Stop(); });
  TButton& to_main = SwingButton(*tools_, "btnToMain", "输出到主窗口", 688, 96);
  to_main.SetOnClick([this](TControl&) { FireExport(2, true); });
  TButton& to_plate = SwingButton(*tools_, "btnToPlate", "输出到板块", 790, 84);
  // Hidden, and it starts at the same x = 790 as the close button, so showing it means moving one
  // of them.
  to_plate.SetVisible(false);
  to_plate.SetOnClick([this](TControl&) { FireExport(1, true); });
  TButton& close = SwingButton(*tools_, "btnClose", "关闭", 790, 56);
  close.SetOnClick([this](TControl&) {
    // Closing this way must not look like an export to whoever reads ExportMode afterwards.
    mode_ = 0;
    Close();
  });
  status_ = &Add<TStatusBar>();
  status_->SetName("StatusBar1");
  status_->SetAlign(TAlign::kBottom);
  status_->AddPanel("", 300);
  status_->AddPanel("", 300);
  progress_ = &Add<TProgressBar>();
  progress_->SetName("pbStock");
  progress_->SetAlign(TAlign::kBottom);
  progress_->SetHeight(16);
  progress_->SetVisible(false);
  TPanel& body = Add<TPanel>();
  body.SetName("pnlGrid");
  body.SetAlign(TAlign::kClient);
  grid_ = std::make_unique<TStockSwingGrid>(&body, &GetSysConfig().IniFile());
  grid_->Grid().SetOnStockSelected([this](TStockGrid&, const std::string&) { RowPicked(grid_->Grid().SelectedRow()); });
  SetOnCloseQuery([this](TCustomForm&, bool& can_close) {
    // Closing ends a pass still going; its rows are dropped.
    if (Running()) run_->Cancel();
    can_close = true;
  });
}

void TStockSwingFrm::SetDayLoader(TSeekDayLoader loader) { run_->SetDayLoader(std::move(loader)); }

void TStockSwingFrm::DoShow() {
  TForm::DoShow();
  // While a pass runs, the inputs and the grid stay as they are; Finished will fill them in.
  if (Running()) return;
  mode_ = 0;
  grid_->RebuildHeader();
  start_->SetDateTime(grid_->StartDate());
  end_->SetDateTime(grid_->EndDate());
  swing_->SetText(std::to_string(grid_->Thresholds().swing));
  up_->SetText(std::to_string(grid_->Thresholds().up));
  down_->SetText(std::to_string(grid_->Thresholds().down));
  status_->SetPanelText(0, conv::Format("符合条件记录数：%d", {grid_->DataRows()}));
}

void TStockSwingFrm::TakeInputs() {
  // The order of the dates is not checked. A start after the end gives every stock an empty range,
  // and the pass lists nothing.
  grid_->SetDates(start_->DateTime(), end_->DateTime());
  const TStockSwingThresholds& t = grid_->Thresholds();
  // Text that is no integer, or one beyond 32 bits, keeps the current threshold; a number outside
  // 1..100 is then set to 0 by SetThresholds. So with 6 in force "abc" stays 6, while "150"
  // becomes 0. The edits are rewritten below to show the values really used.
  auto value = [](TEdit* e, int32_t current) {
    const auto v = conv::TryStrToInt64(std::string(Trim(e->Text())));
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int32_t>(*v) : current;
  };
  grid_->SetThresholds(value(swing_, t.swing), value(up_, t.up), value(down_, t.down));
  swing_->SetText(std::to_string(grid_->Thresholds().swing));
  up_->SetText(std::to_string(grid_->Thresholds().up));
  down_->SetText(std::to_string(grid_->Thresholds().down));
  grid_->RebuildHeader();
}

bool TStockSwingFrm::Running() const { return run_->Running(); }

void TStockSwingFrm::Stop() { run_->RequestStop(); }

bool TStockSwingFrm::Analyse() {
  if (Running()) return false;
  TakeInputs();
  results_.clear();
  const int32_t start = conv::DateToYmd(grid_->StartDate());
  const int32_t end = conv::DateToYmd(grid_->EndDate());
  // A copy, as the test runs on the worker thread and must not read the grid object, which belongs
  // to the GUI thread.
  const TStockSwingThresholds t = grid_->Thresholds();
  // Written by the worker, one stock at a time, and read after the pass.
  auto found = std::make_shared<std::map<TStock*, TStockSwingResult>>();
  progress_->SetRange(0, GetStockManager().Count());
  progress_->SetPosition(0);
  progress_->SetVisible(true);
  const bool started = run_->Start(
      Handle(),
      [found, start, end, t](TSeekStock& stock) {
        TStockSwingResult r;
        // A stock without a bar in the range is no hit and gets no map entry. The manager's stock
        // serves only as a key here and is not read on this thread.
        if (!CalcStockSwing(stock.Days(), start, end, t, r)) return false;
        (*found)[stock.Stock()] = r;
        return true;
      },
      [this, found](std::vector<TStock*> hits, bool, bool) {
        // Must come before Finished, which looks up each hit in results_.
        results_ = std::move(*found);
        Finished(std::move(hits));
      });
  // Cursor and buttons change only after a successful start, so a refused one has just the bar to
  // hide.
  if (!started) {
    progress_->SetVisible(false);
    return false;
  }
  if (TScreen* s = Screen()) s->SetCursor(kCrHourGlass);
  analyse_->SetVisible(false);
  stop_->SetVisible(true);
  return true;
}

void TStockSwingFrm::Finished(std::vector<TStock*> hits) {
  std::vector<TStockSwingRow> rows;
  rows.reserve(hits.size());
  for (TStock* s : hits) {
    // Only stocks with a code of their own: the other markets' entries
    // (Hong Kong, US, global indexes) have none to list or hand over.
    if (s->Code() <= 0) continue;
    // The run hands over only stocks, so the figures are joined by pointer; a hit without figures
    // is left out. The rows keep the order of the hits.
    const auto it = results_.find(s);
    if (it != results_.end()) rows.push_back({s, it->second});
  }
  grid_->Fill(rows);
  // Counts the rows listed, which can be fewer than the hits.
  status_->SetPanelText(0, conv::Format("符合条件记录数：%d", {static_cast<int>(rows.size())}));
  progress_->SetVisible(false);
  stop_->SetVisible(false);
  analyse_->SetVisible(true);
  if (TScreen* s = Screen()) s->SetCursor(kCrDefault);
}

int64_t TStockSwingFrm::WndProc(Message& m) {
  if (m.msg == kWmSeekProgress) {
    progress_->SetPosition(static_cast<int>(m.lparam));
    // The answer goes back to the sender as the message's result, and a value below 0 ends the run
    // after the stock in hand. Passing this message on to TForm would lose the stop request.
    return run_->ProgressAnswer(m.lparam);
  }
  return TForm::WndProc(m);
}

// Reads the codes from the grid instead of results_, so the list follows the rows as they stand
// there. Codes the manager does not find are skipped.
void TStockSwingFrm::GetStocks(std::vector<TStock*>& list) const {
  list.clear();
  TStockGrid& g = grid_->Grid();
  for (int r = 1; r < g.GetRowCount(); ++r) {
    const std::string code = g.GetRowCode(r);
    if (code.empty()) continue;
    if (TStock* s = GetStockManager().FindStockByCode(code)) list.push_back(s);
  }
}

// mode_ is set before the event so that the handler can read it, and the window closes only after
// the handler returns. With no data rows the event is skipped, but the window still closes.
void TStockSwingFrm::FireExport(int mode, bool close) {
  mode_ = mode;
  if (on_export_ && grid_->DataRows() > 0) on_export_(*this);
  if (close) {
    if (Modal()) {
      SetModalResult(mode == 2 ? kMrOk : kMrCancel);
    } else {
      Close();
    }
  }
}

// Leaves the window open, unlike the export buttons. A cell value below 1 falls back to the cell's
// text, and a row without a usable code changes nothing.
void TStockSwingFrm::RowPicked(int grid_row) {
  const TCellData* cell = grid_->Grid().GetCellData(grid_row, 1);
  if (cell == nullptr) return;
  const int32_t code =
      cell->Value >= 1 ? static_cast<int32_t>(cell->Value) : conv::StrToIntDef(std::string(Trim(cell->Text)), 0);
  if (code <= 0) return;
  // Padded to six digits: code 600 becomes "000600".
  picked_code_ = conv::Format("%.6d", {code});
  mode_ = 3;
  if (on_export_ && grid_->DataRows() > 0) on_export_(*this);
}

namespace {
TToolWindow<TStockSwingFrm>& StockSwingHolder() {
  // Built on the first call, so no form holder exists until something asks for it.
  static TToolWindow<TStockSwingFrm> holder;
  return holder;
}
}  // namespace

TStockSwingFrm& GetStockSwingFrm() { return StockSwingHolder().Get(); }
void FreeStockSwingFrm() { StockSwingHolder().Free(); }

}  // namespace qa::search
