/*
 * Provides the common base of the views, the timed data requests of a single-stock view, the
 * chart-style layout and a table of the view classes. Setting a code stores it, passes it to the
 * layout's graphs and then requests data at once or after a short pause; a second timer asks again
 * while the cached record is behind the market time. Replies with stock messages travel through a
 * posted message, so their window opens outside the service thread's delivery. Redraw suspension,
 * period bar, message window and prompts are supplied from outside through hooks, and each use
 * copes with an empty one.
 */
#include "views/BaseView.h"

#include <utility>

#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/gfx/Menus.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/ListHelpers.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/StockServiceThread.h"
#include "views/StockGraph.h"
#include "views/TextListView.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

// Posted by a view to itself: open the message window with the payload.
constexpr uint32_t kMsgShowStockMessage = 0x0400 + 0x7A1;
constexpr int kHintListWidth = 200;

// Owns a copy of the records, because the list given to the reply handler need not outlive the
// handler.
struct StockMessagePayload final : MessagePayload {
  std::vector<RDataRecord_STK_XX> records;
};

// A function-local static exists from its first use, so this slot and the three below can be
// reached during static initialisation in any order.
IRedrawSuspension*& Suspension() {
  static IRedrawSuspension* s = nullptr;
  return s;
}
PeriodBarFactory& PeriodBarHook() {
  static PeriodBarFactory f;
  return f;
}
StockMessageWindowFn& MessageWindowHook() {
  static StockMessageWindowFn f;
  return f;
}
SignalPromptFn& PromptHook() {
  static SignalPromptFn f;
  return f;
}

}  // namespace

// The pointer is kept without ownership: the object must outlive its use here, and null switches
// the suspension off.
void SetRedrawSuspension(IRedrawSuspension* suspension) { Suspension() = suspension; }
IRedrawSuspension* RedrawSuspension() { return Suspension(); }
void SetPeriodBarFactory(PeriodBarFactory factory) { PeriodBarHook() = std::move(factory); }
void SetStockMessageWindow(StockMessageWindowFn show) { MessageWindowHook() = std::move(show); }
void SetSignalPrompts(SignalPromptFn play) { PromptHook() = std::move(play); }

// ---- TBaseView ----------------------------------------------------------------------------------

TBaseView::TBaseView(TWinControl* owner) : owner_(owner), alive_(std::make_shared<TBaseView*>(this)) {
  // Inserting the panel below hands its ownership to the owner control; panel_ remains as a plain
  // pointer until the destructor takes the panel out again.
  auto panel = std::make_unique<TStockGraphPanel>();
  panel_ = panel.get();
  panel_->SetAlign(TAlign::kClient);
  panel_->SetColor(kColorBlack);
  panel_->SetOnResize([this](TControl&) {
    // The view's owner was laid out again (a bar above it hid or showed):
    // a shown hint box keeps to the screen point it opened at.
    if (hint_list_ != nullptr) hint_list_->KeepAtPoint();
    Resize();
  });
  if (owner_ != nullptr) owner_->InsertControl(std::move(panel));
  hint_list_ = std::make_unique<TTextListView>(owner_);
  hint_list_->Width = kHintListWidth;
  // The view belongs to the loop that is current when it is built. Without one there is no window
  // to post to, and message replies are dropped.
  view_loop_ = MessageLoop::Current();
  if (view_loop_ != nullptr) {
    view_window_ = view_loop_->RegisterWindow([this](Message& m) { return HandleViewMessage(m); });
  }
}

TBaseView::~TBaseView() {
  // The token goes first, so a reply handler that still holds a weak copy sees the view as gone
  // before any part of it is taken down.
  alive_.reset();
  if (view_loop_ != nullptr && view_window_ != 0) view_loop_->CloseWindow(view_window_);
  hint_list_.reset();
  if (owner_ != nullptr && panel_ != nullptr) {
    // The resize handler captures this view; it is detached first, so a layout caused by the
    // removal cannot call into a half-destroyed object.
    panel_->SetOnResize(nullptr);
    owner_->RemoveControl(panel_).reset();
  }
}

void TBaseView::SetViewKind(uint8_t kind) { view_kind_ = kind; }

// The code is stored before StockCodeChanged runs, so code reached from there already reads the
// new value through StockCode().
void TBaseView::SetStockCode(const std::string& code) {
  stock_code_ = code;
  StockCodeChanged(code);
}

