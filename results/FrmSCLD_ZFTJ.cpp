/*
 * Lists the market-radar records held by the data manager, with their catch counts and change
 * percents, in a window made on first use. Tab changes, showing the window and the radar message
 * all lead to Fill, which takes a snapshot of the cache, reduces it to the records from a given
 * time on, sorts them, counts catches and writes the cells. The fill path sends no radar request:
 * the update button does that, and a later window message triggers the refill. The constructor
 * must finish before a fill can run, because it makes the grid last.
 */
#include "results/FrmSCLD_ZFTJ.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/StockCode.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/PickProtocols.h"
#include "quote/RecordHelpers.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "results/ResultLaunchers.h"
#include "results/ResultMainSide.h"
#include "views/StockGrid.h"
#include "views/TabSet.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmSCLD_ZFTJ>& RadarStatHolder() {
  static TSingleWindow<TFrmSCLD_ZFTJ> holder;
  return holder;
}

constexpr const char* kRadarStatColumns[] = {"序号", "代码", "名称", "次数", "时间",
                                             "价格", "涨幅", "5分钟涨幅", "最大涨幅"};
// Index into kRadarStatColumns counted from 0, so it must move with the column order; Fill uses it
// both for the cell and for the sort mark.
constexpr int kRadarColFiveMinutes = 7;

// The grid of the radar statistics: rows arrive sorted, and the grid keeps
// the sort it was given without sorting again.
class RadarStatGrid final : public TStockGrid {
 public:
  // Sets the sort state alone and moves no rows, so the caller must already have them in this
  // order.
  void MarkSorted(int col, uint8_t direction) {
    sort_column_ = col;
    sort_direction_ = direction;
  }
};

std::vector<RDataRecords_SCLD> RadarStatRecords() {
  return DataManager().GetStockData_SCLD()->List().SaveToArray();
}

}  // namespace

// The floats lie one after another in the raw bytes, so which = 2 reads bytes 8 to 11. memcpy
// avoids an unaligned float access, and the clamp keeps a bad index inside the four values: 7
// reads value 3.
float RadarPrice(const RDataRecords_SCLD& r, int which) {
  float v = 0;
  std::memcpy(&v, r.data + 4 * std::clamp(which, 0, 3), 4);
  return v;
}

void SetRadarPrice(RDataRecords_SCLD& r, int which, float value) {
  std::memcpy(r.data + 4 * std::clamp(which, 0, 3), &value, 4);
}

// The result runs parallel to kept: entry i belongs to kept[i], so kept must not be reordered
// between this call and the use of the counts.
std::vector<int> RadarCatchCounts(const std::vector<RDataRecords_SCLD>& all,
                                  const std::vector<RDataRecords_SCLD>& kept) {
  std::unordered_map<int32_t, std::vector<double>> times;
  times.reserve(kept.size());
  // Packed records: the fields are copied out before use as keys.
  for (const RDataRecords_SCLD& r : all) {
    const int32_t code = r.code;
    const double time = r.date_time;
    times[code].push_back(time);
  }
  // upper_bound below needs ascending times, and the records of all may come in any order.
  for (auto& [code, list] : times) std::sort(list.begin(), list.end());
  std::vector<int> out;
  out.reserve(kept.size());
  for (const RDataRecords_SCLD& r : kept) {
    const int32_t code = r.code;
    const auto it = times.find(code);
    // upper_bound finds the first time later than the record's own, so its distance from the start
    // counts the earlier and equal ones. With times 9:31, 9:40, 9:40 and 9:55, a record of 9:40
    // gets 3. The braces make a copy of the packed field, because upper_bound takes its value by
    // reference.
    out.push_back(it == times.end()
                      ? 0
                      : static_cast<int>(std::upper_bound(it->second.begin(), it->second.end(), double{r.date_time}) -
                                         it->second.begin()));
  }
  return out;
}

