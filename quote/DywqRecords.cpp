/*
 * Turns signal replies, as JSON text or fixed binary rows, into records, and searches, merges,
 * filters and sorts the lists that hold them. Two record families run side by side: market-wide
 * records of one signal type, and items of one stock that also come from item files and the data
 * manager's live list. The date queries use binary search and so need lists kept in ascending date
 * order. Item merges go through one find step whose index is either the match or the insert
 * position, which keeps that order. The stock-range filters share one set of hooks, which must be
 * installed before ranges 5 and 9 admit a stock.
 */
#include "quote/DywqRecords.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/Log.h"
#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/StockCode.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/DataManager.h"
#include "quote/ReplyCaches.h"
#include "quote/StockPools.h"
#include "core/HookCensus.h"

namespace qa {

void InitDywqSignalRecord(RDataRecord_DYWQ_ZB& record) { record = RDataRecord_DYWQ_ZB{}; }
void InitDywqSignalItem(RDataRecord_DYWQ_ZB_A& item) { item = RDataRecord_DYWQ_ZB_A{}; }

// ---- JSON rows ----------------------------------------------------------------------

namespace {

// Indexes both kColNames and JsonRows::pos, so the order here and the order of the names must
// change together. cCount stays last because it sizes both arrays.
enum Col : int {
  cStockCode,
  cDateType,
  cDateDays,
  cReportDate,
  cReportTime,
  cSignalSign,
  cSignalValue,
  cFirstTime,
  cSellDate,
  cSellTime,
  cSellProfit,
  cTotalProfit,
  cDayProfit,
  cSignalNameA,
  cSignalValueA,
  cShowSignalValue,
  cCount
};
// Same order as Col. A name left out at the end would still compile and leave an empty entry, so
// add the name and the enumerator in one step.
constexpr std::array<std::string_view, cCount> kColNames = {
    "StockCode", "DateType",    "DateDays",   "ReportDate",  "ReportTime",   "SignalSign",
    "SignalValue", "FirstTime", "SellDate",   "SellTime",    "SellProfit",   "TotalProfit",
    "DayProfit", "SignalNameA", "SignalValueA", "ShowSignalValue"};

// Folds the ASCII letters A to Z only and ignores the locale; other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The parsed reply: column positions (-1 when not named) and the rows.
struct JsonRows {
  std::array<int, cCount> pos;
  nlohmann::json data;
};

// Finds columns by name, so a reply may order them freely: with "Field" ["ReportDate",
// "stockcode"], pos[cReportDate] is 0 and pos[cStockCode] is 1. Names not in kColNames are
// ignored. Which columns are required is left to the callers. Malformed text gives a discarded
// value instead of an exception, because exceptions are switched off in the parse call.
std::optional<JsonRows> ParseJsonRows(std::string_view text, std::string_view what) {
  JsonRows rows;
  rows.pos.fill(-1);
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    WriteLog(std::string(what) + ": reply is no JSON object, no rows taken");
    return std::nullopt;
  }
  auto field = doc.find("Field");
  auto data = doc.find("Data");
  if (field == doc.end() || !field->is_array() || data == doc.end() || !data->is_array()) {
    WriteLog(std::string(what) + ": reply lacks \"Field\" or \"Data\", no rows taken");
    return std::nullopt;
  }
  for (size_t i = 0; i < field->size(); ++i) {
    const auto& f = (*field)[i];
    // A name that is no string is skipped but still uses up its position, so the columns after it
    // keep the index their cells have in the rows.
    if (!f.is_string()) continue;
    const std::string& name = f.get_ref<const std::string&>();
    for (int c = 0; c < cCount; ++c) {
      // Only an unset position is filled, so the first of two equal column names wins.
      if (rows.pos[c] < 0 && EqualNoCase(name, kColNames[c])) rows.pos[c] = static_cast<int>(i);
    }
  }
  // The rows are moved out of the local document, not copied. This has to stay the last use of
  // data.
  rows.data = std::move(*data);
  return rows;
}

// The cell as text: strings as they are, numbers in decimal, others empty.
std::string Cell(const nlohmann::json& row, int pos) {
  // Covers both a column the reply did not name (-1) and a row that ends before the column.
  // Optional columns can therefore be read without a check at the call.
  if (pos < 0 || static_cast<size_t>(pos) >= row.size()) return {};
  const auto& v = row[static_cast<size_t>(pos)];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number()) return v.dump();
  return {};
}
// Goes through text so that a string cell "93000" and a number cell 93000 convert alike. An absent
// cell is empty text, for which the fallback 0 is passed.
int32_t CellInt(const nlohmann::json& row, int pos) { return conv::StrToIntDef(Trim(Cell(row, pos)), 0); }

}  // namespace

