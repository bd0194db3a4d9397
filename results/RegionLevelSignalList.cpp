/*
 * Shows the region-level signals in a grid beside a panel of filters. A filter change, a
 * kMsgRegionLevelSignals message and each showing of the window lead to Refill, which asks the
 * signal manager for the rows that pass the filters and rewrites the grid from them. The grid is
 * made by Create and not by the constructor, so the methods that use it allow for its absence. The
 * auto-show box mirrors a setting in the system configuration: DoShow reads it and a click writes
 * it.
 */
#include "results/RegionLevelSignalList.h"

#include <cstdio>
#include <string>

#include "chart/IndicatorParams.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Buttons.h"
#include "quote/GlobalAccessors.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "results/FrmJG.h"
#include "results/PlainResultParts.h"
#include "results/ResultMainSide.h"
#include "views/GridData.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// The holder is a function-local static, so it is built on first use and not at program start; the
// three free functions at the end share it.
TSingleWindow<TRegionLevelSignalListFrm>& RegionLevelHolder() {
  static TSingleWindow<TRegionLevelSignalListFrm> holder;
  return holder;
}

// The order fixes the column numbers used in Refill: 1 is the code, 4 the time, 6 the star value.
// Refill writes no cell in column 0.
constexpr const char* kRegionLevelColumns[] = {"序号", "股票代码", "股票名称", "日期", "时间", "级别", "星度"};

// The first entry is chosen here, before the constructor attaches the select handler, so building
// the filters causes no refill. The label is centred on its box: with top = 40 it spans 44 to 58
// and the box 40 to 62, both with their middle at 51.
TComboBox& AddRegionLevelFilter(TWinControl& parent, const char* name, const char* caption, int top,
                                const std::vector<std::string>& items) {
  TLabel& label = parent.Add<TLabel>();
  label.SetCaption(caption);
  label.SetBounds(8, top + 4, 40, 14);
  TComboBox& box = parent.Add<TComboBox>();
  box.SetName(name);
  box.SetStyle(TComboBoxStyle::kDropDownList);
  box.SetItems(items);
  box.SetItemIndex(0);
  box.SetBounds(52, top, 100, 22);
  return box;
}

}  // namespace

TRegionLevelSignalListFrm::TRegionLevelSignalListFrm(TScreen* screen) : TForm(screen) {
  SetName("RegionLevelSignalListFrm");
  SetCaption("实时级别提示");
  SetBorderStyle(TFormBorderStyle::kSizeable);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(672, 416);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);

  AddResultDescription(*this, "搜二，搜索实时域加级别5级以上信号的股票。");
  TPanel& panel4 = AddPlainResultPanel(*this, "Panel4", TAlign::kBottom, 20);
  chk_auto_show_ = &panel4.Add<TCheckBox>();
  chk_auto_show_->SetName("chkAutoShow");
  chk_auto_show_->SetCaption("自动弹出");
  chk_auto_show_->SetBounds(panel4.Width() - 84, 2, 80, 16);
  chk_auto_show_->SetAnchors(kAkTop | kAkRight);
  // Checked before the click handler is attached, so this preset cannot reach the configuration;
  // DoShow replaces it with the stored value.
  chk_auto_show_->SetChecked(true);
  chk_auto_show_->SetOnClick([this](TControl&) { chkAutoShowClick(); });

  TPanel& panel2 = AddPlainResultPanel(*this, "Panel2", TAlign::kClient, 0);
  TPanel& panel3 = AddPlainResultPanel(panel2, "Panel3", TAlign::kRight, 170);
  TSplitter& splitter = panel2.Add<TSplitter>();
  // 173 is the 170 of Panel3 plus the splitter's own 3, which puts the splitter directly at that
  // panel's left edge.
  splitter.SetBounds(panel2.Width() - 173, 0, 3, panel2.Height());
  splitter.SetAlign(TAlign::kRight);
  cb_star_ = &AddRegionLevelFilter(panel3, "cbStar", "星度：", 10, RegionLevelStarItems());
  cb_level_ = &AddRegionLevelFilter(panel3, "cbLevel", "级别：", 40, RegionLevelLevelItems());
  cb_time_ = &AddRegionLevelFilter(panel3, "cbTime", "时间：", 70, RegionLevelTimeItems());
  ckb_time_ = &panel3.Add<TCheckBox>();
  ckb_time_->SetName("ckbTime");
  ckb_time_->SetCaption("等于时间：");
  ckb_time_->SetBounds(8, 100, 120, 18);
  for (TComboBox* box : {cb_star_, cb_level_, cb_time_}) box->SetOnSelect([this](TControl&) { Refill(); });
  ckb_time_->SetOnClick([this](TControl&) { Refill(); });
  TButton& ok = panel3.Add<TButton>();
  ok.SetName("btOK");
  ok.SetCaption("在列表中显示");
  ok.SetBounds(8, 140, 100, 25);
  ok.SetOnClick([this](TControl&) { btOKClick(); });
  TButton& close = panel3.Add<TButton>();
  close.SetName("btClose");
  close.SetCaption("关闭");
  close.SetBounds(8, 172, 100, 25);
  close.SetOnClick([this](TControl&) { Close(); });
  panel1_ = &AddPlainResultPanel(panel2, "Panel1", TAlign::kClient, 0);
}

