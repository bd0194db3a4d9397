/*
 * Forwards the request routines' questions about a pane to its chart and caches nothing, so an
 * answer reflects the chart at the moment of the call. The list wraps several charts and offers
 * the wrappers as interface pointers.
 */
#include "chart/ChartPaneData.h"

#include "chart/StockImage.h"

namespace qa {

uint8_t TChartPaneData::PaneType() const { return chart_->PaneType(); }
uint8_t TChartPaneData::PeriodClass() const { return chart_->Period(); }
int TChartPaneData::NeededBars() const { return chart_->VisibleCount(); }
bool TChartPaneData::HasBars() const { return chart_->PaneBars() != nullptr; }

int TChartPaneData::BarCount() const {
  const TDayList* bars = chart_->PaneBars();
  return bars != nullptr ? static_cast<int>(bars->size()) : 0;
}

// A date of 0 means there is no such bar.
int32_t TChartPaneData::BarDate(int index) const {
  const TDayList* bars = chart_->PaneBars();
  if (bars == nullptr || index < 0 || static_cast<size_t>(index) >= bars->size()) return 0;
  return (*bars)[static_cast<size_t>(index)]->key_date;
}

int TChartPaneData::FirstVisibleBar() const { return chart_->FirstIndex(); }

void TChartPaneData::RequestOwnData(std::string_view code_text, bool need_more) {
  chart_->RequestData(code_text, need_more ? 1 : 0);
}

TChartPaneList::TChartPaneList(std::span<TStockImage* const> charts) {
  for (TStockImage* chart : charts) {
    if (chart != nullptr) Add(*chart);
  }
}

// Each wrapper has its own heap allocation, so stored pointers survive growth of panes_. A span
// taken from Panes() earlier may dangle after this, because pointers_ can reallocate.
void TChartPaneList::Add(TStockImage& chart) {
  panes_.push_back(std::make_unique<TChartPaneData>(chart));
  pointers_.push_back(panes_.back().get());
}

}  // namespace qa
