// The pane factory: maps a pane type id (the byte that views store and pass
// to the chart's SetPaneType) to a pane class, makes the pane for a chart and
// attaches it.
//
// Pane classes are registered by class name; the id table names the class of
// every id 0..97 and the argument its constructor takes (a signal kind, a
// variant number). The candle pane (TStockKLine) is registered here; each
// later subsystem registers its panes when it lands. An id whose class is
// not registered, and every id above 97, gives the candle pane, so a chart
// never stays without a pane.
//
// GUI thread only (registration at start-up, before charts are made).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace qa {

class TPaneHost;
class TStockCalculate;

// Ids 0..kPaneTypeCount-1 are defined.
inline constexpr int kPaneTypeCount = 98;

// Makes a pane of one class for a chart; `argument` is the id table's
// constructor argument (0 when the class takes none).
using TPaneClassMaker = std::function<std::unique_ptr<TStockCalculate>(TPaneHost& chart, int argument)>;

// The id table: the class of pane type `id` and its constructor argument.
// Undefined ids give "TStockKLine" and 0.
std::string_view PaneClassName(int id);
int PaneClassArgument(int id);

// Registers (or replaces) the maker of a pane class; an empty maker removes
// the class. Returns the maker it replaced (empty when none), so that a test
// can put it back.
TPaneClassMaker RegisterPaneClass(std::string_view class_name, TPaneClassMaker maker);
bool IsPaneClassRegistered(std::string_view class_name);
// Whether pane type `id` draws a pane of its own class; false for an id
// whose class is not installed yet (it falls back to the candle pane) and
// for ids outside the table. The views show their not-available box then.
bool IsPaneTypeInstalled(int id);

// Makes the pane of `id` with the chart as its chart, attaches it (it takes
// the chart's stock, period, adjustment, parameters and bars) and returns it.
std::unique_ptr<TStockCalculate> CreateStockCalculate(TPaneHost& chart, int id);
// Makes and attaches a pane of a registered class (argument 0); the candle
// pane for an unknown class.
std::unique_ptr<TStockCalculate> CreateStockCalculateByClass(TPaneHost& chart, std::string_view class_name);

}  // namespace qa
