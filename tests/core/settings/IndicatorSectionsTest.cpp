#include "core/settings/IndicatorSections.h"

#include <gtest/gtest.h>

#include "core/IndicatorBlocks.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "core/settings/StartupParams.h"
#include "platform/IniFile.h"
#include "tests/core/settings/SettingsTestUtil.h"

namespace qa {
namespace {

class IndicatorSectionsTest : public ::testing::Test {
 protected:
  std::string IniPath() const { return dir_.Sub("QaStock.ini"); }
  void WriteIni(const std::string& text) { dir_.Write("QaStock.ini", text); }
  test::TempDir dir_{/*as_program_dir=*/true};
};

// The block an empty settings file gives is the block of defaults in code,
// field for field (the described fields name the one that differs).
TEST_F(IndicatorSectionsTest, EmptyFileGivesTheDefaultBlock) {
  TConfigFile_Sys cfg(IniPath());
  RDataRecord_ZBCS zbcs{};
  RDataRecord_XHCS xhcs{};
  LoadStartupParams(cfg, zbcs, xhcs);
  const RDataRecord_ZBCS want = DefaultIndicatorParams();
  EXPECT_EQ(DescribeIndicatorParams(zbcs), DescribeIndicatorParams(want));
  EXPECT_TRUE(zbcs == want);
  EXPECT_EQ(DescribeSignalParams(xhcs), DescribeSignalParams(DefaultSignalParams(want)));
  EXPECT_TRUE(xhcs == DefaultSignalParams(want));

  // LoadIndicatorParams alone covers every field but the colour schemes.
  RDataRecord_ZBCS from_defaults = want;
  LoadIndicatorParams(cfg, from_defaults);
  EXPECT_TRUE(from_defaults == want);
  EXPECT_EQ(IniPath(), cfg.IniFile().FileName());
  EXPECT_EQ(dir_.Read("QaStock.ini"), "");  // reading writes nothing
}

// Stored values reach their fields, with the clamps of the readers.
TEST_F(IndicatorSectionsTest, StoredValuesReachTheBlock) {
  WriteIni(
      "[MACD]\nFastDays=5\n[KDJ]\nDays=14\nJColor=$123456\n[PARAM]\nQAQSTD=-5\nATR=21\n"
      "[RSI]\nDays1=8\nDays3=30\n[AverageLine]\nLineWidth7=9\nLineWidth8=0\n"
      "[ZWX]\nLineBold=3\nDays5=8\n[QKX]\nDays1=7\n[BOLL]\nUpMultiple=2.5\n"
      "[Color]\nUpKline=$00FF00FF\n[StockParamCondition]\nQaRsiVisible2=0\nFastDays=17\n"
      "[DYWQ_XX]\nLSAN=0\n[Signal]\nFlash=0\n");
  TConfigFile_Sys cfg(IniPath());
  RDataRecord_ZBCS p{};
  RDataRecord_XHCS x{};
  LoadStartupParams(cfg, p, x);
  EXPECT_EQ(p.MacdFastDays, 5);
  EXPECT_EQ(p.KdjDays, 14);
  EXPECT_EQ(p.KdjJColor, 0x123456u);
  EXPECT_EQ(p.QaqstdDays, 20);
  EXPECT_EQ(p.AtrDays, 21);
  EXPECT_EQ(p.RsiLines.Days[0], 8);
  EXPECT_EQ(p.RsiLines.Days[2], 0);  // Days3 never reaches the RSI panes
  EXPECT_EQ(p.RsiTestLines.Days[0], 8);
  EXPECT_EQ(p.RsiTestLines.Days[2], 30);
  EXPECT_EQ(p.MALines.LineWidths[6], 5);
  EXPECT_EQ(p.MALines.LineWidths[7], 1);
  EXPECT_EQ(p.ZwxLineBold, 0);
  EXPECT_EQ(p.ZwxLines.Days[4], 9);
  EXPECT_EQ(p.QkxLines.Days[0], 0);
  EXPECT_EQ(p.BollUpMultiple, 2.5);
  EXPECT_EQ(p.UpKline, 0xFF00FFu);
  EXPECT_FALSE(p.DywqShowFlags[3]);
  EXPECT_FALSE(p.FlashSignals);
  EXPECT_FALSE(x.QaRsiVisible[1]);
  EXPECT_EQ(x.MacdFastDays, 17);
  EXPECT_EQ(x.RsiDays, 8);
  EXPECT_EQ(x.WmsDays, 10);
}

TEST_F(IndicatorSectionsTest, PlainKeysAndTheirEdges) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_ZBX& zbx = cfg.GetZBX();
  const TMacdParams macd = zbx.GetMACD();
  EXPECT_EQ(macd.fast_days, 12);
  EXPECT_EQ(macd.slow_days, 26);
  EXPECT_EQ(macd.average_days, 9);
  const TLines7 rsi = zbx.GetRSI();
  const int32_t want_days[7] = {6, 12, 0, 0, 0, 0, 0};
  const TColor want_colors[7] = {0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xFF0000, 0x0000FF, 0x008000, 0x0000FF};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rsi.Days[i], want_days[i]) << i;
    EXPECT_EQ(rsi.Colors[i], want_colors[i]) << i;
  }

  // QAQSTD: 0 or less reads as 20; SetQAQSTD(0) leaves the stored value.
  cfg.IniFile().WriteInteger("PARAM", "QAQSTD", -5);
  EXPECT_EQ(zbx.GetQAQSTD(), 20);
  zbx.SetQAQSTD(0);
  EXPECT_EQ(cfg.IniFile().ReadString("PARAM", "QAQSTD", ""), "-5");
  zbx.SetQAQSTD(7);
  EXPECT_EQ(zbx.GetQAQSTD(), 7);

  // SetZJLX writes all twenty lines though three are read back.
  TLines20 zjlx = zbx.GetZJLX();
  EXPECT_EQ(zjlx.Days[3], 0);
  zbx.SetZJLX(zjlx);
  EXPECT_EQ(cfg.IniFile().ReadSection("ZJLX").size(), 40u);

  // QKX: day counts are 0 whatever the section holds; only colours written.
  cfg.IniFile().WriteInteger("QKX", "Days1", 9);
  EXPECT_EQ(cfg.GetQKX().GetLines().Days[0], 0);
  EXPECT_TRUE(cfg.GetQKX().GetLineBold());
  cfg.GetQKX().SaveLines(cfg.GetQKX().GetLines());
  EXPECT_EQ(cfg.IniFile().ReadSection("QKX"), (std::vector<std::string>{"Days1", "Color1", "Color2", "Color3",
                                                                        "Color4", "Color5", "Color6", "Color7"}));
}

