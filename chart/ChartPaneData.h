// Chart controls as the chart-data request routines of the quote client see
// them (IChartPaneData): pane type, period, the bars the chart wants to show,
// the displayed bars and the first visible one, and the pane's own request.
// The charts belong to the caller and must outlive the wrappers.
//
// GUI thread only, like the charts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "quote/ChartRequests.h"

namespace qa {

class TStockImage;

class TChartPaneData final : public IChartPaneData {
 public:
  explicit TChartPaneData(TStockImage& chart) : chart_(&chart) {}
  uint8_t PaneType() const override;
  // The chart's period code: 0 day, 1 week, 2 month bars, others above.
  uint8_t PeriodClass() const override;
  // The chart's visible bar count.
  int NeededBars() const override;
  // The pane's displayed bars (none while it has no data).
  bool HasBars() const override;
  int BarCount() const override;
  int32_t BarDate(int index) const override;
  int FirstVisibleBar() const override;
  // The pane asks for its own server data (mode 1 with need_more).
  void RequestOwnData(std::string_view code_text, bool need_more) override;

 private:
  TStockImage* chart_;
};

// The panes of several charts in their order, for one request call.
class TChartPaneList {
 public:
  TChartPaneList() = default;
  explicit TChartPaneList(std::span<TStockImage* const> charts);
  TChartPaneList(const TChartPaneList&) = delete;
  TChartPaneList& operator=(const TChartPaneList&) = delete;
  void Add(TStockImage& chart);
  std::span<IChartPaneData* const> Panes() const { return pointers_; }

 private:
  std::vector<std::unique_ptr<TChartPaneData>> panes_;
  std::vector<IChartPaneData*> pointers_;
};

}  // namespace qa
