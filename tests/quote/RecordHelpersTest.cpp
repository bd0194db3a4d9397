/*
 * Checks the small helpers that filter, count, align and convert quote records, then those that
 * fill grid cells and empty a toolbar. Most cases build a few records by hand, run them through
 * several helpers and compare codes, counts or order. Two of them also change state shared by the
 * process, the stock range test and the stock manager, and put it back as their last step. An
 * ASSERT that fails earlier leaves the test at once, so that clean-up is then skipped. The grid
 * and toolbar cases work on local objects only.
 */
#include "quote/RecordHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "core/Period.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "quote/GridCells.h"
#include "quote/ToolButtons.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ToolBars.h"

namespace qa {
namespace {

RDataRecords_PZYG Pzyg(uint8_t kind, uint16_t number, int32_t code) {
  RDataRecords_PZYG r{};
  r.kind = kind;
  r.number = number;
  r.value = code;
  return r;
}

std::vector<int32_t> CodesOf(const std::vector<RDataRecords_PZYG>& v) {
  std::vector<int32_t> out;
  for (const auto& r : v) out.push_back(int32_t{r.value});
  return out;
}

TEST(RecordHelpersTest, FiltersAndCounters) {
  // Code 7 occurs three times, twice in identical records. Counting by record therefore gives 3
  // for it, while the sorted form, with one record per key, keeps only two of them.
  const std::vector<RDataRecords_PZYG> pz{Pzyg(2, 1, 7), Pzyg(1, 1, 5), Pzyg(1, 2, 7), Pzyg(2, 1, 7)};
  EXPECT_EQ(CodesOf(FilterPzygByCode(7, pz)), (std::vector<int32_t>{7, 7, 7}));
  // The number is the least count a code must reach: 5 occurs once and drops out at 2 but stays at
  // 1. Input order is kept and repeats are not merged.
  EXPECT_EQ(CodesOf(FilterPzygByRepeat(2, pz)), (std::vector<int32_t>{7, 7, 7}));
  EXPECT_EQ(CodesOf(FilterPzygByRepeat(1, pz)), (std::vector<int32_t>{7, 5, 7, 7}));
  EXPECT_TRUE(HasPzygCode(pz, 5));
  EXPECT_EQ(CountPzygCode(pz, 9), 0);
  const std::vector<RDataRecords_DJGZ> counts = PzygCodeCounts(pz);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].key, 5);
  EXPECT_EQ(counts[1].count, 3);
  // One record per key, in key order (kind, number, code).
  EXPECT_EQ(CodesOf(PzygRecordsSorted(pz)), (std::vector<int32_t>{5, 7, 7}));
  const std::vector<RDataRecords_PZYG> conv = ConvertPzygRecords({{99, 600000, 3}});
  EXPECT_EQ(int{conv[0].kind}, 3);
  EXPECT_EQ(int32_t{conv[0].value}, 600000);
  EXPECT_EQ(int{conv[0].number}, 0);

  struct Comma {
    const char* text;
    int n;
  };
  // A text that is not empty has one item more than it has commas, so a lone comma gives two empty
  // items. A space does not separate items.
  for (const Comma& c : {Comma{"", 0}, Comma{"a", 1}, Comma{"a,b", 2}, Comma{"a b", 1}, Comma{",", 2}}) {
    EXPECT_EQ(CountCommaItems(c.text), c.n) << c.text;
  }
  // The count comes from the items in the text, so the empty text gives key 2 a count of 0, which
  // the exact filter then finds.
  const std::vector<RDataRecords_DJGZ> dj = DjgzFromTextCounts({{1, 0, "x,y,z"}, {2, 0, ""}});
  EXPECT_EQ(FilterDjgzAtLeast(1, dj).size(), 1u);
  EXPECT_EQ(FilterDjgzEqual(0, dj)[0].key, 2);

  RDataRecords_ZNM day{}, week{};
  day.kind1 = kPeriodDay;
  week.kind1 = kPeriodWeek;
  const std::vector<RDataRecords_ZNM> znm = FilterZnmByPeriodName({PeriodName(kPeriodWeek, 0)}, {day, week});
  ASSERT_EQ(znm.size(), 1u);
  EXPECT_EQ(int{znm[0].kind1}, int{kPeriodWeek});

