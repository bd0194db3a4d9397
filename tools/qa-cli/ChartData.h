// The day bars the chart and values commands draw: the stock's local data
// loaded as the program loads a shown stock's data, then, when a server
// answers, the newest bars requested and merged as the program does for a
// stock on screen (QuoteSession, the same road as the bars command).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/StockType.h"
#include "tools/qa-cli/Cli.h"

namespace qa {
class TStock;
struct TChartPictureOptions;
}

namespace qa::cli {

struct ChartStock {
  TStock* stock = nullptr;  // owned by the stock manager
  bool online = false;      // a server answered and its bars are merged
};

// Loads the stock of `code` (added to the stock manager when the stock list
// does not know it) with its local data, then logs in and, as a chart view's
// refresh does, lets the panes of the charts `options` describe (holding the
// local bars) ask for every data kind they need, and merges the answers.
// When no server answers, says so on standard error and keeps the local
// data. Messages of the session are not printed. False (with a line on
// standard error) only for a code that names no stock.
[[nodiscard]] bool LoadChartStock(CliContext& ctx, int32_t code, const TChartPictureOptions& options,
                                  int32_t custom_days, ChartStock& out);

// The same for a code of another market (a prefixed code text): its day
// bars come from the other-market libraries (no quote server). False (with a
// line on standard error) when the libraries are missing.
[[nodiscard]] bool LoadOtherChartStock(CliContext& ctx, std::string_view code, ChartStock& out);

// Period of `text`: a number 0..14 or a letter code ("D", "W", "M5", "C10").
bool ParseChartPeriod(std::string_view text, uint8_t& period, int32_t& custom_days);

// The options `chart` and `window chart` share: --period P, --days N,
// --panes ID,ID,... (0..255, at most 16), --size WxH (100..10000) and
// --adjust. When args[i] is one of them, takes it (and its value, moving i
// past it), sets `ok` to whether it was well formed and returns true; else
// returns false and leaves everything alone.
bool TakeChartOption(CliArgs args, size_t& i, TChartPictureOptions& options, int32_t& custom_days, bool& ok);

// The minute bars of a minute period, as the chart views take them: logs
// in, asks for the stock's bars of the period's length (the road of the
// minutes command) and turns each into a day record that carries code, key
// (mmddhhmm of the bar's end label), date, time and the base section. The
// bars exist only on the server: false, with a line on standard error, when
// none answers or it sends no bars.
[[nodiscard]] bool LoadChartMinuteBars(CliContext& ctx, int32_t code, uint8_t period, TDayList& out);

}  // namespace qa::cli
