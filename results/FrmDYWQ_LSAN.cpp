/*
 * Finds one recorded case of a signal, draws its bars from the case-bar cache and has the overlay
 * pane mark the case among them. ShowCase decodes the case into case_, LoadBars draws what the
 * cache holds, and RequestBars asks the server when the bars are absent. A later change of the
 * cache comes through the listener to DataChanged, which loads again and sets the status line. All
 * these steps read case_, and a zeroed case_ means that there is nothing to show.
 */
#include "results/FrmDYWQ_LSAN.h"

#include <cstring>
#include <string>
#include <vector>

#include "chart/ChartItems.h"
#include "chart/IndicatorParams.h"
#include "chart/StockImage.h"
#include "platform/Coding.h"
#include "core/Log.h"
#include "core/Observer.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Event.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/HistoryProtocols.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "search/ToolWindow.h"
#include "signals/DywqOverlayPanes.h"

namespace qa::results {
namespace {

// The pane of the classic-case overlay.
constexpr uint8_t kCasePaneType = 87;
constexpr int kCaseStatusPanelWidth = 150;

search::TToolWindow<TFrmDYWQ_LSAN>& CaseWindowHolder() {
  static search::TToolWindow<TFrmDYWQ_LSAN> holder;
  return holder;
}

// The case-bar cache's change notice, forwarded to the window.
class CaseBarListener : public TDataSourceE {
 public:
  explicit CaseBarListener(TFrmDYWQ_LSAN& form) : form_(form) {}
  void Update(TDataSourceE*) override { form_.DataChanged(); }

