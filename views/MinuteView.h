// The intraday views of the display area (view mode 6): today's minute chart
// of a stock or an index, over 1 to 10 trading days, with the real-time
// panels at the right; a second mode shows the day's whole trade list.
//
//   TStockView_FS_BM    the chart-style layout, view kind 6;
//   TStockView_FS       minute chart, its data box, the trade list, the day
//                       count, keys, the hidden information panel (100
//                       pixels at the bottom);
//   TStockView_FS_PTGP  stocks: the stock side panel; an index code makes the
//                       view ask the main window to switch (OnSwitchView);
//   TStockView_FS_GPZS  indexes: the index side panel and the index requests;
//                       a stock code switches the other way.
//
// The day count is one setting of the run (TConfigItem_DRFS of the program's
// settings, never written to the file), shared by both views.
//
// The side panels are built by whoever registers a side-panel builder (the
// real-time panels of the intraday chart); without one the side panel is an
// empty composite and only remembers which of the index graphs would show.
//
// Requests leave through IViewRequests (views/ViewRequests.h): the one made
// over the service thread, or one given with SetRequests (tests).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quote/RealTimeProtocols.h"
#include "views/BaseView.h"
#include "views/NavBarHost.h"

namespace qa {

class IViewRequests;
class TMinuteLineStockGraph;
class TMinuteDataStockGraph;
class TExchangeDataGrid;
class TConfigItem_DRFS;
class TStockHqData;

inline constexpr int kMinuteDaysMax = 10;
inline constexpr int kInfoPanelHeight = 100;
inline constexpr int kTradeListColumnWidth = 100;
// Message to the view: the past days' minute data arrived.
inline constexpr uint32_t kMsgHistoryMinute = 1708;

// The real-time panels of the right side; the intraday panels register a
// builder that fills the side composite.
class IMinuteSidePanel {
 public:
  virtual ~IMinuteSidePanel() = default;
  // Keys the stock view hands on (the quote overview panel).
  virtual void KeyDown(uint16_t key, TShiftState shift) {
    (void)key;
    (void)shift;
  }
  // Refreshes the quote overview panel (stock view).
  virtual void RefreshOverview() {}
  // The index view's rise/fall distribution (true) or up/down count graph.
  virtual void SetDistributionShown(bool on) { distribution_shown_ = on; }
  virtual bool DistributionShown() const { return distribution_shown_; }
  // The rise/fall distribution's own request (index view).
  virtual void RequestDistribution() {}
  // The codes the title graph lists beside the stock.
  virtual std::vector<std::string> CodeList() const { return {}; }

 private:
  bool distribution_shown_ = false;
};
enum class MinuteSideKind : uint8_t { kStock, kIndex };
using MinuteSidePanelBuilder =
    std::function<std::unique_ptr<IMinuteSidePanel>(MinuteSideKind kind, TCompositeStockGraph& side)>;
// Null: empty side panels.
void SetMinuteSidePanelBuilder(MinuteSidePanelBuilder builder);

// The information panel under the chart (hidden, 100 pixels): its list or
// web form. The stock information panel registers a builder that fills the
// host composite; without one the host stays empty.
enum class InfoPanelMode : uint8_t { kList, kWeb };
class IMinuteInfoPanel {
 public:
  virtual ~IMinuteInfoPanel() = default;
  // The view's stock code, on every SetStockCode of the view.
  virtual void SetCode(const std::string& /*code*/) {}
};
using MinuteInfoPanelBuilder =
    std::function<std::unique_ptr<IMinuteInfoPanel>(InfoPanelMode mode, TCompositeStockGraph& host)>;
// Null: an empty host.
void SetMinuteInfoPanelBuilder(MinuteInfoPanelBuilder builder);

// The day count of the run (the program's TConfigItem_DRFS).
TConfigItem_DRFS& MinuteDaysSetting();

class TStockView_FS_BM : public TStockView_GP_BM {
 public:
  explicit TStockView_FS_BM(TWinControl* owner);
};

class TStockView_FS : public TStockView_FS_BM, public IMinuteViewControl, public TPastTickTarget {
 public:
  using ModeChangedEvent = std::function<void(TStockView_FS& sender)>;

  explicit TStockView_FS(TWinControl* owner);
  ~TStockView_FS() override;

  void AfterConstruction() override;

