/*
 * Turns signal records into what the result lists show: it selects records, builds cell texts with
 * their sort values, draws percentages in rise and fall colours, and converts XY returns between
 * packed bytes and a plain struct. SelectDywqRecords narrows a list step by step and writes the
 * counts of the period bar on the way. DywqProfitCells joins the daily profits with semicolons and
 * percent signs, and the drawing functions cut and colour texts by the same marks, so both sides
 * must change together. No state is kept between calls.
 */
#include "results/SignalRecordCells.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "core/IndicatorBlocks.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/TradeTime.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "quote/DywqRecords.h"
#include "quote/HintText.h"
#include "quote/PeriodButtons.h"

namespace qa::results {

// The XY records are read field by field from their packed wire layout.
static_assert(sizeof(RDataRecords_XYJG) == 15 && sizeof(RDataRecords_XYJG_SY) == 35);

namespace {

// A day period with -1 days is the bar's entry for all periods, which switches the period filter
// off.
bool IsAllPeriodsEntry(const RDataRecords_ZQKJ& e) { return e.period == kPeriodDay && e.days == -1; }

void ClearBarCounts(TDataList_ZQKJ& bar) {
  // With no records left the counts become -1 instead of 0, which keeps this case apart from a
  // counted zero.
  for (int i = 0; i < bar.Count(); ++i) bar.Items(i)->count = -1;
}

std::string Printf(const char* format, auto... args) {
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  // snprintf returns the length it wanted, which can exceed the buffer, or a negative number on
  // error. The clamp turns 300 into 255 and -1 into 0, so the string stays within what was
  // written.
  return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// "%6s": the text right-aligned in six characters (the texts are ASCII).
std::string PadLeft6(std::string_view text) {
  // Pads "1.25" to two blanks and the number; a text of six or more characters is kept whole.
  return text.size() >= 6 ? std::string(text) : std::string(6 - text.size(), ' ') + std::string(text);
}

// PadLeft6 appended in place: the daily list runs to hundreds of pieces a row.
void AppendPadLeft6(std::string& out, std::string_view text) {
  if (text.size() < 6) out.append(6 - text.size(), ' ');
  out.append(text);
}

TColor ToneColor(TSignTone tone, TColor default_color, const RDataRecord_ZBCS& style) {
  switch (tone) {
    case TSignTone::kRise: return style.UpFontColor;
    case TSignTone::kFall: return style.DownFontColor;
    case TSignTone::kFlat: return style.LastCloseFontColor;
    case TSignTone::kDefault: break;
  }
  return default_color;
}

// The order of the tests matters. A piece without a percent sign has no tone, exactly 0.00% is
// flat, then any minus makes a fall, and what remains is a rise: "+1.20%" rises and "-0.00%" still
// counts as a fall.
TSignTone ToneOf(std::string_view piece) {
  if (piece.find('%') == std::string_view::npos) return TSignTone::kDefault;
  if (piece == "0.00%") return TSignTone::kFlat;
  if (piece.find('-') != std::string_view::npos) return TSignTone::kFall;
  return TSignTone::kRise;
}

}  // namespace

// ---- selection ------------------------------------------------------------------------------

std::vector<RDataRecord_DYWQ_ZB> SelectDywqRecords(std::vector<RDataRecord_DYWQ_ZB> records,
                                                  const TDywqSelectOptions& options, TDataList_ZQKJ& bar) {
  if (records.empty()) {
    ClearBarCounts(bar);
    return {};
  }
  // Range 0 means no filter by stock, and a level of 0 or less means no filter by level.
  if (options.stock_range != 0) {
    records = FilterDywqRecordsByStock(options.stock_range, records);
    if (records.empty()) {
      ClearBarCounts(bar);
      return {};
    }
  }
  if (options.level > 0) {
    std::erase_if(records, [&](const RDataRecord_DYWQ_ZB& r) { return r.SignalValue != options.level; });
    if (records.empty()) {
      ClearBarCounts(bar);
      return {};
    }
  }
  // Counted after the stock and level filters but before the period filter, so every button shows
  // its own number and not just the chosen one.
  CountSignalsPerPeriod(bar, records);
  // An index outside the bar, such as -1, leaves all periods in.
  if (options.current_button >= 0 && options.current_button < bar.Count()) {
    const RDataRecords_ZQKJ& entry = *bar.Items(options.current_button);
    if (!IsAllPeriodsEntry(entry)) {
      // Exactly the entry's period; the day count matters for the custom period.
      std::erase_if(records, [&](const RDataRecord_DYWQ_ZB& r) {
        return r.DateType != entry.period || (entry.period == kPeriodCustom && r.DateDays != entry.days);
      });
    }
  }
  if (options.sort) SortDywqRecords(records, true);
  return records;
}

// ---- signal record cells ---------------------------------------------------------------------

bool IsDiduSignalType(int type) {
  // For these types DywqInfoText returns just the part of the hint behind its head.
  return (type >= 123 && type <= 126) || type == 146 || type == 148 || (type >= 151 && type <= 155);
}

std::string DywqRemarkText(const RDataRecord_DYWQ_ZB& record, int list_head) {
  // The order decides: list 140 has one fixed remark, list 147 first tests for a report before the
  // opening, minute periods get no remark, and the longer periods are provisional when reported
  // before the second session's close.
  if (list_head == 140) return kRemarkAiSell;
  const TTradeTime& clock = GetTradeTime(record.StockCode);
  if (list_head == 147 && record.ReportTime < clock.SessionOpen(1)) return kRemarkBeforeOpen;
  if (IsMinutePeriod(record.DateType)) return kRemarkNone;
  return record.ReportTime < clock.SessionClose(2) ? kRemarkProvisional : kRemarkNone;
}

std::string DywqLabelText(const RDataRecord_DYWQ_ZB& record) {
  return record.ShowSignalValue.empty() ? std::to_string(record.SignalValue) : record.ShowSignalValue;
}

// The index comes as a byte, so 3 and above fall back to the first name instead of reading past
// the table.
std::string_view DywqAdviceName(uint8_t index) { return index < 3 ? kAdviceNames[index] : kAdviceNames[0]; }

namespace {

std::string HintRest(std::string_view text) {
  std::string head, rest;
  SplitHintText(Trim(text), head, rest);
  return rest;
}

}  // namespace

std::string DywqInfoText(const RDataRecord_DYWQ_ZB& record, const THintLookup& lookup, TInfoFallback fallback) {
  if (!lookup) return {};
  std::string text;
  // The A pair goes first, if its value is positive and the lookup knows it; otherwise the
  // record's main type and value are tried. An A text outside the special types is returned
  // untrimmed, whatever the fallback says.
  if (record.SignalValueA > 0 && lookup(record.SignalTypeA, record.SignalValueA, text)) {
    return IsDiduSignalType(record.SignalTypeA) ? HintRest(text) : text;
  }
  if (!lookup(record.SignalType, record.SignalValue, text)) return {};
  if (fallback == TInfoFallback::kAsStored) return text;
  return IsDiduSignalType(record.SignalType) ? HintRest(text) : std::string(Trim(text));
}

void DywqCaseAndInfo(const RDataRecord_DYWQ_ZB& record, const THintLookup& lookup, std::string& case_text,
                     std::string& info) {
  // Both outputs are emptied first, so a failed lookup does not leave the texts of an earlier
  // record in them.
  case_text.clear();
  info.clear();
  std::string text;
  if (!lookup || !lookup(record.SignalType, record.SignalValue, text)) return;
  SplitHintText(Trim(text), case_text, info);
}

// ---- profit texts --------------------------------------------------------------------------------

double ParseProfitText(std::string_view text) {
  text = Trim(text);
  // from_chars does not accept a leading plus, so it is removed. Parsing stops at the first
  // character that is no part of the number: "+3.25%" gives 3.25, and a text without a number
  // gives 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : 0.0;
}

std::vector<std::string_view> SplitDailyProfits(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  // The first of tab, comma, semicolon and bar that occurs behind the first character becomes the
  // separator; with none of them the text is split at blanks.
  char separator = ' ';
  for (const char c : {'\t', ',', ';', '|'}) {
    if (text.find(c, 1) != std::string_view::npos) {
      separator = c;
      break;
    }
  }
  size_t start = 0;
  // The limit includes the end of the text, so a trailing separator yields one more empty piece.
  // Empty pieces are dropped: "1.2,,3.4" gives two.
  while (start <= text.size()) {
    size_t stop = text.find(separator, start);
    if (stop == std::string_view::npos) stop = text.size();
    const std::string_view piece = Trim(text.substr(start, stop - start));
    if (!piece.empty()) out.push_back(piece);
    start = stop + 1;
  }
  return out;
}

void DywqProfitCells(const RDataRecord_DYWQ_ZB& record, int sort_day, TProfitCells& out) {
  // Starts from empty cells, so parts the record does not fill keep their defaults.
  out = TProfitCells{};
  if (!record.SellProfit.empty()) {
    // The time is padded to six digits, so 93005 prints as 093005.
    out.final_text = Printf("%d %.6d ", record.SellDate, record.SellTime) + PadLeft6(record.SellProfit) + "%";
    out.final_value = ParseProfitText(record.SellProfit);
  }
  const std::vector<std::string_view> days = SplitDailyProfits(record.DayProfit);
  // The total needs the daily list as well, because its text starts with the number of days;
  // without days just the final cell is filled.
  if (days.empty()) return;
  if (!record.TotalProfit.empty()) {
    out.total_text = Printf("%2d日 ", static_cast<int>(days.size())) + PadLeft6(record.TotalProfit) + "%";
    out.total_value = ParseProfitText(record.TotalProfit);
  }
  std::string daily;
  // A rough size to avoid repeated growth; longer texts still fit, as the string grows.
  daily.reserve(days.size() * 18 + 8);
  daily += "当日 ";
  AppendPadLeft6(daily, days[0]);
  daily += '%';
  // The first day has its own word and the others are numbered from 2: "1.00,-0.50" becomes "当日
  // 1.00%; 2日  -0.50%".
  for (size_t k = 1; k < days.size(); ++k) {
    daily += "; ";
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, k + 1).ptr;
    daily.append(number, end);
    daily += "日 ";
    AppendPadLeft6(daily, days[k]);
    daily += '%';
  }
  out.daily_text = std::move(daily);
  // sort_day counts from 1, so 1 sorts by the first day. A day beyond this record's list leaves
  // the default value.
  if (sort_day >= 1 && static_cast<size_t>(sort_day) <= days.size()) {
    out.daily_value = ParseProfitText(days[static_cast<size_t>(sort_day) - 1]);
  }
}

// ---- signed drawing --------------------------------------------------------------------------------

std::vector<TSignedPiece> SignedTextPieces(std::string_view text) {
  std::vector<TSignedPiece> pieces;
  // Cuts at the first semicolon and ignores what follows it. "2日 -0.50%;" gives the head "2日 ",
  // the value "-0.50%" in the fall tone and the ";" without a tone.
  const size_t semi = text.find(';');
  const size_t e = semi == std::string_view::npos ? text.size() : semi;
  // Only a blank before the ";" splits head and value.
  const size_t b = text.substr(0, e).rfind(' ');
  // The blank stays with the head so that the drawn spacing is kept. Without a blank the whole
  // text is the head and is still judged for its tone, so a lone "1.20%" gets its colour.
  const std::string_view head = b == std::string_view::npos ? text.substr(0, e) : text.substr(0, b + 1);
  const std::string_view value = b == std::string_view::npos ? std::string_view() : text.substr(b + 1, e - b - 1);
  if (!head.empty()) pieces.push_back({head, ToneOf(head)});
  if (!value.empty()) pieces.push_back({value, ToneOf(value)});
  if (semi != std::string_view::npos) pieces.push_back({text.substr(semi, 1), TSignTone::kDefault});
  return pieces;
}

int DrawSignedText(Canvas& canvas, const TRect& rect, std::string_view text, TColor default_color,
                   const RDataRecord_ZBCS& style) {
  int x = rect.left;
  // Centred by the height of a digit; text taller than the cell starts at its top.
  const int y = rect.top + std::max(0, (rect.Height() - canvas.TextHeight("0")) / 2);
  for (const TSignedPiece& piece : SignedTextPieces(text)) {
    if (x >= rect.right) break;
    const int w = canvas.TextWidth(piece.text);
    canvas.SetFontColor(ToneColor(piece.tone, default_color, style));
    canvas.TextRect(TRect{x, rect.top, std::min(x + w, rect.right), rect.bottom}, x, y, piece.text);
    // One pixel separates the pieces: 30 pixels drawn at 10 put the next piece at 41. The returned
    // x can lie beyond the right edge, which ends the caller's loop.
    x += w + 1;
  }
  return x;
}

void DrawProfitText(Canvas& canvas, const TRect& rect, std::string_view text, TColor default_color,
                    const RDataRecord_ZBCS& style) {
  if (text.empty()) return;
  if (text.find(';') == std::string_view::npos) {
    DrawSignedText(canvas, rect, text, default_color, style);
    return;
  }
  int x = rect.left;
  size_t start = 0;
  while (start < text.size() && x < rect.right) {
    const size_t semi = text.find(';', start);
    // Every piece but the last keeps its ";".
    const size_t stop = semi == std::string_view::npos ? text.size() : semi + 1;
    const std::string_view piece = text.substr(start, stop - start);
    TRect r = rect;
    // Each piece gets the rest of the cell, starting where the one before it ended.
    r.left = x;
    x = DrawSignedText(canvas, r, piece, default_color, style);
    start = stop;
  }
}

// ---- intraday points and limit-up records -------------------------------------------------------

bool CompareIntradayPoints(const RDataRecords_DYWQ_ZB_C& a, const RDataRecords_DYWQ_ZB_C& b) {
  const int32_t a_date = a.date, b_date = b.date, a_time = a.time, b_time = b.time;
  // Newest first by date and then by time; equal moments are ordered upwards by the key below.
  if (a_date != b_date) return a_date > b_date;
  if (a_time != b_time) return a_time > b_time;
  // The records are packed: the fields are read into values, never bound
  // to references.
  auto key = [](const RDataRecords_DYWQ_ZB_C& r) {
    const int32_t code = r.code;
    const int type = r.signal_type;
    const int value = r.signal_value;
    const int period = r.period;
    // The day count matters for the custom period alone. Otherwise it is taken as 0, so records
    // that differ just there compare as equal and the stable sort keeps their order.
    const int days = r.period == kPeriodCustom ? r.days : 0;
    return std::tuple<int32_t, int, int, int, int>(code, type, value, period, days);
  };
  return key(a) < key(b);
}

std::vector<RDataRecords_DYWQ_ZB_C> SelectIntradayPoints(const TDataList_DYWQ_ZB_C& list, int32_t begin,
                                                        int32_t end) {
  std::vector<RDataRecords_DYWQ_ZB_C> out;
  for (int i = 0; i < list.Count(); ++i) {
    const RDataRecords_DYWQ_ZB_C& p = *list.Items(i);
    // Both end dates belong to the range.
    if (p.date >= begin && p.date <= end) out.push_back(p);
  }
  std::stable_sort(out.begin(), out.end(), CompareIntradayPoints);
  return out;
}

std::string HmsText(int32_t hms) {
  char buf[16];
  // Leading zeros make six digits: 93005 gives 093005.
  std::snprintf(buf, sizeof buf, "%.6d", hms);
  return buf;
}

std::string LimitUpReasonText(const RDataRecords_ZTB& record) {
  std::string text = ReadFixedField(std::span<const uint8_t>(record.data, sizeof record.data));
  return text.empty() ? std::string(kRemarkNone) : text;
}

// ---- XY picks -----------------------------------------------------------------------------------------

std::string XyPeriodText(uint8_t period, int32_t days) {
  switch (period) {
    case kPeriodDay: case kPeriodWeek: case kPeriodMonth: case kPeriodQuarter: case kPeriodYear:
      // The day, week, month, quarter and year names get a 1 in front, a custom period shows its
      // days, such as 5日 for 5, and other periods show their name alone.
      return "1" + std::string(PeriodShortName(period));
    case kPeriodCustom: return std::to_string(days) + "日";
    default: return std::string(PeriodShortName(period));
  }
}

std::string XyPeriodDescription(uint8_t period, int32_t days) {
  return "以" + XyPeriodText(period, days) + "为一个周期，该股未来一段时间内表现活跃";
}

std::string XyProfitPeriodText(int profit_period) {
  return "在第" + std::to_string(profit_period) + "个周期卖出获得最大收益的概率最大";
}

namespace {

int32_t ReadI32(const uint8_t* p) {
  // The lowest byte comes first: 0x10 0x27 0 0 reads as 10000. Going through unsigned values keeps
  // a high top byte from shifting into the sign bit.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
void WriteI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

TXyReturn XyReturnFromRecord(const RDataRecords_XYJG_SY& record) {
  TXyReturn r;
  r.code = record.code;
  r.period = record.kind1;
  r.days = record.kind2;
  r.profit_period = record.flag;
  r.buy_date = record.date;
  r.buy_time = record.time;
  // The 20 bytes of data hold buy price, sell date, sell time, sell price and rate at 0, 4, 8, 12
  // and 16. XyReturnToRecord writes the same offsets, so both must change together.
  r.buy_price = ReadI32(record.data);
  r.sell_date = ReadI32(record.data + 4);
  r.sell_time = ReadI32(record.data + 8);
  r.sell_price = ReadI32(record.data + 12);
  const auto bits = static_cast<uint32_t>(ReadI32(record.data + 16));
  // The rate travels as the raw bits of a float; a cast would convert the number instead of
  // restoring it.
  std::memcpy(&r.rate, &bits, sizeof r.rate);
  return r;
}

void XyReturnToRecord(const TXyReturn& r, RDataRecords_XYJG_SY& record) {
  record.code = r.code;
  record.kind1 = r.period;
  record.kind2 = r.days;
  record.flag = r.profit_period;
  record.date = r.buy_date;
  record.time = r.buy_time;
  WriteI32(record.data, r.buy_price);
  WriteI32(record.data + 4, r.sell_date);
  WriteI32(record.data + 8, r.sell_time);
  WriteI32(record.data + 12, r.sell_price);
  uint32_t bits = 0;
  std::memcpy(&bits, &r.rate, sizeof bits);
  WriteI32(record.data + 16, static_cast<int32_t>(bits));
}

bool XyReturnShownOn(const TXyReturn& r, int32_t date, int which) {
  const bool bought = r.buy_date == date;
  // The sell date counts just for a return that is sold, whatever the field holds otherwise.
  const bool sold = r.Sold() && r.sell_date == date;
  switch (which) {
    case 1: return bought;
    // 1 asks for purchases, 2 for sales, and any other value for either of them.
    case 2: return sold;
    default: return bought || sold;
  }
}

TXyReturnStats XyReturnStatistics(std::span<const TXyReturn> returns) {
  TXyReturnStats s{"平均收益率：", "最高收益率：", "最低收益率："};
  double sum = 0, high = 0, low = 0;
  int n = 0;
  for (const TXyReturn& r : returns) {
    if (!r.Sold()) continue;
    const double rate = r.rate;
    // The first sold return seeds both limits. With a start at 0, rates of -2 and -5 would show 0
    // as the highest instead of -2.
    high = n == 0 ? rate : std::max(high, rate);
    low = n == 0 ? rate : std::min(low, rate);
    sum += rate;
    ++n;
  }
  // Without a sold return the labels stay without numbers, which also avoids dividing by zero.
  if (n == 0) return s;
  s.mean += Printf("%.3f%%", sum / n);
  s.high += Printf("%.3f%%", high);
  s.low += Printf("%.3f%%", low);
  return s;
}

// The divisor is a double, so the decimals survive: 12345 shows as 12.345.
std::string XyPriceText(int32_t thousandths) { return Printf("%.3f", thousandths / 1000.0); }

}  // namespace qa::results
