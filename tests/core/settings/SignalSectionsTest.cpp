/*
 * Checks the sections that store signal switches, calculation types, colour pairs and result
 * lists. The first group works on a separate ledger file whose long rows of switches are cut into
 * numbered chunks, and pins the layout of a row and what missing text means. The second group uses
 * the main settings file and checks that display switches are written only when they change, that
 * lists of names parse and print in a fixed form, and that getters return the same section object
 * on repeated calls.
 */
#include "core/settings/SignalSections.h"

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "tests/core/settings/SettingsTestUtil.h"

namespace qa {
namespace {

class SignalSectionsTest : public ::testing::Test {
 protected:
  std::string IniPath() const { return dir_.Sub("QaStock.ini"); }
  test::TempDir dir_{/*as_program_dir=*/true};
};

class SkyLedgerTest : public SignalSectionsTest {
 protected:
  // The array form of make_unique sets every element to false, so a true found after a load was
  // put there by the load.
  void SetUp() override {
    hl_ = std::make_unique<TConfigFile_HL>(dir_.Sub("SkyLedger.dat"));
    flags_ = std::make_unique<bool[]>(TConfigFile_HL::kHLFlagCount);
  }
  bool* Flags() { return flags_.get(); }
  void Clear() { std::fill(Flags(), Flags() + TConfigFile_HL::kHLFlagCount, false); }
  std::unique_ptr<TConfigFile_HL> hl_;
  std::unique_ptr<bool[]> flags_;  // the switch buffer rows read into
};

TEST_F(SkyLedgerTest, MissingRowLoadsAllOn) {
  // With no row stored, the switches come back on rather than off, even though the buffer started
  // all off.
  hl_->LoadFlags("BaseSearch_High", Flags(), TConfigFile_HL::kHLFlagCount);
  for (int i = 0; i < TConfigFile_HL::kHLFlagCount; ++i) ASSERT_TRUE(Flags()[i]) << i;
}

TEST_F(SkyLedgerTest, RowRoundTripAndChunks) {
  for (int i = 0; i < 100; ++i) Flags()[i] = i % 3 == 0;
  hl_->SaveFlags("R", Flags(), 100);
  const TIniFile& ini = hl_->IniFile();
  // A save writes the whole row whatever its count. One leading character plus 24000 switches is
  // 24001 characters: twelve chunks of 2000 and a thirteenth, R_12, with the single character left
  // over.
  EXPECT_EQ(ini.ReadSection("Signal").size(), 13u);
  EXPECT_EQ(ini.ReadString("Signal", "R_12", ""), "1");
  EXPECT_EQ(ini.ReadString("Signal", "R_0", "").size(), 2000u);
  // Switch i sits at character i + 1. After the leading "1" come switches 0 to 3, which are on,
  // off, off, on, hence "11001".
  EXPECT_EQ(ini.ReadString("Signal", "R_0", "").substr(0, 5), "11001");

  Clear();
  hl_->LoadFlags("R", Flags(), TConfigFile_HL::kHLFlagCount);
  // Switches from 100 up were outside the saved count and were stored as on.
  for (int i = 0; i < TConfigFile_HL::kHLFlagCount; ++i) ASSERT_EQ(Flags()[i], i >= 100 || i % 3 == 0) << i;

  // An empty chunk ends the row: everything after chunk 2 is on.
  Clear();
  hl_->SaveFlags("E", Flags(), TConfigFile_HL::kHLFlagCount);
  hl_->IniFile().WriteString("Signal", "E_3", "");
  hl_->LoadFlags("E", Flags(), TConfigFile_HL::kHLFlagCount);
  // Switch 5998 is character 5999, the last of chunk 2, so it still reads the stored off value.
  EXPECT_FALSE(Flags()[5998]);
  EXPECT_TRUE(Flags()[5999]);  // character 6000 is the first of chunk 3
  EXPECT_TRUE(Flags()[23999]);
}

// A count past the row is held to it (the buffer always holds 24000).
TEST_F(SkyLedgerTest, CountsOutsideTheRowAreHeld) {
  hl_->SaveFlags("C", Flags(), 30000);
  // The last chunk holds switch 23999 alone, which is off in the buffer; had the count of 30000
  // not been held, there would be a chunk 13.
  EXPECT_EQ(hl_->IniFile().ReadString("Signal", "C_12", ""), "0");
  EXPECT_FALSE(hl_->IniFile().ValueExists("Signal", "C_13"));
  hl_->SaveFlags("N", Flags(), -5);
  // A negative count is held to 0, so nothing is taken from the buffer and the whole row is stored
  // as on, although the buffer is all off.
  EXPECT_EQ(hl_->IniFile().ReadString("Signal", "N_0", "").substr(0, 3), "111");
}

// A read writes the count it is given and nothing past it, with or without
// a stored row.
TEST_F(SkyLedgerTest, ReadsStopAtTheirCount) {
  // The text holds the leading character and three switches that are off.
  hl_->IniFile().WriteString("Signal", "S_0", "1000");
  for (const char* row : {"S", "Missing"}) {
    const bool missing = std::string(row) == "Missing";
    Clear();
    hl_->LoadFlags(row, Flags(), 2);
    EXPECT_EQ(Flags()[0], missing) << row;
    EXPECT_EQ(Flags()[1], missing) << row;
    EXPECT_FALSE(Flags()[2]) << row;
    // Both rows would put true here if the read ran on, because switches beyond the stored text
    // load as on.
    EXPECT_FALSE(Flags()[TConfigFile_HL::kHLFlagCount - 1]) << row;
  }
}

TEST_F(SkyLedgerTest, SidesAndDaySections) {
  // No side is selected after construction, so the section name stays empty until SelectSide is
  // called.
  EXPECT_EQ(hl_->SectionName(), "");
  hl_->SelectSide(1);
  EXPECT_EQ(hl_->SectionName(), "SignalSearch_High");
  EXPECT_TRUE(hl_->GetDayChecked(5));
  hl_->SetDayChecked(5, false);
  EXPECT_FALSE(hl_->IniFile().ReadBool("SignalSearch_High_DAY5", "Checked", true));
  hl_->SetDayValue(2, 3, 44);
  EXPECT_EQ(hl_->IniFile().ReadInteger("SignalSearch_High_DAY2", "3", 0), 44);
  // Nothing is stored for this side yet, so the argument comes back as the default.
  EXPECT_EQ(hl_->GetReliability(70), 70);
  hl_->SelectSide(0);
  hl_->SetReliability(9);
  EXPECT_EQ(hl_->IniFile().ReadInteger("SignalSearch_Low", "Reliability", 0), 9);
  Flags()[0] = false;
  hl_->SaveBaseFlags(Flags(), 1);
  // The base row follows the selected side, here 0 and so Low, while the show row takes its side
  // as an argument and goes to High.
  hl_->SaveShowFlags(1, Flags(), 1);
  EXPECT_TRUE(hl_->IniFile().ValueExists("Signal", "BaseSearch_Low_0"));
  EXPECT_TRUE(hl_->IniFile().ValueExists("Signal", "SignalShow_High_0"));
}

TEST_F(SignalSectionsTest, DisplaySwitchesWriteOnlyChanges) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_DYWQ_XX& xx = cfg.GetDYWQ_XX();
  EXPECT_EQ(xx.Section(), "DYWQ_XX");
  EXPECT_EQ(cfg.GetDYWQ_LSAN().Section(), "DYWQ_LSAN");
  // Switch 3 is already on by default, so setting it on must not even create the section.
  xx.SetSwitch(3, true);
  EXPECT_FALSE(cfg.IniFile().SectionExists("DYWQ_XX"));
  xx.SetSwitch(3, false);
  xx.SetSwitch(9, false);
  EXPECT_EQ(cfg.IniFile().ReadSectionValues("DYWQ_XX"),
            (std::vector<std::pair<std::string, std::string>>{{"LSAN", "0"}}));
  xx.SetVersion(0);
  EXPECT_FALSE(cfg.IniFile().ValueExists("DYWQ_XX", "Version"));
  RDataRecord_ZBCS block{};
  xx.LoadIntoZBCS(block);
  // The block was zeroed before the load, so the true at 8 comes from the section and the false at
  // 3 agrees with the stored "0".
  EXPECT_FALSE(block.DywqShowFlags[3]);
  EXPECT_TRUE(block.DywqShowFlags[8]);
}

TEST_F(SignalSectionsTest, CalcTypesAndColourPairs) {
  struct Case {
    const char* text;
    uint8_t set;
  } cases[] = {{"gd,HNT", kCalcGD | kCalcHNT}, {"", 0}, {"FYSS ZNJG, dd", kCalcFYSS | kCalcZNJG | kCalcDD},
               {"G D,xx", 0}};
  // Case does not matter, commas and blanks both separate names, and unknown names are skipped. "G
  // D" is therefore two unknown names and gives 0, not GD.
  for (const Case& c : cases) EXPECT_EQ(TConfigItem_DYWQ_ZB_LZ::ParseCalcTypes(c.text), c.set) << c.text;
  EXPECT_EQ(TConfigItem_DYWQ_ZB_LZ::FormatCalcTypes(kCalcGD | kCalcHNT), "GD,HNT");

  const std::string key = "CalcTypes_" + std::string(SignalTypeCode(5));
  {
    TConfigFile_Sys cfg(IniPath());
    cfg.IniFile().WriteString("DYWQ_ZB_LZ", key, "gd,HNT");
    EXPECT_EQ(cfg.GetDYWQ_ZB_LZ(5).GetCalcTypes(), kCalcGD | kCalcHNT);
    EXPECT_EQ(&cfg.GetDYWQ_ZB_LZ(5), &cfg.GetDYWQ_ZB_LZ(5));
    cfg.GetDYWQ_ZB_LZ(5).SetCalcTypes(kCalcGD | kCalcHNT);
    // Setting the types that were just read still rewrites the text, turning "gd" into the
    // standard "GD".
    EXPECT_EQ(cfg.IniFile().ReadString("DYWQ_ZB_LZ", key, ""), "GD,HNT");
    EXPECT_EQ(cfg.GetDYWQ_ZB_LZ(200).GetCalcTypes(), 0);  // no such kind: defaults, no key

    const auto& colors = cfg.GetDYWQ_GDDRQ().GetColors();
    EXPECT_EQ(colors[0].high, 0xFFFF80u);
    EXPECT_EQ(colors[3].low, 0x0000FFu);
    TConfigItem_DYWQ_GDDRQ::Pair pairs[kGddrqPeriodCount] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    cfg.GetDYWQ_GDDRQ().SetColors(pairs);
    // The fourth pair is {7, 8} in the order high, low, so its low colour, 8, goes to the MIN120
    // key.
    EXPECT_EQ(cfg.IniFile().ReadInteger("DYWQ_GDDRQ", "LowCount_MIN120", 0), 8);
  }
}

TEST_F(SignalSectionsTest, ResultRowAndLists) {
  TConfigFile_Sys cfg(IniPath());
  cfg.IniFile().WriteString("Setting", "SSXHBGZT", "101");
  // Here a row has no leading character, and switches past the stored text are off, the reverse of
  // the ledger rows.
  EXPECT_EQ(cfg.GetSSXH_JG().GetFlags(5), (std::vector<bool>{true, false, true, false, false}));
  cfg.GetSSXH_JG().SetFlags({false, true});
  EXPECT_EQ(cfg.IniFile().ReadString("Setting", "SSXHBGZT", ""), "01");

  EXPECT_EQ(cfg.GetXYJG().Name(), "XYJG");
  EXPECT_EQ(cfg.GetXYJG_SY().Name(), "XYJG_SY");
  EXPECT_EQ(cfg.GetZWXXGA().Name(), "ZWXXGA");
  EXPECT_NE(&cfg.GetXYJGOfSignal(0), &cfg.GetXYJGOfSignal(1));
  EXPECT_EQ(cfg.GetXYJGOfSignal(1).Name(), SignalTypeCode(1));
  EXPECT_EQ(&cfg.GetXYJGOfSignal(1), &cfg.GetXYJGOfSignal(1));
  cfg.GetXYJG().SaveList({"a b", "c"});
  // The blank inside "a b" has to survive the round trip as part of one entry.
  EXPECT_EQ(cfg.GetXYJG().LoadList(), (std::vector<std::string>{"a b", "c"}));
  EXPECT_TRUE(cfg.GetXYJG_SY().LoadList().empty());
  EXPECT_EQ(TConfigItem_XYJG::GetPeriodName(3, 12), "12日");
}

// Every getter makes its section once.
TEST_F(SignalSectionsTest, GettersMakeEachSectionOnce) {
  TConfigFile_Sys cfg(IniPath());
  cfg.GetZBX();
  cfg.GetDYWQ_XX();
  cfg.GetDYWQ_LSAN();
  // Taken once the three sections exist, so the repeated calls below must leave it unchanged.
  const size_t count = cfg.SectionCount();
  EXPECT_EQ(&cfg.GetZBX(), &cfg.GetZBX());
  EXPECT_EQ(&cfg.GetDYWQ_XX(), &cfg.GetDYWQ_XX());
  EXPECT_NE(&cfg.GetDYWQ_XX(), &cfg.GetDYWQ_LSAN());
  EXPECT_EQ(cfg.SectionCount(), count);
}

}  // namespace
}  // namespace qa
