// What the alert list of the watched stocks and the signal texts of the
// result windows need of units built later: the day's signal tests of a
// stock, the signal labels of a stock on a date, and the codes of the main
// window's watch list (the my-stocks list). Their owners register them at
// start-up; an unregistered source gives no texts, no labels and an empty
// watch list.
//
// GUI thread only: registration at start-up, questions from the caches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Conventions.h"

namespace qa {

class TDataList_JGXH;

// The alert texts of the day's signal tests of the stock `code` at the
// date-time `at` (market time), appended to out.
using TDaySignalTextsFn = std::function<void(int32_t code, TDateTime at, std::vector<std::string>& out)>;
// The signal labels of the stock on the date, of one kind (0: every kind),
// appended to out.
using TSignalLabelsFn = std::function<void(int32_t code, int32_t date, uint8_t kind, TDataList_JGXH& out)>;
// The codes of the watch list, in list order, into out (emptied first).
using TWatchListFn = std::function<void(std::vector<int32_t>& out)>;

void SetDaySignalTextsSource(TDaySignalTextsFn fn);
void SetSignalLabelsSource(TSignalLabelsFn fn);
void SetWatchListSource(TWatchListFn fn);
const TDaySignalTextsFn& DaySignalTextsSource();
const TSignalLabelsFn& SignalLabelsSource();
const TWatchListFn& WatchListSource();

}  // namespace qa
