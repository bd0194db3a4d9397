/*
 * Turns a stock's day list into trades, and the trades into one compounded yield. YieldDayIndex
 * maps dates to list indexes, these bound the range for BuildYieldTrades, and its index list goes
 * to YieldOfTrades together with the same day list. The export functions work apart from this, on
 * rows already made into text.
 */
#include "search/SignalYield.h"

#include <cstring>

#include "core/DayList.h"
#include "platform/Conventions.h"
#include "platform/Text.h"

namespace qa::search {

int32_t YieldDayIndex(const TDayList& days, int32_t ymd) {
  if (days.empty()) return -1;
  int32_t index = 0;
  (void)FindDayByDate(days, ymd, index);
  const int32_t last = static_cast<int32_t>(days.size()) - 1;
  return index > last ? last : index;
}

// The low byte is read as signed, so 255 gives -1, which BuildYieldTrades takes as outside a
// region.
int8_t YieldRegionFlag(const RDataRecord_STK_DAY& day) {
  // The flag byte follows the section's four int32 fields.
  return static_cast<int8_t>(static_cast<uint32_t>(day.level[4]) & 0xFF);
}

std::vector<int32_t> BuildYieldTrades(const TDayList& days, TYieldKind kind, int32_t first, int32_t last) {
  std::vector<int32_t> trades;
  if (first < 0 || last < first || static_cast<size_t>(last) >= days.size()) return trades;
  for (int32_t h = first; h <= last; ++h) {
    const RDataRecord_STK_DAY& d = *days[static_cast<size_t>(h)];
    if (kind == kYieldPeriod) {
      trades.push_back(first);
      break;
    }
    const bool next_in_range = h + 1 <= last;
    bool entry = false;
    bool exit = false;
    if (kind == kYieldMidLine || kind == kYieldShortLine) {
      const int32_t v = kind == kYieldMidLine ? d.zx[4] : d.dx[4];
      entry = v == 1010101;
      exit = v == 9010901;
    } else if (kind == kYieldRegion && h > first) {
      // The start day has no earlier day in the range to compare with, so a region already open
      // there is no entry.
      const int8_t before = YieldRegionFlag(*days[static_cast<size_t>(h - 1)]);
      const int8_t now = YieldRegionFlag(d);
      entry = before < 0 && now >= 0;
      exit = before >= 0 && now < 0;
    }
    // A signal on the last day has no following day in the range to trade on, so it is dropped.
    if (!next_in_range) continue;
    // An exit before the first entry is ignored, since position 0 must be an entry. In a range of
    // 0 to 9, an entry signal on 2 and an exit signal on 5 give 3 and 6.
    if (entry || (exit && !trades.empty())) trades.push_back(h + 1);
  }
  // A trade still open is closed on the last day; a plain period, which added just its first
  // index, becomes {first, last} here.
  if (trades.size() % 2 == 1) trades.push_back(last);
  return trades;
}

TYieldResult YieldOfTrades(const TDayList& days, const std::vector<int32_t>& trades, const std::string& code_text,
                           const std::function<void(const std::string&)>& log) {
  TYieldResult r;
  // Groups skipped below for a zero entry open are still counted.
  r.groups = static_cast<int32_t>(trades.size() / 2);
  for (size_t g = 0; g + 1 < trades.size(); g += 2) {
    const RDataRecord_STK_DAY& in = *days[static_cast<size_t>(trades[g])];
    const RDataRecord_STK_DAY& out = *days[static_cast<size_t>(trades[g + 1])];
    if (in.base.open == 0) {
      if (log) log("出错：" + code_text + "日期:" + std::to_string(DayRecordDate(in)));
      continue;
    }
    // Groups multiply: 10 to 12 and then 20 to 15 give 1.2 * 0.75 = 0.9, a loss of 10 percent.
    r.factor *= static_cast<double>(out.base.open) / in.base.open;
  }
  return r;
}

namespace {

// Right-aligned in `width` display columns of the system code page (GBK
// bytes); a longer text is written whole.
std::string YieldRightAligned(const std::string& text, size_t width) {
  // Testing the width first keeps the unsigned subtraction from wrapping.
  const size_t bytes = GbkByteWidth(text);
  return bytes >= width ? text : std::string(width - bytes, ' ') + text;
}

}  // namespace

std::string YieldExportText(const std::vector<TYieldRow>& rows, const std::string& up, const std::string& down,
                            const std::string& flat, const std::string& accuracy) {
  const std::string six(6, ' ');
  std::string out = std::string("代  码      ") + "名    称      " + "                       收益率%      " + "信号组数  " + "\r\n";
  for (const TYieldRow& r : rows) {
    out += r.code + six + YieldRightAligned(r.name, 8) + six + YieldRightAligned(r.yield, 30) + six +
           YieldRightAligned(r.groups, 4) + six + "\r\n";
  }
  out += "\r\n";
  out += "涨：" + up + "\r\n";
  out += "跌：" + down + "\r\n";
  out += "平：" + flat + "\r\n";
  out += "准确率：" + accuracy + "\r\n";
  return out;
}

std::string YieldExportPath(const std::string& chosen) {
  const size_t slash = chosen.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The upper-casing above lets this match in any case: "out/my.txt" gives "out/MY.TXT", while
  // "out/my.csv" gives "out/MY.CSV.TXT".
  if (name.find(".TXT") == std::string::npos) name += ".TXT";
  return folder + name;
}

}  // namespace qa::search
