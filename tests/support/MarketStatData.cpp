/*
 * Computes statistics records from each trading day's index with sine waves and packs them into
 * reply bodies. MarketStatBody picks the generator and writer for a kind; for the date lists, Body
 * runs them over the days and drops the one at MissingDayIndex. The generators hold no state, so
 * ScrqRecords and JztjRecords yield the values the bodies carry, provided they get the same full
 * list of days, since a value depends on the position in it.
 */
#include "tests/support/MarketStatData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/support/MarketBodies.h"
#include "tests/support/WireBytes.h"

namespace qa::test {

namespace {

// Values outside 16 bits would wrap silently, so the base values exceed the wave's amplitude:
// strength10 stays between 25 - 18 = 7 and 25 + 18 = 43.
uint16_t U16(int v) { return static_cast<uint16_t>(v); }

// A smooth wave of day k: amplitude x sin(k x step + phase), rounded.
int Wave(int k, double step, int phase, int amplitude) {
  return static_cast<int>(std::lround(amplitude * std::sin(k * step + phase)));
}

// -1 marks text that is empty or holds a non-digit and keeps it apart from the market code:
// "000000" and "0" both give 0.
int32_t CodeNumber(std::string_view text) {
  int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return text.empty() ? -1 : n;
}

template <class Fixture, class Make, class Put>
std::string Body(uint16_t mode, int kind, size_t record_size, const std::vector<int32_t>& days, Make make, Put put) {
  const int missing = MissingDayIndex(days.size());
  std::string records;
  uint16_t count = 0;
  // The cap keeps count within its 16 bits.
  for (size_t k = 0; k < days.size() && count < 60000; ++k) {
    // Skipping does not renumber: k still counts the gap, so later days keep the values that
    // ScrqRecords and JztjRecords give them.
    if (static_cast<int>(k) == missing) continue;
    const Fixture f = make(days[k], static_cast<int>(k));
    const size_t before = records.size();
    put(records, f);
    records.resize(before + record_size, '\0');
    ++count;
  }
  const char ext = static_cast<char>(kind);
  return EncodeRecordBody(kHistoryBodyVersion, mode, count, static_cast<uint16_t>(record_size),
                          std::string_view(&ext, 1), records);
}

}  // namespace

// Ten days give index 7; -1 equals no index, so short lists keep every day.
int MissingDayIndex(size_t day_count) { return day_count >= 5 ? static_cast<int>(day_count) - 3 : -1; }

ScrqFixture ScrqOfDay(int32_t date, int k) {
  ScrqFixture f;
  f.date = date;
  f.stocks = U16(3000 + Wave(k, 0.05, 0, 200));
  f.up = U16(1400 + Wave(k, 0.21, 1, 700));
  // Leaves 150 stocks neither up nor down. On day 0 up is 1400 + 589 = 1989, so down is 3000 -
  // 1989 - 150 = 861.
  f.down = U16(f.stocks - f.up - 150);
  f.strength3 = U16(260 + Wave(k, 0.17, 2, 140));
  f.strength7 = U16(70 + Wave(k, 0.13, 3, 40));
  f.strength10 = U16(25 + Wave(k, 0.11, 4, 18));
  return f;
}

JztjFixture JztjOfDay(int32_t date, int k) {
  JztjFixture f;
  f.date = date;
  f.total = U16(3000 + Wave(k, 0.05, 0, 200));
  for (int c = 0; c < 5; ++c) {
    f.up[c] = U16(900 - 150 * c + Wave(k, 0.15 + 0.02 * c, c, 300 - 40 * c));
    f.down[c] = U16(800 - 140 * c + Wave(k, 0.12 + 0.03 * c, c + 5, 280 - 40 * c));
  }
  return f;
}

CountFixture CountsOfDay(int kind, int32_t date, int k) {
  CountFixture f;
  f.date = date;
  f.total = U16(3000 + Wave(k, 0.05, 0, 200));
  // The phase shift alone sets the two kinds apart: on day 0 first is 700 for kind 72 and 700 -
  // 384 = 316 for kind 73.
  const int shift = kind == 72 ? 0 : 5;
  f.first = U16(700 + Wave(k, 0.19, shift, 400));
  f.second = U16(600 + Wave(k, 0.14, shift + 2, 350));
  return f;
}

GddrqFixture GddrqOfDay(int32_t date, int k) {
  GddrqFixture f;
  f.date = date;
  f.total = U16(3000 + Wave(k, 0.05, 0, 200));
  for (int i = 0; i < 8; ++i) f.counts[i] = static_cast<int16_t>(180 - 15 * i + Wave(k, 0.1 + 0.03 * i, i, 90 - 8 * i));
  return f;
}

JhjjFixture JhjjOfDay(int32_t code, int32_t date, int k) {
  JhjjFixture f;
  f.code = code;
  f.date = date;
  // The remainders give stocks different levels and phases. For code 600000 on day 0 the wave is 0
  // and 600000 % 97 is 55, giving 355000.
  f.open_volume = 300000 + (code % 97) * 1000 + Wave(k, 0.23, code % 5, 120000);
  f.close_volume = 180000 + (code % 89) * 800 + Wave(k, 0.17, code % 3, 80000);
  return f;
}

HldFixture HldOfDay(int32_t code, int32_t date, int k) {
  HldFixture f;
  f.date = date;
  if (k % 4 == 3) return f;
  f.buy = (k * 7 + code % 13) % 9;
  f.sell = (k * 5 + code % 11) % 7;
  f.wait = (k * 3 + code % 7) % 5;
  return f;
}

std::string HldJson(int32_t code, const std::vector<int32_t>& days) {
  std::string json = R"({"Field":["ReportDate","Value1","Value2","Value3"],"JsonStyle":1,"StockCode":")";
  char code6[16];
  std::snprintf(code6, sizeof code6, "%06d", code);
  json += std::string(code6) + R"(","Data":[)";
  // Limits days, not entries: 100 days start at index 40, and days without counts still use up
  // places. k remains the index in the full list, so the values match HldOfDay.
  const size_t from = days.size() > 60 ? days.size() - 60 : 0;
  bool first = true;
  for (size_t k = from; k < days.size(); ++k) {
    const HldFixture f = HldOfDay(code, days[k], static_cast<int>(k));
    // Besides every fourth day, this drops a day whose three remainders all happen to be zero,
    // such as index 0 for code 1001.
    if (f.buy == 0 && f.sell == 0 && f.wait == 0) continue;
    json += std::string(first ? "" : ",") + "[\"" + std::to_string(f.date) + "\",\"" + std::to_string(f.buy) +
            "\",\"" + std::to_string(f.sell) + "\",\"" + std::to_string(f.wait) + "\"]";
    first = false;
  }
  return json + "]}";
}

