/*
 * Runs the intraday view: it builds the chart, data box, trade list and panels, feeds them from
 * the tick store of the current code, and turns keys, stock changes and replies into mode
 * switches, day counts and requests. AfterConstruction must run before the other methods, as they
 * use those parts without a null test. A stock change sets the day count, then the code, then the
 * parts, and ends in SetMode, which hands the chart its store. Requests go through Requests(),
 * which may be null. The two derived views divide the codes between them and pass on those they do
 * not take.
 */
#include "views/MinuteView.h"

#include <algorithm>
#include <utility>

#include "chart/IndicatorParams.h"
#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Grids.h"
#include "quote/ChartRequests.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/outside/OtherMarket.h"
#include "views/MinuteDataBox.h"
#include "views/ExchangeDataGrid.h"
#include "views/MinuteGraphs.h"
#include "views/TickList.h"
#include "views/ViewRequests.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// A static inside a function is made on first use, so the builder can be set or tested during
// start-up whatever order the program's files are initialised in.
MinuteSidePanelBuilder& MinuteSideBuilderHook() {
  static MinuteSidePanelBuilder builder;
  return builder;
}

MinuteInfoPanelBuilder& MinuteInfoBuilderHook() {
  static MinuteInfoPanelBuilder builder;
  return builder;
}

}  // namespace

// A view reads the builders once, in AfterConstruction, so one set later affects only views made
// after it.
void SetMinuteSidePanelBuilder(MinuteSidePanelBuilder builder) { MinuteSideBuilderHook() = std::move(builder); }
void SetMinuteInfoPanelBuilder(MinuteInfoPanelBuilder builder) { MinuteInfoBuilderHook() = std::move(builder); }

// One stored day count serves the minute views; a view may show fewer days than it says when its
// code does not allow them.
TConfigItem_DRFS& MinuteDaysSetting() { return GetSysConfig().GetDRFS(); }

bool IsMinuteIndexCode(const std::string& code) { return IsIndexCodeText(code, kIndexKindAll); }

// ---- TStockView_FS_BM ---------------------------------------------------------------------------

TStockView_FS_BM::TStockView_FS_BM(TWinControl* owner) : TStockView_GP_BM(owner) {
  TStockView_GP_BM::SetViewKind(kViewModeMinute);
}

// ---- TStockView_FS ------------------------------------------------------------------------------

TStockView_FS::TStockView_FS(TWinControl* owner) : TStockView_FS_BM(owner) {}

TStockView_FS::~TStockView_FS() {
  // Comes first, so that past ticks still on their way no longer have this view as their target
  // while its parts go.
  if (IViewRequests* requests = Requests()) requests->ForgetPastTickTarget(this);
  // The graphs leave the chart area before the layout goes.
  if (chart_ != nullptr) chart_->DataBox = nullptr;
  // Unlinks both directions before either object goes: the chart holds a plain pointer to the data
  // box, and the data box one to the chart area.
  if (data_box_ != nullptr) data_box_->SetParentGraph(nullptr);
  // Contents go before what holds them: the trade list before its host, and the information
  // contents before their panel.
  side_graphs_.reset();
  info_contents_.reset();
  data_box_.reset();
  chart_.reset();
  trade_list_.reset();
  trade_host_.reset();
  info_panel_.reset();
}

