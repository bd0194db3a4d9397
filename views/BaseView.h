// The views of the main window's display area. A view owns one black
// display panel on its owner window (the main window) and shows the current
// stock code, an optional stock list, the popup menu and the quote service
// thread's data in it. The main window makes each view once, shows exactly
// one at a time and hands it the code the user chose.
//
// `TBaseView`: the common operations (virtual, in this order: SetViewKind ...
// LoadSettings), stepping through the current list, the one-line hint box
// beside a chart, stock-message requests (command 1655). The message window
// opens from a message the view posts to itself after the reply delivery
// has returned, never inside the service thread's synchronised delivery, so
// the quote thread keeps reading and beating while it is open.
//
// `TStockView_GP_SJ`: single-stock views. A code change requests at once
// unless the previous change came less than 20 ms before; of a burst only
// the first and the last code are requested (the last 20-40 ms after it).
// While the market is open it re-requests every 30 s by the after-hours rule
// (see RefreshTick).
//
// `TStockView_GP_BM`: the chart-style layout: frame, period bar (top, 20),
// left strip (25), chart area (client), right panel (250) and its splitter.
//
// Ownership: the view owns its display panel, its hint list and its graphs;
// the destructor takes the panel off the owner. REQUIRES: the owner window,
// the popup menu and the service thread outlive the view.
//
// Views that override the Create* operations are made with CreateView, which
// runs AfterConstruction (where the layout is built) once the object is whole.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class TWinControl;
class TPopupMenu;
class TTimer;
class TStockServiceThread;
class TStock;
class TStockGraphPanel;
class TBaseStockGraph;
class TCompositeStockGraph;
class TSplittreStockGraph;
class TTextListView;
struct RDataRecord_STK_XX;

// ---- hooks for what is built above the views ------------------------------------------------

// Suspends chart redraws while a batch of view updates runs; the deferred-
// task manager of the main window implements it.
class IRedrawSuspension {
 public:
  virtual ~IRedrawSuspension() = default;
  virtual void SetSuspended(bool on) = 0;
};
// Null: BeginUpdate / EndUpdate suspend nothing.
void SetRedrawSuspension(IRedrawSuspension* suspension);
IRedrawSuspension* RedrawSuspension();

// Makes the period bar of the chart-style views; without one registered the
// bar is an empty composite.
using PeriodBarFactory = std::function<std::unique_ptr<TBaseStockGraph>()>;
void SetPeriodBarFactory(PeriodBarFactory factory);

// Shows the stock-message window ("信息") modally on owner with the reply
// records; returns when the window has closed.
using StockMessageWindowFn =
    std::function<void(TWinControl* owner, const std::vector<RDataRecord_STK_XX>& records)>;
void SetStockMessageWindow(StockMessageWindowFn show);

// Plays the voice prompts of the stock's signals; related: the other codes
// the view shows.
using SignalPromptFn = std::function<void(const std::string& code, const std::vector<std::string>& related)>;
void SetSignalPrompts(SignalPromptFn play);

// ---- TBaseView ----------------------------------------------------------------------------------

class TBaseView {
 public:
  using StepStockEvent = std::function<void(TBaseView& sender, int step, const std::string& code)>;
  using SwitchViewEvent = std::function<void(TBaseView& sender, int view_kind)>;
  using SelectStockEvent = std::function<void(TBaseView& sender, const std::string& code)>;

  explicit TBaseView(TWinControl* owner);
  virtual ~TBaseView();
  TBaseView(const TBaseView&) = delete;
  TBaseView& operator=(const TBaseView&) = delete;

  // Runs once after construction (CreateView); views build here what needs
  // their overrides.
  virtual void AfterConstruction() {}

  // 1-20, base behaviour in the comments.
  virtual void SetViewKind(uint8_t kind);                // stores it
  virtual void SetStockCode(const std::string& code);    // stores, StockCodeChanged
  virtual void SetStockList(std::vector<TStock*>* list); // stores it (not owned)
  virtual void SetVisible(bool visible);                 // the display panel
  virtual bool IsVisible() const;
  virtual void Resize();                                 // Refresh
  virtual void SetPopupMenu(TPopupMenu* menu);
  virtual void SetServiceThread(TStockServiceThread* thread);
  virtual void SetOnSelectStock(SelectStockEvent event);
  virtual const SelectStockEvent& GetOnSelectStock() const;
  virtual void Popup(int x, int y);                      // screen point; needs a menu
  virtual void StockCodeChanged(const std::string& code);  // nothing
  virtual void Refresh();                                // panel := chart background
  virtual void ApplyStyle();                             // panel := grid background
  virtual void BringToFront();
  virtual void SetFocus();
  virtual void KeyDown(uint16_t key, TShiftState shift);  // nothing
  virtual bool KeyPress(char32_t key);                    // false: not handled
  virtual void SaveSettings() {}
  virtual void LoadSettings() {}