// The list is borrowed, not copied: the caller keeps it alive while the view uses it.
void TBaseView::SetStockList(std::vector<TStock*>* list) { stock_list_ = list; }
void TBaseView::SetVisible(bool visible) { panel_->SetVisible(visible); }
bool TBaseView::IsVisible() const { return panel_->Visible(); }
void TBaseView::Resize() { Refresh(); }
void TBaseView::SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }
void TBaseView::SetServiceThread(TStockServiceThread* thread) { service_thread_ = thread; }
void TBaseView::SetOnSelectStock(SelectStockEvent event) { on_select_stock_ = std::move(event); }
const TBaseView::SelectStockEvent& TBaseView::GetOnSelectStock() const { return on_select_stock_; }

void TBaseView::Popup(int x, int y) {
  if (popup_menu_ != nullptr) popup_menu_->Popup(x, y);
}

void TBaseView::StockCodeChanged(const std::string&) {}

void TBaseView::Refresh() {
  if (IsVisible()) panel_->SetColor(GlobalIndicatorParams().ImageBackColor);
}

void TBaseView::ApplyStyle() { panel_->SetColor(GlobalIndicatorParams().GridBackColor); }
void TBaseView::BringToFront() { panel_->BringToFront(); }

void TBaseView::SetFocus() {
  if (IsVisible()) panel_->SetFocus();
}

void TBaseView::KeyDown(uint16_t, TShiftState) {}
bool TBaseView::KeyPress(char32_t) { return false; }

// The calls are not counted here: each one passes a plain true or false on to the suspension
// object, if one is set.
void TBaseView::BeginUpdate() {
  if (IRedrawSuspension* s = Suspension()) s->SetSuspended(true);
}

void TBaseView::EndUpdate() {
  // Lifted before Refresh, so that the repaint which catches up on the changes is not itself
  // suspended.
  if (IRedrawSuspension* s = Suspension()) s->SetSuspended(false);
  Refresh();
}

void TBaseView::StepPrevious() {
  if (on_step_stock_) on_step_stock_(*this, -1, stock_code_);
}

void TBaseView::StepNext() {
  if (on_step_stock_) on_step_stock_(*this, 1, stock_code_);
}

void TBaseView::RequestStockMessages(const std::vector<std::pair<int32_t, int32_t>>& entries) {
  // message_window_open_ is true from the request until the window has closed, so one flag blocks
  // a second request during the wait as well as while the messages are shown.
  if (message_window_open_ || service_thread_ == nullptr || entries.empty()) return;
  std::vector<TMessageEntry> list;
  list.reserve(entries.size());
  for (const auto& [id, value] : entries) list.push_back({id, value});
  // The reply handler runs inside the service thread's synchronised
  // delivery: hand the records over by a posted message, so the window
  // opens after the delivery has returned.
  std::weak_ptr<TBaseView*> weak = alive_;
  // The handler can outlive the view, so it captures copies of the window and loop handles and the
  // weak token, not this.
  const HWND self = view_window_;
  MessageLoop* loop = view_loop_;
  // Installed before the request is sent, so the reply finds it. The assignment replaces the
  // handler of an earlier request, possibly one of another view.
  service_thread_->DataProtocols().GPXX_NR().OnList = [weak, self, loop](TStockProtocol_SJCL&,
                                                                         const std::vector<RDataRecord_STK_XX>& l) {
    if (weak.expired() || loop == nullptr) return;
    auto payload = std::make_unique<StockMessagePayload>();
    payload->records = l;
    loop->PostMessage(self, kMsgShowStockMessage, 0, 0, std::move(payload));
  };
  message_window_open_ = true;
  service_thread_->RequestMessageContents(owner_ != nullptr ? owner_->Handle() : 0, list);
}

int64_t TBaseView::HandleViewMessage(Message& m) {
  if (m.msg != kMsgShowStockMessage) return 0;
  // PayloadAs yields null when the payload is not of this type; the message is then ignored.
  if (auto* p = PayloadAs<StockMessagePayload>(m)) ShowStockMessage(p->records);
  return 0;
}

