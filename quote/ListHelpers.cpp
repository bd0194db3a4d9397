/*
 * Helper routines over stocks, day records and signal lists: blank tests, date bounds, code
 * lookups, short-term rankings, cycle hints and auction lists. The rankings form a chain:
 * ShortTermStocks picks the stocks, the collect routines load them afresh and add entries to the
 * period lists, and TopCodes sorts such a list into codes. ShortTermTopStocks gets codes through
 * the function it is given and turns them into stock pointers. The cycle-hint and auction loaders
 * start from stored data and pass further records to Update afterwards, so their order of steps
 * matters. File reads that can meet the save thread's rewriting hold the global data lock.
 */
#include "quote/ListHelpers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/SignalHooks.h"
#include "core/SignalList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "quote/RankingStores.h"
#include "core/RecordList.h"
#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "quote/DataManager.h"
#include "quote/FeatureRoutines.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyCaches.h"

namespace qa {

namespace {
constexpr int kJhjjDataKind = 79;
constexpr int32_t kBenchmarkIndex = 490001;
constexpr int kBaseKind = 1;
constexpr int kShortTermKind = 3;
constexpr int kShortTermIndexKinds = 22;  // Shanghai, Shenzhen and plate indexes

bool BaseIsZero(const RDataRecord_STK_DAY* d) {
  // A missing day counts as zero. The comparison is by bytes, so one non-zero byte anywhere in the
  // base section makes the day non-blank.
  if (d == nullptr) return true;
  static const RBaseSection zero{};
  return std::memcmp(&d->base, &zero, sizeof(zero)) == 0;
}

// Text that does not read as a number gives 0, which CompactNumberRanges relies on to refuse a
// list.
int32_t IntOrZero(const std::string& s) { return conv::StrToIntDef(Trim(s), 0); }
}  // namespace

// ---- record arrays ---------------------------------------------------------------------

bool RecordListIsBlank(const TDayList* days) {
  if (days == nullptr || days->empty()) return true;
  const size_t n = days->size();
  // Samples three days instead of walking the list: with 5 days the indexes are 0, 2 and 4, with
  // one day all three are 0.
  return BaseIsZero((*days)[0].get()) && BaseIsZero((*days)[n / 2].get()) && BaseIsZero((*days)[n - 1].get());
}

int CountSameKeyUpTo(const std::vector<RDataRecords_SCLD>& records, const RDataRecords_SCLD& record) {
  int n = 0;
  for (const RDataRecords_SCLD& r : records) {
    // An equal time counts too, so a record that is itself in the list is included: for times 10,
    // 20 and 30 under one code, the record at 20 gives 2.
    if (r.code == record.code && !(r.date_time > record.date_time)) ++n;
  }
  return n;
}

// The factor is signed, so it can move either way: 100, 5 and -2 give 90.
int32_t ScaledOffset(int32_t a, int32_t b, int8_t c) { return a + b * c; }

void GetDateRangeBounds(int choice, int32_t number, int32_t date, int32_t& newest, int32_t& oldest) {
  // Indexed by choice. Choices 0 and 1 return before the table is read, so their entries are
  // placeholders. The spans do not rise with the choice: 5 goes back 360 days, 6 goes back 180.
  static constexpr int kDays[7] = {0, 0, 7, 30, 90, 360, 180};
  if (choice == 0) {
    newest = oldest = date;
    return;
  }
  if (choice == 1) {
    newest = oldest = number;
    return;
  }
  // Any other choice leaves both bounds as they were, so the caller must have set them beforehand.
  if (choice < 0 || choice > 6) return;
  const TDateTime today = RealTimeDate();
  newest = DateToYmd(today);
  oldest = DateToYmd(today - kDays[choice]);
}

// ---- stocks ----------------------------------------------------------------------------

bool IsListedNonSt(int32_t code) {
  const std::string& name = GetStockManager().GetStockNameByIntCode(code);
  if (name.empty()) return false;
  for (std::string_view p : {"ST", "*ST", "SST", "S*ST"}) {
    // Matches at the start of the name and with exact case. A name shorter than the prefix
    // compares unequal and passes.
    if (name.compare(0, p.size(), p) == 0) return false;
  }
  return true;
}

bool ReloadStockLocked(TStock& stock) {
  // Held for the whole load, because the save thread rewrites the per-stock files under this lock.
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  return stock.LoadAllData();
}

int CountUnnamedStocks(const TStockManager& manager) {
  int n = 0;
  for (const auto& s : manager.Stocks()) {
    if (Trim(s->Name()).empty()) ++n;
  }
  return n;
}

bool IsUntradedToday(int32_t code) {
  RRealTimeRecord q;
  // A stock without a real-time record counts as untraded.
  if (!GetRealTimeData().GetRecord(code, q)) return true;
  return q.open == 0 && q.high == 0;
}

bool FindFjxx(const TData_STK_FJXX& store, int32_t code, int32_t date, RDataRecords_STK_FJXX_A& out) {
  RDataRecords_STK_FJXX_A key{};
  key.code = code;
  key.date = date;
  int index = 0;
  // The search key has just code and date filled in. On a miss out stays untouched, and so do the
  // volume and amount of FjxxVolumeAmount.
  if (!store.ListRef().Find(key, index)) return false;
  out = *store.ListRef().Items(index);
  return true;
}

bool FjxxVolumeAmount(const TData_STK_FJXX& store, int32_t code, int32_t date, int64_t& volume, int64_t& amount) {
  RDataRecords_STK_FJXX_A r{};
  if (!FindFjxx(store, code, date, r)) return false;
  volume = r.volume;
  amount = r.amount;
  return true;
}

void ReadBenchmarkLastDay(int32_t& date, int64_t& volume) {
  date = 0;
  volume = 0;
  try {
    // A manager of its own keeps the days loaded here out of the shared one. It holds just the
    // benchmark, so the lookup passed to the history loader finds that one stock.
    TStockManager manager;
    TStock* index = manager.AddStockByCode(kBenchmarkIndex, "", 0);
    if (index == nullptr) return;
    {
      // The save thread rewrites these files under this lock.
      std::lock_guard<CriticalSection> hold(GlobalDataLock());
      (void)LoadStkFileIntoStock(index, kBaseKind);
      const std::string newest = GetNewestHistoryFileName(kBaseKind);
      std::error_code ec;
      if (!newest.empty() && std::filesystem::exists(newest, ec)) {
        (void)LoadHistoryFileIntoManager([&](int32_t code) { return manager.FindStockByIntCode(code); }, newest);
      }
    }
    // Read after both files have gone in. The lock is already released, as the stock is local to
    // this call.
    if (const RDataRecord_STK_DAY* last = index->LastDay()) {
      date = last->key_date;
      volume = last->base.volume;
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("ReadBenchmarkLastDay: ") + e.what());
    // Both go back to 0 together, so a failure cannot leave a date without its volume.
    date = 0;
    volume = 0;
  }
}

void StocksFromStrings(const std::vector<std::string>& texts, std::vector<TStock*>& list) {
  list.clear();
  const TStockManager& m = GetStockManager();
  for (const std::string& t : texts) {
    // Unknown codes are dropped but repeated ones stay, unlike in StocksFromCodeTexts, which goes
    // through AddOnce.
    if (TStock* s = m.FindStockByCode(t)) list.push_back(s);
  }
}

namespace {
void AddOnce(std::vector<TStock*>& list, TStock* s) {
  // The first occurrence fixes the position. The search is linear, so the cost grows with the
  // square of the list length.
  if (s != nullptr && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}
}  // namespace

void StocksFromCodeTexts(std::vector<TStock*>& list, const std::vector<std::string>& texts) {
  list.clear();
  for (const std::string& t : texts) AddOnce(list, GetStockManager().FindStockByCode(t));
}

void FillStockListFromCodes(std::vector<TStock*>& list, const std::vector<int32_t>& codes) {
  list.clear();
  for (int32_t c : codes) AddOnce(list, GetStockManager().FindStockByIntCode(c));
}

bool CheckStockNames(const TStockManager& manager, const std::function<void()>& reset_list_date,
                     const std::string& path) {
  // One unnamed stock is enough to call the reset, and it runs before the save. The file is
  // written either way, and the result tells of the save alone.
  if (CountUnnamedStocks(manager) > 0 && reset_list_date) reset_list_date();
  return manager.SaveStockCodeFile(path);
}

// ---- short-term rankings ------------------------------------------------------------------

RDataRecords_DX_QS ToRecord(const RShortTermEntry& e) {
  RDataRecords_DX_QS r{};
  r.values[0] = e.code;
  r.values[1] = e.date;
  r.values[2] = e.count;
  // The ratio travels as the raw bytes of a double from slot 3 on. FromRecord reads it from the
  // same place, so the two must change together. memcpy avoids the alignment and aliasing trouble
  // of a pointer cast.
  std::memcpy(&r.values[3], &e.ratio, sizeof(double));
  return r;
}

RShortTermEntry FromRecord(const RDataRecords_DX_QS& r) {
  RShortTermEntry e;
  e.code = r.values[0];
  e.date = r.values[1];
  e.count = r.values[2];
  std::memcpy(&e.ratio, &r.values[3], sizeof(double));
  return e;
}

int32_t ShortTermSignalCount(int32_t v) {
  // The last two digits are the count and the digits before them choose the sign: 1010105 gives 5,
  // 9010903 gives -3, and any other leading part gives 0.
  const int32_t q = v / 100;
  const int32_t r = v % 100;
  if (q == 10101) return r;
  if (q == 90109) return -r;
  return 0;
}

// A base of zero or less gives 0 instead of a division, and TopCodes later drops such entries from
// the ratio rankings. Otherwise 11 over 10 gives 0.1.
double RatioMinusOne(double a, double b) { return b <= 0 ? 0.0 : a / b - 1; }

void AddShortTermStat(TStockList_DX_QS& list, const RDataRecord_STK_DAY* day) {
  if (day == nullptr) return;
  RShortTermEntry e;
  e.code = day->code;
  e.date = day->key_date;
  // The dx values must be in place before the call. For week and month bars that means after
  // RunStockCalc.
  e.count = ShortTermSignalCount(day->dx[4]);
  e.ratio = RatioMinusOne(day->base.close, day->dx[2]);
  list.Update(ToRecord(e));
}

std::vector<TShortTermStock> ShortTermStocks() {
  std::vector<TShortTermStock> out;
  for (const auto& listed : GetStockManager().Stocks()) {
    if (!(listed->IsAShare() || listed->IsBShare() || listed->IsChiNext() ||
          listed->IsIndexKind(kShortTermIndexKinds))) {
      continue;
    }
    // Code text and market group are what AddShortTermStatsOfStock needs to build its own stock.
    out.push_back({listed->CodeText(), listed->MarketGroup()});
  }
  return out;
}

void CollectShortTermStats(TStockList_DX_QS& list, int period, int32_t date) {
  CollectShortTermStatsOf(list, period, date, ShortTermStocks());
}

namespace {

// The entries of one stock on the date into the lists given (day, week,
// month; nullptr: not wanted). Its files are read once for all of them.
void AddShortTermStatsOfStock(const TShortTermStock& listed, int32_t date, TStockList_DX_QS* day_list,
                              TStockList_DX_QS* week_list, TStockList_DX_QS* month_list) {
  // Loading into a separate stock leaves the manager's one undisturbed.
  TStock fresh(listed.code_text, listed.market_group);
  int index = 0;
  bool found = false;
  {
    // The save thread rewrites the per-stock files under this lock.
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    // The base days come first: without them there is no date to look up. A failed short-term load
    // does not stop the search.
    if (fresh.LoadData(kBaseKind) && fresh.DayCount() > 0) {
      (void)fresh.LoadData(kShortTermKind);
      found = FindDayByDate(fresh.DayList(), date, index);
    }
  }
  if (!found) return;
  // Points into fresh, which must stay alive and unchanged to the end, as the week and month part
  // still reads this day.
  const RDataRecord_STK_DAY* day = fresh.Days(index);
  if (day_list != nullptr) AddShortTermStat(*day_list, day);
  // Leaves before the second read of the base file when the day entry was all that was wanted.
  if (week_list == nullptr && month_list == nullptr) return;
  // The week and month bars come from the base bars alone with the date's
  // record merged in; the short-line values are computed on them.
  TStock other(listed.code_text, listed.market_group);
  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)other.LoadData(kBaseKind);
  }
  RDataRecords_STK_ORG_K org{};
  org.code = day->code;
  org.date = day->key_date;
  // Copies as many bytes as the target's base section has, so both record types must keep the same
  // layout there.
  std::memcpy(&org.base, &day->base, sizeof(org.base));
  (void)other.MergeOrgRecord(org, 2);
  const std::pair<TStockList_DX_QS*, uint8_t> periods[] = {{week_list, static_cast<uint8_t>(kPeriodWeek)},
                                                           {month_list, static_cast<uint8_t>(kPeriodMonth)}};
  for (const auto& [list, period] : periods) {
    if (list == nullptr) continue;
    // Bars are built anew for each wanted period, so values computed for the week do not reach the
    // month.
    TDayList bars = MakePeriodBars(other.DayList(), period, 1, false, 0);
    (void)RunStockCalc(other.Code(), bars);
    int at = 0;
    // The bar is looked up under the day's own date. If none is found, this period gets no entry
    // for the stock.
    if (FindDayByDate(bars, day->key_date, at)) AddShortTermStat(*list, bars[static_cast<size_t>(at)].get());
  }
}

}  // namespace