  TDataList_TS ts;
  AddTsRecords(ts, 4, {{1, 0}, {2, 1}});
  // Key 5 gets a record equal to one of key 4's, so removing key 4 must go by the key alone and
  // leave this one.
  AddTsRecords(ts, 5, {{1, 0}});
  EXPECT_EQ(CountTsOfKey(ts, 4), 2);
  RemoveTsOfKey(ts, 4);
  EXPECT_EQ(ts.Count(), 1);

  auto scld = [](double t, uint8_t kind, int32_t code) {
    RDataRecords_SCLD r{};
    r.date_time = t;
    r.kind = kind;
    r.code = code;
    return r;
  };
  // The result is ordered by code, then kind. For kind 2 of code 9 the record at time 5 wins
  // although the one at 4 comes later in the input.
  const std::vector<RDataRecords_SCLD> latest =
      LatestScldSince({scld(1, 2, 9), scld(3, 1, 9), scld(5, 2, 9), scld(4, 2, 9), scld(6, 1, 8)}, 2);
  ASSERT_EQ(latest.size(), 3u);  // (1,8), (1,9), (2,9): the latest of each
  EXPECT_EQ(int32_t{latest[0].code}, 8);
  EXPECT_EQ(double{latest[2].date_time}, 5);
}

TEST(RecordHelpersTest, RangeFiltersUseTheRegisteredTest) {
  const std::vector<RDataRecords_PZYG> pz{Pzyg(1, 1, 600000), Pzyg(1, 2, 900901), Pzyg(1, 3, 600001)};
  // By default the signal records' range test: range 1 keeps the A shares.
  EXPECT_EQ(CodesOf(FilterPzygByRange(1, pz)), (std::vector<int32_t>{600000, 600001}));
  // The registered test replaces the default completely: 900901 now passes range 1 and 600001 does
  // not.
  SetStockRangeTest([](int32_t code, uint8_t range) { return range != 1 || code != 600001; });
  EXPECT_EQ(CodesOf(FilterPzygByRange(1, pz)), (std::vector<int32_t>{600000, 900901}));
  EXPECT_EQ(FilterPzygByRange(0, pz).size(), 3u);
  RDataRecords_ZTB z{};
  z.key1 = 20240103;
  // The stock code tested is key2; key1 holds a date here.
  z.key2 = 600001;
  EXPECT_TRUE(FilterZtbByRange(1, {z}).empty());
  // The registered test is global, so it is cleared here to keep it from reaching later tests in
  // the same process.
  SetStockRangeTest({});
}

