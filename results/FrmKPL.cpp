/*
 * Shows stocks picked by opening volume ratio, joining two sources: the code and ratio come from
 * the data manager's cache, the three opening volumes from each stock's day record. Create must
 * follow the constructor, because the grid is made there; until then Refill does nothing. A query
 * clears the grid and sends a request, and the rows return when an arrival message makes WndProc
 * call Refill. Refill itself requests volumes that the day records lack, so one list can be filled
 * in two passes. The hint panel lies over the grid and is shown only while there are no data rows.
 */
#include "results/FrmKPL.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/MainFrm.h"
#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "results/PlainResultParts.h"
#include "results/ResultMainSide.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmKPL>& KplHolder() {
  static TSingleWindow<TFrmKPL> holder;
  return holder;
}

constexpr const char* kKplColumns[] = {"序号", "股票代码", "股票名称", "集合竞价成交量", "前5分钟成交量",
                                       "前30分钟成交量", "量比"};

// The three opening volumes of the code's day record of `date`; zeros when
// the stock or the record is missing.
std::array<int64_t, 3> KplOpeningVolumes(int32_t code, int32_t date) {
  std::array<int64_t, 3> v{};
  const TStock* stock = GetStockManager().FindStockByIntCode(code);
  if (stock == nullptr || date <= 0) return v;
  const RDataRecord_STK_DAY* day = stock->DayOfDate(date);
  if (day == nullptr) return v;
  // The length is that of the record's field, so the field must never grow beyond the 24 bytes of
  // the three int64 values in v.
  std::memcpy(v.data(), day->kpl, sizeof day->kpl);
  return v;
}

HWND KplMainWindow() {
  app::TMainFrm* main = app::MainForm();
  return main != nullptr ? main->Handle() : 0;
}

}  // namespace

TFrmKPL::TFrmKPL(TScreen* screen) : TForm(screen) {
  SetName("FrmKPL");
  SetCaption("开盘量比荐股");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(556, 313);
  SetMinSize(500, 300);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);

  AddResultDescription(*this, "开盘量比荐股，通过大数据量比推荐牛股。");
  TPanel& panel4 = AddPlainResultPanel(*this, "Panel4", TAlign::kBottom, 20);
  chk_auto_show_ = &panel4.Add<TCheckBox>();
  chk_auto_show_->SetName("chkAutoShow");
  chk_auto_show_->SetCaption("自动弹出");
  chk_auto_show_->SetBounds(panel4.Width() - 84, 2, 80, 16);
  chk_auto_show_->SetAnchors(kAkTop | kAkRight);
  // Checked before the click handler is attached, so this initial state is not written to the
  // settings. DoShow later loads the stored value.
  chk_auto_show_->SetChecked(true);
  chk_auto_show_->SetOnClick([this](TControl&) { chkAutoShowClick(); });
  AddResultDisclaimer(*this);

  TPanel& panel3 = AddPlainResultPanel(*this, "Panel3", TAlign::kBottom, 56);
  TGroupBox& history = panel3.Add<TGroupBox>();
  history.SetName("GroupBox1");
  history.SetCaption("历史跟踪");
  history.SetBounds(6, 2, 230, 50);
  cbb_kind_ = &history.Add<TComboBox>();
  cbb_kind_->SetName("cbbKind");
  cbb_kind_->SetStyle(TComboBoxStyle::kDropDownList);
  cbb_kind_->SetItems({"集合竞价", "5分钟", "30分钟"});
  cbb_kind_->SetItemIndex(0);
  cbb_kind_->SetBounds(10, 18, 110, 22);
  btn_history_ = &history.Add<TButton>();
  btn_history_->SetName("btnHistory");
  btn_history_->SetCaption("查 询");
  btn_history_->SetBounds(130, 17, 80, 25);
  btn_history_->SetOnClick([this](TControl&) { btnHistoryClick(); });
  TButton& exp = panel3.Add<TButton>();
  exp.SetName("btnExportList");
  exp.SetCaption("在列表中显示");
  // The button spans from 196 to 96 px off the right edge and the close button starts at 88, which
  // leaves a gap of 8 px. The right anchors keep both in place when the panel widens.
  exp.SetBounds(panel3.Width() - 196, 18, 100, 25);
  exp.SetAnchors(kAkTop | kAkRight);
  exp.SetOnClick([this](TControl&) { btnExportListClick(); });
  TButton& close = panel3.Add<TButton>();
  close.SetName("btClose");
  close.SetCaption("关 闭");
  close.SetBounds(panel3.Width() - 88, 18, 80, 25);
  close.SetAnchors(kAkTop | kAkRight);
  close.SetOnClick([this](TControl&) { Close(); });

  // The client panel comes after the top and bottom parts and takes the space they leave. It
  // carries both the hint and, from Create on, the grid.
  panel1_ = &AddPlainResultPanel(*this, "Panel1", TAlign::kClient, 0);
  pnl_hint_ = &AddResultHint(*panel1_);
}