void CollectShortTermStatsOf(TStockList_DX_QS& list, int period, int32_t date,
                             const std::vector<TShortTermStock>& stocks) {
  // Cleared before the period is checked, so a period outside 0 to 2 leaves an empty list and not
  // the old one.
  list.Clear();
  if (period < 0 || period > 2) return;
  for (const TShortTermStock& listed : stocks) {
    AddShortTermStatsOfStock(listed, date, period == 0 ? &list : nullptr, period == 1 ? &list : nullptr,
                             period == 2 ? &list : nullptr);
  }
}

void CollectShortTermStatsAll(std::array<TStockList_DX_QS, 3>& lists, int32_t date,
                              const std::vector<TShortTermStock>& stocks) {
  for (TStockList_DX_QS& l : lists) l.Clear();
  // One pass serves all three lists, where three calls of CollectShortTermStatsOf would load the
  // day files again for each period.
  for (const TShortTermStock& listed : stocks) AddShortTermStatsOfStock(listed, date, &lists[0], &lists[1], &lists[2]);
}

bool TopCodes(const TStockList_DX_QS& list, int kind, int n, std::vector<int32_t>& out) {
  out.clear();
  if (list.Count() == 0) return false;
  const bool by_count = kind == 0 || kind == 1;
  std::vector<RShortTermEntry> entries;
  for (const RDataRecords_DX_QS* r : list.Entries()) {
    const RShortTermEntry e = FromRecord(*r);
    // Zero values go out before the sort, so the tests against 0 in passes in effect ask for a
    // strict sign.
    if (by_count ? e.count != 0 : e.ratio != 0) entries.push_back(e);
  }
  if (entries.empty()) return false;
  // Sorted downwards for all kinds. Kinds 0 and 2 then read from the front, kinds 1 and 3 from the
  // back. Equal values keep list order from the front and appear reversed from the back.
  std::stable_sort(entries.begin(), entries.end(), [&](const RShortTermEntry& a, const RShortTermEntry& b) {
    return by_count ? a.count > b.count : a.ratio > b.ratio;
  });
  auto passes = [&](const RShortTermEntry& e) {
    switch (kind) {
      case 0: return e.count >= 0;
      case 1: return e.count <= 0;
      case 2: return e.ratio >= 0;
      default: return e.ratio <= 0;
    }
  };
  const bool from_front = kind == 0 || kind == 2;
  // Fewer than n codes may come out: counts 5, 3, -2 and -7 with kind 1 and n = 3 give the codes
  // of -7 and -2, as 3 fails the test. With n at 0 or below the result is empty and false.
  for (size_t i = 0; i < entries.size() && static_cast<int>(out.size()) < n; ++i) {
    const RShortTermEntry& e = from_front ? entries[i] : entries[entries.size() - 1 - i];
    if (passes(e)) out.push_back(e.code);
  }
  return !out.empty();
}

