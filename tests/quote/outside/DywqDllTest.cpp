/*
 * Tests the wrapper that hands day records to a signal library and brings the results back.
 * NewCalcData packs the records into a data object; RunCalc then builds a param object, passes the
 * range, the show flags and the callback, runs the calculation and copies the values into the
 * records if the counts agree. Reports made during the run reach a TCustomSignalPositionData,
 * which raises events. One group of tests uses a recording library to check the exact calls and
 * their order, another runs the Qadywq library to check the signals themselves, and the rest cover
 * library loading, the show buffer and naming helpers.
 */
#include "quote/outside/DywqDll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "core/Period.h"
#include "platform/DynLib.h"
#include "platform/Files.h"
#include "tests/quote/outside/RecorderLib.h"

namespace qa {
namespace {

// Day records with the given closes, dated from 2024-01-01 on (key date only).
TDayList MakeDays(std::initializer_list<int32_t> closes, int32_t code = 600000) {
  TDayList days;
  int32_t date = 20240101;
  for (int32_t c : closes) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = code;
    d->key_date = date++;
    // The order is previous close, open, close, high, low, a field left at 0, volume and amount.
    // Offsets that differ per field let a test notice two swapped columns: a close of 1100 gives
    // 1090, 1095, 1100, 1120, 1080.
    d->base = {c - 10, c - 5, c, c + 20, c - 20, 0, 1000 + c, 100000 + c};
    days.push_back(std::move(d));
  }
  return days;
}

TEST(DynLibTest, MapsLibraryNamesAndLoadsOnlyAbsolutePaths) {
  // The .dll ending is matched in any letter case and replaced only when a name stands before it;
  // a bare ".dll" stays as it is.
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"Qadywq.dll", "Qadywq.so"}, {"QaDataEx.DLL", "QaDataEx.so"}, {"plain.so", "plain.so"},
               {".dll", ".dll"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(SharedLibraryFileName(c.name), c.file) << c.name;
  EXPECT_FALSE(LibraryPath("Qadywq.dll").empty());  // built beside the test program
  EXPECT_EQ(LibraryPath("Qadywq.dll")[0], '/');
  EXPECT_TRUE(LibraryPath("NoSuchLibrary.dll").empty());
  // A name with a directory part gives no path.
  EXPECT_TRUE(LibraryPath("../tools/Qadywq.dll").empty());
  DynLib lib;
  // The same library opens below by its full path, so it is the relative name that is refused
  // here, and the reason is kept in Error().
  EXPECT_FALSE(lib.Open("Qadywq.so"));
  EXPECT_FALSE(lib.Error().empty());
  ASSERT_TRUE(lib.Open(LibraryPath("Qadywq.dll")));
  EXPECT_NE(lib.Symbol("ExecFunc"), nullptr);
  // An unknown entry gives a null pointer and leaves the library open.
  EXPECT_EQ(lib.Symbol("NoSuchEntry"), nullptr);
}

TEST(DywqDllTest, WithoutTheLibraryNothingRunsAndNothingIsWritten) {
  TQaDywqDll dll("NoSuchDywq.dll");
  EXPECT_FALSE(dll.Loaded());
  EXPECT_FALSE(dll.LastError().empty());
  TDayList days = MakeDays({100, 200, 300});
  // A value to be found unchanged at the end, which shows that a failed run does not even reset
  // the result fields.
  days[1]->gdd_day[0] = 77;
  EXPECT_EQ(NewCalcData(dll, days, 5, 0, 0, 0, 0, false, false, 0), 0);
  TShowSignalBuffer show{};
  TCustomSignalPositionData receiver;
  // The data handle 1 is arbitrary: with no library loaded the call has to fail before using it.
  EXPECT_FALSE(RunCalc(dll, 1, 5, days, 0, 2, &show, &receiver, 0));
  TSignalCalc_DYWQ calc(days, 5, 0, 0, false, 0, dll);
  EXPECT_FALSE(calc.RunPlain(5, days, 0, 2));
  EXPECT_EQ(days[1]->gdd_day[0], 77);
  EXPECT_EQ(days[0]->gdd_day[1], 0);
  EXPECT_EQ(dll.GetInteger(1, "datacount"), 0);
  EXPECT_EQ(dll.NewObject("dywq", "data"), 0);
}

// rec_ must be declared before dll_, because members are built in that order and dll_ opens the
// path that rec_ supplies.
class DywqRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rec_.Ok());
    // Empties the log, so that a test sees only its own calls.
    rec_.Reset();
  }
  test::RecorderLib rec_;
  TQaDywqDll dll_{rec_.Path(), true};
};