  // Redraw suspension around a batch of updates; EndUpdate then Refresh.
  void BeginUpdate();
  void EndUpdate();
  // OnStepStock with -1 / +1 and the current code.
  void StepPrevious();
  void StepNext();
  // The contents of the messages (first field: id; the second field of the
  // last entry and the count travel as the command's integers). Nothing
  // while this view's message window is open or without a service thread.
  void RequestStockMessages(const std::vector<std::pair<int32_t, int32_t>>& entries);
  // Opens the message window with the records (modal) and clears the
  // message-window-open flag when it has closed.
  void ShowStockMessage(const std::vector<RDataRecord_STK_XX>& records);
  // The hint box: one entry with text and caption, at the screen point, in
  // colour on white.
  void ShowHint(const std::string& text, const std::string& caption, int x, int y, TColor color);
  void HideHint();

  TWinControl* Owner() const { return owner_; }
  TStockGraphPanel& DisplayPanel() const { return *panel_; }
  TTextListView& HintList() const { return *hint_list_; }
  uint8_t ViewKind() const { return view_kind_; }
  const std::string& StockCode() const { return stock_code_; }
  std::vector<TStock*>* StockList() const { return stock_list_; }
  TPopupMenu* GetPopupMenu() const { return popup_menu_; }
  TStockServiceThread* ServiceThread() const { return service_thread_; }
  bool SoundPrompts() const { return sound_prompts_; }
  void SetSoundPrompts(bool on) { sound_prompts_ = on; }
  bool MessageWindowOpen() const { return message_window_open_; }
  void SetOnStepStock(StepStockEvent e) { on_step_stock_ = std::move(e); }
  const StepStockEvent& OnStepStock() const { return on_step_stock_; }
  void SetOnSwitchView(SwitchViewEvent e) { on_switch_view_ = std::move(e); }
  const SwitchViewEvent& OnSwitchView() const { return on_switch_view_; }

 protected:
  // The view's own window for messages it posts to itself.
  HWND ViewWindow() const { return view_window_; }
  // Expires when the view goes: reply callbacks hold a copy.
  std::weak_ptr<TBaseView*> AliveToken() const { return alive_; }

 private:
  int64_t HandleViewMessage(Message& m);

  TWinControl* owner_;
  TStockGraphPanel* panel_ = nullptr;  // a child of owner_
  uint8_t view_kind_ = 0;
  std::string stock_code_;
  std::vector<TStock*>* stock_list_ = nullptr;
  TPopupMenu* popup_menu_ = nullptr;
  TStockServiceThread* service_thread_ = nullptr;
  StepStockEvent on_step_stock_;
  SwitchViewEvent on_switch_view_;
  SelectStockEvent on_select_stock_;
  bool sound_prompts_ = true;
  bool message_window_open_ = false;
  std::unique_ptr<TTextListView> hint_list_;
  HWND view_window_ = 0;
  MessageLoop* view_loop_ = nullptr;
  std::shared_ptr<TBaseView*> alive_;  // reply callbacks hold a weak copy
};

// Makes a view and runs its AfterConstruction.
template <class T, class... Args>
std::unique_ptr<T> CreateView(Args&&... args) {
  auto view = std::make_unique<T>(std::forward<Args>(args)...);
  view->AfterConstruction();
  return view;
}

// ---- TStockView_GP_SJ ---------------------------------------------------------------------------

inline constexpr int64_t kCodeDebounceMs = 20;
inline constexpr int64_t kStockRefreshMs = 30000;
inline constexpr int kMaxStaleRequests = 3;
inline constexpr int32_t kMarketCloseHns = 150000;

class TStockView_GP_SJ : public TBaseView {
 public:
  explicit TStockView_GP_SJ(TWinControl* owner);
  ~TStockView_GP_SJ() override;

