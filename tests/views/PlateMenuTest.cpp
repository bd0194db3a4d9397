// Plate menus and tool bars over a plate set: columns of 30, rebuilds that
// free what the previous build made, tree order, and only leaves choose.
#include "views/PlateMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/StockPlate.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class RecordingChooser final : public IPlateChooser {
 public:
  void ChoosePlate(const std::string& name) override { chosen.push_back(name); }
  std::vector<std::string> chosen;
};

// "行业" with 31 plates, "概念" with two, then the leaf plate "自选".
TStockKindInfos SamplePlates() {
  TStockKindInfos out;
  for (int i = 0; i < 31; ++i) out.push_back({{"行业", "行业" + std::to_string(i + 1)}, "600000"});
  out.push_back({{"概念", "芯片"}, "600001"});
  out.push_back({{"概念", "军工"}, "600002"});
  out.push_back({{"自选"}, "600003"});
  return out;
}

class PlateMenuTest : public ::testing::Test {
 protected:
  PlateMenuTest() {
    plates.SetFileName(home.Sub("plates.txt"));
    EXPECT_TRUE(plates.Assign(SamplePlates()));
  }
  test::TempDir home{true};
  FakeClock clock{0, 1000};
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1024, 768};
  TSysStockPlate plates;
  RecordingChooser chooser;
};

TEST_F(PlateMenuTest, MenuColumnsHoldThirtyItemsAndOnlyLeavesChoose) {
  TMenuItem root("板块");
  TStockPlateMenu menu(&plates);
  menu.SetMenuItem(&root);
  menu.SetChooser(&chooser);
  plates.Notify();

  ASSERT_EQ(root.Count(), 3);
  EXPECT_EQ(root.Items(0)->Caption(), "行业");
  TMenuItem& group = *root.Items(0);
  ASSERT_EQ(group.Count(), 31);
  for (int i = 0; i < 31; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(group.Items(i)->Break() == TMenuBreak::kBarBreak, i == 30);
  }
  // A group chooses nothing; leaves choose by their node's name.
  group.Click();
  root.Items(1)->Click();
  EXPECT_TRUE(chooser.chosen.empty());
  group.Items(30)->Click();
  root.Items(1)->Items(1)->Click();
  root.Items(2)->Click();
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"行业31", "军工", "自选"}));

  // A change of the set rebuilds the menu from scratch.
  TStockKindInfos fewer = SamplePlates();
  fewer.resize(2);
  ASSERT_TRUE(plates.Assign(fewer));
  plates.Notify();
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.Items(0)->Count(), 2);
}

TEST_F(PlateMenuTest, ToolBarsRebuildOnceWithTheirMenusInTreeOrder) {
  TForm form(&screen);
  form.SetBounds(0, 0, 600, 200);
  TToolBar& plain_bar = form.Add<TToolBar>();
  TToolBar& drop_bar = form.Add<TToolBar>();
  form.Show();
  TStockPlateTool_AN plain(&plates);
  plain.SetToolBar(&plain_bar);
  plain.SetChooser(&chooser);
  TStockPlateTool_XLAN drop(&plates);
  drop.SetToolBar(&drop_bar);
  drop.SetChooser(&chooser);
  plates.Notify();
  plates.Notify();
  loop.PumpUntilIdle();

  for (TToolBar* bar : {&plain_bar, &drop_bar}) {
    std::vector<std::string> captions;
    for (TToolButton* b : bar->Buttons()) captions.push_back(b->Caption());
    EXPECT_EQ(bar->ControlCount(), 3);
    EXPECT_EQ(captions, (std::vector<std::string>{"行业", "概念", "自选"}));
  }
  // Two menus: the leaf plate "自选" gets none.
  ASSERT_EQ(drop.Menus().size(), 2u);
  EXPECT_EQ(drop_bar.Buttons()[2]->DropdownMenu(), nullptr);
  TPopupMenu* industry = drop_bar.Buttons()[0]->DropdownMenu();
  ASSERT_NE(industry, nullptr);
  EXPECT_EQ(industry->Items().Count(), 31);
  EXPECT_EQ(industry->Items().Items(30)->Break(), TMenuBreak::kBarBreak);

  // Buttons choose their node's name even when the caption changed.
  TToolButton& own = *plain_bar.Buttons()[2];
  own.SetCaption("&自选");
  const TPoint at = own.ClientToScreen(TPoint{3, 3});
  screen.Click(at.x, at.y);
  industry->Items().Items(4)->Click();
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"自选", "行业5"}));
}

// The system plate menu keeps its six groups, with or without plates; a
// plate named like a group fills it, others go to 其他板块.
TEST_F(PlateMenuTest, GroupMenuKeepsItsGroupsAndFillsThemFromThePlates) {
  TMenuItem root("系统板块");
  for (const char* g : {"上海指数板块", "深圳指数板块", "行业板块", "地区板块", "其他板块", "沪深300板块"}) {
    root.Add(g);
  }
  TSysStockPlate empty;
  empty.SetFileName(home.Sub("empty.txt"));
  TStockPlateGroupMenu menu(&empty);
  menu.SetMenuItem(&root);
  menu.SetChooser(&chooser);
  empty.Notify();
  ASSERT_EQ(root.Count(), 6);
  for (int g = 0; g < 6; ++g) EXPECT_EQ(root.Items(g)->Count(), 0) << g;

  menu.SetSubject(&plates);
  plates.Notify();
  plates.Notify();  // a second build holds every plate once
  ASSERT_EQ(root.Count(), 6);
  TMenuItem& industry = *root.Items(2);
  ASSERT_EQ(industry.Count(), 31);
  EXPECT_EQ(industry.Items(0)->Caption(), "行业1");
  EXPECT_EQ(industry.Items(30)->Break(), TMenuBreak::kBarBreak);
  TMenuItem& last = *root.Items(4);  // 其他板块
  ASSERT_EQ(last.Count(), 2);
  EXPECT_EQ(last.Items(0)->Caption(), "概念");
  EXPECT_EQ(last.Items(0)->Count(), 2);
  EXPECT_EQ(last.Items(1)->Caption(), "自选");
  for (int g : {0, 1, 3, 5}) EXPECT_EQ(root.Items(g)->Count(), 0) << g;
  industry.Items(4)->Click();
  last.Items(0)->Items(0)->Click();
  last.Items(1)->Click();
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"行业5", "芯片", "自选"}));
}

}  // namespace
}  // namespace qa
