/*
 * Runs a panel of stacked stock charts divided by splitters, and a list of such panels for a view.
 * The panel builds items, one per concern, that reach one another through panel_; Setup makes the
 * charts, binds events and arranges them. BindCode puts a stock on the charts and requests its
 * data; quotes, history arrivals and the file timer lead back to Reload, which runs SetCode for
 * the same code. Chart 0 is the reference for code, period and layout. The charts point at bars
 * they do not own, so they must let go before the stock is freed.
 */
#include "views/StockGraphFxtx.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

#include "chart/ChartLibrary.h"
#include "chart/ChartPaneData.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Observer.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Threads.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/ChartRequests.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "core/settings/ConfigFile.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/outside/OtherMarket.h"

namespace qa {

// Accepts one to nine decimal digits with a value above zero: "600000" passes, "000000" and
// "60A000" do not. Nine digits give at most 999,999,999, which also fits a 32-bit code.
bool IsRequestableCode(std::string_view code) {
  if (code.empty() || code.size() > 9) return false;
  int64_t value = 0;
  for (const char c : code) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value > 0;
}

int32_t PriceDecimalsOfCode(std::string_view code) {
  const int32_t n = CodeOfText(code);
  return IsShanghaiBCode(n) || IsFundCode(n) ? 3 : 2;
}

// ---------------------------------------------------------------------------
// Charts and splitters

TStockImageList::~TStockImageList() { Free(); }

// Starts from an empty list, so a second call replaces the charts. The panel owns them and charts_
// holds plain pointers; they stay hidden until Arrange gives them a place.
void TStockImageList::Make(int n) {
  Free();
  InitChartLibrary();
  for (int i = 0; i < n; ++i) {
    TStockImage& chart = panel_.Add<TStockImage>(&panel_);
    chart.SetTag(i);
    chart.SetVisible(false);
    chart.SetAlign(TAlign::kNone);
    charts_.push_back(&chart);
  }
}

TStockImage* TStockImageList::Get(int index) const {
  return index >= 0 && index < Count() ? charts_[static_cast<size_t>(index)] : nullptr;
}

void TStockImageList::Free() {
  // Chart 0 owns the layout object the others borrow: it goes last.
  while (!charts_.empty()) {
    TStockImage* chart = charts_.back();
    charts_.pop_back();
    // The entry is off the list before the chart leaves the panel, so code running during the
    // removal cannot find it through Get. The chart is freed as gone leaves scope, before the next
    // turn.
    std::unique_ptr<TControl> gone = panel_.RemoveControl(chart);
  }
}

TSplitterList::~TSplitterList() { Free(); }

void TSplitterList::Make(int n) {
  Free();
  for (int i = 0; i < n; ++i) {
    TSplitter& splitter = panel_.Add<TSplitter>();
    splitter.SetTag(i);
    splitter.SetAlign(TAlign::kNone);
    splitter.SetBounds(0, 0, panel_.Width(), kFxtxSplitterHeight);
    splitter.SetVisible(false);
    splitters_.push_back(&splitter);
  }
  // There is one position per splitter, 0 until LoadLayout or a drag fills it. n charts get n
  // splitters although Arrange places at most n - 1 of them.
  positions_.assign(static_cast<size_t>(n), 0);
}

TSplitter* TSplitterList::Get(int index) const {
  return index >= 0 && index < Count() ? splitters_[static_cast<size_t>(index)] : nullptr;
}

void TSplitterList::Free() {
  while (!splitters_.empty()) {
    TSplitter* splitter = splitters_.back();
    splitters_.pop_back();
    std::unique_ptr<TControl> gone = panel_.RemoveControl(splitter);
  }
  positions_.clear();
}

// ---------------------------------------------------------------------------
// Events

void TGraphItem_FXTX_TXSJ::Bind() {
  // The handlers capture the panel, not this item. They belong to the individual charts and
  // splitters, so Bind has to run again after Make has built new ones.
  TStockGraph_FXTX& panel = panel_;
  TStockImage* first = panel.Charts().Get(0);
  if (first == nullptr) return;
  for (TStockImage* chart : panel.Charts().All()) {
    chart->SetOnMouseDown([&panel, chart](TControl&, TMouseButton button, TShiftState, int, int) {
      // Set before the callback, so a handler that asks for ActiveChart gets the chart just
      // clicked.
      panel.SetActiveChart(chart);
      panel.PanelChosenItem().Fire(button);
    });
    chart->SetOnMouseUp([&panel, chart](TControl&, TMouseButton button, TShiftState, int x, int y) {
      panel.SetActiveChart(chart);
      if (button != TMouseButton::kRight) return;
      TStockImage* chart0 = panel.Charts().Get(0);
      // A right click while a drawing tool is chosen drops the tool and still opens the menu.
      if (chart0 != nullptr && chart0->Tool() != kToolNone) panel.LineToolItem().SetDrawTool(kToolNone);
      panel.PopupItem().Popup(chart->ClientToScreen({x, y}));
    });
    chart->SetOnDblClick([&panel](TControl&) {
      if (TStockImage* active = panel.ActiveChart()) panel.StockChosenItem().Fire(active->StockCode());
    });
    chart->SetOnMouseMove(nullptr);
    chart->CursorBarReport().SetOnCursorBar(nullptr);
    // The panes share chart 0's layout object, so the one change handler set below serves them
    // all.
    if (chart != first) chart->SetLayout(&first->LayoutObject());
  }
  first->LayoutObject().SetOnChange([&panel](TPaneHost&) {
    if (panel.Visible()) panel.RequestItem().Schedule(2);
  });
  for (int i = 0; i < panel.Splitters().Count(); ++i) {
    panel.Splitters().Get(i)->SetOnMoved([&panel](TControl&) {
      TSplitterList& splitters = panel.Splitters();
      // Three panes have two splitters between them, so the first two positions are stored. Later
      // entries keep their values.
      const int shown = std::min(panel.PaneCount(), splitters.Count()) - 1;
      for (int k = 0; k < shown; ++k) splitters.Positions()[static_cast<size_t>(k)] = splitters.Get(k)->Top();
      // Arrange reads the positions just stored, and SaveLayout writes the same ones; storing them
      // has to come first.
      panel.LayoutItem().Arrange();
      panel.SettingsItem().SaveLayout();
    });
  }
}

// ---------------------------------------------------------------------------
// The stock

TGraphItem_FXTX_SJ::TGraphItem_FXTX_SJ(TStockGraph_FXTX& panel) : TGraphItem_FXTX(panel) {}

TGraphItem_FXTX_SJ::~TGraphItem_FXTX_SJ() = default;

void TGraphItem_FXTX_SJ::BindCode(std::string_view code) {
  // Resets the remembered bar count before SetCode reaches CheckStock. Without it, going from a
  // stock with 5000 bars to one with 200 would look like lost bars and read the file at once.
  panel_.FileReadItem().Start();
  // The charts take the code first, so the request is for the new stock.
  SetCode(code);
  panel_.RequestItem().Trigger();
}

// Chart 0's period chooses the source: day-based periods take the stock manager's stock, other
// periods a stock built for this item. If neither yields a stock, the charts keep what they show.
void TGraphItem_FXTX_SJ::SetCode(std::string_view code) {
  TStockImage* chart0 = panel_.Charts().Get(0);
  if (chart0 == nullptr) return;
  if (code.empty()) {
    for (TStockImage* chart : panel_.Charts().All()) {
      chart->SetStockCode("");
      // The charts drop their bars before minute_stock_ is freed below, as the bars may belong to
      // it.
      chart->SetBars(nullptr);
    }
    name_.clear();
    minute_stock_.reset();
    return;
  }
  const uint8_t period = chart0->Period();
  if (IsDayBasedPeriod(period)) {
    TStock* stock = panel_.Stocks().FindStockByCode(code);
    if (stock == nullptr) return;
    panel_.FileReadItem().CheckStock(*stock);
    Show(stock, code);
    minute_stock_.reset();  // after the charts let go of its bars
    return;
  }
  const auto& maker = panel_.Services().MakeMinuteStock;
  // A minute stock is built anew on each call, by the service's maker when one is given.
  std::unique_ptr<TStock> made = maker ? maker(period, code) : BuildMinuteStock(period, code, false);
  if (!made) return;
  (void)made->CalculateDx();
  (void)made->CalculateFy();
  Show(made.get(), code);
  // The previous minute stock is freed by this assignment, which is why Show has already moved the
  // charts to the new bars. Moving the pointer leaves the stock, and the bars in it, where they
  // were.
  minute_stock_ = std::move(made);
}

void TGraphItem_FXTX_SJ::Show(const TStock* stock, std::string_view code) {
  const int32_t decimals = PriceDecimalsOfCode(code);
  name_ = panel_.Stocks().GetStockName(code);
  // A missing stock and one without bars are treated alike: the charts get the code, the decimals
  // and no bars.
  const TDayList* bars = stock != nullptr && stock->DayCount() > 0 ? &stock->DayList() : nullptr;
  TStockImage* chart0 = panel_.Charts().Get(0);
  // Compared before the loop below writes the new code into chart 0.
  const bool new_code = chart0 != nullptr && chart0->StockCode() != code;
  // Bars that came later (a history reply, a file read) show from the
  // newest when the charts showed the newest before, as a new code does.
  const TStockCalculate* pane0 = chart0 != nullptr ? chart0->Pane() : nullptr;
  // With 200 bars shown and the pane ending at 200, a reply that makes it 250 moves the charts to
  // the newest. Had the user scrolled back so that the pane ends at 150, the view would stay put.
  const bool was_at_end = shown_count_ == 0 || (pane0 != nullptr && pane0->EndIndex() >= shown_count_);
  const int count = bars != nullptr ? static_cast<int>(bars->size()) : 0;
  for (TStockImage* chart : panel_.Charts().All()) {
    chart->SetStockCode(code);
    chart->SetDecimals(decimals);
    chart->SetBars(bars);
  }
  // An unchanged count does not move the view, so a plain quote refresh leaves the scroll position
  // alone. SetCode has checked chart 0 before calling Show.
  if (bars != nullptr && (new_code || (was_at_end && count != shown_count_))) chart0->ShowLastBars();
  shown_count_ = count;
}

// Runs SetCode with the code already shown, which fetches the bars again. A hidden panel skips it.
void TGraphItem_FXTX_SJ::Reload() {
  if (panel_.Visible()) SetCode(GetStockCode());
}

std::string TGraphItem_FXTX_SJ::GetStockCode() const {
  TStockImage* chart0 = panel_.Charts().Get(0);
  return chart0 != nullptr ? chart0->StockCode() : std::string();
}

uint8_t TGraphItem_FXTX_SJ::GetPeriod() const {
  TStockImage* chart0 = panel_.Charts().Get(0);
  return chart0 != nullptr ? chart0->Period() : 0;
}

bool TGraphItem_FXTX_SJ::GetAdjust() const {
  TStockImage* chart0 = panel_.Charts().Get(0);
  return chart0 != nullptr && chart0->Adjust();
}

// The period must reach the charts before Reload, because SetCode reads it from chart 0 to choose
// the source of the bars. On a hidden panel the period is stored but nothing is loaded.
void TGraphItem_FXTX_SJ::SetPeriod(uint8_t period) {
  for (TStockImage* chart : panel_.Charts().All()) chart->SetPeriod(period);
  Reload();
}

void TGraphItem_FXTX_SJ::SetCustomPeriod(int32_t days) {
  for (TStockImage* chart : panel_.Charts().All()) chart->SetCustomDays(days);
}

void TGraphItem_FXTX_SJ::SetAdjust(bool on) {
  for (TStockImage* chart : panel_.Charts().All()) chart->SetAdjust(on);
}

void TGraphItem_FXTX_SJ::SetFrame(bool on) {
  for (TStockImage* chart : panel_.Charts().All()) chart->SetFramed(on);
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// The pixels of a chart outside its plot at this width (title bands, line
// titles, the date axis, the plot's margins), read from the pane's own
// layout at a tall probe.
int FxtxPlotOverhead(TStockImage& chart, int width) {
  constexpr int kProbeHeight = 1000;
  TStockCalculate* pane = chart.Pane();
  if (pane == nullptr || width <= 0) return 0;
  // A plot 940 high at the probe height of 1000 gives an overhead of 60. The chart keeps these
  // probe bounds, so the caller must set the real ones afterwards.
  chart.SetBounds(0, 0, width, kProbeHeight);
  pane->EnsureLayout();
  return std::clamp(kProbeHeight - pane->PlotHeight(), 0, kProbeHeight);
}

}  // namespace

// Resets the charts and splitters, switches on what the shown panes need, measures them, then
// places them from top to bottom. The titles and the date axis must be set before the measuring,
// since they take height from the plot.
void TGraphItem_FXTX_TZQY::Arrange() {
  TStockImageList& charts = panel_.Charts();
  TSplitterList& splitters = panel_.Splitters();
  const int n = std::min(pane_count_, charts.Count());
  // Leaves before DisableAlign, so the disable and enable calls stay paired.
  if (n < 1) return;
  const int width = panel_.ClientWidth();
  const int height = panel_.ClientHeight();
  // Holds alignment back while charts carry probe bounds or half-finished positions; EnableAlign
  // follows once the final bounds are set.
  panel_.DisableAlign();
  // Covers the charts beyond n as well, so going from four panes to two leaves the third and
  // fourth hidden.
  for (TStockImage* chart : charts.All()) {
    chart->SetVisible(false);
    chart->SetAlign(TAlign::kNone);
    chart->SetShowDateAxis(false);
    chart->SetShowPeriodLabel(false);
    chart->SetDisplayMessageSign(false);
    chart->SetShowLineTitles(false);
    chart->TitleArea().TopBand = 0;
    chart->TitleArea().LeftMargin = 50;
    chart->TitleArea().RightMargin = 0;
    chart->CursorTitles().Enabled = false;
    chart->DaysLabel().SetEnabled(false);
    chart->ValueLabel().Enabled = false;
    chart->ValueLabel().HideLabel();
  }
  for (int i = 0; i < splitters.Count(); ++i) {
    splitters.Get(i)->SetVisible(false);
    splitters.Get(i)->SetAlign(TAlign::kNone);
  }
  TStockImage* chart0 = charts.Get(0);
  chart0->SetShowLineTitles(true);
  chart0->TitleArea().TopBand = 20;
  chart0->CursorTitles().Enabled = true;
  // This is the last shown chart, not the last one made. With a single pane, chart 0 carries both
  // the titles and the date axis.
  charts.Get(n - 1)->SetShowDateAxis(true);

  // What each shown chart needs besides its plot (chart 0's title bands,
  // the last one's date axis): the plots share the rest.
  std::vector<int> overheads;
  for (int i = 0; i < n; ++i) overheads.push_back(FxtxPlotOverhead(*charts.Get(i), width));
  const std::vector<int>& saved = splitters.Positions();
  // At most n - 1 saved positions are passed on, as n panes have that many gaps. The loop below
  // reads n - 1 entries of the result.
  const std::vector<int> positions =
      PanePositions(n, height, std::span<const int>(saved.data(), std::min(saved.size(), static_cast<size_t>(n - 1))),
                    overheads);
  int top = 0;
  // With three panes and positions 200 and 300, chart 0 fills 0 to 200, chart 1 runs from just
  // below the first splitter to 300, and the last chart takes what remains under the second.
  // Heights are held at zero or more when positions lie too close together.
  for (int i = 0; i + 1 < n; ++i) {
    TStockImage* chart = charts.Get(i);
    const int pos = positions[static_cast<size_t>(i)];
    chart->SetBounds(0, top, width, std::max(pos - top, 0));
    chart->SetAlign(TAlign::kTop);
    chart->SetVisible(true);
    if (TSplitter* splitter = splitters.Get(i)) {
      splitter->SetBounds(0, pos, width, kFxtxSplitterHeight);
      splitter->SetAlign(TAlign::kTop);
      splitter->SetVisible(true);
    }
    top = pos + kFxtxSplitterHeight;
  }
  TStockImage* last = charts.Get(n - 1);
  last->SetBounds(0, top, width, std::max(height - top, 0));
  last->SetAlign(TAlign::kClient);
  last->SetVisible(true);
  panel_.EnableAlign();
  panel_.RepaintCharts();
}

// ---------------------------------------------------------------------------
// Settings

void TGraphItem_FXTX_BCSZ::LoadLayout() {
  TConfigItem_GPTX* store = panel_.LayoutStore();
  if (!enabled_ || store == nullptr) return;
  const int n = panel_.PaneCount();
  TSplitterList& splitters = panel_.Splitters();
  try {
    const RDataRecords_FXTX layout = store->LoadPaneLayout(n);
    for (int i = 0; i < n; ++i) {
      TStockImage* chart = panel_.Charts().Get(i);
      if (chart == nullptr || i >= static_cast<int>(layout.size())) break;
      const RDataRecord_FXTX& entry = layout[static_cast<size_t>(i)];
      // A stored class name takes precedence over the number. A pane is changed just when it
      // differs from the entry; a chart that still has a class name is switched to the number even
      // if its type already matches.
      if (!entry.ImageClass.empty()) {
        if (entry.ImageClass != chart->PaneClass()) chart->SetPaneClass(entry.ImageClass);
      } else if (entry.ImageType != chart->PaneType() || !chart->PaneClass().empty()) {
        // The type is narrowed to eight bits below, where 300 would turn into 44. A number outside
        // 0 to 255 ends the loading, so this entry's position and the later entries are not
        // applied.
        if (entry.ImageType < 0 || entry.ImageType > 255) break;
        chart->SetPaneType(static_cast<uint8_t>(entry.ImageType));
      }
      if (i < static_cast<int>(splitters.Positions().size())) splitters.Positions()[static_cast<size_t>(i)] = entry.SplitterPos;
    }
  } catch (const std::exception& e) {
    // The charts keep what was applied.
    GetDebugLog().Log(std::string("pane layout: ") + e.what());
  }
}

void TGraphItem_FXTX_BCSZ::SaveLayout() {
  if (!enabled_) return;
  if (TConfigItem_GPTX* store = panel_.LayoutStore()) {
    RDataRecords_FXTX layout;
    const std::vector<int>& positions = panel_.Splitters().Positions();
    for (TStockImage* chart : panel_.ShownCharts()) {
      RDataRecord_FXTX entry;
      // Keeps the low seven bits: a pane type of 0x85 is stored as 0x05.
      entry.ImageType = chart->PaneType() & 0x7F;
      entry.ImageClass = chart->PaneClass();
      // The number of entries so far is the index of the chart being written, and so of its
      // splitter position.
      const size_t i = layout.size();
      entry.SplitterPos = i < positions.size() ? positions[i] : 0;
      layout.push_back(std::move(entry));
    }
    store->SavePaneLayout(panel_.PaneCount(), layout);
  }
  // Called without a store too, but not when saving is disabled.
  if (after_save_) after_save_(panel_);
}

void TGraphItem_FXTX_BCSZ::SetImageType(uint8_t type) {
  TStockImage* chart = panel_.ActiveChart();
  if (chart == nullptr) return;
  chart->SetPaneType(type);
  SaveLayout();
}

// ---------------------------------------------------------------------------
// Callbacks, tools, popup, zoom

void TGraphItem_FXTX_XZGP::Fire(const std::string& code) const {
  if (chosen_) chosen_(panel_, code);
}

void TGraphItem_FXTX_XZTX::Fire(TMouseButton button) {
  if (chosen_) chosen_(panel_, button);
}

void TGraphItem_FXTX_HX::SetDrawTool(int tool) {
  for (TStockImage* chart : panel_.Charts().All()) chart->SetDrawTool(tool);
  TStockImage* chart0 = panel_.Charts().Get(0);
  // The cursor follows the tool chart 0 reports after the call, not the requested number.
  const bool chosen = chart0 != nullptr && chart0->Tool() != kToolNone;
  if (TScreen* screen = TScreen::Current()) screen->SetCursor(chosen ? kCrCross : kCrDefault);
}

void TGraphItem_FXTX_TCCD::Popup(TPoint screen_point) const {
  if (menu_ != nullptr) menu_->Popup(screen_point.x, screen_point.y);
}

bool TGraphItem_FXTX_TXSF::KeyDown(uint16_t key) {
  if (key != kVkUp && key != kVkDown) return false;
  for (TStockImage* chart : panel_.Charts().All()) {
    if (key == kVkUp) {
      chart->ZoomIn();
    } else {
      chart->ZoomOut();
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Simulated bars

TGraphItem_FXTX_MNSJ::TGraphItem_FXTX_MNSJ(TStockGraph_FXTX& panel)
    : TGraphItem_FXTX(panel), list_(std::make_unique<TDataList_MNSJ>()) {}

TGraphItem_FXTX_MNSJ::~TGraphItem_FXTX_MNSJ() = default;

void TGraphItem_FXTX_MNSJ::Set(std::span<const RDataRecords_MNSJ> records) {
  list_->LoadFromArray(records);
  // The charts get a plain pointer to a list this item owns. The panel's destructor frees the
  // charts before the items, so the list outlives them.
  for (TStockImage* chart : panel_.Charts().All()) chart->SetSimulation(list_.get());
}

void TGraphItem_FXTX_MNSJ::Clear() {
  if (list_->Count() == 0) return;
  list_->Clear();
  for (TStockImage* chart : panel_.Charts().All()) chart->SetSimulation(list_.get());
}

bool TGraphItem_FXTX_MNSJ::HasData() const { return list_->Count() > 0; }

// ---------------------------------------------------------------------------
// Timer items

TGraphItem_FXTX_HQSX::TGraphItem_FXTX_HQSX(TStockGraph_FXTX& panel, TSubjectData* quotes, int64_t interval_ms)
    : TGraphItem_FXTX_DSSX(panel),
      refresh_(interval_ms, [this] { panel_.StockItem().Reload(); }),
      arrival_refresh_(kRequestMergeMs, [this] { ReloadArrivals(); }),
      observer_(std::make_unique<TObserver>(quotes)),
      arrival_observer_(std::make_unique<TObserver>(&GetHistoryArrivals())) {
  // A hidden panel does not reload: its timer would only wake the program.
  // Quotes that came while it hid reload it once it shows again.
  observer_->on_update_ = [this](TObserver*) {
    if (panel_.Visible()) {
      // Kick goes through the refresh object instead of reloading here, unlike Tick, which reloads
      // at once.
      refresh_.Kick();
    } else {
      missed_quotes_ = true;
    }
  };
  arrival_observer_->on_update_ = [this](TObserver*) { HistoryArrived(); };
}

TGraphItem_FXTX_HQSX::~TGraphItem_FXTX_HQSX() {
  // The observers go before the refreshes they kick.
  arrival_observer_.reset();
  observer_.reset();
}

// However many quotes came while the panel was hidden, they are made up for by one kick.
// VisibleChanged calls this when the panel shows.
void TGraphItem_FXTX_HQSX::PanelShown() {
  if (!missed_quotes_) return;
  missed_quotes_ = false;
  refresh_.Kick();
}

void TGraphItem_FXTX_HQSX::HistoryArrived() {
  if (!panel_.Visible()) return;
  const std::string shown = panel_.StockItem().GetStockCode();
  if (!IsRequestableCode(shown)) return;
  const int32_t code = GetHistoryArrivals().Code();
  // An arrival code of 0 matches whatever stock is shown; other codes must equal it as numbers, so
  // "000001" matches 1. The check above has ruled out text that would fall back to 0.
  if (code == 0 || code == conv::StrToIntDef(shown, 0)) {
    // Set but not cleared here, so an arrival with code 0 that follows before the reload does not
    // cancel the file read.
    if (code != 0) reread_files_ = true;
    arrival_refresh_.Kick();
  }
}

void TGraphItem_FXTX_HQSX::ReloadArrivals() {
  const bool reread = reread_files_;
  // Taken and cleared before the period test, so a panel on a minute period drops the request
  // instead of keeping it for later.
  reread_files_ = false;
  if (!IsDayBasedPeriod(panel_.StockItem().GetPeriod())) return;
  // The bars of a stock no view shows go to its file alone: read it.
  if (TStock* stock = reread ? panel_.Stocks().FindStockByCode(panel_.StockItem().GetStockCode()) : nullptr) {
    // The lock covers the file read alone and is released before Reload hands the bars to the
    // charts.
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)stock->LoadAllData();
  }
  panel_.StockItem().Reload();
}

void TGraphItem_FXTX_HQSX::Tick() {
  // Switches off a refresh still waiting on the timer, since the reload below does its work now.
  refresh_.Timer().SetEnabled(false);
  panel_.StockItem().Reload();
}

TGraphItem_FXTX_QQSJ::TGraphItem_FXTX_QQSJ(TStockGraph_FXTX& panel)
    : TGraphItem_FXTX_DSSX(panel), scheduler_([this](int mode) { RunMode(mode); }) {}

void TGraphItem_FXTX_QQSJ::Trigger() {
  if (enabled_ && panel_.Visible()) Schedule(0);
}

// Chart 0's code and period stand for the whole panel. Without a request sink, or with a code that
// cannot be requested, nothing is sent.
void TGraphItem_FXTX_QQSJ::RunMode(int mode) {
  IChartRequestSink* sink = panel_.Services().Requests;
  TStockImage* chart0 = panel_.Charts().Get(0);
  if (sink == nullptr || chart0 == nullptr) return;
  const std::string code = chart0->StockCode();
  if (!IsRequestableCode(code)) return;
  const uint8_t period = chart0->Period();
  const bool day_based = IsDayBasedPeriod(period);
  TChartPaneData first(*chart0);
  // Chart 0 alone decides whether more bars are needed, and it is asked in mode 1 only.
  const bool wants_more = mode == 1 && PaneNeedsMoreBars(&first);
  if (!RequestModeWanted(mode, day_based, wants_more)) return;
  const std::vector<TStockImage*> shown = panel_.ShownCharts();
  TChartPaneList panes(shown);
  if (day_based) {
    if (mode == 0) {
      // Bars that have gone missing from memory are read from the file before the request goes
      // out.
      if (TStock* stock = panel_.Stocks().FindStockByCode(code)) panel_.FileReadItem().CheckStock(*stock);
    }
    RequestPanesData(*sink, mode, code, panes.Panes());
    return;
  }
  // Minute periods ask for the chart and for the panes' signals separately; both calls are told
  // whether this is mode 1.
  RequestMinuteChart(*sink, code, period, mode == 1);
  RequestSignalsForPanes(*sink, code, panes.Panes(), mode == 1);
}

void TGraphItem_FXTX_QQSJ::RequestForType(uint8_t type) {
  IChartRequestSink* sink = panel_.Services().Requests;
  TStockImage* chart0 = panel_.Charts().Get(0);
  if (sink == nullptr || chart0 == nullptr || !IsDayBasedPeriod(chart0->Period())) return;
  const std::string code = chart0->StockCode();
  if (!IsRequestableCode(code)) return;
  for (TStockImage* chart : panel_.Charts().All()) {
    if (!chart->Visible() || chart->PaneType() != type) continue;
    TChartPaneData pane(*chart);
    RequestPaneData(*sink, 0, code, &pane);
    RequestPaneData(*sink, 2, code, &pane);
    // The first visible pane of the type is enough: two panes of the same type cause one pair of
    // requests, not two.
    return;
  }
}

TGraphItem_FXTX_DQWJ::TGraphItem_FXTX_DQWJ(TStockGraph_FXTX& panel)
    : TGraphItem_FXTX_DSSX(panel), timer_(std::make_unique<TTimer>()) {
  // The timer works as a one-shot: it starts off, Start switches it on and Tick switches it off
  // again.
  timer_->SetEnabled(false);
  timer_->SetInterval(kRequestMergeMs);
  timer_->SetOnTimer([this] { Tick(); });
}

TGraphItem_FXTX_DQWJ::~TGraphItem_FXTX_DQWJ() = default;

void TGraphItem_FXTX_DQWJ::Start() {
  last_count_ = 0;
  timer_->SetEnabled(true);
}

void TGraphItem_FXTX_DQWJ::Tick() {
  timer_->SetEnabled(false);
  // The code is read when the timer fires, not when Start is called. If the user moves quickly
  // through several stocks, the file is read for the one then shown.
  const std::string code = panel_.StockItem().GetStockCode();
  if (TStock* stock = code.empty() ? nullptr : panel_.Stocks().FindStockByCode(code)) {
    // A stock with enough bars in memory skips the file read; the reload below still follows on
    // day-based periods.
    if (stock->DayCount() < kFxtxFewDayBars) {
      std::lock_guard<CriticalSection> hold(GlobalDataLock());
      (void)stock->LoadAllData();
    }
    last_count_ = stock->DayCount();
  }
  if (IsDayBasedPeriod(panel_.StockItem().GetPeriod())) panel_.StockItem().Reload();
}

// A falling bar count means bars have left memory: after 500 bars, a count of 120 triggers a file
// read. The count is then stored whatever the read gave, so a stock that stays short is not read
// on each call.
void TGraphItem_FXTX_DQWJ::CheckStock(TStock& stock) {
  if (stock.DayCount() < last_count_) {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)stock.LoadAllData();
  }
  last_count_ = stock.DayCount();
}

// ---------------------------------------------------------------------------
// The panel

template <class T, class... Args>
T* TStockGraph_FXTX::AddItem(Args&&... args) {
  auto item = std::make_unique<T>(*this, std::forward<Args>(args)...);
  // The pointer stays valid as items_ grows, because the vector moves the unique_ptrs and not the
  // items.
  T* raw = item.get();
  items_.push_back(std::move(item));
  return raw;
}

TStockGraph_FXTX::TStockGraph_FXTX(TFxtxServices services) : services_(std::move(services)) {
  TSubjectData* quotes = services_.Quotes;
  if (quotes == nullptr) quotes = &GetRealTimeData();
  // The destructor pops the items in reverse of this order, so the refresh, request and file items
  // go before the stock item they call.
  charts_ = AddItem<TStockImageList>();
  splitters_ = AddItem<TSplitterList>();
  events_ = AddItem<TGraphItem_FXTX_TXSJ>();
  stock_ = AddItem<TGraphItem_FXTX_SJ>();
  layout_ = AddItem<TGraphItem_FXTX_TZQY>();
  settings_ = AddItem<TGraphItem_FXTX_BCSZ>();
  stock_chosen_ = AddItem<TGraphItem_FXTX_XZGP>();
  line_tool_ = AddItem<TGraphItem_FXTX_HX>();
  popup_ = AddItem<TGraphItem_FXTX_TCCD>();
  quote_refresh_ = AddItem<TGraphItem_FXTX_HQSX>(quotes, services_.QuoteRefreshMs);
  requests_ = AddItem<TGraphItem_FXTX_QQSJ>();
  panel_chosen_ = AddItem<TGraphItem_FXTX_XZTX>();
  simulation_ = AddItem<TGraphItem_FXTX_MNSJ>();
  zoom_ = AddItem<TGraphItem_FXTX_TXSF>();
  file_read_ = AddItem<TGraphItem_FXTX_DQWJ>();
  SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState) {
    // A key that zoomed the charts is set to zero through the reference, which marks it as used.
    if (zoom_->KeyDown(key)) key = 0;
  });
}

