// What a stored history record may hold, and why a stock's history file
// could not be read.
//
// Records with impossible values come from damaged bytes; kept, they would
// live for ever beside the real ones, since a download never names them.
// The readers of per-stock and per-date files drop them (HistoryFiles.h).
//
// A file or folder that is there but cannot be read is no "no data": the
// loads of per-stock files remember why, per stock and kind, until the next
// load of that file reads it or finds it missing. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace qa {

// Shanghai, Shenzhen and Beijing codes: their bars begin with the exchanges'
// first trading month. Other markets' bars may be older.
bool IsExchangeMarketCode(int32_t code);
inline constexpr int32_t kFirstExchangeDate = 19901201;

// Whether a day bar of the code may fall on the date: the Shanghai, Shenzhen
// and Beijing exchanges never trade on Sundays, nor on Saturdays since the
// five-day week began on 1995-05-01 (before it they traded on Saturdays).
// Other markets' codes: always true. A flipped byte of a stored day bar's
// date often lands on a weekend, which a download never names again.
// REQUIRES: a valid date (IsHistoryDate).
bool ExchangeTradesOn(int32_t code, int32_t ymd);
inline constexpr int32_t kFiveDayWeekDate = 19950501;

// The dates a stored record may carry, fixed once per file read: a history
// date (IsHistoryDate) at most kFutureDays after the market's today and, for
// exchange codes, not before kFirstExchangeDate. A flipped byte can make a
// valid far-future date.
struct THistoryDateBounds {
  static constexpr int kFutureDays = 7;
  int32_t last_date = 29991231;
  static THistoryDateBounds Today();
  bool Holds(int32_t code, int32_t ymd) const;
};

// Why the stock's per-stock history file (of any kind) could not be read at
// its last load: "PATH: CAUSE"; empty when every last load read its file or
// found it missing.
std::string StkLoadError(int32_t code);
// Set by the loads (empty clears).
void SetStkLoadError(int32_t code, int kind, const std::string& error);

}  // namespace qa
