// The day-row export: a tab-separated text file with one row per stock for
// one date (prices of the day, four long moving averages, the Bollinger
// middle line and the RSI values of the 23 ZWX lines), which a spreadsheet
// opens. GBK text, lines ended by CR LF, the file replaced atomically.
//
//   header: 代码 名称 日期 开盘价 最高价 最低价 收盘价 涨幅 涨跌 成交量 成交额
//           13日均线 55日均线 200日均线 850日均线 BOLL-MB(布林线-中轨) Z1..Z10 W1..W10 A B C
//   row:    display code, name, yyyymmdd, the four prices (the stock's price
//           format), change in percent ("%.2f%%") and in price against the
//           previous close, volume and amount (64-bit), the moving averages
//           (integer mean of the closes; the first bars average what is
//           there), the Bollinger middle line, then one RSI field ("%.2f")
//           per ZWX line; a line whose day count is 0 gets an empty field, so
//           every value stays under its own header.
// The day part comes from the stock's unadjusted bars; the indicators from a
// forward ex-rights adjusted copy. Bars are read from the local files into a
// temporary stock under the global data lock.
//
// GUI thread only (shows the hourglass cursor while it works).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qa {

class TStock;
struct RDataRecord_ZBCS;

// The fixed day counts of the four moving averages.
inline constexpr int32_t kExportMaDays[] = {13, 55, 200, 850};
inline constexpr int kZwxLineCount = 23;

// "Z1\t...\tZ10\tW1\t...\tW10\tA\tB\tC".
void ZwxLineNamesHeader(std::string& out);
// Each day count as "%d日均线", joined by tabs.
void MovingAverageHeader(std::span<const int32_t> days, std::string& out);
// The whole header line (no line end).
std::string DayRowsHeader();

// The row of one stock (no line end), or an empty text when its local files
// hold no bar of the date. The day counts of the ZWX lines and the Bollinger
// parameters come from `params`.
void ExportDayRow(const TStock& stock, int32_t date, std::span<const int32_t> ma_days, const RDataRecord_ZBCS& params,
                  std::string& row);

// Writes the header and the row of every stock that has a bar of the date,
// in list order. Nothing is written without a list (null); an empty list
// writes the header alone. False when nothing was written or the write
// failed (logged; an existing file then stays whole).
[[nodiscard]] bool ExportDayRows(const std::vector<const TStock*>* stocks, int32_t date, const std::string& file_name,
                                 const RDataRecord_ZBCS& params);

}  // namespace qa
