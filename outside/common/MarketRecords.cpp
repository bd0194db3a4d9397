/*
 * Turns a text of one or two trading sessions into a SessionRecord and supplies such texts for
 * known markets. SessionOf in DataEx.cpp chains the three functions from code to market to text to
 * record; an unknown prefix yields an empty text, which fails to parse and leaves the record's
 * defaults.
 */
#include "outside/common/MarketRecords.h"

#include "outside/common/FieldObjects.h"

namespace qa_outside {

namespace {

bool ParseHhmm(std::string_view s, int32_t& hhmm) {
  if (s.size() != 4) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v / 100 > 23 || v % 100 > 59) return false;
  hhmm = v;
  return true;
}

}  // namespace

bool ParseTimeZones(std::string_view text, SessionRecord& out) {
  int32_t t[4] = {};
  int n = 0;
  while (!text.empty() && n < 4) {
    const size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (part.size() != 9 || part[4] != '-') return false;
    if (!ParseHhmm(part.substr(0, 4), t[n]) || !ParseHhmm(part.substr(5), t[n + 1])) return false;
    if (t[n + 1] <= t[n]) return false;
    n += 2;
  }
  // n counts times, two per session. Text left over means a third session and is refused.
  if (n == 0 || !text.empty()) return false;
  if (n == 4 && t[2] < t[1]) return false;
  auto minute = [](int32_t hhmm) { return hhmm / 100 * 60 + hhmm % 100; };
  SessionRecord r;
  r.sessions = n / 2;
  r.open1 = t[0] * 100;
  r.close1 = t[1] * 100;
  // A single session is repeated in the second pair but counted once in minutes_per_day.
  r.open2 = n == 4 ? t[2] * 100 : r.open1;
  r.close2 = n == 4 ? t[3] * 100 : r.close1;
  r.open1_min = minute(t[0]);
  r.close1_min = minute(t[1]);
  r.open2_min = n == 4 ? minute(t[2]) : r.open1_min;
  r.close2_min = n == 4 ? minute(t[3]) : r.close1_min;
  r.minutes1 = r.close1_min - r.open1_min;
  // "0930-1200,1300-1600" gives 720 - 570 = 150 and 960 - 780 = 180, together 330 minutes.
  r.minutes_per_day = r.minutes1 + (n == 4 ? r.close2_min - r.open2_min : 0);
  out = r;
  return true;
}

std::string_view MarketTimeZones(std::string_view market) {
  if (SameText(market, "HK")) return "0930-1200,1300-1600";
  if (SameText(market, "USA")) return "0930-1600";
  if (SameText(market, "QQ")) return "0900-1700";
  return {};
}

std::string_view MarketOfCode(std::string_view code) {
  const std::string p = Lower(code.substr(0, 2));
  if (p == "hk") return "HK";
  if (p == "us") return "USA";
  if (p == "zs" || p == "qq") return "QQ";
  return {};
}

}  // namespace qa_outside
