// The settings copies the program keeps (the network switches and the
// colour schemes of the two parameter blocks), read from and written back
// to the settings store, and the small services other windows ask of the
// program: a day record from a real-time record, the stock-picking strategy
// texts, the personal-data hooks that re-read settings.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/StockType.h"
#include "quote/RealTimeData.h"

namespace qa::app {

struct TGlobalSettings {
  bool auto_connect = true;        // [Server] "AutoConnect"
  bool auto_open_web_page = true;  // [Setting] "IsAutoOpenWebPage"
  bool auto_show_message = true;   // [Setting] "AutoShowMessage"
};
const TGlobalSettings& GlobalSettings();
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

// The description of a stock-picking strategy by signal kind; empty for a
// kind without one.
std::string_view GetStrategyDescription(int kind);

}  // namespace qa::app
