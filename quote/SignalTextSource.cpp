#include "quote/SignalTextSource.h"

#include <utility>

namespace qa {
namespace {

TDaySignalTextsFn& DayTexts() {
  static TDaySignalTextsFn fn;
  return fn;
}
TSignalLabelsFn& Labels() {
  static TSignalLabelsFn fn;
  return fn;
}
TWatchListFn& WatchList() {
  static TWatchListFn fn;
  return fn;
}

}  // namespace

void SetDaySignalTextsSource(TDaySignalTextsFn fn) { DayTexts() = std::move(fn); }
void SetSignalLabelsSource(TSignalLabelsFn fn) { Labels() = std::move(fn); }
void SetWatchListSource(TWatchListFn fn) { WatchList() = std::move(fn); }
const TDaySignalTextsFn& DaySignalTextsSource() { return DayTexts(); }
const TSignalLabelsFn& SignalLabelsSource() { return Labels(); }
const TWatchListFn& WatchListSource() { return WatchList(); }

}  // namespace qa