// Appends to out without clearing it. False means the reply as a whole was unusable: no valid
// object, or one of the seven required columns missing. Unusable single rows are skipped and the
// result is still true, so true may come with no new records.
bool DywqRecordsFromJson(std::string_view json, uint8_t signal_type, std::vector<RDataRecord_DYWQ_ZB>& out) {
  std::optional<JsonRows> rows = ParseJsonRows(json, "DYWQ signal reply");
  if (!rows) return false;
  const auto& p = rows->pos;
  // Highest index among the required columns. With these at 0 to 5 and 9, reach is 9: a row of 9
  // cells is skipped below, a row of 10 is read.
  int reach = -1;
  for (int c : {cStockCode, cDateType, cDateDays, cReportDate, cReportTime, cSignalSign, cSignalValue}) {
    if (p[c] < 0) {
      WriteLog("DYWQ signal reply: column \"" + std::string(kColNames[c]) + "\" missing, no rows taken");
      return false;
    }
    reach = std::max(reach, p[c]);
  }
  for (const auto& row : rows->data) {
    if (!row.is_array() || static_cast<int>(row.size()) <= reach) continue;
    RDataRecord_DYWQ_ZB r;
    r.StockCode = CellInt(row, p[cStockCode]);
    r.SignalValue = CellInt(row, p[cSignalValue]);
    r.ReportDate = CellInt(row, p[cReportDate]);
    // Code, value and date must be positive. A cell that converted to 0 drops its row here, before
    // the remaining fields are read.
    if (r.StockCode <= 0 || r.SignalValue <= 0 || r.ReportDate <= 0) continue;
    r.DateType = static_cast<uint8_t>(CellInt(row, p[cDateType]));
    r.DateDays = CellInt(row, p[cDateDays]);
    r.ReportTime = CellInt(row, p[cReportTime]);
    r.SignalSign = static_cast<uint8_t>(CellInt(row, p[cSignalSign]));
    r.SignalType = signal_type;
    // The report time stands in only when the reply names no FirstTime column. In a reply that
    // does name it, the cell counts even when it converts to 0.
    r.FirstTime = p[cFirstTime] >= 0 ? CellInt(row, p[cFirstTime]) : r.ReportTime;
    // From here on the columns are optional: an unnamed one has position -1 and reads as empty
    // text, hence 0 or an empty string.
    r.SellDate = CellInt(row, p[cSellDate]);
    r.SellTime = CellInt(row, p[cSellTime]);
    // The profits stay text as delivered; no number is parsed, so their decimals are not rounded
    // here.
    r.SellProfit = Cell(row, p[cSellProfit]);
    r.TotalProfit = Cell(row, p[cTotalProfit]);
    r.DayProfit = Cell(row, p[cDayProfit]);
    // The second signal is filled only when its name is known; otherwise the record is kept with
    // the default type and value. The item parser differs: it drops a row whose name is unknown.
    // type_a is read only after the lookup succeeded.
    std::string name_a(Trim(Cell(row, p[cSignalNameA])));
    THLSignalType type_a;
    if (!name_a.empty() && FindSignalByCode(name_a, type_a)) {
      r.SignalTypeA = static_cast<uint8_t>(type_a);
      r.SignalValueA = CellInt(row, p[cSignalValueA]);
    }
    r.ShowSignalValue = std::string(Trim(Cell(row, p[cShowSignalValue])));
    out.push_back(std::move(r));
  }
  return true;
}

// Convenience form: the template record carries nothing but the signal type, and the overload
// below does the parsing.
bool DywqItemsFromJson(std::string_view json, uint8_t signal_type, std::vector<RDataRecord_DYWQ_ZB_A>& out) {
  RDataRecord_DYWQ_ZB_A fresh;
  fresh.SignalType = signal_type;
  return DywqItemsFromJson(json, fresh, out);
}

// Each row starts as a copy of fresh, so a column the reply does not name keeps the caller's
// value, for example the stock code, which no column is read for. Only date, time and value are
// required. Rows are appended to out, and skipped rows do not make the result false.
bool DywqItemsFromJson(std::string_view json, const RDataRecord_DYWQ_ZB_A& fresh,
                       std::vector<RDataRecord_DYWQ_ZB_A>& out) {
  std::optional<JsonRows> rows = ParseJsonRows(json, "DYWQ item reply");
  if (!rows) return false;
  const auto& p = rows->pos;
  int reach = -1;
  for (int c : {cReportDate, cReportTime, cSignalValue}) {
    if (p[c] < 0) {
      WriteLog("DYWQ item reply: column \"" + std::string(kColNames[c]) + "\" missing, no rows taken");
      return false;
    }
    reach = std::max(reach, p[c]);
  }
  // Leaves the template's value alone when the column is not named; a named column overwrites it,
  // even with 0 from an empty cell. The reference must be stripped from decltype(field) to get the
  // type to cast to.
  auto set_int = [](const nlohmann::json& row, int pos, auto& field) {
    if (pos >= 0) field = static_cast<std::remove_reference_t<decltype(field)>>(CellInt(row, pos));
  };
  for (const auto& row : rows->data) {
    if (!row.is_array() || static_cast<int>(row.size()) <= reach) continue;
    RDataRecord_DYWQ_ZB_A r = fresh;
    r.ReportDate = CellInt(row, p[cReportDate]);
    r.SignalValue = CellInt(row, p[cSignalValue]);
    if (r.ReportDate < 1 || r.SignalValue < 1) continue;
    r.ReportTime = CellInt(row, p[cReportTime]);
    std::string name_a(Trim(Cell(row, p[cSignalNameA])));
    // A signal name in the row replaces the template's signal type. A row with an unknown name is
    // dropped, since keeping it would file it under the template's type.
    if (!name_a.empty()) {
      THLSignalType type_a;
      if (!FindSignalByCode(name_a, type_a)) continue;
      r.SignalType = static_cast<uint8_t>(type_a);
    }
    set_int(row, p[cSignalSign], r.SignalSign);
    set_int(row, p[cSellDate], r.SellDate);
    set_int(row, p[cSellTime], r.SellTime);
    set_int(row, p[cDateType], r.DateType);
    set_int(row, p[cDateDays], r.DateDays);
    if (p[cShowSignalValue] >= 0) r.ShowSignalValue = std::string(Trim(Cell(row, p[cShowSignalValue])));
    out.push_back(std::move(r));
  }
  return true;
}

