// Start-up of the chart library: connects the chart engine to the hooks that
// lower layers call into.
//
// Call InitChartLibrary once at program start, before any other thread runs
// (tests call it in their set-up). Calling it again is harmless.
#pragma once

namespace qa {

// The data kind whose per-stock status holds the stock's whole day history
// (first date, last date, bar count), which custom N-day groups align with.
inline constexpr int kDayHistoryStatusKind = -5;

// Registers the RSI line calculation as core's RSI array function
// (core/Period.h), so that the record converters and searches of the stock
// model get RSI values; and the stock manager's day-history status as the
// panes' history-status provider (chart/StockCalculateData.h); and the
// overlay items and the volume and oscillator panes with the pane factory.
void InitChartLibrary();

}  // namespace qa