TStockGraph_FXTX::~TStockGraph_FXTX() {
  // The charts go first: they point at the bars of the stock item's stock.
  charts_->Free();
  splitters_->Free();
  // Pointed at one of the charts just freed; ActiveChart would otherwise read it.
  active_ = nullptr;
  while (!items_.empty()) items_.pop_back();
}

// The charts and splitters must exist before Bind attaches handlers to them, and SetPaneCount
// checks n against the charts made.
void TStockGraph_FXTX::Setup(int n) {
  if (n < 1) return;
  charts_->Make(n);
  splitters_->Make(n);
  events_->Bind();
  SetPaneCount(n);
}

void TStockGraph_FXTX::SetPaneCount(int n) {
  if (n < 1 || n > charts_->Count() || n == layout_->PaneCount()) return;
  // The count comes first because LoadLayout fetches the layout stored for that count. LoadLayout
  // in turn fills the splitter positions that Arrange reads. An unchanged count does nothing here;
  // ReloadLayout reads the store again.
  layout_->SetPaneCountValue(n);
  settings_->LoadLayout();
  layout_->Arrange();
}

void TStockGraph_FXTX::ReloadLayout() {
  if (layout_->PaneCount() < 1) return;
  settings_->LoadLayout();
  layout_->Arrange();
}