// Layout, by byte offset: code 0, date type 4, date days 5, time 6, sign 10, date 12, value 16
// (two bytes). Byte 11 is not read. The row must hold at least 18 bytes. It carries no signal
// type, so the caller sets that field afterwards.
RDataRecord_DYWQ_ZB DywqRecordFromFixedRow(std::span<const uint8_t> row) {
  const uint8_t* b = row.data();
  RDataRecord_DYWQ_ZB r;
  r.StockCode = DecodeInt32(b);
  r.DateType = b[4];
  r.DateDays = b[5];
  r.ReportTime = DecodeInt32(b + 6);
  r.SignalSign = b[10];
  r.ReportDate = DecodeInt32(b + 12);
  r.SignalValue = DecodeFixed16(b + 16);
  r.SignalType = 0;
  return r;
}

// Inverse of DywqRecordFromFixedRow; row must have room for kDywqFixedRowSize bytes. To come back
// unchanged, DateDays must fit in one byte and SignalValue in two: the casts keep the low bits
// only, so 300 days would be stored as 44.
void DywqRecordToFixedRow(const RDataRecord_DYWQ_ZB& r, uint8_t* row) {
  // Byte 11 is written by no line below, so clearing first gives it a fixed value.
  std::memset(row, 0, kDywqFixedRowSize);
  EncodeFixed32(row, static_cast<uint32_t>(r.StockCode));
  row[4] = r.DateType;
  row[5] = static_cast<uint8_t>(r.DateDays);
  EncodeFixed32(row + 6, static_cast<uint32_t>(r.ReportTime));
  row[10] = r.SignalSign;
  EncodeFixed32(row + 12, static_cast<uint32_t>(r.ReportDate));
  EncodeFixed16(row + 16, static_cast<uint16_t>(r.SignalValue));
}

// ---- display rows ------------------------------------------------------------------------

std::vector<RDataRecords_DYWQ_ZB_B> DywqRecordsToDisplay(std::span<const RDataRecord_DYWQ_ZB> records) {
  std::vector<RDataRecords_DYWQ_ZB_B> out(records.size(), RDataRecords_DYWQ_ZB_B{});
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    auto& d = out[i];
    d.StockCode = r.StockCode;
    d.DateType = r.DateType;
    d.DateDays = static_cast<uint8_t>(r.DateDays);
    d.ReportDate = r.ReportDate;
    d.ReportTime = r.ReportTime;
    d.SignalSign = r.SignalSign;
    d.SignalValue = static_cast<uint16_t>(r.SignalValue);
  }
  return out;
}

std::vector<RDataRecords_DYWQ_ZB_B> ZnmRecordsToDisplay(std::span<const RDataRecords_ZNM> records) {
  // Sign and value have no source in these records, so they keep the default of the initialized
  // display row; the flag goes to LevelKind instead.
  std::vector<RDataRecords_DYWQ_ZB_B> out(records.size(), RDataRecords_DYWQ_ZB_B{});
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    auto& d = out[i];
    d.StockCode = r.code;
    d.DateType = r.kind1;
    d.DateDays = r.kind2;
    d.ReportDate = r.date;
    d.ReportTime = r.time;
    d.LevelKind = r.flag;
  }
  return out;
}

std::vector<RDataRecord_DYWQ_ZB> DywqListToArray(const TStockList_DYWQ_ZB& list) { return list.SaveToArray(); }

// ---- stock ranges -------------------------------------------------------------------------

namespace {
// A function-local static is built on the first call, so code run during static initialization can
// reach the hooks whatever the order of the source files.
TDywqRangeHooks& RangeHooks() {
  static TDywqRangeHooks hooks;
  return hooks;
}
}  // namespace

// Replaces both hooks together: one left empty in the argument is unset afterwards, even if it was
// installed before.
void SetDywqRangeHooks(TDywqRangeHooks hooks) { RangeHooks() = std::move(hooks); }
const TDywqRangeHooks& DywqRangeHooks() { return RangeHooks(); }

// Ranges 1 to 4 depend on the code alone, 5 and 9 ask the installed hooks. A range number not
// listed here admits every code, so an unknown number means no filtering, not an empty result.
bool StockPassesRange(int range, int32_t code) {
  switch (range) {
    case 1:
      return IsAShareCode(code) || IsBjStockCode(code);
    case 2:
      return IsBShareCode(code);
    case 3:
      return IsIndexCode(code, kIndexKindShanghai | kIndexKindShenzhen | kIndexKindBeijing | kIndexKindPlate);
    case 4:
      // The remainder: codes that are no index of any kind, no A share, no B share and not matched
      // by IsBjCode. A new class of codes falls in here until it is excluded.
      return !(IsIndexCode(code, kIndexKindAll) || IsAShareCode(code) || IsBShareCode(code) || IsBjCode(code));
    case 5: {
      const auto& h = RangeHooks().in_shown_list;
      // Without an installed hook the range admits nothing; testing h first also avoids calling an
      // empty std::function, which would throw. Range 9 works the same way.
      return h && h(code);
    }
    case 9: {
      const auto& h = RangeHooks().in_my_stocks;
      return h && h(code);
    }
    default:
      return true;
  }
}

bool StockTextPassesRange(int range, std::string_view code_text) {
  return StockPassesRange(range, conv::StrToIntDef(code_text, 0));
}

// ---- filters --------------------------------------------------------------------------------

namespace {
// Counts first, so the copies go into one allocation of the right size.
template <class Pred>
std::vector<RDataRecord_DYWQ_ZB> CopyIf(std::span<const RDataRecord_DYWQ_ZB> records, Pred&& pred) {
  // pred runs twice over the records, so it should be free of side effects. The count only sizes
  // the reservation; which records are copied is decided by the second pass.
  const auto n = std::count_if(records.begin(), records.end(), pred);
  std::vector<RDataRecord_DYWQ_ZB> out;
  out.reserve(static_cast<size_t>(n));
  for (const auto& r : records) {
    if (pred(r)) out.push_back(r);
  }
  return out;
}
}  // namespace

