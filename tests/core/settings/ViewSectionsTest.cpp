/*
 * Tests the view settings of QaStock.ini: pane layouts, which are saved by comparing with the
 * layout saved last, and single keys with their defaults and limits. As with the system sections,
 * TConfigFile_Sys hands out the items, and cfg.IniFile() is used beside them to plant values, to
 * remove them unnoticed and to see what was written.
 */
#include "core/settings/ViewSections.h"

#include <gtest/gtest.h>

#include "core/settings/ConfigFile.h"
#include "core/Vocabulary.h"
#include "platform/IniFile.h"
#include "tests/core/settings/SettingsTestUtil.h"

namespace qa {
namespace {

class ViewSectionsTest : public ::testing::Test {
 protected:
  std::string IniPath() const { return dir_.Sub("QaStock.ini"); }
  test::TempDir dir_{/*as_program_dir=*/true};
};

TEST_F(ViewSectionsTest, PaneLayoutDefaults) {
  TConfigFile_Sys cfg(IniPath());
  const RDataRecords_FXTX two = cfg.GetFXST().LoadPaneLayout(2);
  // Default positions step by 150 for each pane, so the fifth pane below ends at 5 * 150 = 750.
  EXPECT_EQ(two, (RDataRecords_FXTX{{0, "", 150}, {2, "", 300}}));
  const RDataRecords_FXTX five = cfg.GetDGTL().LoadPaneLayout(5);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[3].ImageType, 6);
  EXPECT_EQ(five[4].ImageType, 10);  // a fifth pane: BOLL
  EXPECT_EQ(five[4].SplitterPos, 750);
  EXPECT_TRUE(cfg.GetFXST().LoadPaneLayout(0).empty());
}

// Saving a layout writes every key the first time in a section, then only
// what changed; an empty class name deletes its key.
TEST_F(ViewSectionsTest, SavePaneLayoutWritesOnlyChanges) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_FXST& fx = cfg.GetFXST();
  RDataRecords_FXTX layout = {{0, "TStockKLine", 150}, {3, "", 300}, {6, "TKdj", 450}};
  // Planted because pane 1 has an empty class name: the first save has to delete this key.
  cfg.IniFile().WriteString("StockImageView3", "ImageClass1", "Old");
  fx.SavePaneLayout(3, layout);
  EXPECT_EQ(fx.LoadPaneLayout(3), layout);
  EXPECT_FALSE(cfg.IniFile().ValueExists("StockImageView3", "ImageClass1"));

  // Same layout again: nothing is written (a key removed behind its back stays removed).
  cfg.IniFile().EraseSection("StockImageView3");
  fx.SavePaneLayout(3, layout);
  EXPECT_FALSE(cfg.IniFile().SectionExists("StockImageView3"));
  layout[1].SplitterPos = 320;
  fx.SavePaneLayout(3, layout);
  // Just the changed key returns: pane 1 moved from 300 to 320.
  EXPECT_EQ(cfg.IniFile().ReadSectionValues("StockImageView3"),
            (std::vector<std::pair<std::string, std::string>>{{"SplitterPos1", "320"}}));

  // Another section: written whole; the multi-pane view type sits apart.
  fx.SavePaneLayout(2, {{1, "", 100}, {2, "", 200}});
  // Two panes with a type and a position each make 4 keys; the empty class names add none.
  EXPECT_EQ(cfg.IniFile().ReadSection("StockImageView2").size(), 4u);
  cfg.GetDGTL().SetViewType(4);
  // The section name holds the characters %d as they are; no number is put in.
  EXPECT_EQ(cfg.IniFile().ReadInteger("StockView_DGTL_%d", "ViewType", 0), 4);
  EXPECT_EQ(cfg.GetDGTL().GetViewType(), 4);
}

TEST_F(ViewSectionsTest, PlainKeysAndTheirEdges) {
  TConfigFile_Sys cfg(IniPath());
  // The limits 20 and 300 are applied on reading. The missing key has to come first, as the later
  // cases leave theirs in the ini.
  struct Case {
    const char* stored;
    int32_t read;
  } klines[] = {{nullptr, 100}, {"5", 20}, {"1000", 300}, {"150", 150}};
  for (const Case& c : klines) {
    if (c.stored) cfg.IniFile().WriteString("Setting", "KLineNumber", c.stored);
    EXPECT_EQ(cfg.GetKXS().GetKLineNumber(), c.read);
  }
  cfg.GetKXS().SetKLineNumber(1000);
  // The setter stores 1000 unlimited; the getter would give 300.
  EXPECT_EQ(cfg.IniFile().ReadInteger("Setting", "KLineNumber", 0), 1000);

  const std::pair<int, const char*> codes[] = {{1, "490001"}, {2, "399001"}, {3, "399006"}, {4, "600000"}};
  for (const auto& [n, code] : codes) EXPECT_EQ(cfg.GetGPDB().GetStockCode(n), code);

  EXPECT_TRUE(cfg.GetZDXS().GetKPL());
  EXPECT_FALSE(cfg.GetZDXS().GetOfSignal(47));
  cfg.GetZDXS().SetOfSignal(47, true);
  // A signal's switch is stored under its code, not its number, so changing a code would lose the
  // saved choice.
  EXPECT_TRUE(cfg.IniFile().ReadBool("AutoShow", std::string(SignalTypeCode(47)), false));
  // A signal number with nothing stored for it reads false.
  EXPECT_FALSE(cfg.GetZDXS().GetOfSignal(200));

  cfg.GetYGTGTX().SetImageIndex(-3);
  // Here the limit is applied on writing: -3 is stored as "0".
  EXPECT_EQ(cfg.GetYGTGTX().GetImageIndex(), 0);
  EXPECT_EQ(cfg.IniFile().ReadString("Setting", "ImageIndex_YGTGTX", ""), "0");

  EXPECT_TRUE(cfg.GetGJL().IsToolBarHidden());  // "AutoHideToolBar" defaults on
  cfg.GetGJL().SetAutoHideToolBar(false);
  EXPECT_FALSE(cfg.GetGJL().IsToolBarHidden());
  EXPECT_FALSE(cfg.GetGJL().GetJHJN());
  EXPECT_TRUE(cfg.GetGJL().GetZWX());

  EXPECT_EQ(cfg.GetDRFS().GetDays(), 1);
  EXPECT_EQ(cfg.GetZNJG_XFC().GetPosition(), (TPoint{-1, -1}));
  cfg.GetZNJG_XFC().SetVisible(false);  // unchanged: nothing written
  EXPECT_FALSE(cfg.IniFile().ValueExists("ZNJG_XFC", "Visible"));
  cfg.GetZNJG_XFC().SetHintSound(true);  // always written
  EXPECT_TRUE(cfg.IniFile().ValueExists("ZNJG_XFC", "HintSound"));
}

}  // namespace
}  // namespace qa