void TStockGraph_FXTX::RepaintCharts() {
  if (!Visible()) return;
  for (TStockImage* chart : charts_->All()) chart->Redraw();
  for (int i = 0; i < splitters_->Count(); ++i) {
    TSplitter* splitter = splitters_->Get(i);
    if (splitter->Visible()) splitter->Repaint();
  }
}

void TStockGraph_FXTX::ApplyStyle(const RDataRecord_ZBCS& indicators, const RDataRecord_XHCS& signals) {
  // Hidden charts are styled as well, so a pane that appears later has the current colours.
  for (TStockImage* chart : charts_->All()) {
    chart->SetIndicatorParams(indicators);
    chart->SetSignalParams(signals);
  }
  for (int i = 0; i < splitters_->Count(); ++i) splitters_->Get(i)->SetColor(indicators.ImageBackColor);
}

TStockImage* TStockGraph_FXTX::ActiveChart() const {
  // The chart clicked last may have been hidden by a smaller pane count; chart 0 stands in then.
  // The result is null while no charts exist, which callers test for.
  if (active_ != nullptr && active_->Visible()) return active_;
  return charts_->Get(0);
}

std::vector<TStockImage*> TStockGraph_FXTX::ShownCharts() const {
  std::vector<TStockImage*> out;
  // The pane count decides, not the charts' visibility.
  const int n = std::min(layout_->PaneCount(), charts_->Count());
  for (int i = 0; i < n; ++i) out.push_back(charts_->Get(i));
  return out;
}