TRegionLevelSignalListFrm::~TRegionLevelSignalListFrm() {
  if (on_destroyed_) on_destroyed_();
  // The grid sits on panel1_, so it is released here while the panel still exists.
  grid_.reset();
}

// Calling it again is harmless to an existing grid, which is kept as it is. The grid starts
// without signal rows; the next Refill supplies them.
void TRegionLevelSignalListFrm::Create() {
  if (grid_) return;
  grid_ = std::make_unique<TStockGrid>();
  grid_->PlaceOn(panel1_);
  grid_->SetAlign(TAlign::kClient);
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetHeader(std::vector<std::string>(std::begin(kRegionLevelColumns), std::end(kRegionLevelColumns)));
  grid_->SetIniFile(&GetSysConfig().IniFile());
  grid_->SetIniSection("实时级别提示");
  grid_->SetOnStockSelected([](TStockGrid&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
}

TRegionLevelFilter TRegionLevelSignalListFrm::Filter() const {
  TRegionLevelFilter f;
  // An index below 0, meaning no selection, counts as the first entry: max(-1, 0) gives 0. The
  // star and time filters follow the same rule.
  f.level_index = std::max(cb_level_->ItemIndex(), 0);
  f.star_index = std::max(cb_star_->ItemIndex(), 0);
  f.time_index = std::max(cb_time_->ItemIndex(), 0);
  f.equal_time = ckb_time_->Checked();
  return f;
}

void TRegionLevelSignalListFrm::Refill() {
  // rows_ is renewed even when there is no grid yet; only the drawing part below is skipped.
  rows_ = FilterRegionLevelSignals(GetRegionLevelSignalManager(), Filter());
  if (!grid_) return;
  // One row more than there are signals, for the header: 3 signals give 4 rows, while the loop
  // writes its cells at rows 0 to 2.
  grid_->SetRowCount(1 + static_cast<int>(rows_.size()));
  std::string name, code_text;
  char time[16];
  for (size_t i = 0; i < rows_.size(); ++i) {
    const TRegionLevelSignal& s = rows_[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(s.code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, s.code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetNumberCellC(row, 3, kCellCentre, std::to_string(s.date));
    // The precision pads with leading zeros to six digits, so 93005 is shown as 093005. The cell
    // also gets the number itself next to the text.
    std::snprintf(time, sizeof time, "%.6d", s.time);
    grid_->SetValueCellC(row, 4, kCellCentre, s.time, time);
    grid_->SetNumberCellC(row, 5, kCellCentre, std::to_string(s.value1));
    grid_->SetNumberCellC(row, 6, kCellCentre, std::to_string(s.value2));
  }
  // Column 4 is the time, so the latest time of day comes first; the date takes no part in this
  // call.
  grid_->SortBy(4, kSortDescending);
  grid_->Redraw();
}

void TRegionLevelSignalListFrm::ApplyStyle() {
  if (grid_) grid_->SetStyle(GlobalIndicatorParams());
}

// Takes the codes from the grid's column 1, the one Refill fills with code texts. Without a grid
// an empty list is handed over, and the window closes in either case.
void TRegionLevelSignalListFrm::btOKClick() {
  std::vector<std::string> codes;
  if (grid_) {
    for (int row = 1; row < grid_->GetRowCount(); ++row) codes.push_back(grid_->GetDataCellText(row, 1));
  }
  ResultMainSide().ShowCodeList(codes);
  Close();
}

void TRegionLevelSignalListFrm::chkAutoShowClick() {
  // quiet_ is set while DoShow loads the box, so only a change made outside that load is written
  // to the configuration.
  if (!quiet_) GetSysConfig().GetZDXS().SetS2(chk_auto_show_->Checked());
}

int64_t TRegionLevelSignalListFrm::WndProc(Message& m) {
  // The message is fully handled here and does not go on to TForm. It refills whether or not the
  // window is visible.
  if (m.msg == kMsgRegionLevelSignals) {
    Refill();
    return 0;
  }
  return TForm::WndProc(m);
}

void TRegionLevelSignalListFrm::DoShow() {
  quiet_ = true;
  // Read again at each showing, so a setting changed elsewhere in the meantime appears in the box.
  chk_auto_show_->SetChecked(GetSysConfig().GetZDXS().GetS2());
  quiet_ = false;
  // Filled before the base class handles the show, so that step already finds the current rows.
  Refill();
  TForm::DoShow();
}

TRegionLevelSignalListFrm& GetRegionLevelSignalListFrm() { return RegionLevelHolder().Get(); }
TRegionLevelSignalListFrm* RegionLevelSignalListFrmIfMade() { return RegionLevelHolder().IfMade(); }
void FreeRegionLevelSignalListFrm() { RegionLevelHolder().Free(); }

}  // namespace qa::results