void ShortTermTopStocks(int kind, int choice, std::vector<TStock*>& list, const TShortTermTopFn& top) {
  list.clear();
  if (!top) return;
  // Count rankings ask for 20. Ratio rankings ask for 30, or 50 when choice is above 2, where the
  // intersection below can only shrink the list.
  const int n = (kind == 0 || kind == 1) ? 20 : (choice > 2 ? 50 : 30);
  const TStockManager& manager = GetStockManager();
  if (choice >= 0 && choice <= 2) {
    std::vector<int32_t> codes;
    if (!top(choice, kind, n, codes)) return;
    for (int32_t c : codes) {
      if (TStock* s = manager.FindStockByIntCode(c)) list.push_back(s);
    }
    return;
  }
  std::vector<int32_t> day, week, month;
  (void)top(0, kind, n, day);
  (void)top(1, kind, n, week);
  (void)top(2, kind, n, month);
  // Keeps codes found in all three periods, in the day ranking's order: day 5, 8, 9 with week 9, 5
  // and month 5, 9, 1 gives 5, 9.
  for (int32_t c : day) {
    if (std::find(week.begin(), week.end(), c) == week.end() ||
        std::find(month.begin(), month.end(), c) == month.end()) {
      continue;
    }
    if (TStock* s = manager.FindStockByIntCode(c)) list.push_back(s);
  }
}