  void SetStockCode(const std::string& code) override;
  // 21: the codes shown beside the main one (none here).
  virtual std::vector<std::string> GetCodeList() const { return {}; }
  // 22: asks the server for what the view shows.
  virtual void RequestData(int reply, const std::string& code) = 0;

  // Voice prompts of the stock's signals, once per new code, when prompts
  // are on and the view is visible.
  void PlayPrompts(const std::string& code);

  TTimer& DebounceTimer() const { return *debounce_; }
  TTimer& RefreshTimer() const { return *refresh_; }
  int RequestCount() const { return request_count_; }

 protected:
  // A service thread is set / set and connected (views under test override).
  virtual bool HasService() const;
  virtual bool ServiceConnected() const;
  void DebounceTick();
  void RefreshTick();

 private:
  // The request at once: timers, times and counter as a fresh request.
  void RequestNow(const std::string& code);

  int64_t last_set_ms_ = 0;
  bool set_before_ = false;
  int64_t last_request_ms_ = 0;
  std::unique_ptr<TTimer> debounce_;
  std::unique_ptr<TTimer> refresh_;
  int request_count_ = 0;
  std::string prompt_code_;
};

// ---- TStockView_GP_BM ---------------------------------------------------------------------------

inline constexpr int kPeriodBarHeight = 20;
inline constexpr int kPeriodBarCaptionLeft = 28;
inline constexpr int kLeftStripWidth = 25;
inline constexpr int kSidePanelWidth = 250;

class TStockView_GP_BM : public TStockView_GP_SJ {
 public:
  explicit TStockView_GP_BM(TWinControl* owner);
  ~TStockView_GP_BM() override;

  // Builds the layout (the Create* operations below).
  void AfterConstruction() override;

  // 23-26.
  virtual bool HideNavigation() const { return false; }
  virtual std::unique_ptr<TCompositeStockGraph> CreateFrame();
  virtual std::unique_ptr<TCompositeStockGraph> CreateChartArea();
  virtual std::unique_ptr<TCompositeStockGraph> CreateSidePanel();

  void SetSidePanelVisible(bool on);
  bool SidePanelVisible() const { return side_panel_shown_; }
  // Puts the main window's tab strip into the left strip.
  void AttachLeftStrip(TStockGraphPanel* panel);

  void StockCodeChanged(const std::string& code) override;
  void Refresh() override;
  void ApplyStyle() override;
  void Resize() override {}

  TCompositeStockGraph* Frame() const { return frame_.get(); }
  TBaseStockGraph* PeriodBar() const { return period_bar_.get(); }
  TCompositeStockGraph* LeftStrip() const { return left_strip_.get(); }
  TCompositeStockGraph* ChartArea() const { return chart_area_.get(); }
  TCompositeStockGraph* SidePanel() const { return side_panel_.get(); }
  TSplittreStockGraph* Splitter() const { return splitter_.get(); }

 private:
  // Children first, the frame last (it hands their controls back).
  std::unique_ptr<TCompositeStockGraph> frame_;
  std::unique_ptr<TBaseStockGraph> period_bar_;
  std::unique_ptr<TCompositeStockGraph> left_strip_;
  std::unique_ptr<TCompositeStockGraph> chart_area_;
  std::unique_ptr<TCompositeStockGraph> side_panel_;
  std::unique_ptr<TSplittreStockGraph> splitter_;
  bool side_panel_shown_ = true;
};

// ---- TViewItem ----------------------------------------------------------------------------------

// A behaviour object of one view (request scheduling, file re-reads, ...).
class TViewItem {
 public:
  explicit TViewItem(TBaseView* view) : view_(view) {}
  virtual ~TViewItem() = default;
  TBaseView* View() const { return view_; }

 private:
  TBaseView* view_;
};

// ---- the view family ----------------------------------------------------------------------------

// Which codes a view mode row is for.
enum class ViewCodes : uint8_t { kAny, kStocks, kIndexes };

struct ViewFamilyEntry {
  std::string_view class_name;
  std::string_view parent;
  std::string_view shows;
  int8_t modes[2];  // view modes of the display area; -1 none
  ViewCodes codes;
};

// Every view class with its parent and the view modes it serves.
std::span<const ViewFamilyEntry> ViewFamily();
const ViewFamilyEntry* FindViewClass(std::string_view class_name);
// Whether the class derives from ancestor (or is it).
bool ViewClassDerivesFrom(std::string_view class_name, std::string_view ancestor);

}  // namespace qa
