/*
 * Builds the statistics window and drives the calculation behind its buttons. A stock's history
 * comes through loader_ into a day list, BuildDayStates turns that into work_, and
 * AccumulateStateStats adds work_ to stats_. Single calculation fills the day grid and leaves
 * work_ for the statistics button, while the batch goes through the stock manager and does both
 * steps for each stock. The statistics grid is written from stats_, and the export writes that
 * grid, not stats_ itself.
 */
#include "search/AverageStatFrm.h"

#include <stdexcept>

#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "views/GraphText.h"
#include "views/StockGrid.h"

namespace qa::search {
namespace {

constexpr const char* kAverageStatSection = "StatFrm";

// Searches depth first and returns the first edit of that name, or null. The recursion is needed
// because the edits sit inside the tool panel, not directly on the form.
TEdit* AverageStatFindEdit(const TWinControl& parent, const std::string& name) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (auto* e = dynamic_cast<TEdit*>(c); e != nullptr && e->Name() == name) return e;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (TEdit* found = AverageStatFindEdit(*w, name)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// ini_ has to be set before Build runs, since Build reads the saved geometry through it. The
// loader reads local files until SetDayLoader replaces it.
TAverageStatFrm::TAverageStatFrm(TScreen* screen)
    : TForm(screen), ini_(&GetSysConfig().IniFile()), loader_(&LoadSeekDaysFromFiles) {
  Build();
}

// Defined here because the header only forward-declares TStockGrid, and the unique_ptr members
// need the complete type to delete it.
TAverageStatFrm::~TAverageStatFrm() = default;

// Throws instead of returning null, so the names passed in must match those Build gives its edits.
TEdit& TAverageStatFrm::Field(const std::string& name) const {
  if (TEdit* e = AverageStatFindEdit(*this, name)) return *e;
  throw std::out_of_range("TAverageStatFrm has no edit " + name);
}

void TAverageStatFrm::Build() {
  SetName("AverageStatFrm");
  SetCaption("均线统计");
  SetPosition(TPosition::kMainFormCenter);
  SetBounds(ini_->ReadInteger(kAverageStatSection, "left", 100), ini_->ReadInteger(kAverageStatSection, "top", 80),
            ini_->ReadInteger(kAverageStatSection, "width", 1000),
            ini_->ReadInteger(kAverageStatSection, "height", 640));
  // 2 is the stored number for a maximized window; any other value leaves the window state alone.
  // The bounds are set first, so they are the ones taken from the last normal state.
  if (ini_->ReadInteger(kAverageStatSection, "WindowState", 0) == 2) SetWindowState(TWindowState::kMaximized);
  TPanel& tools = Add<TPanel>();
  tools.SetName("pnlTools");
  tools.SetAlign(TAlign::kTop);
  tools.SetHeight(36);
  auto edit = [&tools](const std::string& name, const std::string& text, int x, int w) -> TEdit& {
    TEdit& e = tools.Add<TEdit>();
    e.SetName(name);
    e.SetText(text);
    e.SetBounds(x, 8, w, 21);
    return e;
  };
  (void)edit("Edit1", "600069", 8, 70);
  (void)edit("Edit2", "10", 84, 40);
  (void)edit("yDay1", "3", 130, 30);
  (void)edit("yDay2", "4", 164, 30);
  (void)edit("yDay3", "5", 198, 30);
  struct ButtonRow {
    const char* name;
    const char* caption;
    std::function<void()> run;
  };
  // The captions and handlers stand in one table, and the loop below places the buttons from left
  // to right, 78 pixels apart.
  const ButtonRow buttons[] = {
      {"yCalculate", "计算", [this] { (void)CalculateClick(); }},
      {"yStat", "统计", [this] { StatClick(); }},
      {"yMultiStat", "批量统计", [this] { (void)MultiStatClick(); }},
      {"yExport", "输出",
       [this] {
         TSaveDialog dialog;
         // A cancelled dialog writes nothing.
         if (dialog.Execute()) (void)ExportTo(dialog.FileName());
       }},
  };
  int x = 240;
  for (const ButtonRow& b : buttons) {
    TButton& button = tools.Add<TButton>();
    button.SetName(b.name);
    button.SetCaption(b.caption);
    button.SetBounds(x, 6, 72, 25);
    // The handler takes its own copy of the function, because the table is gone once Build
    // returns.
    button.SetOnClick([run = b.run](TControl&) { run(); });
    x += 78;
  }
  TPanel& panel = Add<TPanel>();
  panel.SetName("Panel1");
  panel.SetAlign(TAlign::kClient);
  TPanel& lower = panel.Add<TPanel>();
  lower.SetName("pnlStat");
  lower.SetAlign(TAlign::kBottom);
  lower.SetHeight(240);
  TPanel& upper = panel.Add<TPanel>();
  upper.SetName("pnlDays");
  upper.SetAlign(TAlign::kClient);
  day_grid_ = std::make_unique<TStockGrid>();
  day_grid_->PlaceOn(&upper);
  day_grid_->SetAlign(TAlign::kClient);
  day_grid_->SetStyle(GlobalIndicatorParams());
  // The row's eighteen values, in its order: name before code, the three
  // averages before the state codes.
  day_grid_->SetHeader({"名称", "代码", "日期", "开盘价", "最高价", "最低价", "收盘价", "涨跌", "涨跌幅", "成交量",
                        "均线1", "均线2", "均线3", "基本状态", "复合状态1", "复合状态2", "5-涨幅", "5-跌幅"});
  day_grid_->RowNumbers = false;
  day_grid_->SetRowCount(1);
  stat_grid_ = std::make_unique<TStockGrid>();
  stat_grid_->PlaceOn(&lower);
  stat_grid_->SetAlign(TAlign::kClient);
  stat_grid_->SetStyle(GlobalIndicatorParams());
  // ShowStateStats writes by column number in this order: the code, six rise buckets, six fall
  // buckets, then the two totals. A column moved here has to move there too.
  stat_grid_->SetHeader({"状态码", "涨0-2%", "涨2-3%", "涨3-5%", "涨5-10%", "涨10-20%", "涨20%以上", "跌0-2%",
                         "跌2-3%", "跌3-5%", "跌5-10%", "跌10-20%", "跌20%以上", "涨总数", "跌总数"});
  stat_grid_->RowNumbers = false;
  stat_grid_->SetRowCount(1);
  // The geometry is stored on closing, whichever way the window is closed.
  SetOnClose([this](TCustomForm&, TCloseAction&) { SaveGeometry(); });
}

void TAverageStatFrm::SaveGeometry() {
  try {
    ini_->WriteInteger(kAverageStatSection, "WindowState", static_cast<int32_t>(WindowState()));
    // Bounds are stored only in the normal state; otherwise the size of a maximized window would
    // replace the one to restore.
    if (WindowState() == TWindowState::kNormal) {
      ini_->WriteInteger(kAverageStatSection, "top", Top());
      ini_->WriteInteger(kAverageStatSection, "left", Left());
      ini_->WriteInteger(kAverageStatSection, "width", Width());
      ini_->WriteInteger(kAverageStatSection, "height", Height());
    }
  } catch (const std::exception&) {
    // A settings file the system refuses keeps the old geometry.
  }
}

// Success is judged by the list alone: the loader's own result is ignored, and the list is emptied
// first so that no days of an earlier stock remain.
bool TAverageStatFrm::LoadDays(TStock& stock, TDayList& days) const {
  TSeekStockId id;
  id.code = stock.Code();
  id.code_text = stock.CodeText();
  id.market_group = stock.MarketGroup();
  days.clear();
  (void)loader_(id, days);
  return !days.empty();
}

// False means only that the code is unknown. A known stock without history returns true, with
// work_ emptied so that the statistics button cannot count the previous stock again.
bool TAverageStatFrm::CalculateClick() {
  TStock* stock = GetStockManager().FindStockByCode(std::string(Trim(Field("Edit1").Text())));
  if (stock == nullptr) return false;
  TDayList days;
  if (!LoadDays(*stock, days)) {
    work_.clear();
    return true;
  }
  // The periods are fixed here; the three yDay edits serve the batch alone.
  work_ = BuildDayStates(days, {3, 4, 5});
  const RDataRecord_ZBCS& style = GlobalIndicatorParams();
  // The number of decimals depends on the code, so the format is fetched once for the stock and
  // used for its prices and its change.
  const std::string format(PriceFormatOfCode(stock->Code()));
  for (const TAverageStatDay& w : work_) {
    const int row = day_grid_->AddRow() - 1;
    const RBaseSection& b = w.day.base;
    day_grid_->SetTextCell(row, 0, kCellLeft, style.GridContentColor, stock->Name());
    day_grid_->SetTextCell(row, 1, kCellLeft, style.GridContentColor, IntCodeDisplayText(stock->Code(), true));
    day_grid_->SetNumberCell(row, 2, kCellRight, style.GridContentColor, std::to_string(w.day.key_date));
    // Prices are integers in thousandths: 10250 is shown as 10.25 in a two-decimal format. Each is
    // coloured against the previous close, not against the open.
    const int32_t prices[4] = {b.open, b.high, b.low, b.close};
    for (int k = 0; k < 4; ++k) {
      day_grid_->SetNumberCell(row, 3 + k, kCellRight, GetUpDownColor(style, prices[k], b.prev_close),
                               conv::Format(format, {prices[k] / 1000.0}));
    }
    const TColor change_color = GetUpDownColor(style, b.close, b.prev_close);
    day_grid_->SetNumberCell(row, 7, kCellRight, change_color, conv::Format(format, {(b.close - b.prev_close) / 1000.0}));
    day_grid_->SetNumberCell(
        row, 8, kCellRight, change_color,
        b.prev_close > 0 ? conv::Format("%.2f", {static_cast<double>(b.close - b.prev_close) / b.prev_close * 100})
                         : std::string());
    day_grid_->SetNumberCell(row, 9, kCellRight, style.GridContentColor, std::to_string(b.volume));
    for (int k = 0; k < 3; ++k) {
      day_grid_->SetNumberCell(row, 10 + k, kCellRight, style.GridContentColor,
                               conv::Format("%.2f", {w.ma[k] / 1000}));
    }
    day_grid_->SetNumberCell(row, 13, kCellRight, style.GridContentColor, std::to_string(w.state));
    day_grid_->SetNumberCell(row, 14, kCellRight, style.GridContentColor, std::to_string(w.state2));
    day_grid_->SetNumberCell(row, 15, kCellRight, style.GridContentColor, std::to_string(w.state3));
    day_grid_->SetNumberCell(row, 16, kCellRight, style.UpFontColor, conv::Format("%.2f", {w.rise}));
    day_grid_->SetNumberCell(row, 17, kCellRight, style.DownFontColor, conv::Format("%.2f", {w.fall}));
  }
  day_grid_->Redraw();
  return true;
}

// Works on whatever work_ holds: the stock last calculated, or the last one loaded by the batch.
// The counts add to those already in stats_.
void TAverageStatFrm::StatClick() {
  AccumulateStateStats(work_, stats_);
  ShowStateStats();
}

bool TAverageStatFrm::MultiStatClick() {
  int32_t periods[3] = {};
  // All three periods are checked before the first stock is loaded, so a bad one leaves work_ and
  // stats_ unchanged.
  for (int k = 0; k < 3; ++k) {
    const std::string name = "yDay" + std::to_string(k + 1);
    const auto v = conv::TryStrToInt64(std::string(Trim(Field(name).Text())));
    // Parsed as 64 bits and held to 1..100000, so the narrowing cast below cannot lose digits.
    if (!v || *v < 1 || *v > 100000) {
      // A period that is no integer stops the batch with a box, not a crash.
      (void)MessageBox("'" + Field(name).Text() + "' is not a valid integer value", "均线统计", kMbOk | kMbIconError);
      return false;
    }
    periods[k] = static_cast<int32_t>(*v);
  }
  // Text that is no number means 100 stocks. A typed 0 or less is taken as it is: the loop adds
  // nothing and the grid is still refreshed.
  const int32_t n = conv::StrToIntDef(std::string(Trim(Field("Edit2").Text())), 100);
  TStockManager& m = GetStockManager();
  // n stocks from the first (fewer when the market has fewer).
  for (int32_t i = 0; i < n && i < m.Count(); ++i) {
    TStock* stock = m.Items(i);
    TDayList days;
    // A skipped stock still uses up its place: with 10 typed and two stocks lacking history, eight
    // are counted.
    if (stock == nullptr || !LoadDays(*stock, days)) continue;
    work_ = BuildDayStates(days, periods);
    // stats_ keeps growing over the loop while work_ is replaced, so only one stock's days are in
    // memory at a time.
    AccumulateStateStats(work_, stats_);
  }
  ShowStateStats();
  return true;
}

// Rows come out in ascending code order because stats_ is kept sorted.
void TAverageStatFrm::ShowStateStats() {
  const RDataRecord_ZBCS& style = GlobalIndicatorParams();
  for (const TAverageStatRecord& r : stats_) {
    const int row = stat_grid_->AddRow() - 1;
    auto cell = [&](int col, int32_t v) {
      stat_grid_->SetNumberCell(row, col, kCellRight, style.GridContentColor, std::to_string(v));
    };
    cell(0, r.code);
    // Rise buckets take columns 1 to 6 and fall buckets 7 to 12, leaving 13 and 14 for the totals.
    for (int k = 0; k < 6; ++k) cell(1 + k, r.rise[static_cast<size_t>(k)]);
    for (int k = 0; k < 6; ++k) cell(7 + k, r.fall[static_cast<size_t>(k)]);
    cell(13, r.rise_count);
    cell(14, r.fall_count);
  }
  stat_grid_->Redraw();
}

// A write failure ends here with a message box and false; it does not reach the button handler as
// an exception.
bool TAverageStatFrm::ExportTo(const std::string& path) {
  try {
    stat_grid_->SaveToTextFile(path);
  } catch (const std::exception& e) {
    (void)MessageBox(e.what(), "均线统计", kMbOk | kMbIconError);
    return false;
  }
  return true;
}

}  // namespace qa::search
