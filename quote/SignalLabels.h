// Signal labels of one stock on one day, the short names of signal types and
// the default texts of K-line event marks.
//
// A label (RDataRecord_JGXH) is a group text, a signal text and a kind (1 buy
// or positive, 2 sell or risk, 3 neutral). CollectSignalLabels asks every
// signal source in a fixed order: the reply caches of the signal lists, the
// stock's day record of the date (mid-term, short-term, region level, DYWQ
// high/low, eight formation), the region-level signal store and, with live
// data, the opening-volume and intraday caches. The result windows, the
// my-stock radar and the day's signal texts of a stock read them.
//
// Two sources live in caches that are made elsewhere (the TGHD lists and
// the intraday DYWQ points); they are reached through SetSignalLabelCaches,
// registered where those caches are made. Unregistered, they hold nothing.
//
// GUI thread only: reads the stock manager, the stocks and the caches. The
// one file read (a stock's mark file) holds the global data lock.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordList.h"
#include "core/RecordTypes.h"
#include "core/SignalList.h"

namespace qa {

class TStock;

// ---- short names ----
// One to three characters for chart and list marks; empty for types without one.
std::string SignalShortName(int signal_type);

// ---- K-line event marks ----
struct TKlineMarkDefault {
  std::string_view short_text;
  int32_t color;  // a Windows colour value (0x0000FF red)
  std::string_view title;
  std::string_view text_format;  // "%d" takes the mark's date
};
inline constexpr int kKlineMarkTypeCount = 10;
// The defaults of event types 0..9; nullptr for any other type.
const TKlineMarkDefault* KlineMarkDefault(int type);

// Clears the list and fills it from the stock's mark file when it exists,
// then merges the marks the annotation cache received for the code.
void LoadKlineMarks(int32_t code, TDataList_KXBZ& list);
// False when the list holds no mark of the date; otherwise the marks of the
// date (texts filled with the defaults when with_texts).
bool KlineMarksOfDate(const TDataList_KXBZ& list, int32_t date, bool with_texts,
                      std::vector<RDataRecords_KXBZ>& out);
// An empty short text, a zero colour, an empty title and an empty text each
// take the default of the mark's type; a type above 9 keeps them.
void FillKlineMarkTexts(std::span<RDataRecords_KXBZ> marks);

// ---- labels ----
// The caches of signal sources made outside this unit.
struct TSignalLabelCaches {
  // The TGHD list of `kind` holds the pair (date, code).
  std::function<bool(int kind, int32_t date, int32_t code)> tghd_contains;
  // The intraday DYWQ high/low points of the code on the date, appended to
  // `out` in the cache's order.
  std::function<void(int32_t code, int32_t date, std::vector<RDataRecords_DYWQ_ZB_C>& out)> intraday_points;
};
void SetSignalLabelCaches(TSignalLabelCaches caches);

// The TGHD kind whose pairs are the quantitative forecasts.
inline constexpr int kTghdKindForecast = 4;

// Clears `labels`, then adds the label of every source that holds the stock
// on the date, in source order. False for a code that is no known stock or
// when no label was found. with_live adds the opening-volume ratio, the
// intraday cloud search and the real-time level hint; with_intraday (with
// with_live) the intraday high/low points.
bool CollectSignalLabels(std::string_view code_text, int32_t date, bool with_live, bool with_intraday,
                         TDataList_JGXH& labels);
// The signal texts of the shorter set of sources: eight formation, DYWQ
// high/low, intraday cloud search, opening-volume ratio, quantitative
// forecast, chance, risk and strong-stock hints, short-term, mid-term.
// Clears `out`; nothing more for a null stock.
void SignalLabelTexts(const TStock* stock, std::vector<std::string>& out, int32_t date);
// The signal texts of the labels of `kind`, or of all labels for kind 0.
void SignalLabelTextsOfKind(const TDataList_JGXH& labels, uint8_t kind, std::vector<std::string>& out);
// The day's signal texts of a stock: CollectSignalLabels with live and
// intraday data, then the texts of `kind` (0 all). Empty for an unknown code.
void DaySignalTexts(std::string_view code_text, int32_t date, uint8_t kind, std::vector<std::string>& out);

}  // namespace qa
