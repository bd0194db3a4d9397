// The fills of two signal-record result windows, cells computed and written
// into a result grid:
//  - viza: 2,000 records whose daily profit lists hold 250 days each (the
//    every-day text grows by appending; the final, cumulative and daily cells
//    and the sort day's value);
//  - 找涨停: 3,000 records with their label, the hint store's information
//    text (trimmed, reduced to its rest) and the remark.
// Floor of each: copying the same finished cell texts into the same grid.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "core/Period.h"
#include "results/SignalRecordCells.h"
#include "views/StockGrid.h"

namespace {

using namespace qa;
using namespace qa::results;

// Measures, on in-memory records, what it costs to make the texts of a result row as against only
// storing them. Both pairs of benchmarks follow one path: a builder makes the records, PrepareGrid
// sizes a grid, and each timed pass overwrites the same rows. A fill calls the Dywq functions
// inside the timed loop; its floor calls them beforehand with the same arguments and keeps the
// results by record index. The gap between the two is the cost of making those texts, so a change
// to the columns or arguments of one must be made in the other too.
constexpr int kBwssRows = 2000;
constexpr int kBwssDays = 250;
constexpr int kDywqRows = 3000;

// Uses no random numbers, so the fill and its floor work on equal records. Only StockCode,
// SignalValue and DayProfit vary with the row.
std::vector<RDataRecord_DYWQ_ZB> BwssRecords() {
  std::vector<RDataRecord_DYWQ_ZB> records(kBwssRows);
  for (int i = 0; i < kBwssRows; ++i) {
    RDataRecord_DYWQ_ZB& r = records[i];
    r.StockCode = 600000 + i;
    r.ReportDate = 20240628;
    r.ReportTime = 100000;
    r.SignalValue = 1 + i % 3;
    r.FirstTime = 95500;
    r.SellDate = 20240628;
    r.SellTime = 150000;
    r.SellProfit = "12.35";
    r.TotalProfit = "8.10";
    for (int d = 0; d < kBwssDays; ++d) {
      // The comma goes before each entry but the first, so the text has 250 entries, 249 commas
      // and none at the end.
      r.DayProfit += d ? "," : "";
      // Adding the row number shifts the cycle: row 0 starts -0.80, 1.25, 0.00 and row 1 starts
      // 1.25, 0.00, -0.80.
      r.DayProfit += (d + i) % 3 == 0 ? "-0.80" : ((d + i) % 3 == 1 ? "1.25" : "0.00");
    }
  }
  return records;
}

// cols must exceed the highest column a fill writes: 13 for columns up to 12, 9 for columns up to
// 8.
void PrepareGrid(TStockGrid& grid, int rows, int cols) {
  grid.SetHeaderRows(1);
  grid.SetHeader(std::vector<std::string>(static_cast<size_t>(cols), "列"));
  // The count includes the header row, so 2,000 records need 2,001 rows.
  grid.SetRowCount(rows + 1);
}

void BM_BwssFill(benchmark::State& state) {
  const std::vector<RDataRecord_DYWQ_ZB> records = BwssRecords();
  TStockGrid grid;
  PrepareGrid(grid, kBwssRows, 13);
  // One object serves every row, so its cells must go into the grid before the next record is
  // computed.
  TProfitCells cells;
  for (auto _ : state) {
    for (int i = 0; i < kBwssRows; ++i) {
      DywqProfitCells(records[i], 2, cells);
      grid.SetNumberCellC(i, 9, kCellCentre, std::to_string(records[i].FirstTime));
      grid.SetValueCellC(i, 10, kCellLeft, cells.final_value, cells.final_text);
      grid.SetValueCellC(i, 11, kCellLeft, cells.total_value, cells.total_text);
      grid.SetValueCellC(i, 12, kCellLeft, cells.daily_value, cells.daily_text);
    }
    // Gives the filled grid a use the compiler has to respect, so the work is not dropped as dead.
    benchmark::DoNotOptimize(grid.GetGridCell(0, 12));
  }
  // Counts records, not cells: ten passes report 20,000 items.
  state.SetItemsProcessed(state.iterations() * kBwssRows);
}
BENCHMARK(BM_BwssFill)->Unit(benchmark::kMillisecond);

void BM_BwssCopyFloor(benchmark::State& state) {
  const std::vector<RDataRecord_DYWQ_ZB> records = BwssRecords();
  std::vector<TProfitCells> ready(kBwssRows);
  std::vector<std::string> first(kBwssRows);
  for (int i = 0; i < kBwssRows; ++i) {
    // The argument 2 must stay equal to the one in BM_BwssFill, or the floor would copy other
    // texts.
    DywqProfitCells(records[i], 2, ready[i]);
    first[i] = std::to_string(records[i].FirstTime);
  }
  TStockGrid grid;
  PrepareGrid(grid, kBwssRows, 13);
  for (auto _ : state) {
    for (int i = 0; i < kBwssRows; ++i) {
      grid.SetNumberCellC(i, 9, kCellCentre, first[i]);
      grid.SetValueCellC(i, 10, kCellLeft, ready[i].final_value, ready[i].final_text);
      grid.SetValueCellC(i, 11, kCellLeft, ready[i].total_value, ready[i].total_text);
      grid.SetValueCellC(i, 12, kCellLeft, ready[i].daily_value, ready[i].daily_text);
    }
    benchmark::DoNotOptimize(grid.GetGridCell(0, 12));
  }
  state.SetItemsProcessed(state.iterations() * kBwssRows);
}
BENCHMARK(BM_BwssCopyFloor)->Unit(benchmark::kMillisecond);

// Every record has a signal of type 126; odd rows add a second of type 123 with the same value.
// Row 41 gets kPeriodDay and value 2 for both signals; row 44 gets kPeriodMin120, value 5 and no
// second signal.
std::vector<RDataRecord_DYWQ_ZB> DywqRecords() {
  std::vector<RDataRecord_DYWQ_ZB> records(kDywqRows);
  for (int i = 0; i < kDywqRows; ++i) {
    RDataRecord_DYWQ_ZB& r = records[i];
    r.StockCode = 600000 + i;
    r.SignalType = 126;
    r.DateType = i % 4 == 0 ? kPeriodMin120 : kPeriodDay;
    r.ReportDate = 20240628;
    r.ReportTime = 100000 + i % 50000;
    // Runs from 1 to 40, the range HintTable covers, so each type and value set here has an entry
    // there.
    r.SignalValue = 1 + i % 40;
    if (i % 2) {
      r.SignalTypeA = 123;
      r.SignalValueA = 1 + i % 40;
    }
  }
  return records;
}

// Two types times 40 values make 80 entries. The value at the end sets the texts of one type
// apart; both types share the text of a value.
std::map<std::pair<int, int>, std::string> HintTable() {
  std::map<std::pair<int, int>, std::string> table;
  for (int type : {123, 126}) {
    for (int value = 1; value <= 40; ++value) {
      table[{type, value}] = "双底 放量 突破 次日高开概率较大，注意量能配合" + std::to_string(value);
    }
  }
  return table;
}

// Shared by the fill and its floor, so both pay for turning code, date and time into text; only
// label, info and remark arrive ready-made in the floor.
void SetDywqRow(TStockGrid& grid, int row, const RDataRecord_DYWQ_ZB& r, const std::string& label,
                const std::string& info, const std::string& remark) {
  grid.SetValueCellC(row, 1, kCellCentre, r.StockCode, std::to_string(r.StockCode));
  grid.SetNumberCellC(row, 3, kCellCentre, std::to_string(r.ReportDate));
  grid.SetNumberCellC(row, 4, kCellCentre, std::to_string(r.ReportTime));
  grid.SetTextCellC(row, 6, kCellCentre, label);
  grid.SetTextCellC(row, 7, kCellLeft, info);
  grid.SetTextCellC(row, 8, kCellLeft, remark);
}

void BM_DywqZbFill(benchmark::State& state) {
  const std::vector<RDataRecord_DYWQ_ZB> records = DywqRecords();
  const auto table = HintTable();
  // Holds the table by reference, so the table must outlive it. A missing key returns false and
  // leaves text unchanged.
  const THintLookup lookup = [&table](int type, int value, std::string& text) {
    const auto it = table.find({type, value});
    if (it == table.end()) return false;
    text = it->second;
    return true;
  };
  TStockGrid grid;
  PrepareGrid(grid, kDywqRows, 9);
  for (auto _ : state) {
    for (int i = 0; i < kDywqRows; ++i) {
      const RDataRecord_DYWQ_ZB& r = records[i];
      // The three texts are temporaries that live until SetDywqRow returns, long enough for its
      // const references.
      SetDywqRow(grid, i, r, DywqLabelText(r), DywqInfoText(r, lookup, TInfoFallback::kReduced), DywqRemarkText(r));
    }
    benchmark::DoNotOptimize(grid.GetGridCell(0, 7));
  }
  state.SetItemsProcessed(state.iterations() * kDywqRows);
}
BENCHMARK(BM_DywqZbFill)->Unit(benchmark::kMillisecond);

void BM_DywqZbCopyFloor(benchmark::State& state) {
  const std::vector<RDataRecord_DYWQ_ZB> records = DywqRecords();
  const auto table = HintTable();
  const THintLookup lookup = [&table](int type, int value, std::string& text) {
    const auto it = table.find({type, value});
    if (it == table.end()) return false;
    text = it->second;
    return true;
  };
  // The three lists run parallel to records: index i in each belongs to record i.
  std::vector<std::string> labels, infos, remarks;
  for (const auto& r : records) {
    labels.push_back(DywqLabelText(r));
    infos.push_back(DywqInfoText(r, lookup, TInfoFallback::kReduced));
    remarks.push_back(DywqRemarkText(r));
  }
  TStockGrid grid;
  PrepareGrid(grid, kDywqRows, 9);
  for (auto _ : state) {
    for (int i = 0; i < kDywqRows; ++i) SetDywqRow(grid, i, records[i], labels[i], infos[i], remarks[i]);
    benchmark::DoNotOptimize(grid.GetGridCell(0, 7));
  }
  state.SetItemsProcessed(state.iterations() * kDywqRows);
}
BENCHMARK(BM_DywqZbCopyFloor)->Unit(benchmark::kMillisecond);

}  // namespace