void TBaseView::ShowStockMessage(const std::vector<RDataRecord_STK_XX>& records) {
  message_window_open_ = true;
  // The window may run its own message handling, and the view can be destroyed meanwhile. The
  // local weak copy outlives the view and tells whether the member may still be written
  // afterwards.
  std::weak_ptr<TBaseView*> weak = alive_;
  if (const StockMessageWindowFn& show = MessageWindowHook()) {
    show(owner_, records);
  } else {
    GetDebugLog().LogValue("TBaseView", "no stock-message window to show the reply in");
  }
  if (!weak.expired()) message_window_open_ = false;
}

void TBaseView::ShowHint(const std::string& text, const std::string& caption, int x, int y, TColor color) {
  TTextListView& list = *hint_list_;
  // The box shows one hint at a time, so the previous item is removed before the new one is added.
  list.Items().Clear();
  TTextListItem& item = list.Items().Add(text);
  item.TitleText = caption;
  list.Left = x;
  list.Top = y;
  list.TextColor = color;
  // The selection colours equal the normal ones, so the entry looks the same whether selected or
  // not.
  list.SelTextColor = color;
  list.BackColor = kColorWhite;
  list.SelBackColor = kColorWhite;
  list.Show();
}

void TBaseView::HideHint() { hint_list_->Hide(); }

// ---- TStockView_GP_SJ ---------------------------------------------------------------------------

TStockView_GP_SJ::TStockView_GP_SJ(TWinControl* owner)
    : TBaseView(owner), debounce_(std::make_unique<TTimer>()), refresh_(std::make_unique<TTimer>()) {
  // Both timers start disabled; the first SetStockCode decides which of them runs. Their handlers
  // capture this, which holds because the view owns the timers.
  debounce_->SetEnabled(false);
  debounce_->SetInterval(kCodeDebounceMs);
  debounce_->SetOnTimer([this] { DebounceTick(); });
  refresh_->SetEnabled(false);
  refresh_->SetInterval(kStockRefreshMs);
  refresh_->SetOnTimer([this] { RefreshTick(); });
}

TStockView_GP_SJ::~TStockView_GP_SJ() = default;

bool TStockView_GP_SJ::HasService() const { return ServiceThread() != nullptr; }

bool TStockView_GP_SJ::ServiceConnected() const {
  return ServiceThread() != nullptr && ServiceThread()->IsConnected();
}

// Common path of an immediate and a delayed request. It ends the pending delay, starts the
// periodic check for a visible view only, and resets time stamp and counter before asking, so the
// new code begins with its full allowance of repeats.
void TStockView_GP_SJ::RequestNow(const std::string& code) {
  debounce_->SetEnabled(false);
  refresh_->SetEnabled(IsVisible());
  last_request_ms_ = TickCountMs();
  request_count_ = 0;
  RequestData(0, code);
}

void TStockView_GP_SJ::SetStockCode(const std::string& code) {
  TBaseView::SetStockCode(code);
  const int64_t now = TickCountMs();
  // Requests at once for the first code or after a quiet spell. When a user steps quickly through
  // A, B and C, A is requested immediately, B and C only arm the delay, and a single request for C
  // follows.
  if (!set_before_ || now - last_set_ms_ >= kCodeDebounceMs) {
    RequestNow(code);
  } else {
    debounce_->SetEnabled(true);
    // No periodic check runs for codes that are merely passed over; RequestNow switches it on
    // again.
    refresh_->SetEnabled(false);
  }
  set_before_ = true;
  // Written after the comparison above, which needs the time of the previous call. Each call moves
  // it forward and so extends the pause that DebounceTick waits for.
  last_set_ms_ = now;
}

void TStockView_GP_SJ::DebounceTick() {
  // A newer code has arrived since the timer was armed; the timer stays on and a later tick checks
  // again.
  if (TickCountMs() - last_set_ms_ < kCodeDebounceMs) return;
  debounce_->SetEnabled(false);
  if (!HasService()) return;
  RequestNow(StockCode());
}

