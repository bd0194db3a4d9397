#include "tools/qa-cli/ViewKinds.h"

namespace qa::cli {
namespace {

constexpr ViewKind kKinds[] = {
    {"graphs", "[--code CODE]", "a small graph tree: panels, text rows, a splitter, mouse and codes forwarded",
     &BuildGraphsView},
    {"hints", "", "the chart hint windows of every class, a text-list hint box near the corner, a scrolling text pane",
     &BuildHintsView},
    {"pictures", "[--signal POS,STATE,KINDS ...]", "every picture and image list of the picture window, signal choices",
     &BuildPicturesView},
    {"minute", "CODE [--days N] [--compact]", "the intraday minute chart with its data box (End, Left... move the cursor)",
     &BuildMinuteView},
    {"ticklist", "CODE [--all]", "the latest ticks, or with --all the pageable tick list (Up, Down)",
     &BuildTickListView},
    {"periodbar", "[--mode M] [--period P | --custom N]",
     "the period bar of the K-line views (captions from x = 28) with a stand-in main window", &BuildPeriodBarView},
    {"tabs", "", "the left view strip (vertical tabs), a horizontal tab strip and the overview strip",
     &BuildTabsView},
    {"grid", "[--rows N] [--sort COL[:desc]]", "a stock-list grid of N sample rows (--dump: sort, rows, columns; --export)",
     &BuildGridView},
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
};

}  // namespace

std::span<const ViewKind> ViewKinds() { return kKinds; }

const ViewKind* FindViewKind(std::string_view name) {
  for (const ViewKind& k : kKinds) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

}  // namespace qa::cli
