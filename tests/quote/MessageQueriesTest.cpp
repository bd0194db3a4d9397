/*
 * Fills a fresh message store in each test and checks what its lookups return. The first test adds
 * six messages for two stocks, then compares the ids and their order from queries by day, from a
 * day onward and at an exact second. The second adds whole per-stock lists beside one that a
 * message already created, and checks ordering, refusal and who owns a refused list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Conventions.h"
#include "quote/MessageManage.h"

namespace qa {
namespace {

// Splits ymd by division, so 20260105 gives 2026, 1 and 5. The time must be valid, because the
// optional result is dereferenced unchecked.
TDateTime At(int ymd, int h, int n, int s) {
  return conv::EncodeDate(ymd / 10000, ymd / 100 % 100, ymd % 100) + *conv::TryEncodeTime(h, n, s, 0);
}

std::vector<int32_t> Ids(const TMessageManage::RecordList& list) {
  std::vector<int32_t> ids;
  for (const RDataRecord_STK_XX* r : list) ids.push_back(r->Id);
  return ids;
}

TEST(MessageQueriesTest, DateSinceAndExactTimeSelectOneStocksMessages) {
  TMessageManage store;
  struct Row { int id; int code; int ymd; int h, n, s; };
  // Ids 2 and 3 share one second to test ties, 4 falls one second past 13:00:00, and 6 repeats
  // that tied time under another stock.
  const Row rows[] = {
      {1, 600000, 20260102, 9, 31, 0},  {2, 600000, 20260105, 9, 35, 0}, {3, 600000, 20260105, 9, 35, 0},
      {4, 600000, 20260105, 13, 0, 1},  {5, 600000, 20260106, 10, 0, 0}, {6, 1, 20260105, 9, 35, 0},
  };
  for (const Row& r : rows) {
    auto m = std::make_unique<RDataRecord_STK_XX>();
    m->Id = r.id;
    m->StockCode = r.code;
    m->DateTime = At(r.ymd, r.h, r.n, r.s);
    ASSERT_EQ(store.AddMessage(std::move(m)).result, 1);
  }
  struct Case { const char* name; TMessageManage::RecordList got; std::vector<int32_t> want; };
  // The queries run while this array is built, so every row must already be stored. Times are
  // packed as HHMMSS: 93500 means 09:35:00.
  const Case cases[] = {
      {"of date", store.ListOfDate(600000, 20260105), {2, 3, 4}},
      {"of date, other day", store.ListOfDate(600000, 20260104), {}},
      {"since, newest first", store.ListSince(600000, 20260105), {5, 4, 3, 2}},
      {"since, before all", store.ListSince(600000, 20250101), {5, 4, 3, 2, 1}},
      {"exact time", store.ListOfDateTime(600000, 20260105, 93500), {2, 3}},
      {"exact time, seconds count", store.ListOfDateTime(600000, 20260105, 130000), {}},
      {"unknown stock", store.ListOfDate(2, 20260105), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ids(c.got), c.want) << c.name;
}

TEST(MessageQueriesTest, AddStockKeepsCodeOrderAndRefusesASecondListOfACode) {
  TMessageManage store;
  auto first = std::make_unique<RDataRecord_STK_XX>();
  first->Id = 1;
  first->StockCode = 600000;
  ASSERT_EQ(store.AddMessage(std::move(first)).result, 1);
  std::unique_ptr<TStockMessageManage> lists[] = {std::make_unique<TStockMessageManage>(1),
                                                  std::make_unique<TStockMessageManage>(900000),
                                                  std::make_unique<TStockMessageManage>(600000), nullptr};
  // 600000 is refused because the message added above already made its list; the null pointer is
  // refused too.
  const int want[] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store.AddStock(lists[i]), want[i]) << i;
  EXPECT_EQ(lists[0], nullptr);
  ASSERT_NE(lists[2], nullptr);  // refused: still the caller's
  ASSERT_EQ(store.Count(), 3);
  EXPECT_EQ(store.Items(0).StockCode(), 1);
  EXPECT_EQ(store.Items(1).StockCode(), 600000);
  EXPECT_EQ(store.Items(1).Count(), 1);  // the held list kept its message
  EXPECT_EQ(store.Items(2).StockCode(), 900000);
  EXPECT_EQ(store.Find(900000), &store.Items(2));
}

}  // namespace
}  // namespace qa