TFrmKPL::~TFrmKPL() {
  // The owner's callback runs while the window is still whole. The pause is cancelled next because
  // its callback captures this, and the grid goes while the panel it sits on still exists.
  if (on_destroyed_) on_destroyed_();
  pause_.Cancel();
  grid_.reset();
}

void TFrmKPL::Create() {
  if (grid_) return;
  grid_ = std::make_unique<TStockGrid>();
  grid_->PlaceOn(panel1_);
  grid_->SetAlign(TAlign::kClient);
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetHeader(std::vector<std::string>(std::begin(kKplColumns), std::end(kKplColumns)));
  for (int col = 3; col <= 5; ++col) grid_->SetColWidth(col, 100);
  grid_->SetIniFile(&GetSysConfig().IniFile());
  grid_->SetIniSection("StockGrid_KPL");
  grid_->SetOnStockSelected([](TStockGrid&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
  CenterResultHint(*pnl_hint_);
}

int TFrmKPL::KindIndex() const { return cbb_kind_->ItemIndex(); }

void TFrmKPL::Refill() {
  if (!grid_) return;
  // The hint is hidden even when the cache turns out empty; the no-data text comes only with
  // kMsgResultDataChanged.
  HideHint();
  grid_->SetStyle(GlobalIndicatorParams());
  std::vector<RDataRecords_KPL_3> records;
  DataManager().GetStockData_KPL()->GetAll(records);
  grid_->SetRowCount(1 + static_cast<int>(records.size()));
  const int32_t date = GetRealTimeData().Date();
  std::string name, code_text;
  std::vector<std::string> missing;
  for (size_t i = 0; i < records.size(); ++i) {
    const int row = static_cast<int>(i);
    const int32_t code = records[i].values[0];
    float ratio = 0;
    // values[1] carries the bits of a float, so they are copied and not converted: the integer
    // 1075838976 (0x40200000) is the ratio 2.5 and is shown as "2.50".
    std::memcpy(&ratio, &records[i].values[1], sizeof ratio);
    (void)GetCodeTextAndNameOfInt(code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    const std::array<int64_t, 3> volumes = KplOpeningVolumes(code, date);
    // Three zeros stand for missing volumes. The insert runs only for such codes and succeeds once
    // per code; without it, a stock whose volumes stay zero would be requested again at each
    // refill, including the one its own answer causes.
    if (volumes == std::array<int64_t, 3>{} && asked_.insert(code).second) {
      std::string plain_name, plain_code;
      // The request takes the code text looked up with the last flag false, not the text shown in
      // the grid. A code that this lookup cannot resolve is left out.
      if (GetCodeTextAndNameOfInt(code, plain_name, plain_code, false)) missing.push_back(plain_code);
    }
    for (int k = 0; k < 3; ++k) {
      const double v = static_cast<double>(volumes[static_cast<size_t>(k)]);
      grid_->SetValueCellC(row, 3 + k, kCellCentre, v, FormatVolumeOfCode(code, true, 0, v));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ratio));
    grid_->SetValueCellC(row, 6, kCellCentre, ratio, text);
  }
  grid_->Redraw();
  // Volumes the day records lack are asked for once; their answer (1685)
  // refills the window.
  IResultQuoteLine& line = ResultQuoteLine();
  if (!missing.empty() && line.IsConnected()) line.Protocols().KPL().Request(Handle(), missing);
}

void TFrmKPL::ShowHint(const std::string& text) {
  // A row count of 1 is the header alone. With data rows present the call hides the hint instead
  // and leaves its caption as it was.
  const bool show = !grid_ || grid_->GetRowCount() <= 1;
  pnl_hint_->SetVisible(show);
  if (!show) return;
  pnl_hint_->SetCaption(text);
  pnl_hint_->Invalidate();
  pnl_hint_->BringToFront();
}

void TFrmKPL::HideHint() { pnl_hint_->SetVisible(false); }
bool TFrmKPL::HintShown() const { return pnl_hint_->Visible(); }

void TFrmKPL::btnHistoryClick() {
  btn_history_->SetEnabled(false);
  if (grid_) {
    // Cutting the grid down to its header also lets ShowHint below pass its empty-grid test, so
    // the loading text can appear.
    grid_->SetRowCount(1);
    grid_->Redraw();
  }
  IResultQuoteLine& line = ResultQuoteLine();
  if (line.IsConnected()) {
    // The combo index is -1 when nothing is selected; max turns that into 0, the first kind,
    // before the cast to an unsigned byte could make it 255.
    line.Protocols().KPL_LB().Request(KplMainWindow(), static_cast<uint8_t>(std::max(KindIndex(), 0)), 100, 0);
    ShowHint(kHintLoading);
  } else {
    HideHint();
  }
  // The button is enabled again after 200 ms, whether or not an answer has arrived or a request
  // was sent.
  pause_.Start(200, [this] { btn_history_->SetEnabled(true); });
}

void TFrmKPL::btnExportListClick() {
  std::vector<std::string> codes;
  if (grid_) {
    for (int row = 1; row < grid_->GetRowCount(); ++row) codes.push_back(grid_->GetDataCellText(row, 1));
  }
  // An empty grid still passes on an empty list, and the window closes either way.
  ResultMainSide().ShowCodeList(codes);
  Close();
}

void TFrmKPL::chkAutoShowClick() {
  // quiet_ is set while DoShow loads the stored option, so that showing the window does not write
  // the setting back.
  if (!quiet_) GetSysConfig().GetZDXS().SetKPL(chk_auto_show_->Checked());
}

int64_t TFrmKPL::WndProc(Message& m) {
  if (m.msg == kMsgKplListArrived || m.msg == kMsgOpeningVolumes) {
    // A hidden window skips the refill without losing anything, because DoShow reads the cache
    // again.
    if (Visible()) Refill();
    return 0;
  }
  if (m.msg == kMsgResultDataChanged) {
    // ShowHint checks the grid, so this message does not cover rows that are already listed.
    if (Visible()) ShowHint(kHintNoData);
    return 0;
  }
  return TForm::WndProc(m);
}

void TFrmKPL::DoShow() {
  quiet_ = true;
  chk_auto_show_->SetChecked(GetSysConfig().GetZDXS().GetKPL());
  quiet_ = false;
  if (grid_) {
    grid_->SetStyle(GlobalIndicatorParams());
    // The hint takes the grid's current background colour, so that it blends with the empty grid
    // after a change of colours.
    pnl_hint_->SetColor(GlobalIndicatorParams().GridBackColor);
  }
  Refill();
  TForm::DoShow();
}

void TFrmKPL::BoundsChanged(const TRect& old_bounds) {
  TForm::BoundsChanged(old_bounds);
  // The constructor sets the client size before it makes the hint, so a bounds change can arrive
  // while the pointer is still null.
  if (pnl_hint_ != nullptr) CenterResultHint(*pnl_hint_);
}

TFrmKPL& GetFrmKPL() { return KplHolder().Get(); }
TFrmKPL* FrmKPLIfMade() { return KplHolder().IfMade(); }
void FreeFrmKPL() { KplHolder().Free(); }

}  // namespace qa::results