TFrmSCLD_ZFTJ::TFrmSCLD_ZFTJ(TScreen* screen) : TForm(screen) {
  SetName("FrmSCLD_ZFTJ");
  SetCaption("市场雷达（涨幅统计）");
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(571, 298);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);

  TPanel& bottom = Add<TPanel>();
  bottom.SetName("pnlButton");
  bottom.SetCaption("");
  bottom.SetBevelOuter(TBevelCut::kNone);
  bottom.SetBounds(0, 0, Width(), 34);
  bottom.SetAlign(TAlign::kBottom);
  TLabel& description = bottom.Add<TLabel>();
  description.SetName("Label1");
  description.SetCaption("通过市场雷达，全面统计股票涨幅。");
  description.SetBounds(6, 10, 260, 14);
  struct ButtonRow {
    const char* name;
    const char* caption;
    int x;
  };
  for (const ButtonRow& b : {ButtonRow{"btnUpdate", "更新数据", 300}, ButtonRow{"btnSave", "保存数据", 390},
                             ButtonRow{"btClose", "关 闭", 480}}) {
    TButton& button = bottom.Add<TButton>();
    button.SetName(b.name);
    button.SetCaption(b.caption);
    button.SetBounds(b.x, 5, 82, 25);
    // The handler outlives the loop's button table, so it captures its own copy of the name.
    const std::string name = b.name;
    button.SetOnClick([this, name](TControl&) {
      if (name == "btnUpdate") {
        (void)btnUpdateClick();
      } else if (name == "btnSave") {
        (void)btnSaveClick();
      } else {
        Close();
      }
    });
  }

  tabs_ = &Add<TTabSetEx>();
  tabs_->SetName("tsKind");
  tabs_->SetPainter(kTabPainterDB);
  tabs_->SetBounds(0, 0, Width(), 22);
  tabs_->SetAlign(TAlign::kTop);
  tabs_->TabHeight = 20;
  tabs_->Slant = 6;
  tabs_->Offset = 2;
  tabs_->Tabs() = {"最新", "全部"};
  // The handler writes through grid_, which is still null here and is set at the end of the
  // constructor; a tab change must not be raised before that.
  tabs_->SetOnChange([this](TTabSetEx&) { FillByTab(); });

  TPanel& panel1 = Add<TPanel>();
  panel1.SetName("Panel1");
  panel1.SetCaption("");
  panel1.SetBevelOuter(TBevelCut::kNone);
  panel1.SetAlign(TAlign::kClient);
  auto grid = std::make_unique<RadarStatGrid>();
  grid->PlaceOn(&panel1);
  grid->SetAlign(TAlign::kClient);
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetHeader(std::vector<std::string>(std::begin(kRadarStatColumns), std::end(kRadarStatColumns)));
  grid->SetIniFile(&GetSysConfig().IniFile());
  grid->SetIniSection("StockGrid_SCLD_ZFTJ");
  grid->SetOnStockSelected([](TStockGrid&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
  grid_ = std::move(grid);
}

TFrmSCLD_ZFTJ::~TFrmSCLD_ZFTJ() {
  // The hook runs while the grid still exists, so it can still use Grid(); after the reset that
  // reference would be invalid.
  if (on_destroyed_) on_destroyed_();
  grid_.reset();
}

// Time 0 takes in the whole day. Both the rows and the counts come from one snapshot, so they
// agree with each other.
void TFrmSCLD_ZFTJ::Fill(double time) {
  const std::vector<RDataRecords_SCLD> all = RadarStatRecords();
  std::vector<RDataRecords_SCLD> kept = LatestScldSince(all, time);
  // Both prices go in as stored thousandths, as a percentage needs no common scaling; the shown
  // price further down is divided by 1000.
  const auto change = [](const RDataRecords_SCLD& r, int which) {
    return ChangePercentOf(RadarPrice(r, which), RadarPrice(r, 0));
  };
  // By 5分钟涨幅, highest first; equal values by code, so every fill gives
  // the same order.
  std::stable_sort(kept.begin(), kept.end(), [&](const RDataRecords_SCLD& a, const RDataRecords_SCLD& b) {
    const double ca = change(a, 3), cb = change(b, 3);
    if (ca != cb) return ca > cb;
    if (a.code != b.code) return a.code < b.code;
    // Records equal in change, code and kind keep the order LatestScldSince gave them, since the
    // sort is stable.
    return a.kind < b.kind;
  });
  // Counted after the sort, because the counts are matched to the rows by position. They are taken
  // from all, so on the newest tab a stock's earlier catches still count.
  const std::vector<int> counts = RadarCatchCounts(all, kept);
  TStockGrid& g = *grid_;
  g.SetStyle(GlobalIndicatorParams());
  // One more than the records, for the header row; the cell setters below number the data rows
  // from 0.
  g.SetRowCount(1 + static_cast<int>(kept.size()));
  std::string name, code_text;
  for (size_t i = 0; i < kept.size(); ++i) {
    const RDataRecords_SCLD& r = kept[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.code, name, code_text, true);
    g.SetValueCellC(row, 1, kCellCentre, r.code, code_text);
    g.SetTextCellC(row, 2, kCellCentre, name);
    const int times = counts[i];
    g.SetValueCellC(row, 3, kCellCentre, times, std::to_string(times));
    // The time is a date-time: its clock part, not its digits.
    g.SetTextCellC(row, 4, kCellCentre, conv::FormatDateTime("hh:nn", r.date_time));
    // A stored 12340 becomes 12.34; the number of decimals shown depends on the code.
    const double price = RadarPrice(r, 0) / 1000.0;
    g.SetValueCellC(row, 5, kCellCentre, price,
                    conv::Format(PriceFormatOfCode(r.code), {price}));
    const double pct_rise = change(r, 1), pct_five = change(r, 3), pct_max = change(r, 2);
    g.SetValueCellC(row, 6, kCellCentre, pct_rise, FormatPercent(pct_rise));
    g.SetValueCellC(row, kRadarColFiveMinutes, kCellCentre, pct_five, FormatPercent(pct_five));
    g.SetValueCellC(row, 8, kCellCentre, pct_max, FormatPercent(pct_max));
  }
  // The cast holds because the constructor is the one place that sets grid_, and it makes a
  // RadarStatGrid.
  if (!kept.empty()) static_cast<RadarStatGrid&>(g).MarkSorted(kRadarColFiveMinutes, kSortDescending);
  g.Redraw();
}

// Index 1 shows all records; every other index, including one for no selection, falls to the
// newest catch time.
void TFrmSCLD_ZFTJ::FillByTab() {
  if (tabs_->TabIndex() == 1) {
    Fill(0);
  } else {
    Fill(DataManager().GetStockData_SCLD()->LastTime());
  }
}

// Choosing the tab that is already current changes nothing in the tab set, so the fill is called
// directly; otherwise the change handler does it.
void TFrmSCLD_ZFTJ::SelectTab(int index) {
  if (tabs_->TabIndex() == index) {
    FillByTab();
  } else {
    tabs_->SetTabIndex(index);
  }
}

// True means that the request was sent, not that data has come. The form's handle goes with the
// request.
bool TFrmSCLD_ZFTJ::btnUpdateClick() {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  line.Protocols().SCLD().RequestValue(Handle(), 1);
  return true;
}

// False covers both a cache that already holds records and a missing connection.
bool TFrmSCLD_ZFTJ::RequestIfEmpty() {
  if (DataManager().GetStockData_SCLD()->List().Count() > 0) return false;
  return btnUpdateClick();
}

bool TFrmSCLD_ZFTJ::btnSaveClick() {
  TSaveDialog dialog;
  dialog.SetFilter(kRadarSaveFilter);
  dialog.SetDefaultExt("xls");
  if (!dialog.Execute()) return false;
  try {
    grid_->SaveToTextFile(dialog.FileName());
  } catch (const std::exception& e) {
    WriteLog(std::string("TFrmSCLD_ZFTJ.btnSaveClick出现错误：") + e.what());
    return false;
  }
  return true;
}

// A hidden window skips the refill and loses nothing, as DoShow fills from the cache again.
int64_t TFrmSCLD_ZFTJ::WndProc(Message& m) {
  if (m.msg == kMsgRadarArrived) {
    if (Visible()) FillByTab();
    return 0;
  }
  return TForm::WndProc(m);
}

void TFrmSCLD_ZFTJ::DoShow() {
  TForm::DoShow();
  SelectTab(0);
}

TFrmSCLD_ZFTJ& GetFrmSCLD_ZFTJ() { return RadarStatHolder().Get(); }
TFrmSCLD_ZFTJ* FrmSCLD_ZFTJIfMade() { return RadarStatHolder().IfMade(); }

void RegisterRadarStatisticsWindow() {
  TResultWindowClass entry;
  entry.get_form = []() -> TForm& { return GetFrmSCLD_ZFTJ(); };
  // Looks up the window without making it, unlike the other two entries, which create it when
  // needed.
  entry.made_form = []() -> TForm* { return FrmSCLD_ZFTJIfMade(); };
  entry.request = [] { return GetFrmSCLD_ZFTJ().RequestIfEmpty(); };
  RegisterResultWindowClass("TFrmSCLD_ZFTJ", std::move(entry));
}

void FreeRadarStatisticsWindow() { RadarStatHolder().Free(); }

}  // namespace qa::results
