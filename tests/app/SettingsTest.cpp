// The settings copies and the small services of the program's globals.
#include "app/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/Features.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/gfx/Dialogs.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Each 32-bit field holds its offset plus 1000, so an expected value names its source: code 1000
// comes from offset 0, prev_close 1012 from offset 12 and close 1028 from offset 28. A field taken
// from the wrong place shows up as the neighbour's number.
TEST(RealTimeToDayBarTest, TakesTheFieldsAtTheirOffsets) {
  // A 160-byte record whose every 32-bit field holds its own offset, and
  // whose 64-bit fields at 112 and 120 hold large values.
  std::string bytes(RDataRecords_RT_FJXX::kSize, '\0');
  // The last offset filled is 108, so the loop stops just before the 64-bit fields. Bytes go in
  // low byte first.
  for (size_t off = 0; off + 4 <= 112; off += 4) {
    for (int b = 0; b < 4; ++b) bytes[off + b] = static_cast<char>(((off + 1000) >> (8 * b)) & 0xFF);
  }
  // Both values are above the 32-bit limit of about 4.29 thousand million, so a copy that narrowed
  // them would fail the last two checks.
  const int64_t volume = 5'000'000'000, amount = 7'000'000'000'000;
  for (int b = 0; b < 8; ++b) {
    bytes[112 + b] = static_cast<char>((volume >> (8 * b)) & 0xFF);
    bytes[120 + b] = static_cast<char>((amount >> (8 * b)) & 0xFF);
  }
  ByteReader r(bytes);
  RDataRecords_RT_FJXX rt;
  ASSERT_TRUE(rt.DecodeFrom(r));
  RDataRecords_STK_ORG_K day;
  day.base.carried = 99;  // cleared
  RealTimeToDayBar(20240628, rt, day);
  EXPECT_EQ(day.code, 1000);
  EXPECT_EQ(day.date, 20240628);
  EXPECT_EQ(day.base.prev_close, 1012);
  EXPECT_EQ(day.base.open, 1016);
  EXPECT_EQ(day.base.close, 1028);
  EXPECT_EQ(day.base.high, 1020);
  EXPECT_EQ(day.base.low, 1024);
  EXPECT_EQ(day.base.carried, 0);
  EXPECT_EQ(day.base.volume, volume);
  EXPECT_EQ(day.base.amount, amount);
}

TEST(StrategyDescriptionTest, KindsWithAndWithoutText) {
  EXPECT_EQ(GetStrategyDescription(60), "典型的看涨策略，表明市场的强势特征己得到确认，后期走势仍可看高一线。");
  // The cut is in bytes, not characters: five Chinese characters of three UTF-8 bytes each make
  // 15.
  EXPECT_EQ(GetStrategyDescription(79).substr(0, 15), "本策略定位");
  // The list includes the direct neighbours 61, 78 and 80, so a range test in place of exact kinds
  // would be caught.
  for (const int kind : {0, 53, 61, 72, 76, 78, 80}) EXPECT_EQ(GetStrategyDescription(kind), "") << kind;
}

class GlobalSettingsTest : public test::GuiTest {
 protected:
  // The configs are dropped here, in the destructor body, because dir_ is destroyed only after it.
  // Later tests then start without settings read from this directory.
  ~GlobalSettingsTest() override { FreeGlobalConfigs(); }
  test::TempDir dir_{true};
};

TEST_F(GlobalSettingsTest, LoadAndSaveGoThroughTheSettingsStore) {
  dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nAutoShowMessage=0\n[Color]\nTitleColor_ZXG=255\n");
  // Dropping the configs after writing the file makes the load read this text and not settings
  // held from before.
  FreeGlobalConfigs();
  LoadSettings();
  EXPECT_FALSE(GlobalSettings().auto_connect);
  // The file has no key for this flag, so true is the default. The two flags set to 0 in the file
  // show that a stored value wins over it.
  EXPECT_TRUE(GlobalSettings().auto_open_web_page);
  EXPECT_FALSE(GlobalSettings().auto_show_message);
  EXPECT_EQ(GlobalIndicatorParams().TitleColor_ZXG, 255u);

  // All three values are changed from what was loaded, so finding them in the file proves that the
  // save wrote them.
  MutableGlobalSettings().auto_open_web_page = false;
  MutableGlobalSettings().auto_connect = true;
  GlobalIndicatorParams().TitleColor_ZXG = 0x123456;
  ASSERT_TRUE(SaveSettings());
  // The file is read back through a separate TIniFile. The fallback 9 is neither 0 nor 1, so a
  // missing key cannot pass for a saved flag.
  TIniFile ini(dir_.Sub("QaStock.ini"));
  EXPECT_EQ(ini.ReadInteger("Setting", "IsAutoOpenWebPage", 9), 0);
  EXPECT_EQ(ini.ReadInteger("Server", "AutoConnect", 9), 1);
  EXPECT_EQ(ini.ReadInteger("Color", "TitleColor_ZXG", 0), 0x123456);

  // An unwritable file: false, and the program goes on.
  if (::geteuid() != 0) {  // root writes anyway
    // Mode 0500 still lets the directory be read and entered but allows no entry to be created,
    // renamed or removed in it.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
    MutableGlobalSettings().auto_connect = false;
    // This is an EXPECT so that a failure still reaches the chmod below. Without that, the
    // directory would stay closed to the removal of its files.
    EXPECT_FALSE(SaveSettings());
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0);
  }
}

