// The view kinds of `qa-cli view KIND [ARGS]`: each builds one view of the
// display area on the command's form, as the main window will, so the view
// can be rendered to a PNG, driven by input and shown live.
//
// Adding a kind: write its builder in a file of its own (View<Kind>.cpp),
// declare it below and add a row to the table in ViewKinds.cpp.
#pragma once

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/IndicatorBlocks.h"
#include "tools/qa-cli/Cli.h"

namespace qa {
class TForm;
class TCustomForm;
class TDataList_DYWQ_ZB_C;
class TMinuteLineStockGraph;
class TStock;
}

namespace qa::cli {

// One built view. Destroyed before its form.
class CliView {
 public:
  virtual ~CliView() = default;
  // The window the picture is taken of: the command's form when null (a
  // kind that shows a window of its own returns it).
  virtual TCustomForm* PictureForm() { return nullptr; }
  // --dump: the kind's state lines.
  virtual void Dump(std::ostream& out) const { (void)out; }
  // --export FILE; false (error says why) when the kind has nothing to
  // export or the file cannot be written.
  virtual bool Export(const std::string& path, std::string& error) {
    (void)path;
    error = "this view has nothing to export";
    return false;
  }
};

struct ViewBuildContext {
  TForm& form;                    // the view fills its client area
  const RDataRecord_ZBCS& style;  // the global colour block
  std::ostream& out;
  std::ostream& err;
};

// The kind's own arguments (after KIND, before the common options). Returns
// null with a message in error on wrong arguments.
using ViewBuildFn = std::unique_ptr<CliView> (*)(ViewBuildContext& ctx, std::span<const std::string> args,
                                                 std::string& error);

struct ViewKind {
  std::string_view name;
  std::string_view args;     // synopsis of the kind's own arguments
  std::string_view summary;  // one line
  ViewBuildFn build;
};

std::span<const ViewKind> ViewKinds();
const ViewKind* FindViewKind(std::string_view name);

// ---- kinds ----
std::unique_ptr<CliView> BuildGraphsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                         std::string& error);
std::unique_ptr<CliView> BuildHintsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                        std::string& error);
std::unique_ptr<CliView> BuildPicturesView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error);
std::unique_ptr<CliView> BuildInfoPanelView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error);
std::unique_ptr<CliView> BuildMessageListView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error);
std::unique_ptr<CliView> BuildComposeView(ViewBuildContext& ctx, std::span<const std::string> args,
                                          std::string& error);
std::unique_ptr<CliView> BuildPriceTableView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error);
std::unique_ptr<CliView> BuildMinuteView(ViewBuildContext& ctx, std::span<const std::string> args,
                                         std::string& error);
// Before the minute and tick-list views are built: logs in and asks for
// what the intraday view asks (trend, all ticks, past days for --days N > 1).
// Without a server says so on standard error; the views then draw a
// synthetic day.
void PrepareIntradayData(CliContext& ctx, std::span<const std::string> args);
// A synthetic trading day (one tick a minute) when the tick store holds no
// ticks of the code.
void EnsureIntradayTicks(const std::string& code_text);
std::unique_ptr<CliView> BuildPanelsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                         std::string& error);
// The minute view's overlays from a local sample (no server): the benchmark's
// day, signals, highs and lows; the high/low list for the chart. Says so on err.
std::unique_ptr<TDataList_DYWQ_ZB_C> AddLocalMinuteOverlays(const std::string& code_text, std::ostream& err);
// --dump lines "benchmark CODE", "mark DATE TIME SIGNAL PLACE", "box L T R B".
void DumpMinuteOverlays(TMinuteLineStockGraph& chart, std::ostream& out);
std::unique_ptr<CliView> BuildF10View(ViewBuildContext& ctx, std::span<const std::string> args, std::string& error);
std::unique_ptr<CliView> BuildStockPoolView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error);
std::unique_ptr<CliView> BuildTickListView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error);
std::unique_ptr<CliView> BuildPeriodBarView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error);
std::unique_ptr<CliView> BuildTabsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                       std::string& error);
std::unique_ptr<CliView> BuildGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                       std::string& error);
std::unique_ptr<CliView> BuildKlineView(ViewBuildContext& ctx, std::span<const std::string> args,
                                        std::string& error);
std::unique_ptr<CliView> BuildBarDetailView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error);
std::unique_ptr<CliView> BuildHistoryView(ViewBuildContext& ctx, std::span<const std::string> args,
                                          std::string& error);
std::unique_ptr<CliView> BuildCustomDaysView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error);
// Before the K-line kinds are built: the stock's local data and, when a
// server answers, its bars (the road of the chart command).
void PrepareKlineData(CliContext& ctx, std::span<const std::string> args);
std::unique_ptr<CliView> BuildMinuteViewsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error);
std::unique_ptr<CliView> BuildMultiStockView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error);
std::unique_ptr<CliView> BuildCompareView(ViewBuildContext& ctx, std::span<const std::string> args,
                                          std::string& error);
std::unique_ptr<CliView> BuildListViewsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error);
std::unique_ptr<CliView> BuildIndexStripView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error);
std::unique_ptr<CliView> BuildPlateMenuView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error);

// The list grids (ViewGridLists.cpp).
std::unique_ptr<CliView> BuildStockListGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                                std::string& error);
std::unique_ptr<CliView> BuildDayDataGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error);
// Before the day-data list is built: logs in and asks for the stock's day
// records of every kind the list shows; without a server says so.
void PrepareDayData(CliContext& ctx, std::span<const std::string> args);
// Before the main stock list is built: logs in and asks for the market day
// (the newest, or --date) of each data kind the style's columns show.
void PrepareStockList(CliContext& ctx, std::span<const std::string> args);
// Before the ranking list: its first page and the page's quotes; before the
// news list: the stock's latest ten messages.
void PrepareRanking(CliContext& ctx, std::span<const std::string> args);
void PrepareNews(CliContext& ctx, std::span<const std::string> args);
// The information views (ViewInfo.cpp): "messages" asks the day list of its
// channel; "compose --send" sends the imported messages and keeps the
// server's results for the view.
void PrepareMessages(CliContext& ctx, std::span<const std::string> args);
void PrepareCompose(CliContext& ctx, std::span<const std::string> args);
// Before the multi-ranking list: the rankings of the kind and the index quotes.
void PrepareMultiSort(CliContext& ctx, std::span<const std::string> args);
std::unique_ptr<CliView> BuildRealTimeGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                               std::string& error);
std::unique_ptr<CliView> BuildRankingGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error);
std::unique_ptr<CliView> BuildTicksGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error);
std::unique_ptr<CliView> BuildMultiSortGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                                std::string& error);
std::unique_ptr<CliView> BuildNewsGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error);
std::unique_ptr<CliView> BuildFxtxView(ViewBuildContext& ctx, std::span<const std::string> args, std::string& error);
std::unique_ptr<CliView> BuildOverviewView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error);
std::unique_ptr<CliView> BuildDistributionView(ViewBuildContext& ctx, std::span<const std::string> args,
                                               std::string& error);
std::unique_ptr<CliView> BuildHighLowView(ViewBuildContext& ctx, std::span<const std::string> args,
                                          std::string& error);
// The stock of the code with its local day bars (added to the stock manager
// when missing); without any, synthetic bars, said on `err`. Null for an
// empty code.
TStock* EnsureViewStock(std::string_view code, std::ostream& err);

}  // namespace qa::cli
