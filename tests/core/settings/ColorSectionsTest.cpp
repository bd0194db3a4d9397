/*
 * Follows colour and display settings from the section objects of a TConfigFile_Sys into the ini
 * file and back, and through sync records. The sections write to the ini file of their config, so
 * a test can set a value through a section and read the raw key through IniFile(), or plant a raw
 * key and read it through the section. The signal-mark section compares with cached values, so
 * changes made directly in the file do not influence what it writes.
 */
#include "core/settings/ColorSections.h"

#include <gtest/gtest.h>

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "tests/core/settings/SettingsTestUtil.h"

namespace qa {
namespace {

class ColorSectionsTest : public ::testing::Test {
 protected:
  std::string IniPath() const { return dir_.Sub("QaStock.ini"); }
  test::TempDir dir_{/*as_program_dir=*/true};
};

TEST_F(ColorSectionsTest, ResetRestoresFactoryColoursButKeepsTheOthers) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_KXSZ& kx = cfg.GetKXSZ();
  kx.SetBuyColor(0x010203);
  kx.SetNotRegionColor(0x111111);
  cfg.GetHQSZ().SetTitleFontColor2(0x222222);
  cfg.GetWGSZ().SetFontBold(true);
  cfg.GetFYSZ().SetRsiVisible(3, false);
  EXPECT_EQ(kx.GetBuyColor(), 0x010203u);
  kx.Reset();
  cfg.GetHQSZ().Reset();
  cfg.GetWGSZ().Reset();
  cfg.GetFYSZ().Reset();
  EXPECT_EQ(kx.GetBuyColor(), 0x0000FFu);
  EXPECT_EQ(kx.GetNotRegionColor(), 0x111111u);
  EXPECT_EQ(cfg.GetHQSZ().GetTitleFontColor2(), 0x00FFFFu);
  EXPECT_FALSE(cfg.GetWGSZ().GetFontBold());
  EXPECT_TRUE(cfg.GetFYSZ().GetRsiVisible(3));
  EXPECT_EQ(cfg.GetFYSZ().GetRsiColor(6), 0u);
}

TEST_F(ColorSectionsTest, CustomPeriodIsHeldWithinTwoToNinetyNine) {
  TConfigFile_Sys cfg(IniPath());
  struct Case {
    const char* stored;
    int32_t read;
  } reads[] = {{nullptr, 10}, {"1", 2}, {"150", 99}, {"50", 50}};
  // The case without a stored value has to come first, since the others leave the key in the file.
  // It expects the default 10; 1 is raised to 2 and 150 lowered to 99.
  for (const Case& c : reads) {
    if (c.stored) cfg.IniFile().WriteString("Setting", "CustomPeriod", c.stored);
    EXPECT_EQ(cfg.GetKXSZ().GetCustomPeriod(), c.read);
  }
  cfg.GetKXSZ().SetCustomPeriod(150);
  // The setter limits the value before storing it, so the file itself never receives the 150.
  EXPECT_EQ(cfg.IniFile().ReadString("Setting", "CustomPeriod", ""), "99");
  cfg.GetKXSZ().SetCustomPeriod(-7);
  EXPECT_EQ(cfg.IniFile().ReadString("Setting", "CustomPeriod", ""), "2");
  EXPECT_EQ(ClampCustomDays(1), MinCustomDays);
  EXPECT_EQ(ClampCustomDays(150), MaxCustomDays);
}

TEST_F(ColorSectionsTest, SignalMarkColoursWriteOnlyChanges) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_DYWQ_XHYS& x = cfg.GetDYWQ_XHYS();
  x.SetHighColor(0x00FFFF);  // the cached default
  EXPECT_FALSE(cfg.IniFile().ValueExists("DYWQ_XHYS", "HighColor"));
  x.SetHighColor(0x0000FF);
  EXPECT_EQ(cfg.IniFile().ReadInteger("DYWQ_XHYS", "HighColor", 0), 0x0000FF);
  // Removing the key behind the section's back makes a second write visible: the key would
  // reappear.
  cfg.IniFile().DeleteKey("DYWQ_XHYS", "HighColor");
  x.SetHighColor(0x0000FF);  // cached: no second write
  EXPECT_FALSE(cfg.IniFile().ValueExists("DYWQ_XHYS", "HighColor"));
  EXPECT_EQ(x.GetExtraColor(0), 0x00FF00u);
  EXPECT_EQ(x.GetExtraColor(1), 0u);
  x.SetExtraColor(1, 0x123);
  EXPECT_FALSE(cfg.IniFile().ValueExists("DYWQ_XHYS", "JYTS"));