class FeaturesTest : public test::GuiTest {
 protected:
  test::TempDir dir_{true};
};

TEST_F(FeaturesTest, AFeatureNotInstalledAnswersByWhoAsked) {
  for (const TFeature f : {TFeature::kSignalIndicators, TFeature::kStockSearch, TFeature::kResultWindows,
                           TFeature::kWebServices}) {
    EXPECT_FALSE(FeatureInstalled(f)) << FeatureName(f);
  }
  InitProgramLog();
  // The same missing feature is asked for twice. A user's request gives one message box and a log
  // line, an automatic one gives neither, and the action runs in neither case.
  struct Case {
    TFeatureCaller caller;
    size_t boxes;
    bool logged;
  } cases[] = {{TFeatureCaller::kUser, 1, true}, {TFeatureCaller::kAutomatic, 0, false}};
  for (const Case& c : cases) {
    // Deleting the log gives each case a file of its own. Otherwise the line from the user case
    // would still be found in the automatic case.
    DeleteFileAt(ProgramLogPath());
    DialogScript script;
    script.AnswerBox(kIdOk);
    bool ran = false;
    EXPECT_FALSE(RunFeature(TFeature::kStockSearch, "均线搜索", c.caller, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    // This must be an ASSERT, since the lines below index the first entry.
    ASSERT_EQ(script.Log().size(), c.boxes);
    if (c.boxes == 1) {
      EXPECT_EQ(script.Log()[0].caption, kProgramTitle);
      EXPECT_EQ(script.Log()[0].text, "该功能暂未提供：均线搜索");
    }
    // The read result is dropped because the log was deleted above and may not exist when nothing
    // was logged.
    std::string log;
    (void)ReadWholeFile(ProgramLogPath(), log);
    EXPECT_EQ(log.find("该功能暂未提供：均线搜索") != std::string::npos, c.logged);
  }
}

}  // namespace
}  // namespace qa::app

namespace qa::app {
namespace {

TEST(MarketKindTest, GroupsOfStocksAndCodes) {
  TStockManager& m = GetStockManager();
  // The stock manager is shared by the whole program, so the list is emptied before and after. A
  // leftover stock could turn a "not held" case into a held one.
  m.ClearStocks();
  TStock* hk = m.AddOrUpdate("hk00700", "腾讯", 4);
  TStock* us = m.AddOrUpdate("usAAPL", "苹果", 5);
  TStock* qq = m.AddOrUpdate("QQDJI", "道琼斯", 6);
  ASSERT_TRUE(hk && us && qq);
  us->SetListFlags(0x02);  // a US stock carrying the global-index flag
  (void)m.AddStockByCode(600000, "浦发银行", 0);
  (void)m.AddStockByCode(80830001, "北交", 3);
  (void)m.AddStockByCode(77000700, "港股", 0);
  // The bit positions 4, 5 and 6 equal the third argument given to AddOrUpdate above. 77000700 was
  // added with 0 and still passes on bit 4, so its group does not follow from that argument.
  constexpr uint32_t kBj = 1u << 3, kHk = 1u << 4, kUs = 1u << 5, kQq = 1u << 6;
  struct Case {
    const char* code;
    uint32_t groups;
    bool passes;
  } cases[] = {
      {"hk00700", kHk, true},         {"hk00700", kUs, false},
      {"usAAPL", kUs, false},         {"usAAPL", kUs | kQq, true},  // both bits needed
      {"QQDJI", kQq, true},           {"600000", kBj | kHk | kUs | kQq | 1u, false},
      {"80830001", kBj, true},        {"80830001", kHk, false},
      {"77000700", kHk, true},        {"sh999999", 0, true},  // not held: passes
      {"HK00700", kHk, true},
  };
  for (const Case& c : cases) EXPECT_EQ(StockCodeMatchesKind(c.code, c.groups), c.passes) << c.code << ' ' << c.groups;
  m.ClearStocks();
}

TEST(FindInSortedListTest, HalvingSearchOnTheSecondField) {
  struct R {
    int32_t first, second;
  };
  // The first field is 9 throughout, so a search that ignored the key function could not find the
  // right index.
  const R list[] = {{9, 1}, {9, 3}, {9, 5}, {9, 7}};
  auto key = [](const R& r) { return r.second; };
  // The keys 1, 3, 5 and 7 should give the indexes 0 to 3, which covers both ends of the list.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FindInSortedList<R>(list, 2 * i + 1, key), i);
  // 0 lies below the first key, 2 in a gap and 8 above the last, the three ways a halving search
  // can miss.
  for (const int32_t missing : {0, 2, 8}) EXPECT_EQ(FindInSortedList<R>(list, missing, key), -1);
  EXPECT_EQ(FindInSortedList<R>(std::span<const R>(), 1, key), -1);
}

}  // namespace
}  // namespace qa::app
