/*
 * Pins the lookup tables that map stored numbers to codes and display names, for data kinds,
 * signal types, calculation states, boards, markets and smaller lists. Most tests take sample rows
 * and check the number to its text and back, then probe just outside the range. Lookups differ in
 * whether they ignore case and in how they report a miss, with an empty optional or with 0, and
 * the tests hold each table to its own rule. Changing a number or code here would alter the
 * meaning of stored data.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Vocabulary.h"

namespace qa {
namespace {

// Each stored data kind's code and name, both ways; nothing outside -1..79.
TEST(VocabularyTest, DataKindsCoverMinusOneTo79) {
  struct Row {
    int kind;
    std::string_view code;
    std::string_view name;
  };
  const Row rows[] = {
      {-1, "None", "无"},
      {0, "All", "全部"},
      {1, "RX", "日线"},
      {6, "GDDD", "碧波通宝(日)"},
      {45, "YSS_ALL", "云搜索(全部)"},
      {49, "GPDM_RZRQ", "股票代码_融资融券"},
      {70, "JZTJ", "J值区间统计"},
      {79, "JHJJL", "集合竞价量"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_TRUE(IsDataKind(r.kind));
    EXPECT_EQ(DataKindCode(r.kind), r.code);
    EXPECT_EQ(DataKindName(r.kind), r.name);
    EXPECT_EQ(DataKindOfCode(r.code), r.kind);
    EXPECT_EQ(DataKindOfName(r.name), r.kind);
  }
  // Just outside both ends, then the two extremes of a signed byte.
  for (int kind : {-2, 80, 127, -128}) {
    EXPECT_FALSE(IsDataKind(kind));
    EXPECT_EQ(DataKindCode(kind), "");
    EXPECT_EQ(DataKindName(kind), "");
  }
}

TEST(VocabularyTest, DataKindLookupCaseRules) {
  EXPECT_EQ(DataKindOfCode("rx"), 1);
  EXPECT_EQ(DataKindOfCode("none"), -1);  // -1 is a real kind, not "not found"
  EXPECT_EQ(DataKindOfCode("Yss_q1"), 40);
  EXPECT_EQ(DataKindOfCode("RX "), std::nullopt);
  EXPECT_EQ(DataKindOfCode(""), std::nullopt);
  // Names are not trimmed: one trailing blank is enough to miss.
  EXPECT_EQ(DataKindOfName("日线 "), std::nullopt);
}

TEST(VocabularyTest, SignalTypesTable) {
  // The last type closes the table: the numbers are stored in files and frames.
  EXPECT_EQ(SignalTypeCode(stNLTX_Q + 1), "");
  struct Row {
    THLSignalType type;
    int number;
    std::string_view code;
    std::string_view name;
  };
  // A code can't be derived from its enumerator: stYJJB_AQQ_DD has the code CFQ3A, for example.
  // The rows therefore spell out both.
  const Row rows[] = {
      {stHigh, 0, "HIGH", "高点"},
      {stHighLow, 3, "HIGHLOW", "高低点"},
      {stYSS_A, 4, "YSS_A", "云搜索A"},
      {stFXTS, 47, "FXTS", "风险提示"},
      {stHNT, 78, "HNT", "vov"},
      {stFYSS_WPlus, 86, "FYSS_W+", "丰盈搜索W+"},
      {stNGSS_MPlus, 109, "NGSS_M+", "牛根搜索M+"},
      {stBWSS_LZ, 130, "BWSS_LZ", "viza(桦总)"},
      {stYJJB_AQQ_XZTJ, 131, "YJXZ_TJ", "域加级别安全区(修正条件)"},
      {stYJJB_AQQ_DD, 136, "CFQ3A", "域加级别荐股"},
      {stJJZF_NGGZ, 140, "JJZF_N", "激进战法之牛股跟踪器"},
      {stYJJB_GPC_B, 141, "YJGPC_B", "激进股票池"},
      {stYJJB_AQQ_GDXZ, 142, "YJXZ_GD", "域加级别安全区(高点修正)"},
      {stYJJB_AQQ_DDXZ, 143, "YJXZ_DD", "域加级别安全区(低点修正)"},
      {stYJJB_GPC_C, 149, "YJGPC_C", "zud股票池"},
      {stYJJB_GPC_A, 150, "YJGPC_A", "稳健股票池"},
      {stNLTX_Q, 155, "NLTX_Q", "diduQ"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    // Guards the numeric value itself, since inserting an enumerator in the middle would shift all
    // later ones that have no explicit value.
    EXPECT_EQ(static_cast<int>(r.type), r.number);
    EXPECT_EQ(SignalTypeCode(r.type), r.code);
    EXPECT_EQ(SignalTypeName(r.type), r.name);
    EXPECT_EQ(SignalTypeOfCode(r.code), r.type);
    EXPECT_EQ(SignalTypeOfName(r.name), r.type);
  }
  EXPECT_FALSE(IsSignalType(156));
  EXPECT_FALSE(IsSignalType(-1));
  EXPECT_EQ(SignalTypeCode(156), "");
  EXPECT_EQ(SignalTypeName(-1), "");
}

TEST(VocabularyTest, SignalLookupCaseRules) {
  EXPECT_EQ(SignalTypeOfCode("fxts"), stFXTS);
  EXPECT_EQ(SignalTypeOfCode("fyss_w+"), stFYSS_WPlus);
  // Signal names ignore the case of Latin letters, unlike the names of calculation states, where
  // DIDUQ is not found.
  EXPECT_EQ(SignalTypeOfName("DIDUB"), stNLTX_B);
  EXPECT_EQ(SignalTypeOfCode("FXTSX"), std::nullopt);
  EXPECT_EQ(SignalTypeOfCode(""), std::nullopt);
  EXPECT_EQ(SignalTypeOfName("未知信号"), std::nullopt);
}

TEST(VocabularyTest, TablesHaveUniqueCodesAndNames) {
  // Takes the table's two lookup functions and an inclusive range, so one check serves tables that
  // start at -1 and at 0.
  auto check = [](int first, int last, auto code_of, auto name_of) {
    std::set<std::string> codes;
    // Holds views, not copies, so name_of must return text that outlives the loop.
    std::set<std::string_view> names;
    for (int i = first; i <= last; ++i) {
      std::string code(code_of(i));
      // Codes are compared in upper case because their lookups ignore case: two codes differing
      // only in case would make the second unreachable. The cast to unsigned char is needed
      // because toupper is undefined for negative values.
      for (char& c : code) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      EXPECT_FALSE(code.empty()) << i;
      // insert reports false in second when the value is already there, which exposes a duplicate.
      EXPECT_TRUE(codes.insert(code).second) << "code of " << i;
      EXPECT_TRUE(names.insert(name_of(i)).second) << "name of " << i;
    }
  };
  check(kDataKindMin, kDataKindMax, DataKindCode, DataKindName);
  // The range includes its end, so a count is passed less one.
  check(0, kSignalTypeCount - 1, SignalTypeCode, SignalTypeName);
  check(0, kCalcStateKindCount - 1, CalcStateKindCode, CalcStateKindName);
  // Every row round-trips through both lookups, so the first match is the row.
  for (int t = 0; t < kSignalTypeCount; ++t) {
    EXPECT_EQ(SignalTypeOfCode(SignalTypeCode(t)), t);
    EXPECT_EQ(SignalTypeOfName(SignalTypeName(t)), t);
  }
  for (int k = 0; k < kCalcStateKindCount; ++k) {
    EXPECT_EQ(CalcStateKindOfCode(CalcStateKindCode(k)), k);
    EXPECT_EQ(CalcStateKindOfName(CalcStateKindName(k)), k);
  }
}

TEST(VocabularyTest, CalcStateKinds) {
  EXPECT_EQ(CalcStateKindCode(0), "FyStat");
  EXPECT_EQ(CalcStateKindName(0), "方圆统计");
  EXPECT_EQ(CalcStateKindCode(86), "DYWQ_ZQTS_TEST");
  EXPECT_EQ(CalcStateKindName(86), "碧波通宝高低点周期提示(桦总版)");
  // The code is the four-letter text NULL, not an absent value; past the last state the code is
  // empty.
  EXPECT_EQ(CalcStateKindCode(114), "NULL");
  EXPECT_EQ(CalcStateKindName(130), "diduQ");
  EXPECT_EQ(CalcStateKindCode(131), "");
  EXPECT_EQ(CalcStateKindOfCode("fystat"), 0);            // settings keys ignore case
  EXPECT_EQ(CalcStateKindOfName("DIDUQ"), std::nullopt);  // names: case counts
  EXPECT_EQ(CalcStateKindOfName("收盘计算"), 2);
}

// A miss gives 0 here, not an empty optional, and 0 is also the kind named 无. A caller can't tell
// the two apart from the result.
TEST(VocabularyTest, BoardKindNames) {
  EXPECT_EQ(BoardKindName(0), "无");
  EXPECT_EQ(BoardKindName(36), "北京A股");
  EXPECT_EQ(BoardKindName(37), "");
  EXPECT_EQ(BoardKindOfName("上海A股"), 1);
  EXPECT_EQ(BoardKindOfName("科创板CDR"), 20);
  EXPECT_EQ(BoardKindOfName("ETF基金"), 23);
  EXPECT_EQ(BoardKindOfName("上海A股 "), 0);  // trailing blank: not found
  EXPECT_EQ(BoardKindOfName("etf基金"), 0);   // exact text
  EXPECT_EQ(BoardKindOfName(""), 0);
}

TEST(VocabularyTest, BoardKindCodeTests) {
  struct Case {
    int kind;
    int32_t code;
    bool in;
  };
  // Rows sit on both sides of range edges. Kind 1 takes 699999 but not 700000, and kind 7 has a
  // hole: 1000 and 1200 belong to it, 1001 and 1199 don't. Kinds 0, 37 and -1 match no code in
  // these rows.
  const Case cases[] = {
      {1, 600000, true},    {1, 699999, true},    {1, 700000, false},    {5, 8999, false},
      {5, 9000, true},      {5, 199999, true},    {7, 1000, true},       {7, 1001, false},
      {7, 1199, false},     {7, 1200, true},      {7, 300001, true},     {7, 0, false},
      {13, 2001, false},    {14, 600519, true},   {14, 1, true},         {14, 900001, false},
      {15, 900001, true},   {15, 200001, true},   {16, 490001, true},    {16, 399001, true},
      {16, 880005, true},   {16, 80899001, true}, {16, 395001, false},   {16, 79000001, false},
      {21, 110000, false},  {21, 110001, true},   {21, 120000, false},   {23, 510500, true},
      {23, 514000, false},  {23, 159001, true},   {24, 80899001, true},  {36, 80899001, false},
      {36, 80430001, true}, {36, 80900000, true}, {27, 79000000, false}, {27, 79000001, true},
      {35, 50000001, true}, {0, 600000, false},   {37, 600000, false},   {-1, 600000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCodeInBoardKind(c.kind, c.code), c.in) << c.kind << " " << c.code;
  }
}

TEST(VocabularyTest, BoardKindSets) {
  BoardKindSet set;
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_FALSE(IsCodeInBoardKinds(set, 600000));  // the empty set matches nothing
  // A code belongs to the set when at least one included kind accepts it: 200001 comes in through
  // kind 8 and 300750 through kind 22.
  set.Include(8);
  set.Include(22);
  EXPECT_TRUE(IsCodeInBoardKinds(set, 200001));
  EXPECT_TRUE(IsCodeInBoardKinds(set, 300750));
  EXPECT_FALSE(IsCodeInBoardKinds(set, 600000));
  set.Include(13);  // a kind without a test adds nothing
  EXPECT_FALSE(IsCodeInBoardKinds(set, 2001));
  // Five bytes give 40 bits, enough for kinds 0 to 36; that also makes 40 the first number outside
  // the set.
  EXPECT_EQ(set.Bytes().size(), 5u);
  // Kind k is bit k % 8 of byte k / 8: 8 is bit 0 of byte 1, and 13 is bit 5 of the same byte,
  // 0x20.
  EXPECT_EQ(set.Bytes()[1], 0x01 | 0x20);  // bits 8 and 13
  // 22 is 2 * 8 + 6, so bit 6 of byte 2.
  EXPECT_EQ(set.Bytes()[2], 0x40);         // bit 22
  set.Include(40);                         // outside the set: ignored
  set.Include(-1);
  EXPECT_FALSE(set.Contains(40));
  set.Exclude(8);
  EXPECT_FALSE(set.Contains(8));
}

TEST(VocabularyTest, MarketGroupsAndOtherBoards) {
  const std::string_view groups[] = {"SH_SZ", "KCB", "CYB", "BJ", "HK", "USA", "QQ"};
  // The bound comes from the library's count, so a group added there needs an entry in groups too,
  // or this loop reads past the array.
  for (int g = 0; g < kMarketGroupCount; ++g) {
    EXPECT_EQ(MarketGroupCode(g), groups[g]);
    EXPECT_EQ(MarketGroupOfCode(groups[g]), g);
  }
  EXPECT_EQ(MarketGroupOfCode("usa"), 5);
  EXPECT_EQ(MarketGroupOfCode("US"), std::nullopt);
  EXPECT_EQ(MarketGroupCode(7), "");

  EXPECT_EQ(OtherBoardCode(0), "");
  EXPECT_EQ(OtherBoardName(0), "未知");
  EXPECT_EQ(OtherBoardCode(11), "QT");
  EXPECT_EQ(OtherBoardName(1), "纽约证券交易所上市");
  // The text may be a code or a name, and codes match in either case.
  EXPECT_EQ(OtherBoardOfText("nasdaq"), 2);
  EXPECT_EQ(OtherBoardOfText("美洲指数"), 9);
  EXPECT_EQ(OtherBoardOfText("cyb"), 6);
  // Board 0 has an empty code, yet empty text must not find it.
  EXPECT_EQ(OtherBoardOfText(""), std::nullopt);
  EXPECT_EQ(OtherBoardOfText("LSE"), std::nullopt);
  EXPECT_EQ(OtherBoardName(12), "");
}

TEST(VocabularyTest, SmallTables) {
  // These tables are plain arrays read by position, so inserting an entry would move every later
  // one: Z10 sits at 9 and W10 at 19.
  EXPECT_EQ(kMeridianLineCodes[9], "Z10");
  EXPECT_EQ(kMeridianLineCodes[19], "W10");
  EXPECT_EQ(kMeridianLineCodes[22], "C");
  EXPECT_EQ(kSignalLevelNames[10], "激进");
  EXPECT_EQ(kSyncSettingGroupCodes[5], "Whitelist");
  EXPECT_EQ(kSyncSettingGroupCodes[6], "Blacklist");
  EXPECT_EQ(kStockEvents[6].name, "股票龙虎榜");
  EXPECT_EQ(kStockEvents[6].code, "榜");
  EXPECT_EQ(kPopularityPeriods[3].code, "MIN120");
  EXPECT_EQ(kRiseFallRanges[0], "沪深 涨停");
  EXPECT_EQ(kCodeListFlags[0], "");
  EXPECT_EQ(kStockPoolKinds[4], "YJJB_GPC_C");
  EXPECT_EQ(TSignalTypes_SSXH{stmYUAN}.front(), 2);
}

TEST(VocabularyTest, DateRangesMatchCodeOrName) {
  EXPECT_EQ(DateRangeOfText("1y"), 3);
  // Same range as 1y above, so the y in these codes counts months, not years.
  EXPECT_EQ(DateRangeOfText("1个月内"), 3);
  EXPECT_EQ(DateRangeOfText("bn"), 6);
  // Range 0 is a real result; a miss is the empty optional, as for 2Y.
  EXPECT_EQ(DateRangeOfText("RQ"), 0);
  EXPECT_EQ(DateRangeOfText("2Y"), std::nullopt);
}

TEST(VocabularyTest, FormationNames) {
  EXPECT_EQ(FormationName(31), "初赢阵");
  // The second argument asks for the short form, which drops the final 阵. Negative numbers are
  // valid here, while 0 and 37 have no name.
  EXPECT_EQ(FormationName(31, true), "初赢");
  EXPECT_EQ(FormationName(-32), "风险阵");
  EXPECT_EQ(FormationName(-32, true), "风险");
  EXPECT_EQ(FormationName(0), "");
  EXPECT_EQ(FormationName(37, true), "");
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

// The strategy-pool keys of the branded-indicator kinds: each kind its own
// key, every other kind 0.
TEST(VocabularyTest, StrategyKeysOfTheBrandedIndicatorKinds) {
  const std::pair<int, int> keys[] = {{54, 1},  {55, 3},  {56, 10}, {57, 4},  {58, 12}, {59, 9},  {60, 7},
                                      {62, 2},  {63, 13}, {64, 8},  {65, 5},  {66, 11}, {67, 21}, {68, 14},
                                      {69, 15}, {70, 16}, {71, 17}, {73, 20}, {74, 19}, {75, 18}, {77, 22},
                                      {79, 23}, {128, 24}, {129, 25}};
  // Two kinds sharing a key would mix their entries, so each key may be inserted only once.
  std::set<int> seen;
  for (const auto& [type, key] : keys) {
    EXPECT_EQ(GetCLGPCStrategyKey(type), key) << type;
    EXPECT_TRUE(seen.insert(key).second) << key;
  }
  // Sweeps from just below zero to just past the range of a byte, so a kind outside the list that
  // picks up a key by accident is caught.
  for (int type = -1; type <= 256; ++type) {
    bool listed = false;
    for (const auto& k : keys) listed = listed || k.first == type;
    if (!listed) {
      // 0 means no key, which works because the listed keys start at 1.
      EXPECT_EQ(GetCLGPCStrategyKey(type), 0) << type;
    }
  }
}

}  // namespace
}  // namespace qa