void TStockView_GP_SJ::RefreshTick() {
  const std::string& code = StockCode();
  // Nothing can usefully be asked for in these cases, so the timer stops until the next RequestNow
  // starts it.
  if (!IsVisible() || !ServiceConnected() || IsPrefixedCode(code) || !IsValidCodeText(code)) {
    refresh_->SetEnabled(false);
    return;
  }
  const int64_t now = TickCountMs();
  // The 200 ms of slack accept a tick that comes slightly early: one 150 ms ahead of the interval
  // still counts, instead of being put off by a whole further interval.
  if (now - last_request_ms_ < kStockRefreshMs - 200) return;
  last_request_ms_ = now;
  const TRealTimeData& rt = GetRealTimeData();
  const int32_t date = rt.Date();
  const int32_t time = rt.Time();
  if (date > 0 && time > 0) {
    RDataRecords_STK_FJXX_A record{};
    const int32_t icode = conv::StrToIntDef(code, 0);
    TData_STK_FJXX* cache = DataManager().GetData_STK_FJXX();
    const bool found = cache != nullptr && FindFjxx(*cache, icode, date, record);
    // Three cases: a record older than the market time, say 100300 against 100500, is requested
    // again up to kMaxStaleRequests times; a current one sends nothing; a missing one is requested
    // only while the counter is 0.
    if (found && record.time < time) {
      if (request_count_ < kMaxStaleRequests) {
        RequestData(0, code);
        ++request_count_;
      }
    } else if (found) {
      // The data has caught up, so the next time it falls behind the full number of repeats is
      // available again.
      request_count_ = 0;
    } else if (request_count_ < 1) {
      RequestData(0, code);
      ++request_count_;
    }
  }
  // Checked last, so the first tick after the close still makes its comparison and possible
  // request before the timer stops.
  if (date <= 0 || time <= 0 || time > kMarketCloseHns) refresh_->SetEnabled(false);
}

void TStockView_GP_SJ::PlayPrompts(const std::string& code) {
  if (code == prompt_code_) return;
  // Remembered before the checks below: a code that arrives while the view is hidden or muted
  // counts as handled and is not played when it is passed again. Going from A to B and back to A
  // plays A again.
  prompt_code_ = code;
  if (!SoundPrompts() || !IsVisible()) return;
  if (const SignalPromptFn& play = PromptHook()) play(code, GetCodeList());
}

// ---- TStockView_GP_BM ---------------------------------------------------------------------------

TStockView_GP_BM::TStockView_GP_BM(TWinControl* owner) : TStockView_GP_SJ(owner) {}

// Runs before the base destructor, so the display panel that carries the frame still exists while
// the parts are released.
TStockView_GP_BM::~TStockView_GP_BM() {
  // The children first: each leaves the frame, whose panel holds their controls.
  splitter_.reset();
  side_panel_.reset();
  chart_area_.reset();
  left_strip_.reset();
  period_bar_.reset();
  frame_.reset();
}

std::unique_ptr<TCompositeStockGraph> TStockView_GP_BM::CreateFrame() {
  auto frame = std::make_unique<TCompositeStockGraph>();
  frame->SetAlign(TAlign::kClient);
  return frame;
}

std::unique_ptr<TCompositeStockGraph> TStockView_GP_BM::CreateChartArea() {
  auto area = std::make_unique<TCompositeStockGraph>();
  area->SetAlign(TAlign::kClient);
  return area;
}

std::unique_ptr<TCompositeStockGraph> TStockView_GP_BM::CreateSidePanel() {
  auto side = std::make_unique<TCompositeStockGraph>();
  side->SetAlign(TAlign::kRight);
  side->SetWidth(kSidePanelWidth);
  return side;
}

// Builds the layout from the outside in. Until it has run, the frame and its parts are null, which
// is why the methods below test them before use.
void TStockView_GP_BM::AfterConstruction() {
  TStockView_GP_SJ::AfterConstruction();
  frame_ = CreateFrame();
  frame_->PlaceOn(&DisplayPanel());
  frame_->SetAlign(TAlign::kClient);

  // The hook may be empty or return null; either way an empty graph takes the place, so the code
  // after this can rely on a period bar.
  if (const PeriodBarFactory& make = PeriodBarHook()) period_bar_ = make();
  if (period_bar_ == nullptr) period_bar_ = std::make_unique<TCompositeStockGraph>();
  period_bar_->SetAlign(TAlign::kTop);
  period_bar_->SetHeight(kPeriodBarHeight);
  // The frame receives a plain pointer; ownership stays with the member, here and for the parts
  // added below.
  frame_->AddGraph(period_bar_.get());

  left_strip_ = std::make_unique<TCompositeStockGraph>();
  left_strip_->SetAlign(TAlign::kLeft);
  left_strip_->SetWidth(kLeftStripWidth);
  frame_->AddGraph(left_strip_.get());

  chart_area_ = CreateChartArea();
  frame_->AddGraph(chart_area_.get());

  side_panel_ = CreateSidePanel();
  frame_->AddGraph(side_panel_.get());

  splitter_ = std::make_unique<TSplittreStockGraph>();
  splitter_->SetColor(kColorBlack);
  // Side panel and splitter both align to the right, so their left edges settle which comes first:
  // with the panel at 800 the splitter is put at 799.
  splitter_->SetAlign(TAlign::kRight);
  // Left of the right panel.
  splitter_->SetLeft(side_panel_->GetLeft() - 1);
  frame_->AddGraph(splitter_.get());

  // The two parts are hidden rather than left out, so AttachLeftStrip and the rest still find
  // them.
  if (HideNavigation()) {
    period_bar_->SetVisible(false);
    left_strip_->SetVisible(false);
  }
}