TEST_F(DywqRecorderTest, CalcDataSetsItsFieldsInOrderWithOneRowPerRecord) {
  ASSERT_TRUE(dll_.Loaded());
  TDayList days = MakeDays({1000, 1100});
  // Only the second record gets a date and time. The first keeps date 0, so its row has to fall
  // back to key_date.
  days[1]->date = 20240301;
  days[1]->time = 93500;
  // The numeric arguments all differ, so a value that ends up in the wrong field shows in the log.
  const QaObject data = NewCalcData(dll_, days, 7, 1, 3, 2, 4, true, true, 9);
  ASSERT_NE(data, 0);
  // The order matters: init comes last, after the settings and all rows are in place. A row has 44
  // bytes, seven 4-byte integers and two 8-byte ones.
  const std::vector<std::string> want = {
      "new dywq data",
      "set data.signaltype[0] integer 7",
      "set data.datetype[0] integer 1",
      "set data.datedays[0] integer 3",
      "set data.onlycalcnew[0] boolean 1",
      "set data.onlycalcnewcount[0] integer 9",
      "set data.threadcount[0] integer 2",
      "set data.calccount[0] integer 4",
      "set data.usecachefile[0] boolean 1",
      "set data.pricemodulus[0] integer 1",
      "set data.stockcode[0] integer 600000",
      "set data.stockrecord[0] b 44b",
      "set data.stockrecord[1] b 44b",
      "set data.init[0] integer 1",
  };
  EXPECT_EQ(rec_.Log(), want);
  // The rows: date (key date when 0), time, previous close, open, high, low,
  // close, volume, amount.
  uint8_t row[44];
  ASSERT_TRUE(dll_.GetField(data, "stockrecord", "b", row, 44, 1));
  int32_t ints[7];
  int64_t vol, amount;
  // memcpy is needed because the row is packed: the 8-byte volume starts at offset 28, which is
  // not a multiple of 8.
  std::memcpy(ints, row, 28);
  std::memcpy(&vol, row + 28, 8);
  std::memcpy(&amount, row + 36, 8);
  // In the row the close comes after high and low, while the record's own base has it before them.
  EXPECT_EQ(std::vector<int32_t>(ints, ints + 7),
            (std::vector<int32_t>{20240301, 93500, 1090, 1095, 1120, 1080, 1100}));
  EXPECT_EQ(vol, 2100);
  EXPECT_EQ(amount, 101100);
  ASSERT_TRUE(dll_.GetField(data, "stockrecord", "b", row, 44, 0));
  std::memcpy(ints, row, 4);
  EXPECT_EQ(ints[0], 20240101);
}

TEST_F(DywqRecorderTest, AnExceptionFromInsideFailsTheCallAndKeepsItsText) {
  const QaObject obj = dll_.NewObject("dywq", "data");
  EXPECT_TRUE(dll_.SetInteger(obj, "fine", 1));
  // The recorder throws on this field name. The wrapper turns the exception into a false return,
  // and the object stays usable, as the read of "fine" below shows.
  EXPECT_FALSE(dll_.SetInteger(obj, "throw", 1));
  EXPECT_EQ(dll_.LastError(), "recorder: thrown");
  EXPECT_EQ(dll_.GetInteger(obj, "fine"), 1);
  dll_.FreeObject(obj);
}