std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsByStock(int range, std::span<const RDataRecord_DYWQ_ZB> records) {
  return CopyIf(records, [&](const RDataRecord_DYWQ_ZB& r) { return StockPassesRange(range, r.StockCode); });
}
std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsBySign(uint8_t sign, std::span<const RDataRecord_DYWQ_ZB> records) {
  return CopyIf(records, [&](const RDataRecord_DYWQ_ZB& r) { return r.SignalSign == sign; });
}
std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsByPeriodName(std::span<const std::string> names,
                                                              std::span<const RDataRecord_DYWQ_ZB> records) {
  // Compares the names PeriodName builds, not the two fields, so periods with the same name pass
  // together. An empty list of names lets nothing through.
  return CopyIf(records, [&](const RDataRecord_DYWQ_ZB& r) {
    std::string name = PeriodName(r.DateType, r.DateDays);
    return std::find(names.begin(), names.end(), name) != names.end();
  });
}
std::vector<RDataRecord_DYWQ_ZB> FilterDywqRecordsByPeriod(uint8_t date_type, int32_t date_days,
                                                          std::span<const RDataRecord_DYWQ_ZB> records) {
  // DateDays must match for every date type here, while FindLatestDywqRecord looks at it for type
  // 3 only.
  return CopyIf(records,
                [&](const RDataRecord_DYWQ_ZB& r) { return r.DateType == date_type && r.DateDays == date_days; });
}

// ---- queries ----------------------------------------------------------------------------------

namespace {
// Index of the first record whose ReportDate is not below `date`.
int FirstOfDate(const TStockList_DYWQ_ZB& list, int32_t date) {
  // Needs ascending ReportDate. For dates 3, 5, 5, 8, a search for 5 gives 1, for 6 gives 3 and
  // for 9 gives 4, the size of the list, so callers check the index before using it.
  const auto& e = list.Entries();
  auto it = std::lower_bound(e.begin(), e.end(), date,
                             [](const RDataRecord_DYWQ_ZB* r, int32_t d) { return r->ReportDate < d; });
  return static_cast<int>(it - e.begin());
}
// Both ends are inclusive. The start is found by binary search and the walk stops at the first
// date past to, so only the run itself is visited; from above to gives an empty result. Records
// are copied, so the result does not depend on later changes to the list.
template <class Pred>
std::vector<RDataRecord_DYWQ_ZB> CopyDateRun(const TStockList_DYWQ_ZB& list, int32_t from, int32_t to, Pred&& pred) {
  std::vector<RDataRecord_DYWQ_ZB> out;
  const auto& e = list.Entries();
  for (size_t i = static_cast<size_t>(FirstOfDate(list, from)); i < e.size() && e[i]->ReportDate <= to; ++i) {
    if (pred(*e[i])) out.push_back(*e[i]);
  }
  return out;
}
}  // namespace

bool DywqListHasDateInRange(const TStockList_DYWQ_ZB& list, int32_t from, int32_t to) {
  const auto& e = list.Entries();
  size_t i = static_cast<size_t>(FirstOfDate(list, from));
  // The first record not below from decides alone: if it lies past to, so do the ones after it.
  return i < e.size() && e[i]->ReportDate <= to;
}

// On a miss index is still set, to the first later date or to the list's size.
bool FindDywqRecordByDate(const TStockList_DYWQ_ZB& list, int32_t date, int& index) {
  index = FirstOfDate(list, date);
  const auto& e = list.Entries();
  return static_cast<size_t>(index) < e.size() && e[static_cast<size_t>(index)]->ReportDate == date;
}

// Gives the first match in list order. The way there depends on how the list is ordered: a walk
// through the date for stSS4, a binary search on date and code otherwise.
bool FindDywqRecordByDateAndCode(const TStockList_DYWQ_ZB& list, int32_t date, int32_t code, int& index) {
  const auto& e = list.Entries();
  if (list.SignalType() == stSS4) {
    // Kept by date, then time: the codes of a date are not in order.
    index = FirstOfDate(list, date);
    for (size_t i = static_cast<size_t>(index); i < e.size() && e[i]->ReportDate == date; ++i) {
      if (e[i]->StockCode == code) {
        index = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }
  // Date decides first and code only within the same date, which must agree with the list's own
  // order. The search may end anywhere in a run of equal keys, hence the walk back after a hit.
  SearchResult s = list.SearchWith([&](const RDataRecord_DYWQ_ZB& r) {
    if (int c = Compare3(date, r.ReportDate)) return c;
    return Compare3(code, r.StockCode);
  });
  index = s.index;
  if (s.found) {
    // Step back to the first record of (date, code).
    while (index > 0 && e[static_cast<size_t>(index) - 1]->ReportDate == date &&
           e[static_cast<size_t>(index) - 1]->StockCode == code)
      --index;
  }
  return s.found;
}

std::vector<RDataRecord_DYWQ_ZB> DywqRecordsInDateRange(const TStockList_DYWQ_ZB& list, int32_t from, int32_t to) {
  return CopyDateRun(list, from, to, [](const RDataRecord_DYWQ_ZB&) { return true; });
}
std::vector<RDataRecord_DYWQ_ZB> DywqRecordsOfDateInTimeRange(const TStockList_DYWQ_ZB& list, int32_t date,
                                                             int32_t from_time, int32_t to_time) {
  return CopyDateRun(list, date, date, [&](const RDataRecord_DYWQ_ZB& r) {
    return r.ReportTime >= from_time && r.ReportTime <= to_time;
  });
}
std::vector<RDataRecord_DYWQ_ZB> DywqRecordsOfDateAndTime(const TStockList_DYWQ_ZB& list, int32_t date,
                                                         int32_t time) {
  return CopyDateRun(list, date, date, [&](const RDataRecord_DYWQ_ZB& r) { return r.ReportTime == time; });
}
std::vector<RDataRecord_DYWQ_ZB> DywqRecordsOfDateAndCode(const TStockList_DYWQ_ZB& list, int32_t date,
                                                         int32_t code) {
  // Filters the whole date by code instead of searching for it, so it also holds for the stSS4
  // list, whose codes are not in order within a date.
  return CopyDateRun(list, date, date, [&](const RDataRecord_DYWQ_ZB& r) { return r.StockCode == code; });
}

// Scans the whole list and so does not depend on its order. out is reset first and holds a default
// record when the result is false.
bool FindLatestDywqRecord(const TStockList_DYWQ_ZB& list, int32_t date, int32_t code, uint8_t date_type,
                          int32_t date_days, RDataRecord_DYWQ_ZB& out) {
  InitDywqSignalRecord(out);
  if (list.Count() == 0 || date <= 0 || code <= 0) return false;
  bool found = false;
  for (const RDataRecord_DYWQ_ZB* r : list.Entries()) {
    if (r->ReportDate != date || r->StockCode != code || r->DateType != date_type) continue;
    if (date_type == 3 && r->DateDays != date_days) continue;
    // The first match is taken whatever its time; after that a later time wins, and at equal times
    // a larger value. Matches (93000, value 5), (93000, value 7), (92500, value 9) in this order
    // end with value 7. On a full tie the earlier entry stays.
    if (!found || r->ReportTime > out.ReportTime ||
        (r->ReportTime == out.ReportTime && r->SignalValue > out.SignalValue))
      out = *r;
    found = true;
  }
  return found;
}

int CountDywqRecordsOfPeriod(uint8_t date_type, int32_t date_days, std::span<const RDataRecord_DYWQ_ZB> records) {
  return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const RDataRecord_DYWQ_ZB& r) {
    return r.DateType == date_type && r.DateDays == date_days;
  }));
}

