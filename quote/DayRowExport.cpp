/*
 * Builds a tab-separated table for one date, a header and one row per stock, and writes it to a
 * text file. ExportDayRows gathers the lines in memory and writes them together at the end. For
 * each stock ExportDayRow loads the bars into a temporary stock, takes the prices from the bar of
 * the date, then computes averages and RSI values over an adjusted copy at the same index. An
 * empty row means the stock is left out. The header functions and ExportDayRow must keep the same
 * column order.
 */
#include "quote/DayRowExport.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/DayList.h"
#include "core/Globals.h"
#include "core/IndicatorBlocks.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/TextLines.h"
#include "core/Vocabulary.h"
#include "platform/Threads.h"
#include "platform/gfx/Screen.h"

namespace qa {
namespace {

// The hourglass while an export runs; the default cursor again afterwards,
// also when the export fails or throws.
class HourGlass {
 public:
  HourGlass() : screen_(TScreen::Current()) {
    if (screen_ != nullptr) screen_->SetCursor(kCrHourGlass);
  }
  ~HourGlass() {
    if (screen_ != nullptr) screen_->SetCursor(kCrDefault);
  }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

 private:
  // Looked up once, so the cursor is reset on the screen it was set on; null means no cursor
  // change at all.
  TScreen* screen_;
};

// The mean of the closes of bar i and up to n - 1 bars before it, integer
// division (prices are thousandths).
int64_t CloseAverage(const TDayList& days, size_t i, int32_t n) {
  // With n = 13, bar 20 averages bars 8 to 20 and bar 5 averages bars 0 to 5. A count of zero or
  // less takes every bar up to i, so the divisor is at least 1.
  const size_t first = n > 0 && static_cast<size_t>(n) <= i ? i + 1 - static_cast<size_t>(n) : 0;
  int64_t sum = 0;
  for (size_t k = first; k <= i; ++k) sum += days[k]->base.close;
  return sum / static_cast<int64_t>(i + 1 - first);
}

// The Bollinger middle line of bar i: the mean of the closes of its window.
double BollMiddle(const TDayList& days, size_t i, int32_t n) {
  if (n < 1) n = 20;  // the chart's default day count
  const size_t first = static_cast<size_t>(n) <= i ? i + 1 - static_cast<size_t>(n) : 0;
  // Summing in double keeps the fraction that CloseAverage cuts off: closes 10000 and 10001 give
  // 10000.5 here and 10000 there.
  double sum = 0;
  for (size_t k = first; k <= i; ++k) sum += days[k]->base.close;
  return sum / static_cast<double>(i + 1 - first);
}

std::string Fixed2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

void ZwxLineNamesHeader(std::string& out) {
  out.clear();
  for (size_t i = 0; i < kMeridianLineCodes.size(); ++i) {
    if (i > 0) out += '\t';
    out += kMeridianLineCodes[i];
  }
}

void MovingAverageHeader(std::span<const int32_t> days, std::string& out) {
  out.clear();
  for (size_t i = 0; i < days.size(); ++i) {
    if (i > 0) out += '\t';
    out += std::to_string(days[i]);
    out += "日均线";
  }
}

std::string DayRowsHeader() {
  std::string ma, zwx;
  MovingAverageHeader(kExportMaDays, ma);
  ZwxLineNamesHeader(zwx);
  return "代码\t名称\t日期\t开盘价\t最高价\t最低价\t收盘价\t涨幅\t涨跌\t成交量\t成交额\t" + ma +
         "\tBOLL-MB(布林线-中轨)\t" + zwx;
}

void ExportDayRow(const TStock& stock, int32_t date, std::span<const int32_t> ma_days, const RDataRecord_ZBCS& params,
                  std::string& row) {
  row.clear();
  // The lock covers the load alone; bars is local, so the rest runs without it.
  TStock bars(stock.CodeText(), stock.MarketGroup());
  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    if (!bars.LoadData(1)) return;
  }
  const TDayList& days = bars.DayList();
  int32_t found = 0;
  if (days.empty() || !FindDayByDate(days, date, found)) return;
  // Also used on the adjusted copy below, which must therefore hold one entry per bar in the same
  // order.
  const size_t index = static_cast<size_t>(found);
  const RDataRecord_STK_DAY& day = *days[index];
  const std::string_view format = stock.PriceFormat();

  row.reserve(512);
  row += DisplayCodeText(stock.CodeText(), false);
  row += '\t';
  row += stock.Name();
  // The day part, unadjusted.
  row += '\t' + std::to_string(day.date > 0 ? day.date : day.key_date);
  for (int32_t price : {day.base.open, day.base.high, day.base.low, day.base.close}) {
    row += '\t';
    row += FormatScaledValue(format, price);
  }
  row += '\t';
  row += FormatPercent(ChangePercent(day.base.prev_close, day.base.close));
  row += '\t';
  row += FormatScaledChange(format, day.base.prev_close, day.base.close);
  row += '\t' + std::to_string(day.base.volume);
  row += '\t' + std::to_string(day.base.amount);

  // The indicator parts over the adjusted copy.
  TDayList adjusted;
  AdjustExRights(days, adjusted, true, true);
  for (int32_t n : ma_days) {
    row += '\t';
    row += FormatScaledValue(format, CloseAverage(adjusted, index, n));
  }
  row += '\t';
  // The mean is in thousandths and is formatted as a price: 12345.5 becomes 12.3455.
  row += FormatFloatWith(format, BollMiddle(adjusted, index, params.BollDays) / 1000.0);
  TDoubleArray rsi;
  for (int line = 0; line < kZwxLineCount; ++line) {
    // Written before any test, so a line that yields no value still takes up its column.
    row += '\t';
    const int32_t n = params.ZwxLines.Days[line];
    // A line without a day count keeps its column, empty.
    if (n <= 0) continue;
    if (CalculateRSIArray(adjusted, n, rsi, false, false) && index < rsi.size()) row += Fixed2(rsi[index]);
  }
}

bool ExportDayRows(const std::vector<const TStock*>* stocks, int32_t date, const std::string& file_name,
                   const RDataRecord_ZBCS& params) {
  if (stocks == nullptr) return false;
  HourGlass busy;
  std::vector<std::string> lines;
  lines.reserve(stocks->size() + 1);
  lines.push_back(DayRowsHeader());
  std::string row;
  for (const TStock* stock : *stocks) {
    if (stock == nullptr) continue;
    ExportDayRow(*stock, date, kExportMaDays, params, row);
    // Rows cleared by ExportDayRow and left empty are dropped, so the file has no blank lines for
    // stocks without a bar.
    if (!row.empty()) lines.push_back(row);
  }
  if (!WriteTextLines(file_name, lines)) {
    WriteLog("日线数据导出失败:" + file_name);
    return false;
  }
  return true;
}

}  // namespace qa