TEST_F(DywqRecorderTest, RunCalcFillsTheParamObjectAndFreesItInEveryCase) {
  TDayList days = MakeDays({1000, 1100, 1200});
  const QaObject data = NewCalcData(dll_, days, 7, 0, 0, 0, 0, false, false, 0);
  TShowSignalBuffer show{};
  // Clears the buffer, then switches on positions 2 to 3.
  SetSignalRange(show, 1, 2, true, 3);
  TCustomSignalPositionData receiver;
  // Drops the calls made by NewCalcData, so that the log indices below start at RunCalc's first
  // call.
  rec_.Reset();
  // Makes the calculation report failure; the param object must be freed all the same.
  rec_.SetHandleResult(0);
  EXPECT_FALSE(RunCalc(dll_, data, 7, days, 1, 2, &show, &receiver, 4));
  const std::vector<std::string> log = rec_.Log();
  // One creation, five settings, 24000 flags, two pointers, the run and the release. No read
  // follows a failed run, or the count would be higher.
  ASSERT_EQ(log.size(), 1u + 5 + 24000 + 2 + 1 + 1);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6),
            (std::vector<std::string>{"new dywq param", "set param.signaltype[0] integer 7",
                                      "set param.beginpos[0] integer 1", "set param.endpos[0] integer 2",
                                      "set param.condindex[0] integer 4",
                                      "set param.showsignalcount[0] integer 24000"}));
  // Show positions count from 1, so log[6 + k] is position k + 1 and the last flag is position
  // 24000.
  EXPECT_EQ(log[6], "set param.showsignal[1] boolean 0");
  EXPECT_EQ(log[7], "set param.showsignal[2] boolean 1");
  EXPECT_EQ(log[8], "set param.showsignal[3] boolean 1");
  EXPECT_EQ(log[6 + 23999], "set param.showsignal[24000] boolean 0");
  // The two pointers are set on the data object, not on param, and right before the run, which
  // needs them for its reports.
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"set data.signalobject[0] pointer ptr", "set data.signalproc[0] pointer ptr",
                                      "handle dywq data param", "free param"}));
  // Without buffer and receiver: no flags, and the pointers are cleared.
  rec_.Reset();
  EXPECT_TRUE(RunCalc(dll_, data, 7, days, 0, 0, nullptr, nullptr, 0));
  const std::vector<std::string> plain = rec_.Log();
  // The prefix also matches showsignalcount, so without a buffer not even the count is passed.
  EXPECT_EQ(rec_.LogStartingWith("set param.showsignal").size(), 0u);
  EXPECT_EQ(rec_.LogStartingWith("set data.signal"),
            (std::vector<std::string>{"set data.signalobject[0] pointer 0", "set data.signalproc[0] pointer 0"}));
  EXPECT_EQ(plain.back(), "free param");
  // The count is read once after a successful run, to decide whether the values may be copied.
  EXPECT_EQ(rec_.LogStartingWith("get data.datacount").size(), 1u);
}

TEST_F(DywqRecorderTest, ResultsAreWrittenOnlyWhenTheCountMatches) {
  // The type chooses the target field. Type 2 writes dywq_value. Type 78 splits by sign: 6 goes to
  // gdd_day[1], while -4 goes to gdd_day[0] as 4, and 0 goes there too. Types 1, 122, 135, 136 and
  // 143 write gdd_day[1]; 3 and 200 write gdd_day[0] and keep the sign, so -9 stays -9.
  struct Case {
    int32_t type;
    int32_t value;
    int which;                            // 0 dywq_value, 1 gdd_day[0], 2 gdd_day[1]
    int32_t stored;
  } cases[] = {
      {2, 5, 0, 5},    {78, -4, 1, 4}, {78, 0, 1, 0}, {78, 6, 2, 6},
      {1, 8, 2, 8},    {122, 8, 2, 8}, {135, 8, 2, 8}, {136, 8, 2, 8},
      {143, 8, 2, 8},  {3, 9, 1, 9},   {200, -9, 1, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TDayList days = MakeDays({1000, 1100});
    // 55 is none of the scripted values, so a field that was not written can be told from one that
    // received 0.
    for (auto& d : days) d->gdd_day[0] = d->gdd_day[1] = d->dywq_value = 55;
    const QaObject data = NewCalcData(dll_, days, c.type, 0, 0, 0, 0, false, false, 0);
    rec_.Reset();
    rec_.ScriptInt("datacount", 0, 2);
    rec_.ScriptInt("value", 1, c.value);  // element 0 has no value: record 0 stays
    ASSERT_TRUE(RunCalc(dll_, data, c.type, days, 0, 1, nullptr, nullptr, 0));
    const int32_t got[3] = {days[1]->dywq_value, days[1]->gdd_day[0], days[1]->gdd_day[1]};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], k == c.which ? c.stored : 55) << k;
    // Record 0 had no value to read, so all three of its fields must still be 55.
    EXPECT_EQ(days[0]->dywq_value + days[0]->gdd_day[0] + days[0]->gdd_day[1], 3 * 55);
  }
  // A count that differs writes nothing.
  TDayList days = MakeDays({1000, 1100});
  const QaObject data = NewCalcData(dll_, days, 2, 0, 0, 0, 0, false, false, 0);
  rec_.Reset();
  // Three results against two records. Copying them by index would go past the list or shift the
  // values, so they are not even requested.
  rec_.ScriptInt("datacount", 0, 3);
  rec_.ScriptInt("value", 0, 1);
  rec_.ScriptInt("value", 1, 1);
  ASSERT_TRUE(RunCalc(dll_, data, 2, days, 0, 1, nullptr, nullptr, 0));
  EXPECT_EQ(days[0]->dywq_value, 0);
  EXPECT_EQ(days[1]->dywq_value, 0);
  EXPECT_TRUE(rec_.LogStartingWith("get data.value").empty());
}

