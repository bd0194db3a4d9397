/*
 * Keeps one fixed table that ties the name of each view kind to its argument synopsis, its
 * one-line summary and the function that builds it. A caller either walks the whole table through
 * the span or looks up one row by name and calls that row's builder with its context and the
 * arguments left after the kind. The table is constant data with static lifetime, so the spans and
 * row pointers handed out stay valid until the program ends. Nothing is built here: a builder runs
 * when a caller invokes it, and reports wrong arguments itself through its error string.
 */
#include "tools/qa-cli/ViewKinds.h"

namespace qa::cli {
namespace {

// Rows are filled by position as name, args, summary, build. The first three share a type, so
// swapping two of them still compiles and shows up only in the output. An empty args text, as in
// "hints", stands for a kind that lists no arguments of its own. Row order is the order in which a
// caller walking the span meets the kinds, and names must be unique because the lookup stops at
// the first match.
constexpr ViewKind kKinds[] = {
    {"graphs", "[--code CODE]", "a small graph tree: panels, text rows, a splitter, mouse and codes forwarded",
     &BuildGraphsView},
    {"hints", "", "the chart hint windows of every class, a text-list hint box near the corner, a scrolling text pane",
     &BuildHintsView},
    {"pictures", "[--signal POS,STATE,KINDS ...]", "every picture and image list of the picture window, signal choices",
     &BuildPicturesView},
    {"minute", "CODE [--days N] [--compact]", "the intraday minute chart with its data box (End, Left... move the cursor)",
     &BuildMinuteView},
    {"panels", "CODE", "the side-panel column of a stock (or of an index) with its quote, book and counts",
     &BuildPanelsView},
    {"ticklist", "CODE [--all]", "the latest ticks, or with --all the pageable tick list (Up, Down)",
     &BuildTickListView},
    {"periodbar", "[--mode M] [--period P | --custom N]",
     "the period bar of the K-line views (captions from x = 28) with a stand-in main window", &BuildPeriodBarView},
    {"tabs", "", "the left view strip (vertical tabs), a horizontal tab strip and the overview strip",
     &BuildTabsView},
    {"grid", "[--rows N] [--sort COL[:desc]]", "a stock-list grid of N sample rows (--dump: sort, rows, columns; --export)",
     &BuildGridView},
    {"stocklist", "[--style N] [--date YYYYMMDD]", "the main stock list in the columns of a grid style",
     &BuildStockListGridView},
    {"daydata", "CODE", "the day records of one stock, newest first", &BuildDayDataGridView},
    {"realtime", "CODE,...", "the real-time quote list of the codes", &BuildRealTimeGridView},
    {"ranking", "KIND", "the ranking list of kind 31 or 60-64 at its full length", &BuildRankingGridView},
    {"ticks", "CODE", "the stock's trades, newest first, with buy/sell marks", &BuildTicksGridView},
    {"multisort", "KIND LIST", "one list (0-8) of the rankings of kind 81-84 against the index",
     &BuildMultiSortGridView},
    {"news", "CODE", "the stock's latest ten news messages", &BuildNewsGridView},
    {"fxtx", "CODE [--panes N] [--period P]",
     "the multi-pane K-line panel of a stock (--dump: pane I TYPE TOP HEIGHT)", &BuildFxtxView},
    {"overview", "CODE --tab T [--minute-mode]", "the quote overview strip with tab T (0 ticks .. 4 pivots) shown",
     &BuildOverviewView},
    {"distribution", "CODE [--page] [--amount]",
     "the price distribution side form, or the full page (PageUp, PageDown)", &BuildDistributionView},
    {"highlow", "KIND LEVEL CODE", "the high (1) or low (2) point statistics of a signal level",
     &BuildHighLowView},
    {"f10", "CODE [--host URL]", "the company-profile page of the code in the program's browser (dump: navigations)",
     &BuildF10View},
    {"stockpool", "[--host URL] [--account A --password P] [--click TEXT ...]",
     "the stock-pool page with the login; a click on a link with a stock code chooses it", &BuildStockPoolView},
    {"infopanel", "CODE [--web]",
     "the stock information panel: news and report lists (or pages with --web) and the forum page (dump: header, "
     "columns, navigations)",
     &BuildInfoPanelView},
    {"messages", "[--kind 0|1]",
     "the information list window over the day's messages (kind 1: the operation hints; dump: node PATH N)",
     &BuildMessageListView},
    {"compose", "[--import FILE] [--send]",
     "the window composing messages to send, a file's messages queued (dump: row ID STATUS)", &BuildComposeView},
    {"pricetable", "CODE", "the enlarged price-distribution table (PageUp, PageDown)", &BuildPriceTableView},
    {"kline", "CODE [--period P] [--panes N]",
     "the K-line view (index view for an index code): keys, double-click pane zoom, Space opens the history window",
     &BuildKlineView},
    {"bardetail", "CODE DATE", "the bar-detail window of the code's bar of that date", &BuildBarDetailView},
    {"history", "CODE DATE", "the history-minute window of the code on that date (dump: status, caption)",
     &BuildHistoryView},
    {"customdays", "[--days N]", "the custom-days dialog", &BuildCustomDaysView},
    {"minuteview", "CODE [--days N]",
     "the intraday view of a stock or an index (F2 the trade list, Ctrl+Up/Down the days; dump: mode, days)",
     &BuildMinuteViewsView},
    {"multi", "4|9 [--list CODE,...]", "the multi-stock view paging through a stock list (dump: panels, focus)",
     &BuildMultiStockView},
    {"compare", "CODE", "the stock-comparison view: the code and three saved comparison codes (dump: panels)",
     &BuildCompareView},
    {"list", "analysis|realtime|daydata CODE|rank6 KIND|rank8 KIND",
     "a list view of the display area (dump: the grid's state lines, focus)", &BuildListViewsView},
    {"indexstrip", "", "the index strip of four index lines (dump: panels)", &BuildIndexStripView},
    {"platemenu", "", "the system plates' menu popped up (dump: items with column breaks, chosen plates)",
     &BuildPlateMenuView},
};

}  // namespace

// The span takes its length from the array, so a new row is included without a count to maintain.
std::span<const ViewKind> ViewKinds() { return kKinds; }

// Scans the table from the top, which is enough for a few dozen rows. The result points into the
// table, so the caller neither frees nor copies it.
const ViewKind* FindViewKind(std::string_view name) {
  // The loop variable has to be a reference: the address of a copy would dangle once the function
  // returned.
  for (const ViewKind& k : kKinds) {
    // Whole names are compared, case included: "ticks" finds its row, while "tick" and "Ticks"
    // find none.
    if (k.name == name) return &k;
  }
  // Null means an unknown kind, so callers test the result before using build.
  return nullptr;
}

}  // namespace qa::cli
