// The settings copies the program keeps (the network switches and the
// colour schemes of the two parameter blocks), read from and written back
// to the settings store, and the small services other windows ask of the
// program: a day record from a real-time record, the stock-picking strategy
// texts, the personal-data hooks that re-read settings.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/StockType.h"
#include "quote/RealTimeData.h"

namespace qa {
class TStock;
}

namespace qa::app {

struct TGlobalSettings {
  bool auto_connect = true;        // [Server] "AutoConnect"
  bool auto_open_web_page = true;  // [Setting] "IsAutoOpenWebPage"
  bool auto_show_message = true;   // [Setting] "AutoShowMessage"
};
const TGlobalSettings& GlobalSettings();

// The maker's site, [Web] "SoftwareSite" (core/settings/WebSites.h): the
// login dialog's banner, the exit page, the download window's banner, the
// "官方网站" line and the tips page. "" when the deployment set none.
std::string SoftwareSite();
TGlobalSettings& MutableGlobalSettings();

// From the settings store into the copies and the colour schemes of the
// global parameter blocks (then handed to every chart).
void LoadSettings();
// The reverse. False (logged) when the settings file cannot be written.
[[nodiscard]] bool SaveSettings();

// A ".org" day record (48 bytes) from a real-time record (160 bytes): all
// zero, then code, date, the five prices from the real-time record's
// previous close, open, last, high and low (its bytes 12, 16, 28, 20, 24),
// volume and amount (bytes 112, 120).
static_assert(RDataRecords_STK_ORG_K::kSize == 48);
static_assert(RDataRecords_RT_FJXX::kSize == 160);
void RealTimeToDayBar(int32_t date, const RDataRecords_RT_FJXX& real_time, RDataRecords_STK_ORG_K& day);

// The market-group filter: groups is a set (bit value 1 << group; 3
// Beijing, 4 Hong Kong, 5 US, 6 global indexes). A Hong Kong, US or global
// stock passes when its own group, and the global group when it carries the
// global-index flag of its code list, are all in the set. Any other stock
// goes by its code text: a prefixed code by its prefix's group, a numeric
// one when it is a Beijing code and group 3 is in the set or a Hong Kong
// code and group 4 is; Shanghai and Shenzhen codes never pass.
bool StockMatchesKind(const TStock& stock, uint32_t groups);
// As StockMatchesKind for the stock of the code text; true for a code the
// stock manager does not hold.
bool StockCodeMatchesKind(std::string_view code_text, uint32_t groups);

// Halving search in records sorted ascending by their second 32-bit field
// (key_of gives it): the index of a record whose field equals key, or -1.
template <class R, class KeyOf>
int FindInSortedList(std::span<const R> list, int32_t key, KeyOf key_of) {
  int lo = 0, hi = static_cast<int>(list.size()) - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int32_t k = key_of(list[static_cast<size_t>(mid)]);
    if (k == key) return mid;
    if (k < key) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// Puts the text on the clipboard as plain text.
void CopyTextToClipboard(const std::string& text);

// The description of a stock-picking strategy by signal kind; empty for a
// kind without one.
std::string_view GetStrategyDescription(int kind);

}  // namespace qa::app
