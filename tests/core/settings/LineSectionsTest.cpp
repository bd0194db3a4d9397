/*
 * Checks the sections that hold tables of chart lines: day counts, colours and widths, with the
 * limits applied when they are read or set. Most tests fill the INI file first, open a settings
 * object over it and compare the section's answers with the raw keys. INI keys count lines from 1
 * while the arrays count from 0, so LineWidth7 is element 6; the JHJJ line colours count from 0 in
 * both.
 */
#include "core/settings/LineSections.h"

#include <gtest/gtest.h>

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "tests/core/settings/SettingsTestUtil.h"

namespace qa {
namespace {

class LineSectionsTest : public ::testing::Test {
 protected:
  std::string IniPath() const { return dir_.Sub("QaStock.ini"); }
  void WriteIni(const std::string& text) { dir_.Write("QaStock.ini", text); }
  test::TempDir dir_{/*as_program_dir=*/true};
};

TEST_F(LineSectionsTest, MovingAverageWidthsAreClampedWhenRead) {
  WriteIni("[AverageLine]\nLineWidth7=9\nLineWidth8=0\nLineWidth9=-4\nLineWidth10=3\n");
  TConfigFile_Sys cfg(IniPath());
  TMALineSet lines = cfg.GetCJJ().GetLines();
  // Widths are held to 1..5 on reading: 9 becomes 5, 0 and -4 become 1, and 3 stays.
  EXPECT_EQ(lines.LineWidths[6], 5);
  EXPECT_EQ(lines.LineWidths[7], 1);
  EXPECT_EQ(lines.LineWidths[8], 1);
  EXPECT_EQ(lines.LineWidths[9], 3);
  EXPECT_EQ(lines.Days[2], 120);
  EXPECT_EQ(lines.Colors[19], 0x0000FFu);
  lines.LineWidths[0] = 9;  // written back as given
  cfg.GetCJJ().SaveLines(lines);
  // The raw key is read here because GetLines would clamp the 9 to 5 and hide what was stored.
  EXPECT_EQ(cfg.IniFile().ReadInteger("AverageLine", "LineWidth1", 0), 9);
}

TEST_F(LineSectionsTest, ZwxDaysAreFixedAndLineBoldIsHeld) {
  WriteIni("[ZWX]\nDays5=8\nLineBold=3\nColor1=$000102\n");
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_ZWX& zwx = cfg.GetZWX();
  const TLines23 lines = zwx.GetLines();
  // The stored Days5=8 is ignored, since the day counts of this section come from a fixed table.
  EXPECT_EQ(lines.Days[4], 9);
  EXPECT_EQ(lines.Days[20], 200);
  // A stored 3 is out of range and reads as 0, not as the nearest limit; 2 is accepted further
  // down.
  EXPECT_EQ(zwx.GetLineBold(), 0);
  EXPECT_TRUE(zwx.GetSHXSBT());
  // Exchange keys are numbered from 0: Color0 carries the INI key Color1.
  TSyncRecords records;
  zwx.ExportSync(records);
  EXPECT_EQ(ReadSyncIntSetting(records, "ZWX", "Color0", -1), 0x102);
  EXPECT_EQ(ReadSyncIntSetting(records, "ZWX", "Days22", -1), 21);
  // A day count and a colour for each of the 23 lines, plus three plain keys, make 49 records.
  EXPECT_EQ(records.size(), 23u * 2 + 3);
  // Importing writes colours and the three plain keys, never day counts.
  TSyncRecords in;
  AddSyncIntSetting(in, "ZWX", "Days4", 50);
  AddSyncIntSetting(in, "ZWX", "Color4", 0x445566);
  AddSyncIntSetting(in, "ZWX", "LineBold", 2);
  zwx.ImportSync(in);
  // Record Color4 lands in INI key Color5 because of the shift by one, while Days5 keeps its 8
  // although the records offered 50.
  EXPECT_EQ(cfg.IniFile().ReadInteger("ZWX", "Color5", 0), 0x445566);
  EXPECT_EQ(cfg.IniFile().ReadInteger("ZWX", "Days5", 0), 8);
  EXPECT_EQ(zwx.GetLineBold(), 2);
}

TEST_F(LineSectionsTest, SixtyLineTables) {
  TConfigFile_Sys cfg(IniPath());
  const TLines60& rsi = cfg.GetRSI_TEST().Lines();
  const TLines60& zwx2 = cfg.GetZWX_TEST().Lines();
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(rsi.Days[i], i < 30 ? i + 1 : 0) << i;
    EXPECT_EQ(zwx2.Days[i], i < 30 ? i + 1 : 0) << i;
  }
  EXPECT_EQ(rsi.Colors[30], rsi.Colors[0]);
  EXPECT_EQ(rsi.Colors[0], 0x00FFFFu);
  EXPECT_EQ(zwx2.Colors[0], 0xFFFF80u);
  EXPECT_EQ(zwx2.Colors[12], 0xC0DCC0u);  // from here on the "RSI" table
  EXPECT_EQ(zwx2.Colors[12], rsi.Colors[12]);
  EXPECT_EQ(cfg.GetRSI_TEST().Section(), "RSI");
  EXPECT_EQ(cfg.GetZWX_TEST().Section(), "ZWX2");
}

TEST_F(LineSectionsTest, CallAuctionLines) {
  WriteIni("[JHJJ]\nLineCount=3\n");
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_JHJJ& jhjj = cfg.GetJHJJ();
  EXPECT_EQ(jhjj.GetLineColor(0), 0xFFFF80u);
  // Valid line numbers are 0 to 19. Outside them a read gives 0 and a write is dropped, as the
  // missing LineColor20 key shows.
  EXPECT_EQ(jhjj.GetLineColor(20), 0u);
  EXPECT_EQ(jhjj.GetLineColor(-1), 0u);
  jhjj.SetLineColor(20, 0x123);
  EXPECT_FALSE(cfg.IniFile().ValueExists("JHJJ", "LineColor20"));
  jhjj.SetLineColor(19, 0x123);
  EXPECT_EQ(cfg.IniFile().ReadInteger("JHJJ", "LineColor19", 0), 0x123);

  struct Step {
    int32_t set;
    int32_t cached;
    const char* stored;  // after the call; "" when unchanged
  } steps[] = {{0, 1, "1"}, {25, 20, "20"}, {30, 20, "20"}};
  cfg.IniFile().DeleteKey("JHJJ", "LineCount");
  // The count is held in memory by now, so deleting the key does not change the 3 read from the
  // file.
  EXPECT_EQ(jhjj.GetLineCount(), 3);
  for (const Step& s : steps) {
    // Both 25 and 30 are held to 20, so the last step changes nothing. With the key deleted
    // beforehand, a needless write would bring it back.
    if (s.set == 30) cfg.IniFile().DeleteKey("JHJJ", "LineCount");  // a repeat writes nothing
    jhjj.SetLineCount(s.set);
    EXPECT_EQ(jhjj.GetLineCount(), s.cached) << s.set;
    if (s.set == 30) {
      EXPECT_FALSE(cfg.IniFile().ValueExists("JHJJ", "LineCount"));
    } else {
      EXPECT_EQ(cfg.IniFile().ReadString("JHJJ", "LineCount", ""), s.stored) << s.set;
    }
  }
}

TEST_F(LineSectionsTest, CustomQueueDays) {
  using D = TConfigItem_ZWX_ZDY_DLYSS;
  WriteIni("[ZWX_ZDY_DLYSS]\nDAY=5,a,-3,10,5\n");
  {
    TConfigFile_Sys cfg(IniPath());
    // The cached list drops "a" and -3 but keeps the repeated 5; ParseDays, checked below, drops
    // the repeat as well.
    EXPECT_EQ(cfg.GetZWX_ZDY_DLYSS().CachedDays(), (std::vector<int32_t>{5, 10, 5}));
    cfg.GetZWX_ZDY_DLYSS().SetDays({0, 0});
    // Neither 0 is a valid day, so empty text is stored. A present but empty key means no days,
    // while a deleted key brings back the default of 30 days.
    EXPECT_EQ(cfg.IniFile().ReadString("ZWX_ZDY_DLYSS", "DAY", "x"), "");
    EXPECT_TRUE(cfg.GetZWX_ZDY_DLYSS().GetDays().empty());  // empty, not the default
    cfg.IniFile().DeleteKey("ZWX_ZDY_DLYSS", "DAY");
    EXPECT_EQ(cfg.GetZWX_ZDY_DLYSS().GetDays().size(), 30u);
  }
  EXPECT_EQ(D::ParseDays("5,a,-3,10,5"), (std::vector<int32_t>{5, 10}));
  EXPECT_EQ(D::DefaultDaysText(3), "1,2,3");
  EXPECT_TRUE(D::AllPositive({}));
  EXPECT_FALSE(D::AllPositive({1, 0}));
  EXPECT_FALSE(D::NoDuplicates({3, 1, 3}));
  EXPECT_TRUE(D::NoDuplicates({3, 1}));
  EXPECT_EQ(D::CountOf({5, 10, 5}, 5), 2);
  struct Case {
    const char* text;
    char letter;
    int32_t want;
  } cases[] = {{"N12", 'N', 12}, {"N", 'N', 0}, {"Nx", 'N', 0}, {"M12", 'N', 0}, {"", 'N', 0}};
  // A wrong letter, a missing number and a malformed one all give 0, so a caller cannot tell them
  // apart from a real 0.
  for (const Case& c : cases) EXPECT_EQ(D::ParsePrefixedNumber(c.text, c.letter), c.want) << c.text;
}

}  // namespace
}  // namespace qa