std::vector<ScrqFixture> ScrqRecords(const std::vector<int32_t>& days) {
  std::vector<ScrqFixture> out;
  const int missing = MissingDayIndex(days.size());
  for (size_t k = 0; k < days.size(); ++k) {
    if (static_cast<int>(k) != missing) out.push_back(ScrqOfDay(days[k], static_cast<int>(k)));
  }
  return out;
}

std::vector<JztjFixture> JztjRecords(const std::vector<int32_t>& days) {
  std::vector<JztjFixture> out;
  const int missing = MissingDayIndex(days.size());
  for (size_t k = 0; k < days.size(); ++k) {
    if (static_cast<int>(k) != missing) out.push_back(JztjOfDay(days[k], static_cast<int>(k)));
  }
  return out;
}

std::string MarketStatBody(uint16_t mode, int kind, std::string_view code_text, const std::vector<int32_t>& days) {
  const int32_t code = CodeNumber(code_text);
  switch (kind) {
    case 47:
      // Market-wide kinds accept only code 0; a stock's code or unreadable text (-1) gets an empty
      // body.
      if (code != 0) return {};
      return Body<ScrqFixture>(mode, kind, 16, days, ScrqOfDay, [](std::string& s, const ScrqFixture& f) {
        s += LeI32(f.date) + Le16(f.stocks) + Le16(f.up) + Le16(f.down) + Le16(f.strength3) + Le16(f.strength7) +
             Le16(f.strength10);
      });
    case 70:
      if (code != 0) return {};
      return Body<JztjFixture>(mode, kind, 26, days, JztjOfDay, [](std::string& s, const JztjFixture& f) {
        s += LeI32(f.date) + Le16(f.total);
        for (uint16_t v : f.up) s += Le16(v);
        for (uint16_t v : f.down) s += Le16(v);
      });
    case 72:
    case 73:
      if (code != 0) return {};
      return Body<CountFixture>(
          mode, kind, 10, days, [kind](int32_t d, int k) { return CountsOfDay(kind, d, k); },
          [](std::string& s, const CountFixture& f) { s += LeI32(f.date) + Le16(f.total) + Le16(f.first) + Le16(f.second); });
    case 74:
      if (code != 0) return {};
      return Body<GddrqFixture>(mode, kind, 22, days, GddrqOfDay, [](std::string& s, const GddrqFixture& f) {
        s += LeI32(f.date) + Le16(f.total);
        for (int16_t v : f.counts) s += Le16(static_cast<uint16_t>(v));
      });
    case 79: {
      if (code <= 0) return {};
      std::string records;
      uint16_t count = 0;
      // No day is left out for this kind, and JhjjOfDay needs the code as well, so the records are
      // built without Body.
      for (size_t k = 0; k < days.size(); ++k) {
        const JhjjFixture f = JhjjOfDay(code, days[k], static_cast<int>(k));
        records += LeI32(f.code) + LeI32(f.date) + LeI64(f.open_volume) + LeI64(f.close_volume);
        ++count;
      }
      const char ext = static_cast<char>(kind);
      return EncodeRecordBody(kHistoryBodyVersion, mode, count, 24, std::string_view(&ext, 1), records);
    }
    default:
      return {};
  }
}

}  // namespace qa::test