TEST_F(DywqRecorderTest, TheCallbackSetsTheReceiverByDataType) {
  TDayList days = MakeDays({1000});
  TSignalCalc_DYWQ calc(days, 3, 0, 0, false, 0, dll_);
  TCustomSignalPositionData receiver;
  std::vector<std::string> events;
  // The handlers write to one shared list, so the order of the two kinds of event is checked as
  // well: for a count, OnCount comes before OnChange.
  receiver.OnCount = [&](TCustomSignalPositionData& r) { events.push_back("count " + std::to_string(r.Count())); };
  receiver.OnChange = [&](TCustomSignalPositionData& r) { events.push_back("change " + std::to_string(r.LastChange())); };
  // Each pair is a data type and its value: 0 sets the value, 1 the count, 2 the flag, 3 the mark
  // and 4 the signal code. Flag and mark keep only the low byte, so 0x105 becomes 5 and 0x202
  // becomes 2.
  for (auto [type, value] : std::vector<std::pair<int, int>>{{0, 7}, {1, 0}, {1, 3}, {2, 0x105}, {3, 0x202}, {4, 0},
                                                                {4, 17181}, {9, 1}})
    rec_.ScriptReport(type, value);
  EXPECT_TRUE(calc.RunWithPositions(3, days, 0, 0, &receiver, 0));
  EXPECT_EQ(receiver.Records(), &days);
  EXPECT_EQ(receiver.Value(), 7);
  EXPECT_EQ(receiver.Count(), 3);
  EXPECT_EQ(receiver.Flag(), 5);
  EXPECT_EQ(receiver.Mark(), 2);
  EXPECT_EQ(receiver.SignalCode(), 17181);  // a whole code, not a byte
  // Count 0 and code 0 are stored without an event; type 9 is ignored.
  EXPECT_EQ(events,
            (std::vector<std::string>{"change 0", "count 3", "change 1", "change 2", "change 3", "change 4"}));
}

TEST(ShowBufferTest, RangesAndPositions) {
  TShowSignalBuffer b{};
  // The arguments are value, first, clear and last. The range 0 to 30000 is cut to the valid
  // positions 1 to 24000, so every entry is set.
  SetSignalRange(b, 1, 0, false, 30000);
  EXPECT_EQ(std::count(b.begin(), b.end(), 1), kShowSignalCount);
  // Both ends are included and cut to 1 to 24000: -4 to 2 leaves positions 1 and 2, and 23999 to
  // 99999 leaves the last two. A range that starts past the end, or ends before it starts, sets
  // nothing.
  struct Case {
    int32_t first, last;
    bool clear;
    int32_t ones;  // positions set to 1 after filling with 0
  } cases[] = {{5, 7, false, 3}, {24001, 24005, false, 0}, {3, 0, false, 0}, {-4, 2, false, 2},
               {23999, 99999, false, 2}, {5, 7, true, 3}};
  for (const Case& c : cases) {
    FillSignalBuffer(b, 0);
    SetSignalRange(b, 1, c.first, c.clear, c.last);
    EXPECT_EQ(std::count(b.begin(), b.end(), 1), c.ones) << c.first << ".." << c.last;
  }
  // Clearing with value 0 fills with 1 first.
  SetSignalRange(b, 0, 24001, true, 1);
  EXPECT_EQ(std::count(b.begin(), b.end(), 1), kShowSignalCount);
  FillSignalBuffer(b, 0);
  EXPECT_TRUE(SetSignalAt(b, 1, 24000, false));
  EXPECT_FALSE(SetSignalAt(b, 1, 24001, false));
  EXPECT_FALSE(SetSignalAt(b, 1, 0, false));
  // Position 24000 is stored at index 23999.
  EXPECT_EQ(b[23999], 1);
  const int32_t none[] = {0, 24001};
  const int32_t some[] = {0, 2, 24001};
  // No position is valid, so the result is false, yet the clearing has still been done: the 1 set
  // above is gone.
  EXPECT_FALSE(SetSignalsAt(b, 1, none, true));
  EXPECT_EQ(std::count(b.begin(), b.end(), 1), 0);
  // One valid position is enough for true; the others are skipped.
  EXPECT_TRUE(SetSignalsAt(b, 1, some, true));
  EXPECT_EQ(std::count(b.begin(), b.end(), 1), 1);
}