void TStockView_FS::AfterConstruction() {
  TStockView_FS_BM::AfterConstruction();
  TCompositeStockGraph& area = *ChartArea();
  THqData* store = &GetHqDataStore();

  // The information panel first, so that it keeps the bottom edge.
  info_panel_ = std::make_unique<TCompositeStockGraph>();
  info_panel_->SetAlign(TAlign::kBottom);
  info_panel_->SetHeight(kInfoPanelHeight);
  area.AddGraph(info_panel_.get());
  info_panel_->SetVisible(false);
  info_mode_ = InfoModeOfView();
  // Without a builder, or when it returns null, info_contents_ stays null; SetStockCode tests for
  // that.
  if (const MinuteInfoPanelBuilder& build = MinuteInfoBuilderHook()) info_contents_ = build(info_mode_, *info_panel_);

  // The chart and the trade host below both fill the area, so just one of them may be visible at a
  // time; SetMode sees to that.
  chart_ = std::make_unique<TMinuteLineStockGraph>(store);
  chart_->SetAlign(TAlign::kClient);
  area.AddGraph(chart_.get());
  data_box_ = std::make_unique<TMinuteDataStockGraph>(store);
  data_box_->SetParentGraph(&area);
  data_box_->SetVisible(false);
  chart_->DataBox = data_box_.get();
  // The popup needs screen coordinates, so the point is converted through the control the chart
  // sits on; a chart without a control shows no menu.
  chart_->OnGraphMouseUp = [this](TMinuteLineStockGraph& sender, TMouseButton button, TShiftState, int x, int y) {
    if (button != TMouseButton::kRight || sender.Control() == nullptr) return;
    const TPoint p = sender.Control()->ClientToScreen(TPoint{x, y});
    Popup(p.x, p.y);
  };
  // A signal picture under the resting mouse shows its hint in the view's
  // hint box (its title over its text, in its colour).
  chart_->OnSignalHint = [this](TMinuteLineStockGraph&, int screen_x, const std::string& title, TColor color,
                                const std::string& text, int screen_y) {
    ShowHint(text, title, screen_x, screen_y, color);
  };
  chart_->OnHideHint = [this] { HideHint(); };

  trade_host_ = std::make_unique<TCompositeStockGraph>();
  trade_host_->SetAlign(TAlign::kClient);
  area.AddGraph(trade_host_.get());
  // The day's trades, newest first, under their eight column headers.
  trade_list_ = std::make_unique<TExchangeDataGrid>(store);
  trade_list_->SetAlign(TAlign::kClient);
  trade_list_->SetDefaultColWidth(kTradeListColumnWidth);
  trade_host_->AddGraph(trade_list_.get());
  trade_host_->SetVisible(false);
  trade_host_->Panel().SetTabStop(true);

  if (const MinuteSidePanelBuilder& build = MinuteSideBuilderHook()) side_graphs_ = build(SideKind(), *SidePanel());
  // A plain side panel stands in when no builder is set or it returns null, so later calls to the
  // side graphs have an object to go to.
  if (side_graphs_ == nullptr) {
    side_graphs_ = std::make_unique<IMinuteSidePanel>();
    SidePanel()->Panel().SetEraseBackground(true);
  }
  LeftStrip()->Panel().SetEraseBackground(true);

  const int days = MinuteDaysSetting().GetDays();
  // The counts are set straight on the parts: SetDays of the view could also load data and request
  // history, and there is no stock yet.
  chart_->SetDays(std::clamp(days, 1, kMinuteDaysMax));
  data_box_->SetDays(std::clamp(days, 1, kMinuteDaysMax));
}

// An override wins over the service's own object. With neither the result is null, so callers test
// it.
IViewRequests* TStockView_FS::Requests() const {
  return requests_override_ != nullptr ? requests_override_ : own_requests_.get();
}

HWND TStockView_FS::ReplyWindow() const {
  IViewRequests* requests = Requests();
  return requests != nullptr ? requests->MainWindow() : 0;
}

// Uses the date of the real-time data, and the local clock's date as long as that one is not yet
// known.
int32_t TStockView_FS::Today() const {
  const int32_t date = GetRealTimeData().Date();
  return date > 0 ? date : TodayYmd();
}

void TStockView_FS::SetServiceThread(TStockServiceThread* thread) {
  // The old request object must drop this view before it is destroyed two lines below. A null
  // thread then leaves the view without requests of its own.
  if (own_requests_ != nullptr) own_requests_->ForgetPastTickTarget(this);
  TStockView_FS_BM::SetServiceThread(thread);
  own_requests_.reset();
  if (thread != nullptr) own_requests_ = MakeServiceViewRequests(*thread);
}

