// The enlarged price-distribution view: the table follows the view's code
// (switch and refresh from the tick store), the display switches, and the
// table's shrink request reaches the main window.
#include "views/PriceTableView.h"

#include <gtest/gtest.h>

#include "platform/gfx/Event.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "views/PriceDistribution.h"

namespace qa {
namespace {

void AddTableTick(int32_t code, int32_t time, int32_t price, int64_t volume) {
  THqDataRecord tick;
  tick.code = code;
  tick.date = 20240105;
  tick.time = time;
  tick.price = price;
  tick.bid = price - 10;
  tick.ask = price;
  tick.volume = volume;
  tick.amount = volume * price / 1000;
  (void)GetHqDataStore().Update(tick, 9950, false, false);
}

class PriceTableViewTest : public test::GuiTest {
 protected:
  PriceTableViewTest() {
    form_.SetBounds(0, 0, 900, 400);
    form_.Show();
  }
  ~PriceTableViewTest() override { FreeQuoteStores(); }
  TForm form_;
};

TEST_F(PriceTableViewTest, FollowsTheCodeAndItsTicksAndAsksToShrink) {
  AddTableTick(600000, 93000, 10000, 1000);
  AddTableTick(600000, 93100, 9900, 1500);
  AddTableTick(1, 93000, 1200, 10);
  TStockView_FJTJ view(&form_);
  view.SetVisible(true);
  view.SetStockCode("600000");
  EXPECT_EQ(view.Table().StockCode(), 600000);
  EXPECT_EQ(view.Table().Distribution().List().Count(), 2);
  // More ticks of the same code: the same code refreshes.
  AddTableTick(600000, 93200, 9800, 2000);  // volumes are running totals
  view.SetStockCode("600000");
  EXPECT_EQ(view.Table().Distribution().List().Count(), 3);
  view.SetStockCode("000001");
  EXPECT_EQ(view.Table().StockCode(), 1);
  EXPECT_EQ(view.Table().Distribution().List().Count(), 1);

  view.SetShowAmount(2);
  EXPECT_FALSE(view.Table().ShowVolume());
  view.SetShowAmount(1);
  EXPECT_TRUE(view.Table().ShowVolume());
  view.SetSortByVolume(true);
  EXPECT_EQ(view.Table().SortKind(), 1);
  view.KeyDown(kVkNext, TShiftState{});  // one page holds every level
  EXPECT_EQ(view.Table().FirstLevel(), 0);
  view.PrepareTable();
  EXPECT_EQ(view.Table().FirstLevel(), 0);

  view.SetReturnMode(6);
  int shrinks = 0;
  view.SetOnShrink([&](TStockView_FJTJ& sender) {
    EXPECT_EQ(sender.ReturnMode(), 6);
    ++shrinks;
  });
  ASSERT_NE(view.Table().Control(), nullptr);
  const TPoint p = view.Table().Control()->ClientToScreen({50, 50});
  screen_.DoubleClick(p.x, p.y);
  EXPECT_EQ(shrinks, 1);
}

}  // namespace
}  // namespace qa
