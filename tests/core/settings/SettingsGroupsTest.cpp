#include "core/settings/SettingsGroups.h"

#include <gtest/gtest.h>

#include "core/settings/ConfigFile.h"
#include "core/settings/IndicatorSections.h"
#include "core/settings/LineSections.h"
#include "platform/IniFile.h"
#include "tests/core/settings/SettingsTestUtil.h"

namespace qa {
namespace {

using test::AddKeys;
using test::AddLines;
using test::KeysOf;
using test::TKeyList;

// The records of group "JSZB" in exchange order.
TKeyList GoldenJSZB() {
  TKeyList k;
  AddLines(k, "ExpmaLine", 1, 5);
  AddLines(k, "ZJLX", 1, 3);
  AddLines(k, "RSI", 1, 7);
  AddKeys(k, "MACD", {"FastDays", "SlowDays", "AverageDays"});
  AddKeys(k, "BIAS", {"DAY1", "DAY2", "DAY3"});
  AddKeys(k, "WVAD", {"DAY", "ADAY"});
  AddKeys(k, "CR", {"DAY", "DAY1", "DAY2", "DAY3", "DAY4"});
  for (const char* s : {"VR", "EMV", "ROC", "TRIX"}) AddKeys(k, s, {"DAY", "ADAY"});
  AddKeys(k, "DMA", {"SHORTDAY", "LONGDAY", "ADAY"});
  AddKeys(k, "DMI", {"DAY1", "DAY2"});
  AddKeys(k, "KDJ", {"Days", "KDays", "DDays", "KColor", "DColor", "JColor"});
  AddKeys(k, "BOLL", {"Days", "UpMultiple", "DownMultiple", "MBColor", "UpColor", "DownColor"});
  AddKeys(k, "WR", {"DAY1", "DAY2"});
  AddLines(k, "BGX", 1, 7);
  AddKeys(k, "QAQSTD", {"PARAM"});
  AddKeys(k, "Fy", {"FangColor", "YuanColor"});
  for (int i = 1; i <= 10; ++i) {
    k.emplace_back("Fy", "FyVisable" + std::to_string(i));
    k.emplace_back("Fy", "FyColor" + std::to_string(i));
  }
  for (const char* s : {"WMS", "CCI", "BRAR", "MIKE"}) AddKeys(k, s, {"PARAM"});
  AddLines(k, "ZWX", 0, 23);
  AddKeys(k, "ZWX", {"LineBold", "RectColorA_Up", "RectColorA_Down"});
  AddLines(k, "QKX", 1, 7);
  AddKeys(k, "QKX", {"LineBold"});
  AddLines(k, "AverageLine", 1, 20, /*widths=*/true);
  AddKeys(k, "AverageLine", {"SHXSBT"});
  AddLines(k, "AverageVolume", 1, 20);
  AddKeys(k, "AverageVolume", {"SHXSBT"});
  return k;
}

// The records of group "XTSZ" (all in section "XTSZ") in exchange order,
// with the default favourite list of nine names.
TKeyList GoldenXTSZ() {
  TKeyList k;
  AddKeys(k, "XTSZ",
          {"AutoConnect", "IsAutoOpenWebPage", "AutoShowMessage",
           // K-line scheme
           "BuyColor", "SaleColor", "UpKline", "DownKline", "UpTrendLine", "DownTrendLine", "TableLineColor",
           "TitleColor", "DataColor", "RegionColor",
           // intraday scheme
           "AveragePriceColor", "ReadTimePriceColor", "VolumeLineColor", "TitleFontColor2", "ContentFontColor2",
           "MinGridLineColor", "MinDataGridLineColor",
           // grid scheme
           "GridBackColor", "GridTitleColor", "GridContentColor", "GridLineColor", "GridSelectBackColor",
           // appearance scheme
           "FontBold", "LineBold", "ImageBackColor", "DrawLineColor", "CurrentLineColor", "LastCloseFontColor",
           "DownFontColor", "UpFontColor", "TitleFontColor1", "ContentFontColor1", "TitleColor_ZXG",
           // search lines
           "QaRsiColor1", "QaRsiVisible1", "QaRsiColor2", "QaRsiVisible2", "QaRsiColor3", "QaRsiVisible3",
           "QaRsiColor4", "QaRsiVisible4", "QaRsiColor5", "QaRsiVisible5",
           // image index, data update, favourites
           "ImageIndex_YGTGTX", "GPSJXZ", "GPSJBQ", "CYZB0", "CYZB1", "CYZB2", "CYZB3", "CYZB4", "CYZB5",
           "CYZB6", "CYZB7", "CYZB8"});
  return k;
}

class SettingsGroupsTest : public ::testing::Test {
 protected:
  test::TempDir dir_{/*as_program_dir=*/true};
};

TEST_F(SettingsGroupsTest, ExportListsAreTheGoldenTables) {
  TConfigFile_Sys cfg(dir_.Sub("QaStock.ini"));
  TSyncRecords jszb, xtsz;
  ASSERT_TRUE(ExportSettingsGroup(cfg, kSyncGroupJSZB, jszb));
  ASSERT_TRUE(ExportSettingsGroup(cfg, kSyncGroupXTSZ, xtsz));
  EXPECT_EQ(KeysOf(jszb), GoldenJSZB());
  EXPECT_EQ(KeysOf(xtsz), GoldenXTSZ());
  // A few values in their exchange forms.
  EXPECT_EQ(ReadSyncStringSetting(jszb, "RSI", "Days3", ""), "$00");
  EXPECT_EQ(ReadSyncStringSetting(jszb, "BOLL", "UpMultiple", ""), "2");
  EXPECT_EQ(ReadSyncStringSetting(jszb, "ZWX", "Color0", ""), "$FFFF80");
  EXPECT_EQ(ReadSyncStringSetting(jszb, "WMS", "PARAM", ""), "$0A");
  EXPECT_EQ(ReadSyncStringSetting(xtsz, "XTSZ", "CYZB0", ""), "K线");
  EXPECT_EQ(ReadSyncStringSetting(xtsz, "XTSZ", "FontBold", ""), "0");

  TSyncRecords other;
  EXPECT_FALSE(ExportSettingsGroup(cfg, 1, other));
  EXPECT_TRUE(other.empty());
  EXPECT_FALSE(ImportSettingsGroup(cfg, 7, jszb));
}

// Export, import into an empty file, export again: the same records.
TEST_F(SettingsGroupsTest, ExportImportExportRoundTrips) {
  dir_.Write("QaStock.ini",
             "[MACD]\nFastDays=5\n[Color]\nUpKline=$123456\nFontBold=1\n[BOLL]\nDownMultiple=1.5\n"
             "[AverageLine]\nDays4=60\nLineWidth2=3\nSHXSBT=1\n[ZWX]\nColor23=$010203\nLineBold=2\n"
             "[Fy]\nFyVisable4=1\n[PARAM]\nCYZB=KDJ(1),MACD\nMIKE=33\n[QKX]\nLineBold=0\n"
             "[StockParamCondition]\nQaRsiVisible5=0\n[Setting]\nImageIndex_YGTGTX=4\nGPSJXZ=2\n"
             "[Server]\nAutoConnect=0\n[ExpmaLine]\nDays3=99\n");
  test::TempDir other;
  TConfigFile_Sys from(dir_.Sub("QaStock.ini"));
  TConfigFile_Sys to(other.Sub("QaStock.ini"));
  for (int group : {kSyncGroupJSZB, kSyncGroupXTSZ}) {
    SCOPED_TRACE(group);
    TSyncRecords first, second;
    ASSERT_TRUE(ExportSettingsGroup(from, group, first));
    ASSERT_TRUE(ImportSettingsGroup(to, group, first));
    ASSERT_TRUE(ExportSettingsGroup(to, group, second));
    EXPECT_EQ(EncodeSyncRecords(first), EncodeSyncRecords(second));
  }
  RDataRecord_ZBCS a = DefaultIndicatorParams(), b = DefaultIndicatorParams();
  LoadIndicatorParams(from, a);
  LoadIndicatorParams(to, b);
  EXPECT_EQ(b.MacdFastDays, 5);
  EXPECT_EQ(b.ExpmaLines.Days[2], 99);
  // The blocks agree except where section "RSI" serves two fields: the two
  // RSI lines the import stored (6 and 12) are also lines 1 and 2 of the
  // 60-line table.
  EXPECT_EQ(b.RsiTestLines.Days[0], 6);
  EXPECT_EQ(b.RsiTestLines.Days[1], 12);
  b.RsiTestLines = a.RsiTestLines;
  const auto fa = DescribeIndicatorParams(a), fb = DescribeIndicatorParams(b);
  ASSERT_EQ(fa.size(), fb.size());
  for (size_t i = 0; i < fa.size(); ++i) EXPECT_EQ(fa[i], fb[i]);
}

// An import writes every key of its sections: one the records lack keeps its
// current value (a missing key gets its default written); an empty array
// writes nothing.
TEST_F(SettingsGroupsTest, ImportWritesBackWhatTheRecordsLack) {
  TConfigFile_Sys cfg(dir_.Sub("QaStock.ini"));
  cfg.GetZBX().SetWMS(17);
  ASSERT_TRUE(ImportSettingsGroup(cfg, kSyncGroupJSZB, {}));
  EXPECT_EQ(cfg.IniFile().ReadSections(), (std::vector<std::string>{"PARAM"}));

  TSyncRecords in;
  AddSyncIntSetting(in, "CCI", "PARAM", 30);
  AddSyncIntSetting(in, "RSI", "Days3", 55);  // never stored: lines 3..7 belong to the 60-line table
  ASSERT_TRUE(ImportSettingsGroup(cfg, kSyncGroupJSZB, in));
  EXPECT_EQ(cfg.GetZBX().GetCCI(), 30);
  EXPECT_EQ(cfg.GetZBX().GetWMS(), 17);
  EXPECT_EQ(cfg.IniFile().ReadString("MACD", "FastDays", ""), "12");
  EXPECT_FALSE(cfg.IniFile().ValueExists("RSI", "Days3"));
  EXPECT_EQ(cfg.IniFile().ReadString("QKX", "Color7", ""), std::to_string(0x800080));
}

}  // namespace
}  // namespace qa