TConfigItem_GPTX* TStockGraph_FXTX::LayoutStore() const {
  return services_.Layouts != nullptr ? services_.Layouts : &GetSysConfig().GetDGTL();
}

TStockManager& TStockGraph_FXTX::Stocks() const {
  return services_.Stocks != nullptr ? *services_.Stocks : GetStockManager();
}

void TStockGraph_FXTX::VisibleChanged() {
  TStockGraphPanel::VisibleChanged();
  // The null tests here and in Resize cover calls that come before the constructor has created the
  // items.
  if (Visible() && quote_refresh_ != nullptr) quote_refresh_->PanelShown();
}

void TStockGraph_FXTX::Resize() {
  TStockGraphPanel::Resize();
  if (layout_ != nullptr && layout_->PaneCount() > 0) layout_->Arrange();
}

// ---------------------------------------------------------------------------
// The panels of a view

TStockGraphList_FXTX::~TStockGraphList_FXTX() { Clear(); }

void TStockGraphList_FXTX::Make(TWinControl& parent, int n, int panes, const TFxtxServices& services) {
  // Has to run before parent_ changes, since Clear removes the old panels from the parent they
  // were made on.
  Clear();
  parent_ = &parent;
  for (int i = 0; i < n; ++i) {
    TStockGraph_FXTX& panel = parent.Add<TStockGraph_FXTX>(services);
    panel.SetTag(i);
    panel.SetVisible(false);
    panel.SetAlign(TAlign::kNone);
    panel.Setup(panes);
    panels_.push_back(&panel);
  }
}

