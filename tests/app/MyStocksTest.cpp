// The my-stock list and the services other windows ask of it.
#include "app/MyStocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

class MyStocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetStockManager().ClearStocks();
    // This stock carries a prefixed code and the other two are made from numbers, so the tests
    // cover both spellings.
    sh_ = GetStockManager().AddOrUpdate("SH600000", "浦发", 0);
    a_ = GetStockManager().AddStockByCode(1, "平安银行", 0);
    b_ = GetStockManager().AddStockByCode(2, "万科", 0);
    GlobalIndicatorParams().TitleColor_ZXG = kMine;
  }
  void TearDown() override {
    UnregisterMyStockHooks();
    GetStockManager().ClearStocks();
  }
  // Differs from the fallback 7 that the tests pass in, so a colour tells whether the stock was
  // found in the list.
  static constexpr TColor kMine = 0x00FFFF;
  test::TempDir dir_{true};
  TStock* sh_ = nullptr;
  TStock* a_ = nullptr;
  TStock* b_ = nullptr;
};

TEST_F(MyStocksTest, LoadsKnownCodesInFileOrderAndAnswersColoursAndSets) {
  // The unknown code is skipped, the blanks around 000001 are trimmed and a bare LF ends a line as
  // CRLF does.
  dir_.Write("MyStock.dat", "SH600000\r\nnonsense\r\n 000001 \n");
  LoadMyStocks();
  ASSERT_EQ(MyStocks(), (std::vector<TStock*>{sh_, a_}));

  struct Colour {
    std::string code;
    TColor want;
  } colours[] = {{"sh600000", kMine}, {"SH600000", kMine}, {"000001", kMine}, {"000002", 7}, {"", 7}};
  for (const Colour& c : colours) EXPECT_EQ(GetMyStockColor(c.code, 7), c.want) << c.code;
  EXPECT_EQ(GetMyStockColor(1, 7), kMine);
  EXPECT_EQ(GetMyStockColor(2, 7), 7);
  // The colour follows a list changed directly, both ways.
  MyStocks().push_back(b_);
  // The list was changed without any call that could announce it, so an answer remembered from the
  // checks above would fail here.
  EXPECT_EQ(GetMyStockColor("000002", 7), kMine);
  MyStocks().pop_back();
  EXPECT_EQ(GetMyStockColor("000002", 7), 7);

  struct Same {
    std::vector<TStock*> list;
    // Order does not count, so {a_, sh_} matches the loaded {sh_, a_}. {sh_, b_} has the right
    // size but the wrong member, so comparing sizes is not enough.
    bool same;
  } sets[] = {{{a_, sh_}, true}, {{sh_, a_}, true}, {{sh_}, false}, {{sh_, b_}, false}, {{}, false}};
  for (const Same& s : sets) EXPECT_EQ(SameAsMyStocks(s.list), s.same) << s.list.size();
  EXPECT_TRUE(IsInMyStocks(a_));
  EXPECT_FALSE(IsInMyStocks(b_));
  EXPECT_FALSE(IsInMyStocks(nullptr));

  // A missing file empties the list.
  ASSERT_TRUE(DeleteFileAt(dir_.Sub("MyStock.dat")));
  LoadMyStocks();
  EXPECT_TRUE(MyStocks().empty());
}

TEST_F(MyStocksTest, FillsAListFromCodesSkippingUnknownAndRepeated) {
  // The list starts with b_ to show that it is replaced: appending would leave b_ in front of a_.
  std::vector<TStock*> list{b_};
  FillStockListFromCodes(list, {1, 999999, 2, 1});
  EXPECT_EQ(list, (std::vector<TStock*>{a_, b_}));
  FillStockListFromCodes(list, {});
  EXPECT_TRUE(list.empty());
}

// The save replaces the file as a whole and says when it could not.
TEST_F(MyStocksTest, SaveReplacesTheFileOrReportsFailure) {
  dir_.Write("MyStock.dat", "000002\r\n");
  EXPECT_TRUE(SaveMyStocks({b_, sh_, a_}));
  // Each stock is written with the code it was created under, so the prefix of SH600000 survives.
  EXPECT_EQ(dir_.Read("MyStock.dat"), "000002\r\nSH600000\r\n000001\r\n");
  // The saved list was a temporary, so the order checked next has to come from the file.
  LoadMyStocks();
  EXPECT_EQ(MyStocks(), (std::vector<TStock*>{b_, sh_, a_}));

  // A directory where the file belongs: false, nothing else touched.
  ASSERT_TRUE(DeleteFileAt(dir_.Sub("MyStock.dat")));
  ASSERT_TRUE(ForceDirectories(dir_.Sub("MyStock.dat")));
  // The path is occupied by a folder, so the file cannot be put in place. The folder must still be
  // there afterwards.
  EXPECT_FALSE(SaveMyStocks({a_}));
  EXPECT_TRUE(DirectoryExists(dir_.Sub("MyStock.dat")));
}

}  // namespace
}  // namespace qa::app
