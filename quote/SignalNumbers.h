// Texts built from lists of DYWQ signal records and signal labels: the
// signal numbers of one day and side ("3~5,9"), and the signal texts of a
// stock's labels of one kind.
//
// Pure functions over the caller's data; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "core/SignalList.h"

namespace qa {

// Appends to `strings` the SignalValue of every record dated `date` (and
// timed `time`, unless time is 0) whose SignalSign equals `side`, as decimal
// texts, each value once (values already in `strings` are not repeated).
void CollectSignalNumbers(std::span<const RDataRecord_DYWQ_ZB_A> records, int32_t date, int32_t time,
                          std::vector<std::string>& strings, uint8_t side);
// Sorts decimal texts by their numeric value (texts that are no number
// count as 0, kept in their order).
void SortNumbers(std::vector<std::string>& strings);
// Sorted numbers to runs: "3", "4", "5", "9" become "3~5", "9".
void JoinNumberRuns(std::vector<std::string>& strings);
// The three steps above, joined with ","; empty when nothing matched.
std::string SignalNumbersText(std::span<const RDataRecord_DYWQ_ZB_A> records, int32_t date, int32_t time,
                              uint8_t side);

// The signal texts of the labels of `kind` (all for 0), comma-separated, in
// list order.
std::string SignalSummaryText(const TDataList_JGXH& labels, uint8_t kind);

}  // namespace qa