  // 0 the minute chart, 1 the trade list (asks every tick of the day and
  // focuses the list); OnModeChanged either way.
  void SetMode(int mode) override;
  bool IsTradeList() const override;
  bool IsMinuteChart() const { return !IsTradeList(); }

  // Days below 1, or any count for a code of another market, become 1; above
  // 10 become 10. With apply the graphs redraw and the chart asks the
  // missing history days.
  void SetDays(int days, bool apply);
  // SetDays(stored + delta, apply); the stored count follows the chart.
  void StepDays(int delta);
  // Asks the previous (days - 1) weekdays the history cache lacks: the first
  // missing day together with the days before it; nothing when all are held.
  void RequestHistoryDays(const std::string& code);

  void SetStockCode(const std::string& code) override;
  void SetVisible(bool visible) override;
  void SetServiceThread(TStockServiceThread* thread) override;
  void RequestData(int reply, const std::string& code) override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  bool KeyPress(char32_t key) override;
  void Refresh() override;
  // The frame's graphs and the data box take the global colour block.
  void ApplyStyle() override;
  // The past days arrived (message 1708): the box and the chart rebuild.
  void HistoryMinuteArrived();
  void OnPastTicks(uint32_t msg, int64_t code, int64_t date) override;

  // Not owned; null goes back to the service thread's requests.
  void SetRequests(IViewRequests* requests) { requests_override_ = requests; }
  IViewRequests* Requests() const;
  void SetOnModeChanged(ModeChangedEvent e) { on_mode_changed_ = std::move(e); }
  const ModeChangedEvent& OnModeChanged() const { return on_mode_changed_; }

  TMinuteLineStockGraph& Chart() const { return *chart_; }
  TMinuteDataStockGraph& DataBox() const { return *data_box_; }
  TExchangeDataGrid& TradeList() const { return *trade_list_; }
  TCompositeStockGraph& TradeListHost() const { return *trade_host_; }
  TCompositeStockGraph& InfoPanel() const { return *info_panel_; }
  InfoPanelMode InfoMode() const { return info_mode_; }
  // What the registered builder put into the information panel, or null.
  IMinuteInfoPanel* InfoContents() const { return info_contents_.get(); }
  IMinuteSidePanel& SidePanelGraphs() const { return *side_graphs_; }

 protected:
  virtual MinuteSideKind SideKind() const = 0;
  virtual InfoPanelMode InfoModeOfView() const = 0;
  // Today's date for the history days (the quote date, else the market's).
  int32_t Today() const;
  HWND ReplyWindow() const;
  // Today's tick store of the code, or null.
  TStockHqData* CodeStore() const;

 private:
  std::unique_ptr<TMinuteLineStockGraph> chart_;
  std::unique_ptr<TMinuteDataStockGraph> data_box_;
  std::unique_ptr<TCompositeStockGraph> trade_host_;
  std::unique_ptr<TExchangeDataGrid> trade_list_;
  std::unique_ptr<TCompositeStockGraph> info_panel_;
  std::unique_ptr<IMinuteSidePanel> side_graphs_;
  std::unique_ptr<IMinuteInfoPanel> info_contents_;
  std::unique_ptr<IViewRequests> own_requests_;
  IViewRequests* requests_override_ = nullptr;
  ModeChangedEvent on_mode_changed_;
  InfoPanelMode info_mode_ = InfoPanelMode::kList;
};

class TStockView_FS_PTGP : public TStockView_FS {
 public:
  using TStockView_FS::TStockView_FS;
  void SetStockCode(const std::string& code) override;
  void RequestData(int reply, const std::string& code) override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  std::vector<std::string> GetCodeList() const override;

 protected:
  MinuteSideKind SideKind() const override { return MinuteSideKind::kStock; }
  InfoPanelMode InfoModeOfView() const override { return InfoPanelMode::kWeb; }
};

class TStockView_FS_GPZS : public TStockView_FS {
 public:
  using TStockView_FS::TStockView_FS;
  void SetStockCode(const std::string& code) override;
  void RequestData(int reply, const std::string& code) override;
  // The real-time list, benchmark and derived-series requests of an index.
  void RequestIndexData(const std::string& code);

 protected:
  MinuteSideKind SideKind() const override { return MinuteSideKind::kIndex; }
  InfoPanelMode InfoModeOfView() const override { return InfoPanelMode::kList; }
};

// The index codes the views treat as indexes (exchange, plate, derived, ...).
bool IsMinuteIndexCode(const std::string& code);

}  // namespace qa