// Saving the two RSI lines keeps lines 3 to 7 of the 60-line table that
// shares section "RSI", and the table the charts take follows the edit.
TEST_F(IndicatorSectionsTest, SavingTheRsiLinesKeepsTheSixtyLineTable) {
  WriteIni("[RSI]\nDays3=30\nDays7=44\n");
  TConfigFile_Sys cfg(IniPath());
  const TLines60& table = cfg.GetRSI_TEST().Lines();
  EXPECT_EQ(table.Days[2], 30);
  TLines7 rsi = cfg.GetZBX().GetRSI();
  EXPECT_EQ(rsi.Days[2], 0);
  rsi.Days[0] = 9;
  rsi.Colors[4] = 0x111111;
  cfg.GetZBX().SetRSI(rsi);
  EXPECT_EQ(cfg.IniFile().ReadInteger("RSI", "Days3", -1), 30);
  EXPECT_EQ(cfg.IniFile().ReadInteger("RSI", "Days7", -1), 44);
  EXPECT_EQ(cfg.IniFile().ReadInteger("RSI", "Days1", -1), 9);
  EXPECT_EQ(cfg.IniFile().ReadInteger("RSI", "Color5", -1), 0x111111);
  EXPECT_EQ(table.Days[0], 9);
  EXPECT_EQ(table.Days[2], 30);

  // An edit of the 60-line table reaches the block without a restart.
  TLines60 edited = table;
  edited.Days[10] = 77;
  cfg.GetRSI_TEST().SaveLines(edited);
  RDataRecord_ZBCS p = DefaultIndicatorParams();
  LoadIndicatorParams(cfg, p);
  EXPECT_EQ(p.RsiTestLines.Days[10], 77);
  EXPECT_EQ(p.RsiLines.Days[0], 9);
}

TEST_F(IndicatorSectionsTest, FavouriteList) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_CYZBSZ& cyzb = cfg.GetCYZBSZ();
  EXPECT_EQ(cyzb.GetList(), "K线,VOL,AMO,短线信号,短线趋势,中线信号,中线趋势,域加级别,dozu");

  cyzb.SetList("KDJ(1), MACD");
  TSyncRecords records;
  cyzb.ExportSync(records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(SyncRecordKey(records[1]), "CYZB1");
  EXPECT_EQ(SyncRecordValue(records[1]), " MACD");  // blanks stay part of a name

  // Gaps are skipped; an empty array changes nothing.
  TSyncRecords in;
  AddSyncStringSetting(in, "XTSZ", "CYZB0", "KDJ");
  AddSyncStringSetting(in, "XTSZ", "CYZB5", "MACD");
  cyzb.ImportSync({});
  EXPECT_EQ(cyzb.GetList(), "KDJ(1), MACD");
  cyzb.ImportSync(in);
  EXPECT_EQ(cyzb.GetList(), "KDJ,MACD");
}

// The line-table helpers: counts outside the table become the whole table;
// an import replaces only what the records hold.
TEST_F(IndicatorSectionsTest, LineTableExportAndImport) {
  TLines7 t{};
  for (int i = 0; i < 7; ++i) {
    t.Days[i] = i + 1;
    t.Colors[i] = 0x100 + i;
  }
  struct Case {
    int count;
    size_t records;
  } cases[] = {{3, 6}, {0, 0}, {-1, 14}, {8, 14}, {7, 14}};
  for (const Case& c : cases) {
    TSyncRecords out;
    TConfigItem_ZBCS::ExportLines7("S", t, out, c.count);
    EXPECT_EQ(out.size(), c.records) << c.count;
  }
  TSyncRecords records;
  AddSyncIntSetting(records, "S", "Days2", 20);
  AddSyncIntSetting(records, "S", "Color7", 0xABC);
  AddSyncIntSetting(records, "T", "Days3", 99);
  TLines7 got{};
  TConfigItem_ZBCS::ImportLines7(records, "S", got, t);
  TLines7 want = t;
  want.Days[1] = 20;
  want.Colors[6] = 0xABC;
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace qa