bool TStockView_FS::IsTradeList() const { return trade_host_ != nullptr && trade_host_->GetVisible(); }

// Switches between the trade list and the chart; a mode other than kMinuteModeTrades means the
// chart. The change handler runs even when the mode stays the same.
void TStockView_FS::SetMode(int mode) {
  if (mode == kMinuteModeTrades) {
    IViewRequests* requests = Requests();
    if (requests != nullptr && requests->IsConnected() && !StockCode().empty()) {
      requests->RequestTickDetail(ReplyWindow(), StockCode(), -1);
    }
    chart_->SetVisible(false);
    data_box_->SetVisible(false);
    trade_host_->SetVisible(true);
    trade_list_->SetDefaultColWidth(kTradeListColumnWidth);
    trade_list_->SetCode(StockCode());
    trade_host_->Redraw();
    // Focus comes last, when the list is filled and its host is visible.
    trade_list_->SetFocus();
  } else {
    trade_host_->SetVisible(false);
    data_box_->SetVisible(false);
    chart_->SetVisible(true);
    // The store is looked up afresh, so the chart also follows a stock change made while the list
    // was shown; without a store it gets null.
    chart_->SetHqData(CodeStore());
  }
  if (on_mode_changed_) on_mode_changed_(*this);
}

// Limits the count to 1 up to kMinuteDaysMax, and to 1 for a prefixed code. With apply false only
// the counts change, and the caller must hand over the data. The stored setting is not touched
// here.
void TStockView_FS::SetDays(int days, bool apply) {
  const std::string& code = StockCode();
  if (days < 1 || IsPrefixedCode(code)) days = 1;
  if (days > kMinuteDaysMax) days = kMinuteDaysMax;
  if (data_box_->Days() != days) {
    data_box_->SetDays(days);
    if (apply) data_box_->SetHqData(CodeStore());
  }
  if (chart_->Days() != days) {
    chart_->SetDays(days);
    if (apply) {
      chart_->SetHqData(CodeStore());
      // The longer span needs ticks of past days, which come in later through OnPastTicks.
      RequestHistoryDays(code);
    }
  }
}

void TStockView_FS::StepDays(int delta) {
  TConfigItem_DRFS& stored = MinuteDaysSetting();
  SetDays(stored.GetDays() + delta, true);
  // Stores the count the chart accepted, not the one asked for: from 1 day, a step of -1 asks for
  // 0, shows 1 and stores 1.
  stored.SetDays(chart_->Days());
}

void TStockView_FS::RequestHistoryDays(const std::string& code) {
  if (code.empty() || IsPrefixedCode(code)) return;
  IViewRequests* requests = Requests();
  if (requests == nullptr) return;
  const int days = chart_->Days();
  if (days <= 1) return;
  // Today is one of the days shown, so 5 days ask for 4 past ones. The view is passed as the
  // target, which is why it must be forgotten before it goes.
  RequestPastDayTicks(*requests, this, CodeOfText(code), Today(), days - 1);
}

void TStockView_FS::OnPastTicks(uint32_t msg, int64_t code, int64_t date) {
  (void)code;
  (void)date;
  // The reply's code and date are not compared with the shown stock: its store is simply read
  // again.
  if (msg == kMsgHistoryMinute) HistoryMinuteArrived();
}

void TStockView_FS::HistoryMinuteArrived() {
  data_box_->SetHqData(CodeStore());
  chart_->SetHqData(CodeStore());
}

// The store belongs to the global data, not to the caller. Null means no code is set or the lookup
// found no store.
TStockHqData* TStockView_FS::CodeStore() const {
  return StockCode().empty() ? nullptr : GetHqDataStore().FindByCodeText(StockCode());
}

