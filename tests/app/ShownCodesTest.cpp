// The shown-codes set (kept codes, registered views and multi-code sources,
// the integer question through the stock list) and the record-array files.
#include "app/ShownCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StockType.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/DywqRecords.h"
#include "quote/LogicCaches.h"
#include "quote/ReplyHooks.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"

namespace qa::app {
namespace {

class ShownCodesTest : public ::testing::Test {
 protected:
  MessageLoop loop;
  TScreen screen{800, 600};
  TForm form{&screen};
  TData_NCQL lists;
  TShownCodes set{&lists};
};

TEST_F(ShownCodesTest, KeptCodesViewsAndSourcesMakeTheSet) {
  set.KeepCode("490001");
  set.KeepCode("399001");
  // A kept entry whose flag is set does not count.
  RDataRecord_NCQL flagged;
  flagged.flag = 1;
  flagged.code_text = "600100";
  lists.Add(0, flagged);

  TBaseView chart(&form), minute(&form), empty(&form);
  chart.SetStockCode("600000");
  minute.SetStockCode("HK00700");
  set.RegisterView(&chart);
  set.RegisterView(nullptr);
  set.RegisterView(&minute);
  set.RegisterView(&empty);  // no code: nothing
  // A multi-chart view holding nine panels but showing four.
  const std::vector<std::string> panels = {"000001", "000002", "0", "000004", "000005",
                                           "000006", "000007", "000008", "000009"};
  int shown = 4;
  set.RegisterSource(&panels, [&](std::vector<std::string>& out) {
    out.insert(out.end(), panels.begin(), panels.begin() + shown);
  });

  struct Case {
    const char* code;
    bool shown;
  } cases[] = {
      {"490001", true},   // kept, though no view shows the index
      {"399001", true},   {"600000", true},  {"hk00700", true},  // case ignored
      {"000001", true},   {"000004", true},  {"000005", false},  // beyond the four shown
      {"0", false},       // not a valid code text
      {"600100", false},  {"", false},       {"300750", false},
  };
  for (const Case& c : cases) EXPECT_EQ(set.IsShown(std::string(c.code)), c.shown) << c.code;
  EXPECT_EQ(set.Build().Count(), 7u);

  shown = 9;
  EXPECT_TRUE(set.IsShown(std::string("000009")));
  set.UnregisterView(&panels);
  EXPECT_FALSE(set.IsShown(std::string("000009")));
  chart.SetStockCode("600036");
  EXPECT_TRUE(set.IsShown(std::string("600036")));
  EXPECT_FALSE(set.IsShown(std::string("600000")));
}

TEST_F(ShownCodesTest, IntegerCodesUseTheStocksOwnText) {
  TBaseView view(&form);
  set.RegisterView(&view);
  // A Beijing stock shown under its prefixed text.
  view.SetStockCode("bj830799");
  EXPECT_TRUE(set.IsShown(80830799));
  view.SetStockCode("000001");
  EXPECT_TRUE(set.IsShown(1));
  EXPECT_FALSE(set.IsShown(2));
}

TEST_F(ShownCodesTest, HooksAnswerFromTheProductSet) {
  const TReplyHooks saved = GetReplyHooks();
  const TDywqRangeHooks saved_range = DywqRangeHooks();
  TDywqRangeHooks mine;
  mine.in_my_stocks = [](int32_t code) { return code == 7; };
  SetDywqRangeHooks(mine);
  RegisterShownCodesHooks();
  TBaseView view(&form);
  view.SetStockCode("600519");
  GetShownCodes().RegisterView(&view);
  EXPECT_TRUE(IsStockCodeShown(600519));
  EXPECT_FALSE(IsStockCodeShown(600520));
  EXPECT_TRUE(StockPassesRange(5, 600519));
  EXPECT_TRUE(StockPassesRange(9, 7));  // the my-stock hook stays
  GetShownCodes().UnregisterView(&view);
  EXPECT_FALSE(IsStockCodeShown(600519));
  SetReplyHooks(saved);
  SetDywqRangeHooks(saved_range);
}

TEST(RecordArrayFilesTest, LoadAndStore) {
  test::TempDir dir(true);
  std::vector<RDataRecords_CQCX> out = {RDataRecords_CQCX{}};
  // Missing, empty and a 45-byte file load nothing.
  EXPECT_FALSE(LoadRecordArray(dir.Sub("none.dat"), out));
  EXPECT_TRUE(out.empty());
  dir.Write("empty.dat", "");
  EXPECT_FALSE(LoadRecordArray(dir.Sub("empty.dat"), out));
  dir.Write("odd.dat", std::string(45, 'x'));
  EXPECT_FALSE(LoadRecordArray(dir.Sub("odd.dat"), out));
  EXPECT_TRUE(out.empty());

  std::vector<RDataRecords_CQCX> in(2);
  in[0].code = 600000;
  in[0].date = 20240102;
  in[1].code = 1;
  in[1].next_prev_close = -5;
  const std::string path = dir.Sub("Temp/sub/cqcx.dat");  // folders made
  ASSERT_TRUE(StoreRecordArray<RDataRecords_CQCX>(path, in));
  ASSERT_TRUE(LoadRecordArray(path, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].date, 20240102);
  EXPECT_EQ(out[1].next_prev_close, -5);
  // An empty array leaves the file as it was.
  EXPECT_FALSE(StoreRecordArray<RDataRecords_CQCX>(path, {}));
  ASSERT_TRUE(LoadRecordArray(path, out));
  EXPECT_EQ(out.size(), 2u);

  std::vector<RDataRecords_MIN_STK> mins(3);
  mins[2].date = 7;
  ASSERT_TRUE(StoreRecordArray<RDataRecords_MIN_STK>(dir.Sub("min.dat"), mins));
  std::vector<RDataRecords_MIN_STK> back;
  ASSERT_TRUE(LoadRecordArray(dir.Sub("min.dat"), back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].date, 7);
}

}  // namespace
}  // namespace qa::app