  RDataRecord_ZBCS block = DefaultIndicatorParams();
  block.DywqTextColor = 0x445566;
  x.SaveFromZBCS(block);
  // HighColor was deleted above, so this save must have written it again.
  EXPECT_EQ(cfg.IniFile().ReadSection("DYWQ_XHYS"), (std::vector<std::string>{"TextColor", "HighColor"}));
}

TEST_F(ColorSectionsTest, SaveThenLoadColoursRoundTrips) {
  RDataRecord_ZBCS z = DefaultIndicatorParams();
  // Derived while `z` still has its defaults, just as `x2` is from `z2` below, so the fields not
  // set here are equal on both sides.
  RDataRecord_XHCS x = DefaultSignalParams(z);
  // Each colour gets a value of its own, so two swapped keys would fail the comparison.
  z.UpKline = 0x010101;
  z.GridLineColor = 0x020202;
  z.MinGridLineColor = 0x030303;
  z.TitleColor_ZXG = 0x040404;
  z.NotRegionColor = 0x050505;
  z.LineBold = true;
  x.QaRsiColor[4] = 0x060606;
  x.QaRsiVisible[0] = false;
  {
    // This config is gone before the second one opens, so the loaded values must come from the
    // file and not from a cache.
    TConfigFile_Sys cfg(IniPath());
    SaveColors(cfg, z, x);
  }
  TConfigFile_Sys cfg(IniPath());
  RDataRecord_ZBCS z2 = DefaultIndicatorParams();
  RDataRecord_XHCS x2 = DefaultSignalParams(z2);
  LoadColors(cfg, z2, x2);
  EXPECT_TRUE(z2 == z);
  EXPECT_TRUE(x2 == x);
}

// Imports look every key up with the current value as default; switches are
// true only for "1".
TEST_F(ColorSectionsTest, ImportKeepsWhatTheRecordsLack) {
  TConfigFile_Sys cfg(IniPath());
  cfg.GetBGSZ().SetGridLineColor(0x0A0B0C);
  TSyncRecords in;
  AddSyncIntSetting(in, "XTSZ", "GridBackColor", 0x111111);
  AddSyncStringSetting(in, "XTSZ", "QaRsiVisible1", "true");
  AddSyncStringSetting(in, "XTSZ", "QaRsiVisible2", "1");
  // Switched off first, so that the true expected below can only come from the import.
  cfg.GetFYSZ().SetRsiVisible(2, false);
  cfg.GetBGSZ().ImportSync(in);
  cfg.GetFYSZ().ImportSync(in);
  EXPECT_EQ(cfg.GetBGSZ().GetGridBackColor(), 0x111111u);
  EXPECT_EQ(cfg.GetBGSZ().GetGridLineColor(), 0x0A0B0Cu);
  // The sync records name the section "XTSZ", while the ini file keeps this colour under "Color".
  EXPECT_EQ(cfg.IniFile().ReadInteger("Color", "GridLineColor", 0), 0x0A0B0C);
  EXPECT_FALSE(cfg.GetFYSZ().GetRsiVisible(1));
  EXPECT_TRUE(cfg.GetFYSZ().GetRsiVisible(2));

  TSyncRecords out;
  cfg.GetFYSZ().ExportSync(out);
  EXPECT_EQ(SyncRecordValue(out[1]), "0");
  EXPECT_EQ(SyncRecordValue(out[3]), "1");
  // Colours are exported as hexadecimal text with a "$" and no leading zeros: 0x00FFFF becomes
  // "$FFFF".
  EXPECT_EQ(SyncRecordValue(out[0]), "$FFFF");
}

}  // namespace
}  // namespace qa