TEST(NameHelpersTest, ColumnLettersAndLetterCodes) {
  // There is no zero digit, so after Z (25) comes AA (26) rather than BA. The two-letter names end
  // at 26 + 26 * 26 - 1 = 701, and 702 starts the three-letter ones.
  const std::pair<int, const char*> columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"},
                                                 {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""}};
  for (auto [n, s] : columns) EXPECT_EQ(ColumnLetters(n), s) << n;
  // Each letter covers 100 numbers counted from 1, so 100 is still A100 and 101 is B1. After Z100
  // at 2600 the plain number is returned; zero and negative numbers give an empty text.
  const std::pair<int, const char*> codes[] = {{1, "A1"},    {99, "A99"}, {100, "A100"}, {101, "B1"},
                                               {200, "B100"}, {2600, "Z100"}, {2601, "2601"}, {0, ""}, {-5, ""}};
  for (auto [n, s] : codes) EXPECT_EQ(IndexToLetterCode(n), s) << n;
}

// Our library: its documented rule, positions and parallel runs.
class OurDywqTest : public ::testing::Test {
 protected:
  TQaDywqDll dll_{"Qadywq.dll"};
};

TEST_F(OurDywqTest, TheRuleMarksNewHighsAndLowsOfTheWindow) {
  ASSERT_TRUE(dll_.Loaded());
  // Type 16: window 5 + 0 = 5 closes before each row.
  TDayList days = MakeDays({100, 110, 105, 120, 90, 95, 96, 97, 98, 99, 89});
  TSignalCalc_DYWQ calc(days, 16, 0, 0, false, 0, dll_);
  TCustomSignalPositionData receiver;
  std::vector<int32_t> positions;
  receiver.OnChange = [&](TCustomSignalPositionData& r) {
    // Change 0 is the report of a value, which here is the row of the signal.
    if (r.LastChange() == 0) positions.push_back(r.Value());
  };
  EXPECT_TRUE(calc.RunFull(16, days, 0, -1, nullptr, &receiver, 0));
  std::vector<int32_t> values;
  for (auto& d : days) values.push_back(d->gdd_day[0]);
  // Row 0 has nothing before it and gives no signal. At row 8 the 120 of row 3 is still among the
  // five closes before it, so 98 is no high; at row 9 it has dropped out and 99 beats 90 to 98.
  // Row 10 is below all of 95 to 99 and so is a low.
  EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 0, 1, -1, 0, 0, 0, 0, 1, -1}));
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 3, 4, 9, 10}));
  EXPECT_EQ(receiver.Count(), 5);
  EXPECT_EQ(receiver.Mark(), 2);  // the last report was a low
  EXPECT_EQ(receiver.Flag(), 1);
  // The show buffer, indexed by code (1 high, 2 low here), limits the
  // reports; the values stay whole.
  TShowSignalBuffer show{};
  SetSignalAt(show, 1, 2, true);  // the lows
  positions.clear();
  // Of rows 2 to 6, row 3 is a high and row 4 a low. Only the low is shown, hence the single
  // report.
  EXPECT_TRUE(calc.RunFull(16, days, 2, 6, &show, &receiver, 0));
  EXPECT_EQ(positions, (std::vector<int32_t>{4}));
  values.clear();
  for (auto& d : days) values.push_back(d->gdd_day[0]);
  // Row 3 keeps its 1 although it was not reported. Rows 1, 9 and 10 had signals from the first
  // run; they lie outside the range and are written back to 0.
  EXPECT_EQ(values, (std::vector<int32_t>{0, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0}));
}

// The code kinds: the codes each gives, a show table indexed by code, and
// runs that repeat.
TDayList Waves(int n) {
  TDayList days;
  for (int i = 0; i < n; ++i) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = 600000;
    d->key_date = 20200101 + i;
    // A fixed formula instead of random numbers, so two calls give identical bars. The first part
    // scatters closes over 0 to 612 and the second lifts every other block of 25 rows by 900, more
    // than the scatter, which forces new highs and lows. Row 1 closes at 10563, row 25 at 10000 +
    // 589 + 900 = 11489.
    d->base.close = 10000 + (i * 7919 % 613) + (i / 25 % 2) * 900;
    days.push_back(std::move(d));
  }
  return days;
}