// ---- cycle hints (ZQTS) -----------------------------------------------------------------

void CopyZqtsList(const TDataList_DYWQ_ZQTS_B& source, TDataList_DYWQ_ZQTS_B& target, bool clear) {
  // With clear set, source and target must be different lists, or the records would be gone before
  // the copy.
  if (clear) target.Clear();
  for (const RDataRecord_DYWQ_ZQTS_B* r : source.Entries()) target.Update(*r);
}

RDataRecord_DYWQ_ZQTS_B ZqtsRecordToItem(const RDataRecords_DYWQ_ZQTS& record) {
  RDataRecord_DYWQ_ZQTS_B item;
  item.key = record.value;
  // GBK on the wire and in the files, as every fixed text field.
  item.text = std::string(Trim(ReadFixedField(std::span<const uint8_t>(record.text, sizeof(record.text)))));
  return item;
}

void LoadZqtsRecords(TDataList_DYWQ_ZQTS_B& list, const std::vector<RDataRecords_DYWQ_ZQTS>& records, bool clear) {
  if (clear) list.Clear();
  for (const RDataRecords_DYWQ_ZQTS& r : records) list.Update(ZqtsRecordToItem(r));
}

void SetZqtsList(TDataList_DYWQ_ZQTS_B& list, uint8_t type, int32_t code, bool clear,
                 const std::vector<RDataRecords_DYWQ_ZQTS>& records) {
  list.SignalType = type;
  list.StockCode = code;
  LoadZqtsRecords(list, records, clear);
}