void TStockView_GP_BM::SetSidePanelVisible(bool on) {
  if (on == side_panel_shown_) return;
  side_panel_shown_ = on;
  if (side_panel_ != nullptr) side_panel_->SetVisible(on);
  if (splitter_ != nullptr) {
    // The panel has been shown by now, so its left edge can be read and the splitter put back
    // beside it. The panel is made before the splitter, so it exists whenever the splitter does.
    if (on) splitter_->SetLeft(side_panel_->GetLeft() - 1);
    splitter_->SetVisible(on);
  }
}

void TStockView_GP_BM::AttachLeftStrip(TStockGraphPanel* panel) {
  if (panel == nullptr || left_strip_ == nullptr) return;
  if (panel->Parent() != nullptr) {
    // RemoveControl gives up ownership, which moves straight on to the strip's control. A panel
    // without a parent offers no owner to take it from, so that case is only logged.
    std::unique_ptr<TControl> taken = panel->Parent()->RemoveControl(panel);
    left_strip_->GetControl()->InsertControl(std::move(taken));
  } else {
    GetDebugLog().LogValue("TStockView_GP_BM", "left strip panel has no owner to take it from");
  }
}

void TStockView_GP_BM::StockCodeChanged(const std::string& code) {
  // Reached from TBaseView::SetStockCode, before the timing logic decides about a request, so the
  // graphs know the new code before its data is asked for.
  if (frame_ != nullptr) frame_->SetCodeAll(code);
}

void TStockView_GP_BM::Refresh() {
  TStockView_GP_SJ::Refresh();
  // A hidden view skips the redraw; Refresh has to be called again once it is visible.
  if (IsVisible() && frame_ != nullptr) frame_->Redraw();
}

void TStockView_GP_BM::ApplyStyle() {
  TStockView_GP_SJ::ApplyStyle();
  // Applied to hidden views too, so they already carry the new style when they are shown.
  if (frame_ != nullptr) frame_->SetStyleAll(GlobalIndicatorParams());
}

// ---- the view family ----------------------------------------------------------------------------