// Kinds 1 and 143 store their code in gdd_day[1], the other kinds passed in here use gdd_day[0]. A
// new kind that writes gdd_day[1], such as 122, has to be added to this test, or its codes would
// read as 0.
int32_t CodeOfRow(int kind, const RDataRecord_STK_DAY& d) { return kind == 1 || kind == 143 ? d.gdd_day[1] : d.gdd_day[0]; }

TEST_F(OurDywqTest, CodeKindsGiveTheirCodesAndTheShowTableIsIndexedByCode) {
  ASSERT_TRUE(dll_.Loaded());
  // True if c lies in one of the runs, both ends included.
  auto in = [](std::initializer_list<std::pair<int, int>> runs, int c) {
    for (auto [a, b] : runs)
      if (c >= a && c <= b) return true;
    return false;
  };
  struct Row {
    int kind;
    std::function<bool(int)> allowed;
    std::vector<std::set<int>> must_cover;  // at least one code of each set
  };
  const std::vector<Row> rows = {
      {0, [&](int c) { return in({{1, 20}}, c); }, {{5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 19, 20}, {1, 2, 3, 4, 11, 12, 13, 14}}},
      {1, [&](int c) { return in({{1, 20}}, c); }, {{5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 19, 20}, {1, 2, 3, 4, 11, 12, 13, 14}}},
      {131, [&](int c) { return in({{1, 9}}, c); }, {{1, 3, 5, 7, 9}, {2, 4, 6, 8}}},
      {132, [&](int c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 8 || c == 13 || c == 14 || c == 100 || c == 712; },
       {{1, 4, 712}, {2, 8, 13}, {3, 14, 100}}},  // the three signal levels
      {142, [&](int c) { return in({{13444, 13448}, {13460, 13460}, {14361, 14361}, {14717, 14721}, {14734, 14734},
                                     {14743, 14743}, {14826, 14826}, {14871, 14871}, {14957, 14957}, {15959, 15959}}, c) && c != 14719; },
       {}},
      {143, [&](int c) { return in({{15256, 15591}, {16815, 17181}}, c); }, {}},
  };
  for (const Row& r : rows) {
    TDayList days = Waves(400);
    TSignalCalc_DYWQ calc(days, r.kind, 0, 0, false, 0, dll_);
    TCustomSignalPositionData receiver;
    std::vector<std::pair<int32_t, int32_t>> reports;  // (row, code)
    receiver.OnChange = [&](TCustomSignalPositionData& x) {
      // The code arrives after the row it belongs to, so Value() already holds that row here.
      if (x.LastChange() == 4) reports.emplace_back(x.Value(), x.SignalCode());
      EXPECT_NE(x.LastChange(), 3) << "a code kind reports codes, not marks";
    };
    ASSERT_TRUE(calc.RunFull(r.kind, days, 0, -1, nullptr, &receiver, 0)) << r.kind;
    std::map<int32_t, int> count;
    std::vector<std::pair<int32_t, int32_t>> written;
    for (size_t i = 0; i < days.size(); ++i) {
      const int32_t c = CodeOfRow(r.kind, *days[i]);
      // 0 means that no signal fired on the row.
      if (c == 0) continue;
      EXPECT_TRUE(r.allowed(c)) << "kind " << r.kind << " code " << c;
      ++count[c];
      written.emplace_back(static_cast<int32_t>(i), c);
    }
    // Guards the comparisons below: with hardly any signals they would pass without proving much.
    EXPECT_GT(written.size(), 10u) << r.kind;
    // The reports must match the stored codes row by row and in ascending row order.
    EXPECT_EQ(reports, written) << r.kind;
    for (const std::set<int>& group : r.must_cover) {
      bool any = false;
      for (int c : group) any = any || count.count(c) != 0;
      EXPECT_TRUE(any) << "kind " << r.kind << " misses a group";
    }
    // The same bars again: the same codes.
    TDayList again = Waves(400);
    ASSERT_TRUE(RunDywqSignals(r.kind, again, again, 0, 0, 0, -1));
    for (size_t i = 0; i < days.size(); ++i) EXPECT_EQ(CodeOfRow(r.kind, *again[i]), CodeOfRow(r.kind, *days[i])) << i;

    // One code's entry off: exactly that code disappears, values and reports.
    const int32_t off = count.begin()->first;
    // Everything is shown except the smallest code that fired; the map is sorted, so begin() gives
    // that one. Positions in the buffer are the codes themselves.
    TShowSignalBuffer show{};
    FillSignalBuffer(show, 1);
    ASSERT_TRUE(SetSignalAt(show, 0, off, false));
    TDayList shown = Waves(400);
    TSignalCalc_DYWQ calc2(shown, r.kind, 0, 0, false, 0, dll_);
    // The receiver is used again and its handler still appends to this list, so the first run's
    // reports have to go.
    reports.clear();
    ASSERT_TRUE(calc2.RunFull(r.kind, shown, 0, -1, &show, &receiver, 0));
    std::vector<std::pair<int32_t, int32_t>> want;
    for (size_t i = 0; i < days.size(); ++i) {
      const int32_t before = CodeOfRow(r.kind, *days[i]);
      // For the code kinds the buffer also removes the stored value, unlike type 16, where it
      // limits only the reports.
      EXPECT_EQ(CodeOfRow(r.kind, *shown[i]), before == off ? 0 : before) << "kind " << r.kind << " row " << i;
      if (before != 0 && before != off) want.emplace_back(static_cast<int32_t>(i), before);
    }
    EXPECT_EQ(reports, want) << r.kind;
  }
}