bool LoadZqtsFile(const std::string& path, TDataList_DYWQ_ZQTS_B& list, bool replace, TDateTime& stamp) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return false;
  TDateTime t = 0;
  if (GetFileDateTime(path, t)) {
    // stamp is the time of the file last taken, 0 for none. Replacing reloads on any other time,
    // even an older one, while merging takes newer files alone: with stamp 10, a file of time 9 is
    // loaded when replacing and skipped when merging.
    if (stamp > 0 && (replace ? stamp == t : stamp >= t)) return false;
  } else {
    // Without a file time a merge is refused. A replacing load goes ahead and leaves stamp at 0,
    // so the next call loads again.
    if (!replace) return false;
    t = 0;
  }
  std::vector<RDataRecords_DYWQ_ZQTS> records;
  // A failed read leaves stamp and list as they were, so a later call tries again.
  if (!ReadZqtsFile(path, records)) return false;
  stamp = t;
  LoadZqtsRecords(list, records, replace);
  return true;
}

void RefreshZqtsList(TDataList_DYWQ_ZQTS_B& list, const std::string& code_text, TDateTime& stamp1,
                     TDateTime& stamp2, const TDataList_DYWQ_ZQTS_B* shared) {
  const int32_t c = IntOrZero(code_text);
  if (c != list.StockCode) {
    // Zero stamps make both files of the new code load whatever their age.
    stamp1 = 0;
    stamp2 = 0;
    list.StockCode = c;
    list.Clear();
  }
  const std::string file0 = GetZqtsFileNameOfCode(c, list.SignalType, false);
  const std::string file1 = GetZqtsFileNameOfCode(c, list.SignalType, true);
  // Replacing has emptied the list, so the second file is due again, but just if newer than the
  // first. With times 10 and 12 both are taken. If the first is rewritten at 15, the second stays
  // out.
  if (LoadZqtsFile(file0, list, true, stamp1)) stamp2 = stamp1;
  (void)LoadZqtsFile(file1, list, false, stamp2);
  // The shared list goes in last, over both files, and needs the same type and code.
  if (shared != nullptr && shared != &list && shared->SignalType == list.SignalType &&
      shared->StockCode == list.StockCode) {
    CopyZqtsList(*shared, list, false);
  }
}