namespace {

// The parent names link the rows into a tree whose root has an empty parent. Each parent must be
// spelled exactly like the class name of another row, or ViewClassDerivesFrom stops there and
// answers false.
constexpr ViewFamilyEntry kFamily[] = {
    {"TBaseView", "", "base", {-1, -1}, ViewCodes::kAny},
    {"TStockView_GP_SJ", "TBaseView", "single-stock base: debounce, periodic re-request", {-1, -1}, ViewCodes::kAny},
    {"TStockView_GP_BM", "TStockView_GP_SJ", "chart-style layout with side panel", {-1, -1}, ViewCodes::kAny},
    {"TBaseImageView", "TStockView_GP_BM", "up to five stacked chart controls, period bar, indicator tabs",
     {-1, -1}, ViewCodes::kAny},
    {"TImageDisplayBaseView", "TBaseImageView", "K-line analysis with request items and the high/low panel",
     {-1, -1}, ViewCodes::kAny},
    {"TImageDisplayView", "TImageDisplayBaseView", "K-line analysis of a stock, quote panels at the right",
     {0, -1}, ViewCodes::kStocks},
    {"TImageDisplayZsView", "TImageDisplayBaseView", "K-line analysis of an index, index panels at the right",
     {0, -1}, ViewCodes::kIndexes},
    {"TStockView_FS_BM", "TStockView_GP_SJ", "minute-chart base", {-1, -1}, ViewCodes::kAny},
    {"TStockView_FS", "TStockView_FS_BM", "minute chart with side panels", {-1, -1}, ViewCodes::kAny},
    {"TStockView_FS_PTGP", "TStockView_FS", "minute chart of a stock", {6, -1}, ViewCodes::kStocks},
    {"TStockView_FS_GPZS", "TStockView_FS", "minute chart of an index", {6, -1}, ViewCodes::kIndexes},
    {"TStockView_LSFS", "TBaseView", "minute chart of a past day in its own window", {-1, -1}, ViewCodes::kAny},
    {"TStockGridView", "TBaseView", "one quote grid", {-1, -1}, ViewCodes::kAny},
    {"TStockListView", "TStockGridView", "a stock list", {-1, -1}, ViewCodes::kAny},
    {"TStockAnalyseDataListView", "TStockListView", "stock list with analysis columns", {1, -1}, ViewCodes::kAny},
    {"TStockRealTimeListViewBase", "TStockListView", "real-time list base", {-1, -1}, ViewCodes::kAny},
    {"TStockRealTimeListView", "TStockRealTimeListViewBase", "real-time quote list", {1, -1}, ViewCodes::kAny},
    {"TStockUpView", "TStockRealTimeListViewBase", "six-list ranking", {8, -1}, ViewCodes::kAny},
    {"TStockDataView", "TStockGridView", "day-data list of one stock", {2, -1}, ViewCodes::kAny},
    {"TStockMultiSortView", "TBaseView", "eight-list ranking", {7, -1}, ViewCodes::kAny},
    {"TStockView_DG", "TBaseView", "multi-stock base", {-1, -1}, ViewCodes::kAny},
    {"TStockView_DGTX", "TStockView_DG", "multi-stock charts", {-1, -1}, ViewCodes::kAny},
    {"TStockView_DGTL", "TStockView_DGTX", "4 or 9 charts in a grid", {3, 4}, ViewCodes::kAny},
    {"TStockView_GPDB", "TStockView_DGTX", "stock comparison", {10, -1}, ViewCodes::kAny},
    {"TWebView", "TBaseView", "embedded browser", {-1, -1}, ViewCodes::kAny},
    {"TWebView_F10", "TWebView", "company profile pages", {5, -1}, ViewCodes::kAny},
    {"TWebView_BZT", "TWebView", "stock-pool page", {9, -1}, ViewCodes::kAny},
    {"TStockView_FJTJ", "TBaseView", "price-distribution table", {11, -1}, ViewCodes::kAny},
};

}  // namespace

std::span<const ViewFamilyEntry> ViewFamily() { return kFamily; }

// Compares the exact name, row by row. The result points into the constant table and stays valid
// for the whole run; null means the name has no row.
const ViewFamilyEntry* FindViewClass(std::string_view class_name) {
  for (const ViewFamilyEntry& e : kFamily) {
    if (e.class_name == class_name) return &e;
  }
  return nullptr;
}

// A class counts as derived from itself. For TStockView_FS_PTGP and TBaseView the walk passes
// TStockView_FS, TStockView_FS_BM and TStockView_GP_SJ, then matches. The empty parent of the root
// ends the loop with false.
bool ViewClassDerivesFrom(std::string_view class_name, std::string_view ancestor) {
  // The table has no cycles; its depth bounds the walk anyway.
  for (size_t guard = 0; guard <= std::size(kFamily) && !class_name.empty(); ++guard) {
    if (class_name == ancestor) return true;
    const ViewFamilyEntry* e = FindViewClass(class_name);
    if (e == nullptr) return false;
    class_name = e->parent;
  }
  return false;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists for its initialiser, which registers the slots before main uses them. Each
// test is a function, so it reports whether the hook is set at the time of asking, not at
// registration.
[[maybe_unused]] const bool kHookSlotsOfBaseView = RegisterHookSlots({
    {"RedrawSuspension", THookOwner::kStartUp, +[] { return (Suspension()) != nullptr; }, ""},
    {"PeriodBarFactory", THookOwner::kStartUp, +[] { return static_cast<bool>(PeriodBarHook()); }, ""},
    {"StockMessageWindow", THookOwner::kStartUp, +[] { return static_cast<bool>(MessageWindowHook()); }, ""},
    {"SignalPrompts", THookOwner::kMainWindow, +[] { return static_cast<bool>(PromptHook()); }, ""},
});
}  // namespace
}  // namespace qa