TStockGraph_FXTX* TStockGraphList_FXTX::Get(int index) const {
  return index >= 0 && index < Count() ? panels_[static_cast<size_t>(index)] : nullptr;
}

int TStockGraphList_FXTX::IndexOf(const TStockGraph_FXTX* panel) const {
  for (int i = 0; i < Count(); ++i) {
    if (panels_[static_cast<size_t>(i)] == panel) return i;
  }
  return -1;
}

int TStockGraphList_FXTX::IndexOfCode(std::string_view code) const {
  for (int i = 0; i < Count(); ++i) {
    TStockImage* chart0 = panels_[static_cast<size_t>(i)]->Charts().Get(0);
    // The first match wins. An empty code finds the first panel that shows no stock.
    if (chart0 != nullptr && chart0->StockCode() == code) return i;
  }
  return -1;
}

void TStockGraphList_FXTX::CodeList(std::vector<std::string>& list, int n) const {
  list.clear();
  // A count of zero or less, or one beyond the list, means the whole list. Panels without a stock
  // are left out, so panels with 600000, nothing and 000001 give two entries, and an entry's index
  // need not be its panel's.
  if (n <= 0 || n > Count()) n = Count();
  for (int i = 0; i < n; ++i) {
    std::string code = panels_[static_cast<size_t>(i)]->StockItem().GetStockCode();
    if (!code.empty()) list.push_back(std::move(code));
  }
}

void TStockGraphList_FXTX::RepaintAll() {
  for (TStockGraph_FXTX* panel : panels_) panel->RepaintCharts();
}

void TStockGraphList_FXTX::ApplyStyleAll(const RDataRecord_ZBCS& indicators, const RDataRecord_XHCS& signals) {
  for (TStockGraph_FXTX* panel : panels_) panel->ApplyStyle(indicators, signals);
}

void TStockGraphList_FXTX::Clear() {
  while (!panels_.empty()) {
    TStockGraph_FXTX* panel = panels_.back();
    panels_.pop_back();
    // The parent owns the panel; the returned pointer dies at once and frees it. The entry has
    // already left panels_, so lookups during the panel's teardown do not find it.
    if (parent_ != nullptr) std::unique_ptr<TControl> gone = parent_->RemoveControl(panel);
  }
}

}  // namespace qa