std::string OtherPeriodNames(const std::string& text, const std::string& own) {
  std::string out;
  size_t start = 0;
  // Letting start equal the size gives a trailing comma one last empty part.
  while (start <= text.size() && !text.empty()) {
    const size_t comma = text.find(',', start);
    const std::string part(Trim(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos
                                                                                                  : comma - start)));
    uint8_t code = 0;
    int32_t days = 0;
    if (ParsePeriodCode(part, code, days)) {
      const std::string name = PeriodDayName(code, days);
      // Compares the finished name and not the code text, so own must have the form PeriodDayName
      // gives.
      if (name != own) out += (out.empty() ? "" : ",") + name;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

void SortNumericStrings(std::vector<std::string>& texts) {
  // Orders by value, so "9" comes before "10". Texts that are not numbers count as 0, and equal
  // values keep their order.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::string& a, const std::string& b) { return IntOrZero(a) < IntOrZero(b); });
}

void CompactNumberRanges(std::vector<std::string>& texts) {
  if (texts.size() < 2) return;
  const int32_t first = IntOrZero(texts.front());
  const int32_t last = IntOrZero(texts.back());
  if (first <= 0 || last <= 0 || first >= last) return;
  // Built apart from texts, so an early return leaves the input whole. As an example, 1, 2, 3, 5
  // becomes "1~3" and "5".
  std::vector<std::string> out;
  int32_t run_start = first;
  int32_t prev = first;
  auto close_run = [&]() {
    out.push_back(run_start == prev ? conv::Format("%d", {run_start})
                                    : conv::Format("%d~%d", {run_start, prev}));
  };
  for (size_t i = 1; i < texts.size(); ++i) {
    const int32_t v = IntOrZero(texts[i]);
    if (v <= prev) return;  // not ascending: left as it is
    // v is above prev here, so prev + 1 cannot overflow.
    if (v != prev + 1) {
      close_run();
      run_start = v;
    }
    prev = v;
  }
  // The loop closes a run when the next one starts, so the last run is still open here.
  close_run();
  texts = std::move(out);
}

void CopyJhjjList(const TDataList_JHJJ& source, TDataList_JHJJ& target, bool clear) {
  if (clear) target.Clear();
  for (const RDataRecords_JHJJ* r : source.Entries()) target.Update(*r);
}

bool LoadJhjjOfCode(int32_t code, TDataList_JHJJ& list) {
  list.Clear();
  bool found = false;
  // An empty list from the data manager counts as not found and leads on to the file.
  if (TDataManager* dm = DataManagerIfAny()) found = dm->GetData_JHJJ()->Get(code, list) && list.Count() > 0;
  if (!found) {
    const std::string path = GetStkKindFileName(kJhjjDataKind, FormatCode6(code), false, "");
    found = !path.empty() && LoadJhjjFile(path, list, true) && list.Count() > 0;
  }
  const int32_t rt_date = GetRealTimeData().Date();
  const THqData& ticks = GetHqDataStore();
  // The ticks may belong to another day than the real-time data, and are used when both dates
  // agree.
  if (rt_date > 0 && rt_date == ticks.Date()) {
    RDataRecords_JHJJ today{};
    // Today's volumes from the ticks, unless the ticks hold no auction
    // volume at all and the list has the server's record of today.
    if (JhjjRecordOfCode(ticks, code, rt_date, today)) {
      int index = 0;
      const bool stored = list.Find(today, index);
      if (today.open_volume > 0 || today.close_volume > 0 || !stored) list.Update(today);
    }
  }
  // Tells whether stored records were found. The list can hold today's record from the ticks even
  // when this is false.
  return found;
}

}  // namespace qa