// Tops: on kinds 0 and 1 a row whose high lies at least 3 % of its close
// above its open and close fires the top level 21 (new high or not, row 0
// too), inside the window only, and only when 21 is shown; other kinds and
// shapes just under the bound keep their own rule.
TEST_F(OurDywqTest, TopShapedRowsFireTheTopLevelOnTheLevelKinds) {
  ASSERT_TRUE(dll_.Loaded());
  // Flat closes (no new high or low) but for the shaped rows.
  auto make = [] {
    TDayList days;
    for (int i = 0; i < 30; ++i) {
      auto d = std::make_unique<RDataRecord_STK_DAY>();
      d->code = 600000;
      d->key_date = 20200101 + i;
      // A high of 10050 is only 0.5 % above the close, so an unchanged row is no top.
      d->base.open = d->base.close = d->base.low = 10000;
      d->base.high = 10050;
      days.push_back(std::move(d));
    }
    days[0]->base.high = 10300;  // 3 % exactly: a top
    days[10]->base.high = 10300;  // a top
    // The body now runs from 9800 to 10000, and the high must clear the upper end: 10300 - 10000
    // is 3 % of the close.
    days[12]->base.open = 9800;  // a top over the close
    days[12]->base.high = 10300;
    days[14]->base.open = 10010;  // 2.89 % over the open: none
    days[14]->base.high = 10299;
    days[26]->base.high = 10400;  // a top outside the window
    return days;
  };
  // Row 26 has the shape too, but the run below ends at row 22.
  const std::vector<size_t> tops = {0, 10, 12};
  // Kind 131 is the counter-check: on the same bars it must neither store nor report anything.
  for (int kind : {0, 1, 131}) {
    TDayList days = make();
    TSignalCalc_DYWQ calc(days, kind, 0, 0, false, 0, dll_);
    TCustomSignalPositionData receiver;
    std::vector<std::pair<int32_t, int32_t>> reports;
    receiver.OnChange = [&](TCustomSignalPositionData& x) {
      if (x.LastChange() == 4) reports.emplace_back(x.Value(), x.SignalCode());
    };
    ASSERT_TRUE(calc.RunFull(kind, days, 0, 22, nullptr, &receiver, 0)) << kind;
    std::vector<std::pair<int32_t, int32_t>> want;
    for (size_t i = 0; i < days.size(); ++i) {
      const bool top = kind != 131 && std::find(tops.begin(), tops.end(), i) != tops.end();
      EXPECT_EQ(CodeOfRow(kind, *days[i]), top ? 21 : 0) << "kind " << kind << " row " << i;
      if (top) want.emplace_back(static_cast<int32_t>(i), 21);
    }
    EXPECT_EQ(reports, want) << kind;
  }
  // 21 not shown: no row fires.
  TShowSignalBuffer show{};
  FillSignalBuffer(show, 1);
  ASSERT_TRUE(SetSignalAt(show, 0, 21, false));
  TDayList days = make();
  TSignalCalc_DYWQ calc(days, 0, 0, 0, false, 0, dll_);
  TCustomSignalPositionData receiver;
  // This run covers the whole list, so row 26 is inside it and must stay silent as well.
  ASSERT_TRUE(calc.RunFull(0, days, 0, -1, &show, &receiver, 0));
  for (size_t i = 0; i < days.size(); ++i) EXPECT_EQ(CodeOfRow(0, *days[i]), 0) << i;
}