// ---- per-stock items ----------------------------------------------------------------------

namespace {
// Modification time in nanoseconds, so two writes within one second can still be told apart. A
// directory or other non-regular file counts as not existing.
int64_t FileTimeNs(const std::string& path, bool& exists) {
  struct stat st {};
  exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!exists) return 0;
  // The cast comes before the multiplication so that the product is formed in 64 bits.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

// On a miss index is the position where the record belongs, which InsertOrUpdateDywqRecord relies
// on. The fields that form the key follow from multi_record and the list's date type.
bool FindDywqRecord(const TDataList_DYWQ_ZB_A& list, const RDataRecord_DYWQ_ZB_A& record, bool multi_record,
                    int& index) {
  const TDywqKeyMode mode = DywqKeyMode(multi_record, list.DateType);
  SearchResult s =
      list.SearchWith([&](const RDataRecord_DYWQ_ZB_A& r) { return CompareDywqByMode(mode, record, r); });
  index = s.index;
  return s.found;
}

// Keeps one record for each key. With the date alone as key and a stored record (100000, value 3),
// an incoming (93000, value 9) is ignored and (100000, value 5) replaces it. An incoming record
// equal in time and value changes nothing, so merging the same data again is harmless.
void InsertOrUpdateDywqRecord(TDataList_DYWQ_ZB_A& list, const RDataRecord_DYWQ_ZB_A& record) {
  int index = 0;
  if (FindDywqRecord(list, record, list.MultiRecord, index)) {
    RDataRecord_DYWQ_ZB_A& stored = *list.Items(index);
    if (record.ReportTime > stored.ReportTime ||
        (record.ReportTime == stored.ReportTime && record.SignalValue > stored.SignalValue))
      stored = record;
    return;
  }
  if (index >= list.Count())
    list.Add(record);
  else
    list.Insert(index, record);
}

// Adds or updates items in the list, after emptying it when clear is set. The key mode is the
// list's own, the same one the single inserts use.
void MergeDywqSignalRecords(TDataList_DYWQ_ZB_A& list, std::span<const RDataRecord_DYWQ_ZB_A> items, bool clear) {
  if (clear) list.Clear();
  const TDywqKeyMode mode = list.KeyMode();
  const bool timed = std::all_of(items.begin(), items.end(), [](const auto& r) { return r.ReportTime > 0; });
  // Small batches go in array order, and so does any batch with a time of 0 when the time is part
  // of the key. With the date alone as key a time of 0 does no harm, so 64 such items are already
  // sorted.
  if (items.size() < 64 || (mode != TDywqKeyMode::kDate && !timed)) {
    for (const auto& item : items) InsertOrUpdateDywqRecord(list, item);
    return;
  }
  // A large batch goes in key order, so that most items append instead of
  // shifting the list. The result is that of array order: items of equal
  // key keep their order (stable sort), and without a key time of 0 no key
  // matches the records of other times.
  std::vector<const RDataRecord_DYWQ_ZB_A*> order;
  // Pointers are sorted instead of records, which spares copying their texts; items must stay
  // unchanged until the loop at the end is done.
  order.reserve(items.size());
  for (const auto& item : items) order.push_back(&item);
  // Compares only the fields that belong to the key in this mode. Items with equal keys must
  // compare as equal, or the stable sort could not hand them on in array order.
  std::stable_sort(order.begin(), order.end(), [mode](const RDataRecord_DYWQ_ZB_A* a, const RDataRecord_DYWQ_ZB_A* b) {
    if (a->ReportDate != b->ReportDate) return a->ReportDate < b->ReportDate;
    if (mode == TDywqKeyMode::kDate) return false;
    if (a->ReportTime != b->ReportTime) return a->ReportTime < b->ReportTime;
    if (mode == TDywqKeyMode::kDateTime) return false;
    return CompareDywqSignalKey(*a, *b) < 0;
  });
  for (const RDataRecord_DYWQ_ZB_A* item : order) InsertOrUpdateDywqRecord(list, *item);
}

void MergeDywqSignalList(TDataList_DYWQ_ZB_A& target, const TDataList_DYWQ_ZB_A* source, bool clear) {
  // A null source returns before the clearing, so the target keeps its items even with clear set.
  if (source == nullptr) return;
  // Inserting into the list whose entries are being walked would disturb the loop. Merged with
  // itself a list gains nothing, so only the clearing is left to do.
  if (source == &target) {
    if (clear) target.Clear();
    return;
  }
  if (clear) target.Clear();
  for (const RDataRecord_DYWQ_ZB_A* item : source->Entries()) InsertOrUpdateDywqRecord(target, *item);
}

namespace {
// A search key for CompareDywqDateTime; the fields other than date and time stay at their
// defaults.
RDataRecord_DYWQ_ZB_A DateTimeKey(int32_t date, int32_t time) {
  RDataRecord_DYWQ_ZB_A key;
  key.ReportDate = date;
  key.ReportTime = time;
  return key;
}
}  // namespace

// With several records of the same date and time, index may be any of them; FindFirstDywqDateTime
// gives the first.
bool FindDywqDateTime(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time, int& index) {
  const RDataRecord_DYWQ_ZB_A key = DateTimeKey(date, time);
  SearchResult s = list.SearchWith([&](const RDataRecord_DYWQ_ZB_A& r) { return CompareDywqDateTime(key, r); });
  index = s.index;
  return s.found;
}

bool FindFirstDywqDateTime(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time, int& index) {
  // The search may land inside a run of equal keys; the loop below walks back to its start. On a
  // miss index stays as the search left it.
  if (!FindDywqDateTime(list, date, time, index)) return false;
  const RDataRecord_DYWQ_ZB_A key = DateTimeKey(date, time);
  while (index > 0 && CompareDywqDateTime(key, *list.Items(index - 1)) == 0) --index;
  return true;
}

// Returns 0 when nothing matches. Items parsed from JSON have values of at least 1, so for them 0
// is unambiguous.
int32_t DywqSignalValueAt(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time) {
  int index = 0;
  if (list.Count() == 0 || !FindDywqDateTime(list, date, time, index)) return 0;
  return list.Items(index)->SignalValue;
}

// Gathers the periods that have signals on one date and gives the last matching record in list
// order. period_set gets one bit for each date type: types 0 and 2 give 1 + 4 = 5. period_names
// may be null; otherwise new names are appended without clearing it. When the result is false, out
// is untouched and period_set is 0.
bool CollectDywqDateSignals(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time_from,
                            std::vector<std::string>* period_names, uint16_t& period_set,
                            RDataRecord_DYWQ_ZB_A& out, int32_t time_to) {
  period_set = 0;
  int index = 0;
  // Time 0 serves as the key for the whole date, so the walk starts at the date's first record and
  // the window is applied in the loop.
  if (list.Count() == 0 || !FindFirstDywqDateTime(list, date, 0, index)) return false;
  const RDataRecord_DYWQ_ZB_A* last = nullptr;
  for (; index < list.Count(); ++index) {
    const RDataRecord_DYWQ_ZB_A& r = *list.Items(index);
    if (r.ReportDate != date) break;
    // The window excludes its start and includes its end: for 93000 to 100000, a record at 93000
    // is skipped and one at 100000 counts. Adjoining windows thus share no record. With time_to at
    // 0 or below there is no window and time_from is ignored.
    if (time_to > 0 && !(time_from < r.ReportTime && r.ReportTime <= time_to)) continue;
    if (period_names != nullptr) {
      std::string name = PeriodName(r.DateType, r.DateDays);
      if (std::find(period_names->begin(), period_names->end(), name) == period_names->end())
        period_names->push_back(std::move(name));
    }
    // The set has 16 bits. A type of 16 or more gets no bit but still counts for the names and for
    // the last record.
    if (r.DateType < 16) period_set = static_cast<uint16_t>(period_set | (1u << r.DateType));
    last = &r;
  }
  if (last == nullptr) return false;
  out = *last;
  return true;
}

namespace {
// Level 2 codes below 30; 712 is level 1 although it lies among level 3.
constexpr std::array<uint8_t, 30> kLowCodeLevels = {1, 1, 2, 3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 3,
                                                     2, 3, 3, 3, 3, 3, 3, 2, 1, 2, 2, 2, 2, 2, 3};
}  // namespace

// The table decides for codes below its size, and the later tests see only codes from 30 up: 1899
// gives 3, while 1900 and 712 give 1.
int DywqSignalLevel(uint32_t code) {
  if (code < kLowCodeLevels.size()) return kLowCodeLevels[code];
  if (code > 1899 || code == 712) return 1;
  return 3;
}

// The date is the whole key, so a list filled through InsertOrUpdateHldRecord keeps one record for
// each date.
int CompareHldKey(const RDataRecords_HLD& key, const RDataRecords_HLD& r) {
  return Compare3(key.report_date, r.report_date);
}

bool FindHldRecord(const TDataList_HLD& list, const RDataRecords_HLD& record, int& index) {
  SearchResult s = list.SearchWith([&](const RDataRecords_HLD& r) { return CompareHldKey(record, r); });
  index = s.index;
  return s.found;
}

void InsertOrUpdateHldRecord(TDataList_HLD& list, const RDataRecords_HLD& record) {
  int index = 0;
  // The incoming record always replaces the stored one; unlike the signal items, no time or value
  // is compared.
  if (FindHldRecord(list, record, index)) {
    *list.Items(index) = record;
    return;
  }
  if (index >= list.Count())
    list.Add(record);
  else
    list.Insert(index, record);
}

// Returns true only when the file was read and merged. stamp is the file time of the last load,
// kept by the caller; 0 forces a load of an existing file that has a valid time. It is set only
// after a successful read, so a failed one is tried again on the next call.
bool LoadDywqItemFile(const std::string& file_name, TDataList_DYWQ_ZB_A& list, bool replace, int64_t& stamp) {
  bool exists = false;
  int64_t file_time = FileTimeNs(file_name, exists);
  if (!exists) return false;
  // Replacing reloads on any change of the file time, merging only for a newer file. With stamp
  // 500 and file time 400, a replacing call reads the file and a merging call does not.
  if (file_time > 0 && stamp > 0) {
    if (replace && stamp == file_time) return false;
    if (!replace && stamp >= file_time) return false;
  } else if (file_time <= 0 && !replace) {
    return false;
  }
  // Read into a separate vector first, so that a failed read leaves both the list and stamp as
  // they were.
  std::vector<RDataRecord_DYWQ_ZB_A> items;
  if (!ReadZnjgFile(file_name, list.SignalType, list.DateType, items, list.DateDays)) return false;
  stamp = file_time;
  MergeDywqSignalRecords(list, items, replace);
  return true;
}

// Brings the list up to date in three layers: the main item file replaces its content, the second
// file is merged over it, then the live list. The order matters, since the replacing load would
// discard anything merged before it. stamp_a and stamp_b belong to the two files and must be kept
// by the caller together with the list.
void RefreshDywqItemList(TDataList_DYWQ_ZB_A& list, std::string_view code_text, uint8_t date_type, bool by_code_only,
                         int64_t& stamp_a, int64_t& stamp_b, int32_t date_days) {
  const int32_t code = conv::StrToIntDef(code_text, 0);
  // The list stores the days in this converted form, so the comparison below must use it too, not
  // the raw date_days.
  const int32_t days = PeriodDays(date_type, date_days);
  bool same = by_code_only ? code == list.StockCode
                           : (date_type == list.DateType && days == list.DateDays && code == list.StockCode);
  // A change of stock or period empties the list at once: if the new file does not exist, the load
  // leaves the list alone and the old stock's items would remain. Zeroed stamps make both files
  // load again.
  if (!same) {
    stamp_a = 0;
    stamp_b = 0;
    list.Clear();
    list.StockCode = code;
    list.DateType = date_type;
    list.DateDays = days;
    // A list set to keep several records a date (the vov numbers) keeps
    // that mode.
    list.MultiRecord = by_code_only || list.MultiRecord.Get();
  }
  const std::string stk = GetZnjgFileNameOfCode(code, date_type, days, by_code_only, false, list.SignalType);
  // A reload of the main file drops what the second file had added, so stamp_b is set back to the
  // main file's time. With the main file at 600 and the second at 700, the second is merged again;
  // left at 700, stamp_b would make it look already loaded.
  if (LoadDywqItemFile(stk, list, true, stamp_a)) stamp_b = stamp_a;
  const std::string temp = GetZnjgFileNameOfCode(code, date_type, days, by_code_only, true, list.SignalType);
  (void)LoadDywqItemFile(temp, list, false, stamp_b);
  TStockData_DYWQ_ZB_A* live = DataManager().GetStockData_DYWQ_ZB_A();
  if (live == nullptr) return;
  const TDataList_DYWQ_ZB_A& l = live->ListRef();
  // The live list holds one stock and signal type at a time, so it is used only when both match,
  // and also the period unless by_code_only is set. It has no stamp and is merged on every call,
  // where repeated records change nothing.
  if (l.SignalType != list.SignalType || l.StockCode != code) return;
  if (!by_code_only && (l.DateType != date_type || l.DateDays != days)) return;
  MergeDywqSignalList(list, &l, false);
}

// Collects the distinct values of one sign as text, in list order. Time 0 takes the whole date.
// values is cleared first, and the result is also false when the date exists but none of its
// records has the sign.
bool DywqItemValuesOnDate(const TDataList_DYWQ_ZB_A& list, int32_t date, int32_t time,
                          std::vector<std::string>& values, uint8_t sign) {
  values.clear();
  int index = 0;
  if (!FindFirstDywqDateTime(list, date, time, index)) return false;
  for (int i = index; i < list.Count(); ++i) {
    const RDataRecord_DYWQ_ZB_A& r = *list.Items(i);
    // Matching records lie next to each other, so the first one outside the date, or outside the
    // time if one is given, ends the walk.
    if (r.ReportDate != date || (time != 0 && r.ReportTime != time)) break;
    if (r.SignalSign != sign) continue;
    std::string v = std::to_string(r.SignalValue);
    if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(std::move(v));
  }
  return !values.empty();
}

// Turns pool objects into signal records and puts them into the cache of the signal type. Returns
// how many were handed to the cache list, whether they were new there or not; objects of other
// classes and those without a valid code or buy date are passed over.
int RegionsToDywqRecords(uint8_t signal_type, std::span<const std::unique_ptr<TQaPoolObject>> objects) {
  if (objects.empty()) return 0;
  TStockData_DYWQ_ZB* cache = DataManager().GetStockData_DYWQ_ZB(signal_type);
  if (cache == nullptr) return 0;
  RDataRecord_DYWQ_ZB tmpl;
  tmpl.SignalType = signal_type;
  // Used for pool objects, from which no value is read, and for regions whose own value is not
  // positive.
  tmpl.SignalValue = 1;
  int stored = 0;
  for (const auto& obj : objects) {
    RDataRecord_DYWQ_ZB r = tmpl;
    TDateTime buy = 0;
    // dynamic_cast gives null for a null object as well as for another class, so empty entries end
    // in the last branch and are skipped.
    if (const auto* base = dynamic_cast<const TQaRegionBase*>(obj.get())) {
      r.StockCode = conv::StrToIntDef(Trim(base->StockCode), 0);
      buy = base->BuyDate;
      if (base->SignalValue > 0) r.SignalValue = base->SignalValue;
    } else if (const auto* pool = dynamic_cast<const TQaACPStockPool*>(obj.get())) {
      r.StockCode = conv::StrToIntDef(Trim(pool->StockCode), 0);
      buy = pool->BuyDate;
    } else {
      continue;
    }
    // One buy value holds both day and time of day and is split into the two fields. Without a buy
    // date the date becomes 0, and the check below drops the record.
    r.ReportDate = buy > 0 ? conv::DateToYmd(buy) : 0;
    r.ReportTime = buy > 0 ? conv::TimeToHns(buy) : 0;
    if (r.StockCode <= 0 || r.ReportDate <= 0) continue;
    cache->List().Update(r);
    ++stored;
  }
  return stored;
}

// ---- sorting ------------------------------------------------------------------------------------

double PeriodLengthDays(uint8_t date_type, int32_t date_days) {
  // A length for ordering periods, not an exact duration: only which one is longer matters. Types
  // not listed, type 3 among them, use date_days itself.
  switch (date_type) {
    case 0:
      return 1;
    case 1:
      return 5;
    case 2:
      return 20;
    case 13:
      return 60;
    case 14:
      return 240;
    default:
      // Dividing by 1000 keeps minute periods in order and below the 1 of a day as long as they
      // are under 1000 minutes: 60 minutes give 0.06. The divisor must be a double, or the
      // division would yield 0.
      if (date_type >= 4 && date_type <= 12) return PeriodMinutes(date_type) / 1000.0;
      return date_days;
  }
}

// newest_first turns round date and time only; period length, code and value ascend in both
// directions. SortDywqRecords builds the same order into its keys, so a change here must be made
// there too.
int CompareDywqForSort(const RDataRecord_DYWQ_ZB& a, const RDataRecord_DYWQ_ZB& b, bool newest_first) {
  if (newest_first) {
    if (int c = Compare3(b.ReportDate, a.ReportDate)) return c;
    if (int c = Compare3(b.ReportTime, a.ReportTime)) return c;
  } else {
    if (int c = Compare3(a.ReportDate, b.ReportDate)) return c;
    if (int c = Compare3(a.ReportTime, b.ReportTime)) return c;
  }
  if (int c = Compare3(PeriodLengthDays(a.DateType, a.DateDays), PeriodLengthDays(b.DateType, b.DateDays))) return c;
  if (int c = Compare3(a.StockCode, b.StockCode)) return c;
  return Compare3(a.SignalValue, b.SignalValue);
}

void SortDywqRecords(std::vector<RDataRecord_DYWQ_ZB>& records, bool newest_first) {
  // Sort small keys (dates and times negated for newest first, the input
  // index last so the order is stable), then move each record once.
  struct Key {
    int64_t when;
    double length;
    int32_t code;
    int32_t value;
    uint32_t index;
  };
  std::vector<Key> keys(records.size());
  for (uint32_t i = 0; i < keys.size(); ++i) {
    const auto& r = records[i];
    // Date and time form one number: 20240105 and 93000 give 20240105093000, which needs 64 bits.
    // Times must stay below 1000000 or they would run into the date. Negating the number reverses
    // both parts at once.
    const int64_t when = int64_t{r.ReportDate} * 1000000 + r.ReportTime;
    keys[i] = {newest_first ? -when : when, PeriodLengthDays(r.DateType, r.DateDays), r.StockCode, r.SignalValue, i};
  }
  // The index makes every key unique, so std::sort, which is not stable itself, leaves equal
  // records in input order.
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.when != b.when) return a.when < b.when;
    if (a.length != b.length) return a.length < b.length;
    if (a.code != b.code) return a.code < b.code;
    if (a.value != b.value) return a.value < b.value;
    return a.index < b.index;
  });
  // Apply the permutation in place, cycle by cycle (swaps of records move
  // their texts' pointers only; no second array of records is made).
  std::vector<uint32_t> from(keys.size());
  // from[i] is the old position of the record that belongs at i.
  for (uint32_t i = 0; i < keys.size(); ++i) from[i] = keys[i].index;
  for (uint32_t start = 0; start < from.size(); ++start) {
    // Skips records already in place and also slots settled by an earlier cycle, which were marked
    // by from[at] = at.
    if (from[start] == start) continue;
    uint32_t at = start;
    // Frees the first slot of the cycle. For A, B, C with from = {2, 0, 1}: A is held, C moves to
    // 0, B moves to 2, then A goes into slot 1, giving C, A, B.
    RDataRecord_DYWQ_ZB held = std::move(records[start]);
    while (from[at] != start) {
      const uint32_t next = from[at];
      records[at] = std::move(records[next]);
      from[at] = at;
      at = next;
    }
    records[at] = std::move(held);
    from[at] = at;
  }
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The variable exists only so that its initializer registers the slots during static
// initialization. The lambdas look at the hooks when they are called, so they report the state at
// that moment and not at registration.
[[maybe_unused]] const bool kHookSlotsOfDywqRecords = RegisterHookSlots({
    {"DywqRangeHooks.in_shown_list", THookOwner::kMainWindow, +[] { return static_cast<bool>(DywqRangeHooks().in_shown_list); }, ""},
    {"DywqRangeHooks.in_my_stocks", THookOwner::kStartUp, +[] { return static_cast<bool>(DywqRangeHooks().in_my_stocks); }, ""},
});
}  // namespace
}  // namespace qa