void TStockView_FS::SetStockCode(const std::string& code) {
  if (code != StockCode()) HideHint();
  // The day count as the new code allows it.
  int days = MinuteDaysSetting().GetDays();
  if (days < 1 || IsPrefixedCode(code)) days = 1;
  days = std::min(days, kMinuteDaysMax);
  data_box_->SetDays(days);
  chart_->SetDays(days);
  // From here StockCode() returns the new code, which CodeStore and SetMode below depend on.
  TStockView_FS_BM::SetStockCode(code);
  data_box_->SetCode(code);
  PlayPrompts(code);
  trade_list_->SetCode(code);
  if (info_contents_ != nullptr) info_contents_->SetCode(code);
  PushRealTimeToHq(code);
  // Last, because it gives the chart the store of the new code after the real-time values were
  // pushed. It also leaves the trade list if that was open.
  SetMode(kMinuteModeChart);
}

void TStockView_FS::SetVisible(bool visible) {
  TStockView_FS_BM::SetVisible(visible);
  if (!visible) {
    // A hidden view goes back to the chart, so it does not open on the trade list next time.
    SetMode(kMinuteModeChart);
    HideHint();
  }
}

void TStockView_FS::RequestData(int reply, const std::string& code) {
  (void)reply;
  IViewRequests* requests = Requests();
  if (requests == nullptr || !requests->IsConnected() || code.empty()) return;
  requests->RequestStockQuote(ReplyWindow(), code, true);
}

void TStockView_FS::KeyDown(uint16_t key, TShiftState shift) {
  const bool ctrl = (shift & kSsCtrl) != 0;
  if (key == kVkPrior && IsMinuteChart()) {
    StepPrevious();
  } else if (key == kVkNext && IsMinuteChart()) {
    // The key after F1, that is F2, opens the trade list.
    StepNext();
  } else if (key == kVkF1 + 1) {
    SetMode(kMinuteModeTrades);
  } else if (key == kVkDown && ctrl) {
    StepDays(+1);
  } else if (key == kVkUp && ctrl) {
    StepDays(-1);
  } else if ((key == kVkPrior || key == kVkNext) && IsTradeList()) {
    // The trade list scrolls a page.
    if (TDrawGridEx* grid = trade_list_->GetGridControl()) {
      const int page = std::max(1, grid->VisibleRowCount());
      const int first = trade_list_->GetHeaderRows();
      // The lowest row that may be on top with a full page below it. With 101 rows, a page of 20
      // and 1 header row it is 81, so a page down from 70 asks for 90 and stops at 81. The max
      // keeps the clamp's bounds in order when the rows do not fill a page.
      const int last_top = std::max(first, grid->RowCount() - page);
      const int top = key == kVkNext ? grid->TopRow() + page : grid->TopRow() - page;
      grid->SetTopRow(std::clamp(top, first, last_top));
    }
  } else if (Frame() != nullptr) {
    // Keys with no use here go to the frame, among them Up and Down without Ctrl.
    Frame()->KeyDown(key, shift);
  }
  // Only the pending paints: other messages wait for the loop.
  if (TCustomForm* form = DisplayPanel().ParentForm()) form->Update();
}

// Escape undoes one step per press: first it leaves the trade list, then it hides the chart's
// cursor. With neither to undo, it clears the real-time request and returns false, so the caller
// can act on the key as well.
bool TStockView_FS::KeyPress(char32_t key) {
  if (key != U'\x1b') return false;
  if (IsTradeList()) {
    SetMode(kMinuteModeChart);
    return true;
  }
  if (chart_->HideCursor()) return true;
  IViewRequests* requests = Requests();
  if (requests != nullptr && requests->IsConnected()) requests->ClearRealTime(ReplyWindow());
  return false;
}

void TStockView_FS::Refresh() {
  // Names the root version directly, passing over any override in the classes between.
  TBaseView::Refresh();
  if (Frame() != nullptr) Frame()->Redraw();
}

void TStockView_FS::ApplyStyle() {
  TStockView_FS_BM::ApplyStyle();
  // The data box was attached with SetParentGraph and not added to the area like the other graphs,
  // so it is given its style here.
  data_box_->SetStyle(GlobalIndicatorParams());
}

// ---- TStockView_FS_PTGP -------------------------------------------------------------------------

