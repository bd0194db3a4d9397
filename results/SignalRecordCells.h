// The cells of the signal-record result windows (找涨停, 根搜索, viza, the
// intraday high/low points, 涨停宝 and the XY picks): which records a window
// lists, and the texts, values and colours of their cells. Pure functions
// over records; the windows only place what these give into their grids.
//
// Texts are UTF-8. Numbers in the server's profit texts are read without
// regard to the process locale. GUI thread only (the drawing helpers use the
// indicator block of the caller).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordTypes.h"
#include "core/SignalList.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {
class Canvas;
class TDataList_ZQKJ;
struct RDataRecord_ZBCS;
}  // namespace qa

namespace qa::results {

// ---- record selection -----------------------------------------------------------------

struct TDywqSelectOptions {
  int stock_range = 0;      // 0: every stock (StockPassesRange otherwise)
  int level = 0;            // 1..3 keeps records of that label value; 0 no level filter
  int current_button = -1;  // the bar entry chosen; -1 or the all-periods entry: no period filter
  bool sort = false;        // newest first (SortDywqRecords)
};

// The records of a date range narrowed for a window: stock range, level,
// the per-period counts written into the bar's entries (taken before the
// period filter), the chosen period, then the sort. When a step leaves
// nothing, every count becomes -1 (no number shown) and nothing is left.
std::vector<RDataRecord_DYWQ_ZB> SelectDywqRecords(std::vector<RDataRecord_DYWQ_ZB> records,
                                                  const TDywqSelectOptions& options, TDataList_ZQKJ& bar);

// ---- cells of a signal record -------------------------------------------------------------

inline constexpr const char* kRemarkProvisional = "暂时状态，请以收盘数据为准。";
inline constexpr const char* kRemarkNone = "无";
inline constexpr const char* kRemarkBeforeOpen = "盘前";
inline constexpr const char* kRemarkAiSell = "卖出为 Ai 计算结果，都以收盘数据为准，盘中数据已达到算法要求。";
inline constexpr const char* kAdviceNames[3] = {"无", "买入", "卖出"};

// The didu types: 123 to 126, 146, 148, 151 to 155.
bool IsDiduSignalType(int type);

// 备注 of a record: "无" for a minute period; the provisional remark when the
// record's time lies before the close of its market's sessions; else "无".
// `list_head` is the first type of the window's list: 140 always reads the
// AI-sell remark, 147 reads "盘前" before the opening.
std::string DywqRemarkText(const RDataRecord_DYWQ_ZB& record, int list_head = -1);
// 标号: the label text when there is one, else the label value.
std::string DywqLabelText(const RDataRecord_DYWQ_ZB& record);
// 建议: the advice name; an index past the table reads "无".
std::string_view DywqAdviceName(uint8_t index);

// The hint store's text of (type, value) as stored (trimmed), false when
// there is none. The windows pass the data manager's store.
using THintLookup = std::function<bool(int type, int value, std::string& text)>;

enum class TInfoFallback { kReduced, kAsStored };
// 信息: the text of the related signal when the record names one (reduced
// to its rest for a didu type), else the text of the record's own signal,
// reduced the same way (kReduced) or as stored (kAsStored); empty without
// a text.
std::string DywqInfoText(const RDataRecord_DYWQ_ZB& record, const THintLookup& lookup, TInfoFallback fallback);
// 案例 and 信息 of a didu list: head and rest of the record's own text.
void DywqCaseAndInfo(const RDataRecord_DYWQ_ZB& record, const THintLookup& lookup, std::string& case_text,
                     std::string& info);

// ---- profit texts --------------------------------------------------------------------------

// A percent number as the server writes it ("1.5", "-0.80", " +2"); the
// leading number of the text, 0 when it does not start with one.
double ParseProfitText(std::string_view text);
// The daily profit list split at its separator: the first of tab, comma,
// semicolon, "|" and blank found after the first character (blank when
// none). Empty pieces are dropped.
std::vector<std::string_view> SplitDailyProfits(std::string_view text);

struct TProfitCells {
  std::string final_text;  // 最终收益
  double final_value = 0;
  std::string total_text;  // 累计收益
  double total_value = 0;
  std::string daily_text;  // 每日累计收益
  double daily_value = 0;  // the profit of the chosen day, 0 past the list
};
// The profit cells of a record; `sort_day` counts from 1.
void DywqProfitCells(const RDataRecord_DYWQ_ZB& record, int sort_day, TProfitCells& out);

// ---- signed drawing --------------------------------------------------------------------------

enum class TSignTone : uint8_t { kDefault, kRise, kFall, kFlat };
struct TSignedPiece {
  std::string_view text;
  TSignTone tone;
};
// A text cut into head, value and tail (";") pieces, each with its tone:
// without "%" the default, exactly "0.00%" flat, with "-" fall, else rise.
std::vector<TSignedPiece> SignedTextPieces(std::string_view text);
// Draws the pieces left to right in `rect` (the next one pixel right of the
// previous, each clipped at the right edge; stops once the right edge is
// reached). Returns the x after the last piece drawn.
int DrawSignedText(Canvas& canvas, const TRect& rect, std::string_view text, TColor default_color,
                   const RDataRecord_ZBCS& style);
// A profit cell: each ";" piece of the text drawn by DrawSignedText in turn.
void DrawProfitText(Canvas& canvas, const TRect& rect, std::string_view text, TColor default_color,
                    const RDataRecord_ZBCS& style);

// ---- intraday points and limit-up records -------------------------------------------------------

// True when a lists before b: date and time descending, then code, signal
// type, label index and period ascending; the custom period by day count.
bool CompareIntradayPoints(const RDataRecords_DYWQ_ZB_C& a, const RDataRecords_DYWQ_ZB_C& b);
// The points of [begin, end], sorted for the window.
std::vector<RDataRecords_DYWQ_ZB_C> SelectIntradayPoints(const TDataList_DYWQ_ZB_C& list, int32_t begin, int32_t end);
// A time of day (hhmmss) as six digits: 93500 reads "093500".
std::string HmsText(int32_t hms);
// 推荐理由: the reason text (read up to its zero or its size, a cut last
// character tolerated), "无" when empty.
std::string LimitUpReasonText(const RDataRecords_ZTB& record);

// ---- XY picks and their returns -----------------------------------------------------------------

// 周期 of a pick: "以%s为一个周期，该股未来一段时间内表现活跃" with "1日", "3日" or "5分钟".
std::string XyPeriodDescription(uint8_t period, int32_t days);
// "1" + the short name for 日, 周, 月, 季, 年; N日 for the custom period;
// the name of a minute period.
std::string XyPeriodText(uint8_t period, int32_t days);
std::string XyProfitPeriodText(int profit_period);

// A return record read from its wire fields.
struct TXyReturn {
  int32_t code = 0;
  uint8_t period = 0;
  uint8_t days = 0;
  uint8_t profit_period = 0;
  int32_t buy_date = 0;
  int32_t buy_time = 0;
  int32_t buy_price = 0;  // thousandths
  int32_t sell_date = 0;  // 0 or less: not sold
  int32_t sell_time = 0;
  int32_t sell_price = 0;
  float rate = 0;  // percent
  bool Sold() const { return sell_date > 0; }
};
TXyReturn XyReturnFromRecord(const RDataRecords_XYJG_SY& record);
void XyReturnToRecord(const TXyReturn& r, RDataRecords_XYJG_SY& record);

// rgGPSZ: 0 bought or sold on the date, 1 bought on it, 2 sold on it.
bool XyReturnShownOn(const TXyReturn& r, int32_t date, int which);

struct TXyReturnStats {
  std::string mean;  // "平均收益率：" + "%.3f%%", or the bare caption
  std::string high;
  std::string low;
};
// Over the sold records only.
TXyReturnStats XyReturnStatistics(std::span<const TXyReturn> returns);
// "%.3f" of price / 1000.
std::string XyPriceText(int32_t thousandths);

}  // namespace qa::results