TEST_F(OurDywqTest, ParallelRunsOnTheirOwnDataGiveTheSameResults) {
  TDayList ref = MakeDays({5, 9, 3, 11, 2, 8, 14, 1, 7, 15, 6, 4, 16});
  // The expected values come from a single run made before the threads start.
  ASSERT_TRUE(RunDywqSignals(20, ref, ref, 0, 0, 0, -1));
  // Each run builds its own records, receiver and calculation; the threads share only the loaded
  // library. out is overwritten every time, so the last of the 20 runs is the one compared.
  auto work = [&](std::vector<int32_t>& out) {
    for (int k = 0; k < 20; ++k) {
      TDayList days = MakeDays({5, 9, 3, 11, 2, 8, 14, 1, 7, 15, 6, 4, 16});
      TCustomSignalPositionData receiver;
      TSignalCalc_DYWQ calc(days, 20, 0, 0, false, 0, dll_);
      calc.RunWithPositions(20, days, 0, -1, &receiver, 0);
      out.clear();
      for (auto& d : days) out.push_back(d->gdd_day[0]);
    }
  };
  std::vector<int32_t> a, b;
  std::thread t1([&] { work(a); });
  std::thread t2([&] { work(b); });
  // Both threads must be finished before their results are read, and before a and b go out of
  // scope.
  t1.join();
  t2.join();
  std::vector<int32_t> want;
  for (auto& d : ref) want.push_back(d->gdd_day[0]);
  EXPECT_EQ(a, want);
  EXPECT_EQ(b, want);
}

TEST_F(OurDywqTest, TheWrappersRunOnConvertedCopiesAndWriteTheTarget) {
  TDayList days;
  for (int i = 0; i < 30; ++i) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = 600000;
    d->key_date = 20240101 + i;  // dates run past month ends on purpose: only order matters
    d->base.close = 100 + (i % 7) * 10;
    days.push_back(std::move(d));
  }
  // The constructor converts the day bars into week bars, while Source() still refers to the
  // caller's list.
  TSignalCalc_DYWQ_1 weekly(days, 16, kPeriodWeek, 0, false, false, false, GetDywqDll());
  EXPECT_LT(weekly.Converted().size(), days.size());
  EXPECT_EQ(&weekly.Source(), &days);
  // The calculation's count differs from the day list: nothing is written.
  EXPECT_TRUE(weekly.RunPlain(16, days, 0, -1));
  for (auto& d : days) EXPECT_EQ(d->gdd_day[0], 0);
  // Target and source have the same length, so the count check passes and the values are written.
  // The closes rise, which makes rows 1 and 2 new highs.
  TDayList target = MakeDays({1, 2, 3});
  TDayList source = MakeDays({1, 2, 3});
  EXPECT_TRUE(RunDywqCalculationOn(2, target, source, 0, 0, nullptr, 0, -1, nullptr));
  EXPECT_EQ(target[1]->dywq_value, 1);
  EXPECT_TRUE(RunDywqCalculation(16, target, 0, nullptr, 0, -1, nullptr));
  EXPECT_EQ(target[2]->gdd_day[0], 1);
  // In place (begin -1, end 0): the whole list, as a plain run over it.
  TDayList in_place = Waves(80), plain = Waves(80);
  EXPECT_TRUE(RunDywqCalculationInPlace(131, in_place, in_place, -1, 0, 0, kPeriodDay));
  // The reference run uses a separate, identical list, because the run above has already written
  // its results into in_place.
  ASSERT_TRUE(RunDywqSignals(131, plain, plain, kPeriodDay, 0, 0, -1));
  int fired = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(in_place[i]->gdd_day[0], plain[i]->gdd_day[0]) << i;
    if (plain[i]->gdd_day[0] != 0) ++fired;
  }
  // Two lists of zeros would also be equal, so some signals must have fired for the comparison to
  // mean anything.
  EXPECT_GT(fired, 3);
}

}  // namespace
}  // namespace qa