void TStockView_FS_PTGP::SetStockCode(const std::string& code) {
  // An index code is not loaded: the owner is told through OnSwitchView and this view keeps its
  // stock. Without a handler the call has no effect.
  if (IsMinuteIndexCode(code)) {
    if (OnSwitchView()) OnSwitchView()(*this, ViewKind());
    return;
  }
  TStockView_FS::SetStockCode(code);
}

void TStockView_FS_PTGP::RequestData(int reply, const std::string& code) {
  TStockView_FS::RequestData(reply, code);
  // Needs a request object but no connection test here, and does nothing for a single day. The
  // overview is refreshed offline too; the quotes of related codes below do need the connection.
  RequestHistoryDays(code);
  SidePanelGraphs().RefreshOverview();
  IViewRequests* requests = Requests();
  if (requests == nullptr || !requests->IsConnected() || code.empty()) return;
  RequestQuoteWithRelated(*requests, ReplyWindow(), code, true);
}

void TStockView_FS_PTGP::KeyDown(uint16_t key, TShiftState shift) {
  TStockView_FS::KeyDown(key, shift);
  // The side graphs see the key even when the view has already acted on it.
  SidePanelGraphs().KeyDown(key, shift);
}

std::vector<std::string> TStockView_FS_PTGP::GetCodeList() const { return SidePanelGraphs().CodeList(); }

// ---- TStockView_FS_GPZS -------------------------------------------------------------------------

void TStockView_FS_GPZS::SetStockCode(const std::string& code) {
  if (!IsMinuteIndexCode(code)) {
    if (OnSwitchView()) OnSwitchView()(*this, ViewKind());
    return;
  }
  IMinuteSidePanel& side = SidePanelGraphs();
  const bool benchmark = IsBenchmarkIndex(CodeOfText(code));
  // The distribution is shown for benchmark indices only. It is switched before the code is set,
  // and only on a change.
  if (side.DistributionShown() != benchmark) side.SetDistributionShown(benchmark);
  TStockView_FS::SetStockCode(code);
}

void TStockView_FS_GPZS::RequestData(int reply, const std::string& code) {
  TStockView_FS::RequestData(reply, code);
  IViewRequests* requests = Requests();
  if (requests == nullptr || !requests->IsConnected() || code.empty()) return;
  SidePanelGraphs().RequestDistribution();
  RequestIndexData(code);
  RequestHistoryDays(code);
}

// Asks for the quotes of the fixed index list, this code and its derived index in one request
// without repeats, then for the minute trends that go with them. An empty code, or a derived one
// equal to it, adds nothing.
void TStockView_FS_GPZS::RequestIndexData(const std::string& code) {
  IViewRequests* requests = Requests();
  if (requests == nullptr || code.empty()) return;
  std::string derived = DerivedIndexCodeText(code);
  const bool use_derived = !derived.empty() && derived != code;
  std::vector<std::string> codes(std::begin(kIndexCodes), std::end(kIndexCodes));
  std::vector<std::string> extra{code};
  if (use_derived) extra.push_back(derived);
  requests->RequestRealTimeList(0, MergeUniqueStrings(codes, extra));
  const std::string benchmark = BenchmarkIndexCodeText(code);
  // The benchmark's trend is fetched only when stale and when it is not this code itself; the
  // derived index's trend is asked for on each call.
  if (!benchmark.empty() && benchmark != code) requests->RequestMinuteTrendIfStale(ReplyWindow(), benchmark);
  if (use_derived) requests->RequestMinuteTrend(ReplyWindow(), derived);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Registers during static initialisation. The small functions look at the builders when they are
// called, so a builder set later is still seen.
[[maybe_unused]] const bool kHookSlotsOfMinuteView = RegisterHookSlots({
    {"MinuteSidePanelBuilder", THookOwner::kStartUp, +[] { return static_cast<bool>(MinuteSideBuilderHook()); }, ""},
    {"MinuteInfoPanelBuilder", THookOwner::kStartUp, +[] { return static_cast<bool>(MinuteInfoBuilderHook()); }, ""},
});
}  // namespace
}  // namespace qa