TEST(RecordHelpersTest, AlignedRecordsAndNetValues) {
  TDataList_ZXRQ list;
  list.Update({20240103, 10, 1, 2});
  std::vector<RDataRecords_ZXRQ> out;
  // Each date gets one record, and a date missing from the list keeps its date with a total of 0.
  // If no date matches, the output is emptied, including what an earlier call left in it.
  BuildZxrqRecords({20240102, 20240103}, list, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(int32_t{out[0].date}, 20240102);
  EXPECT_EQ(int{out[0].total}, 0);
  EXPECT_EQ(int{out[1].total}, 10);
  BuildZxrqRecords({20240105}, list, out);
  EXPECT_TRUE(out.empty());  // no bar found a record

  TDataList_CLGPC_JZ_B nv;
  std::vector<RDataRecords_CLGPC_JZ> pool(3);
  const int32_t dates[] = {20240102, 20240104, 20240108};
  for (int i = 0; i < 3; ++i) {
    pool[static_cast<size_t>(i)].key = dates[i];
    const int32_t v = 1000 + i;
    std::memcpy(pool[static_cast<size_t>(i)].data, &v, 4);
  }
  FillNetValueList(nv, pool);
  ASSERT_EQ(nv.Count(), 3);
  EXPECT_EQ(NetValueOf(*nv.Items(1)), 1001);
  auto row = [](int32_t date, int32_t v) {
    RDataRecords_STK_RX r{};
    r.key = date;
    // The index value sits 8 bytes into the data block, whereas the net value above sits at its
    // start.
    std::memcpy(r.data + 8, &v, 4);
    return r;
  };
  // Values are joined on equal dates only. 20240102 has no row and stays 0 instead of taking the
  // value of 20240101, and the rows of 20240105 and 20240109 are passed over.
  SetIndexValues(nv, {row(20240101, 1), row(20240104, 44), row(20240105, 55), row(20240108, 88), row(20240109, 9)});
  EXPECT_EQ(IndexValueOf(*nv.Items(0)), 0);
  EXPECT_EQ(IndexValueOf(*nv.Items(1)), 44);
  EXPECT_EQ(IndexValueOf(*nv.Items(2)), 88);
}

TEST(RecordHelpersTest, SearchGroupsAndPicks) {
  for (auto [code, name] : {std::pair<int32_t, const char*>{600201, "甲"}, {600202, "ST乙"}}) {
    (void)GetStockManager().AddStockByCode(code, name, 0);
  }
  TDataList_GPSSJG_A list;
  RDataRecord_GPSSJG_A g;
  g.kind = 2;
  g.value = 0x105;
  g.codes = {600201, 600202, 600299};
  list.Update(g);
  EXPECT_EQ(CountGroupCodesOf(list, 2, 0x105, true), 3);
  // With false only 600201 counts: 600202 has a name starting with ST, and 600299 was not added to
  // the stock manager above. A missing group gives -1, which keeps it apart from an empty one.
  EXPECT_EQ(CountGroupCodesOf(list, 2, 0x105, false), 1);
  EXPECT_EQ(CountGroupCodesOf(list, 2, 6, true), -1);
  EXPECT_FALSE(HasSearchGroup(nullptr, 2, 0x105));
  std::vector<RDataRecords_ZWX_XG_A> picks;
  ASSERT_TRUE(ZwxRecordsOfGroup(list, 2, 0x105, picks, false));
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(int32_t{picks[0].code}, 600201);
  EXPECT_EQ(int{picks[0].kind1}, 2);
  EXPECT_EQ(int{picks[0].kind2}, 5);  // the low byte of the group value
  // The output is replaced, not appended to: it held one pick before and holds three now, not
  // four.
  ZwxRecordsOfSelection(list, {true, 0, 0}, true, picks);
  EXPECT_EQ(picks.size(), 3u);
  for (int32_t code : {600201, 600202}) (void)GetStockManager().RemoveStock(FormatCode6(code), true);
}

TEST(RecordHelpersTest, OverlayHits) {
  // Only the addresses of a and b matter; they serve as item identities.
  const int a = 0, b = 0;
  THitList hits;
  RHitEntry e;
  struct Add {
    int32_t position, top, bottom;
    const void* item;
    int32_t value;
  };
  // Entries are added out of position order, yet the three at position 10 must end up next to each
  // other, which is why last minus first is 2.
  for (const Add& x : {Add{20, 5, 9, &a, 1}, Add{10, 0, 4, &a, 0}, Add{10, 10, 30, &b, 1}, Add{10, 2, 6, &a, 1},
                       Add{30, 1, 2, &b, 1}}) {
    MakeDrawItemHit(x.position, x.top, x.bottom, x.item, e, x.value);
    hits.Add(e);
  }
  int first = 0, last = 0;
  ASSERT_TRUE(FindFirstHit(hits, 10, first));
  ASSERT_TRUE(FindLastHit(hits, 10, last));
  EXPECT_EQ(last - first, 2);
  EXPECT_FALSE(FindFirstHit(hits, 15, first));
  struct Probe {
    int32_t y;
    const void* item;
    bool hit;
  };
  // a's first entry at 10 takes no clicks; its second does; b's is elsewhere.
  for (const Probe& p : {Probe{3, &a, true}, Probe{1, &a, false}, Probe{20, &b, true}, Probe{20, &a, false}}) {
    EXPECT_EQ(HitTest(hits, 10, p.y, p.item), p.hit) << p.y;
  }
  EXPECT_EQ(MaxHitBottom(hits, 10), 30);
  EXPECT_EQ(MinHitTop(hits, 10), 0);
  EXPECT_EQ(MinHitTop(hits, 11), -1);
  RHitEntry probe;
  probe.position = 10;
  probe.item = &a;
  ASSERT_TRUE(FindHitOfItem(hits, probe));
  EXPECT_EQ(probe.top, 2);  // the last-added entry of a at 10
}

class FakeGrid : public TGridCells {
 public:
  struct Cell {
    std::string text;
    // The starting kind, format and number differ from what the helpers are expected to write, so
    // a setter that was not called shows up in the checks.
    uint32_t color = 1;
    int32_t kind = -1;
    uint8_t format = 9;
    double number = -1;
  };
  int rows = 0;
  std::map<std::pair<int, int>, Cell> cells;
  int RowCount() const override { return rows; }
  std::string CellText(int r, int c) const override {
    // Looking up with find keeps a read from creating a cell, which the setters do through the
    // map's index operator.
    auto it = cells.find({r, c});
    return it == cells.end() ? "" : it->second.text;
  }
  void SetCellText(int r, int c, const std::string& t) override { cells[{r, c}].text = t; }
  void SetCellColor(int r, int c, uint32_t v) override { cells[{r, c}].color = v; }
  void SetCellKind(int r, int c, int32_t v) override { cells[{r, c}].kind = v; }
  void SetCellFormat(int r, int c, uint8_t v) override { cells[{r, c}].format = v; }
  void SetCellNumber(int r, int c, double v) override { cells[{r, c}].number = v; }
};

TEST(GridCellsTest, CellsAndTheExportColumn) {
  FakeGrid grid;
  // Passed by reference and moved on by each added cell, so consecutive calls fill neighbouring
  // columns.
  int column = 0;
  AddGridTextCell(grid, 1, column, "600000");
  AddGridNumberCell(grid, 1, column, 1.23456);
  EXPECT_EQ(column, 2);
  const FakeGrid::Cell& text = grid.cells[{1, 0}];
  EXPECT_EQ(text.kind, 0);
  EXPECT_EQ(text.format, 0);
  EXPECT_EQ(text.number, 0);
  EXPECT_EQ(text.color, kGridTextColor);
  const FakeGrid::Cell& num = grid.cells[{1, 1}];
  // Only the text is rounded, to three decimals; the cell's number keeps the full 1.23456.
  EXPECT_EQ(num.text, "1.235");
  EXPECT_EQ(num.kind, 1);
  EXPECT_EQ(num.format, 2);
  EXPECT_EQ(num.number, 1.23456);
  std::vector<std::string> texts;
  // Row 0 is the header, so one row means no data, even though row 1 already has cells. With three
  // rows the texts of rows 1 and 2 in column 1 are returned.
  grid.rows = 1;
  GridColumnTexts(grid, texts);
  EXPECT_TRUE(texts.empty());
  grid.rows = 3;
  grid.SetCellText(0, 1, "header");
  grid.SetCellText(2, 1, "x");
  GridColumnTexts(grid, texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"1.235", "x"}));
}

TEST(ToolButtonsTest, FreesButtonsAndHandsTheMenusBack) {
  TToolBar bar;
  TPopupMenu m1, m2;
  bar.AddButton().SetDropdownMenu(&m1);
  // A button without a menu must not lead to a callback, so only two menus are handed back. They
  // are locals of this test, so the callback just records the pointers.
  bar.AddButton();
  bar.AddButton().SetDropdownMenu(&m2);
  std::vector<TPopupMenu*> freed;
  FreeToolButtonsAndMenus(bar, [&](TPopupMenu* m) { freed.push_back(m); });
  EXPECT_EQ(bar.ButtonCount(), 0);
  EXPECT_EQ(freed, (std::vector<TPopupMenu*>{&m2, &m1}));  // from the last button
  bar.AddButton();
  bar.AddButton();
  FreeToolButtons(bar);
  EXPECT_EQ(bar.ButtonCount(), 0);
}

}  // namespace
}  // namespace qa
