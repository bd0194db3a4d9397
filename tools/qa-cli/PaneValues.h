// The values of a chart pane's lines as text: a header naming the lines as
// the pane's titles do, then one row per displayed bar with the bar's key
// date and each line's value in the units the titles show (volumes in lots,
// amounts in yuan, prices in yuan with the stock's price format, oscillators
// as the titles format them). A candle pane that marks bars adds the marks it
// computed for its drawing; a pane without a table of its own here gives the
// labelled fields of the titles it shows for each bar (data titles and line
// titles). Used by the values command.
#pragma once

#include <string>
#include <vector>

namespace qa {
class TStockCalculate;
}

namespace qa::cli {

struct TPaneTable {
  std::vector<std::string> names;              // without the date column
  std::vector<std::vector<std::string>> rows;  // date first, then one per name
};

// False when the pane shows no value at all (the table stays empty).
bool PaneValueTable(qa::TStockCalculate& pane, TPaneTable& table);

// False for a pane that computes only in other periods than its own (the
// day-only statistics, margin, fund-flow and traffic-light panes on a week
// chart, the call-auction volumes on a minute chart): no answer can give it
// values.
bool PaneHasPeriodData(qa::TStockCalculate& pane);

}  // namespace qa::cli