 private:
  TFrmDYWQ_LSAN& form_;
};

// The case record as the overlay pane takes it (17 packed bytes).
void EncodeCaseRecord(const RDataRecords_DYWQ_ZB_C& record, uint8_t (&out)[17]) {
  std::string bytes;
  ByteWriter w(bytes);
  record.EncodeTo(w);
  // The array is cleared first and the copy is bounded by the shorter side, so a short encoding
  // leaves zeros at the end and a long one is cut at 17 bytes.
  std::memset(out, 0, sizeof(out));
  std::memcpy(out, bytes.data(), std::min(bytes.size(), sizeof(out)));
}

}  // namespace

TFrmDYWQ_LSAN::TFrmDYWQ_LSAN(TScreen* screen) : TForm(screen) {
  SetName("FrmDYWQ_LSAN");
  SetCaption("经典案例赏析");
  SetBorderStyle(TFormBorderStyle::kSizeable);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(492, 369);
  SetMinSize(500, 400);
  Font f;
  f.name = "宋体";
  f.SetSize(9);
  SetFont(f);
  SetKeyPreview(true);

  status_bar_ = &Add<TStatusBar>();
  status_bar_->SetName("StatusBar1");
  status_bar_->AddPanel({}, kCaseStatusPanelWidth);

  chart_ = &Add<TStockImage>(this);
  chart_->SetName("StockImage1");
  chart_->SetAlign(TAlign::kClient);
  chart_->SetShowDateAxis(false);
  chart_->SetShowPeriodLabel(false);
  chart_->SetDisplayMessageSign(false);
  chart_->ValueLabel().Enabled = false;
  chart_->DaysLabel().SetEnabled(false);
  chart_->CursorTitles().Enabled = false;
  chart_->IntervalSelection().Enabled = false;
  // LoadBars looks for the overlay in the chart's pane, so this type must be set before a case is
  // loaded.
  chart_->SetPaneType(kCasePaneType);
  chart_->Redraw();

  listener_ = std::make_unique<CaseBarListener>(*this);
  listener_->AddSource(DataManager().GetStockData_HQ_LSAN());
}

TFrmDYWQ_LSAN::~TFrmDYWQ_LSAN() {
  // The listener's links go with it; the chart goes with the controls.
  listener_.reset();
  CaseWindowHolder().Forget(this);
}

std::string TFrmDYWQ_LSAN::StatusText() const {
  return status_bar_->PanelCount() > 0 ? status_bar_->Panel(0).text : std::string();
}

void TFrmDYWQ_LSAN::SetStatus(const std::string& text) { status_bar_->SetPanelText(0, text); }

bool TFrmDYWQ_LSAN::BarsPresent() const {
  // Without a valid case the cache is not asked at all, and LoadBars then empties the chart.
  if (!CaseValid()) return false;
  const TStockData_HQ_LSAN* cache = DataManager().GetStockData_HQ_LSAN();
  return cache->Available(case_.code, case_.period, case_.days, case_.time, case_.date);
}

void TFrmDYWQ_LSAN::ShowCase(int signal_type, int32_t code) {
  // Reset first, so that a failed lookup leaves an invalid case and not the one shown before.
  case_ = {};
  uint8_t found[20] = {};
  const TStockData_DYWQ_LSAN* cases = DataManager().GetStockData_DYWQ_LSAN();
  // The ranges are checked before the casts narrow the values: code 65537 would become 1 and find
  // another signal's case.
  if (signal_type >= 0 && signal_type <= 0xFF && code > 0 && code <= 0xFFFF &&
      cases->Find(static_cast<uint8_t>(signal_type), static_cast<uint16_t>(code), found)) {
    std::string bytes(reinterpret_cast<const char*>(found), RDataRecords_DYWQ_ZB_C::kSize);
    ByteReader r(bytes);
    // A failed decode may have filled some of the fields, so the whole record is dropped.
    if (!case_.DecodeFrom(r)) case_ = {};
    // LoadBars rounds the bar times with the same function, which keeps the case's time comparable
    // with them. A zero time stays zero.
    if (IsMinutePeriod(case_.period) && case_.time > 0) case_.time = NormalizeFiveMinuteTime(case_.time);
  }
  SetStatus("");
  LoadBars();
  RequestBars();
}

void TFrmDYWQ_LSAN::LoadBars() {
  bars_.clear();
  if (BarsPresent()) {
    TDataList_STK_RX_B list;
    (void)DataManager().GetStockData_HQ_LSAN()->LoadInto(case_.code, list, case_.period, case_.days, case_.time,
                                                         case_.date);
    const bool minute = IsMinutePeriod(case_.period);
    for (int i = 0; i < list.Count(); ++i) {
      // The bars are copied because the list they come from ends with this block.
      auto bar = std::make_unique<RDataRecord_STK_DAY>(*list.Items(i));
      if (minute && bar->time > 0) bar->time = NormalizeFiveMinuteTime(bar->time);
      bars_.push_back(std::move(bar));
    }
  }
  chart_->SetStockCode(FormatCode6(case_.code));
  chart_->SetPeriod(case_.period);
  if (case_.period == kPeriodCustom) chart_->SetCustomDays(case_.days);
  chart_->SetDecimals(3);
  // The chart holds bars_ by address, not a copy. Both ways out therefore hand it over anew: null
  // when empty, the address when filled.
  if (bars_.empty()) {
    chart_->SetBars(nullptr);
    return;
  }
  // With a pane of another class the cast gives null, and the bars are drawn without the mark.
  if (auto* pane = dynamic_cast<TStockSignal_DYWQ_LSAN*>(chart_->Pane())) {
    uint8_t record[17];
    EncodeCaseRecord(case_, record);
    pane->SetCase(record);
  }
  chart_->SetBars(&bars_);
  const int32_t count = static_cast<int32_t>(bars_.size());
  if (chart_->VisibleCount() != count) chart_->SetVisibleCount(count);
  chart_->ShowLastBars();
  chart_->Redraw();
}

void TFrmDYWQ_LSAN::RequestBars() {
  if (!CaseValid() || BarsPresent()) return;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return;
  SetStatus(kCaseStatusRequesting);
  // Nothing is drawn here: the status stays at "requesting" until the cache's change notice
  // reaches DataChanged.
  line.Protocols().STKDATA().RequestMinute(Handle(), FormatCode6(case_.code), kCaseBarKind, case_.period, case_.days,
                                           case_.date, case_.time, 1, true);
}

void TFrmDYWQ_LSAN::DataChanged() {
  if (!Visible()) return;
  LoadBars();
  SetStatus(BarsPresent() ? kCaseStatusArrived : kCaseStatusNone);
}

void TFrmDYWQ_LSAN::DoShow() {
  chart_->SetIndicatorParams(GlobalIndicatorParams());
  chart_->SetSignalParams(GlobalSignalParams());
  TForm::DoShow();
}

void TFrmDYWQ_LSAN::BoundsChanged(const TRect& old_bounds) {
  TForm::BoundsChanged(old_bounds);
  // The constructor sizes the window before it makes the chart, hence the null test.
  if (Visible() && chart_ != nullptr) chart_->Redraw();
}

void TFrmDYWQ_LSAN::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == kVkEscape) {
    key = 0;
    Close();
    return;
  }
  TForm::KeyDown(key, shift);
}

TFrmDYWQ_LSAN& GetFrmDYWQ_LSAN() { return CaseWindowHolder().Get(); }
TFrmDYWQ_LSAN* FrmDYWQ_LSANIfMade() { return CaseWindowHolder().IfMade(); }

void ShowClassicCaseWindow(int signal_type, int32_t code) {
  TFrmDYWQ_LSAN& form = GetFrmDYWQ_LSAN();
  form.ShowCase(signal_type, code);
  // A visible window only changes its case; a second modal loop is not entered.
  if (!form.Visible()) (void)form.ShowModal();
}

}  // namespace qa::results
