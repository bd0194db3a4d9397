/*
 * Checks the plate lists, whose entries pair up to five level names with a stock code. A test
 * writes a comma-separated GBK file and loads it, or hands entries to Assign or AddStock, then
 * compares the entries, the dumped tree or the bytes saved. The fixture fills the global stock
 * manager with five known stocks, since names, sorting and lookups are taken from it, and a
 * temporary folder stands in as the program folder. Server data goes through the global plate
 * manager, which keeps its version number in the ini file and the plates in their own file.
 */
#include "core/StockPlate.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class StockPlateTest : public ::testing::Test {
 protected:
  // The stock manager is shared by the whole process, so it is emptied before the five stocks go
  // in. The two hk stocks have numeric code 0, which the ordering test needs.
  StockPlateTest() {
    TStockManager& m = GetStockManager();
    m.ClearStocks();
    m.AddOrUpdate("600000", "浦发银行", 0);
    m.AddOrUpdate("000001", "平安银行", 0);
    m.AddOrUpdate("300750", "宁德时代", 0);
    m.AddOrUpdate("hk00700", "腾讯控股", 4);
    m.AddOrUpdate("hk09988", "阿里巴巴", 4);
  }
  // Freeing the plate manager makes the next test start from a new one with no plates or version
  // left over.
  ~StockPlateTest() override {
    GetStockManager().ClearStocks();
    FreeStockPlateManager();
  }

  std::string LogText() const { return dir_.Read(ExtractFileName(ProgramLogPath())); }
  // "name[codes]{children}" of a subtree, for whole-tree comparisons.
  static std::string Dump(const TCustomItemNode& node) {
    std::string s = node.Name();
    // A node without a code list prints no brackets, while one holding an empty code prints "[;]",
    // so the dump tells the two apart.
    if (node.Strings() != nullptr) {
      s += '[';
      for (const std::string& c : *node.Strings()) s += c + ';';
      s += ']';
    }
    if (node.HasChildren()) {
      s += '{';
      // The space after each child separates siblings and explains the blank before every closing
      // brace in the expected trees.
      for (int i = 0; i < node.ChildrenIfAny()->Count(); ++i) s += Dump(*node.ChildrenIfAny()->GetNode(i)) + ' ';
      s += '}';
    }
    return s;
  }
  static std::vector<std::string> Codes(const TPlateStockList& stocks) {
    std::vector<std::string> out;
    for (const TStock* s : stocks) out.push_back(s->CodeText());
    return out;
  }

  // As a member it is built before the constructor body and destroyed after the destructor body,
  // so the managers are cleared while the folder is still there.
  test::TempDir dir_{/*as_program_dir=*/true};
};

// The tree a file builds, case by case (mends included).
TEST_F(StockPlateTest, TreeOfFileLines) {
  struct Case {
    const char* name;
    const char* file;
    const char* tree;
  };
  // Fields one to five are levels, the sixth is the code and later ones are dropped. In "A,,C,,,1"
  // the empty second level does not descend, so C hangs directly under A and the line "A,C,,,,2"
  // adds its code to that same node: "C[1;2;]". An empty first level does make a node, and
  // ",B,,,,2" puts B below it, apart from the B at level one.
  const Case cases[] = {
      {"level 1 and code", "自选,,,,,600000\r\n", "{自选[600000;] }"},
      {"no commas", "自选\r\n", "{自选[;] }"},
      {"joined names stay apart", "AB,C,,,,1\r\nA,BC,,,,2\r\n", "{AB{C[1;] } A{BC[2;] } }"},
      {"empty level keeps the node above", "A,,C,,,1\r\nA,C,,,,2\r\n", "{A{C[1;2;] } }"},
      {"empty level 1: one unnamed node", ",,,,,1\r\n,B,,,,2\r\nB,,,,,3\r\n", "{[1;]{B[2;] } B[3;] }"},
      {"five levels and more commas", "a,b,c,d,e,7,x\r\n", "{a{b{c{d{e[7;] } } } } }"},
      {"bare LF and GBK", "行业,银行\n", "{行业{银行[;] } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReplaceFileAtomic(ProgramPath("MyKS.dat"), Utf8ToGbk(c.file)));
    // A new plate for each case keeps entries of the case before out of the tree; its default file
    // name is the one just written.
    TUserStockPlate plate;
    ASSERT_TRUE(plate.Load());
    EXPECT_EQ(Dump(plate.Root()), c.tree);
  }
}

// Loading swaps a level name that is a known code for the stock's name, and saving writes the name
// shown. The file therefore changes although no entry was edited.
TEST_F(StockPlateTest, LoadShowsStockNamesAndSaveStoresThem) {
  ASSERT_TRUE(ReplaceFileAtomic(ProgramPath("MyKS.dat"), std::string_view("600000,x,,,,600000\r\n")));
  TUserStockPlate plate;
  ASSERT_TRUE(plate.Load());
  EXPECT_EQ(plate.Entries()[0].levels[0], "浦发银行");
  EXPECT_EQ(plate.Entries()[0].code, "600000");  // the code stays a code
  ASSERT_TRUE(plate.Save());
  EXPECT_EQ(dir_.Read("MyKS.dat"), Utf8ToGbk("浦发银行,x,,,,600000\r\n"));
  // A missing file leaves the entries; an empty one reads as no line.
  plate.SetFileName(dir_.Sub("none.dat"));
  EXPECT_FALSE(plate.Load());
  EXPECT_EQ(plate.Count(), 1);
}

TEST_F(StockPlateTest, UserEdits) {
  TUserStockPlate p;
  EXPECT_TRUE(p.AddStock("自选", "600000", false));
  EXPECT_FALSE(p.AddStock("自选", "600000", false));
  EXPECT_EQ(p.Count(), 1);
  // Names that cannot be stored are refused where they enter.
  EXPECT_FALSE(p.AddStock("a,b", "600000", false));
  EXPECT_FALSE(p.AddStock("自选", "6000\n00", false));
  EXPECT_FALSE(p.AddStocks("x,y", std::vector<std::string>{"1"}, false));
  EXPECT_FALSE(p.AddStocks("x", {}, false));
  TStockKindInfos bad(1);
  bad[0].levels[2] = "c,d";
  // One bad level refuses the whole list, and the entry from before stays, as the count of 1
  // shows.
  EXPECT_FALSE(p.Assign(bad));
  EXPECT_EQ(p.Count(), 1);

  // DeletePlate of the first, third and last entries keeps the others in order.
  TStockKindInfos e(6);
  // X stands at 0, 2 and 5, so codes 1, 3 and 4 remain, and the second delete finds nothing and
  // returns false.
  const char* plates[] = {"X", "A", "X", "B", "C", "X"};
  for (size_t i = 0; i < e.size(); ++i) {
    e[i].levels[0] = plates[i];
    e[i].code = std::to_string(i);
  }
  ASSERT_TRUE(p.Assign(e));
  EXPECT_TRUE(p.DeletePlate("X", true));
  EXPECT_FALSE(p.DeletePlate("X", true));
  ASSERT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Entries()[0].code + p.Entries()[1].code + p.Entries()[2].code, "134");

  struct Move {
    int from, to;
    bool ok;
    const char* order;
  };
  // The target is the index the entry has after the move: taking A from 0 to 2 gives BCAD, and D
  // from 3 to 1 gives ADBC. Indexes 4 and -1 lie outside the four entries and leave the order
  // alone.
  const Move moves[] = {{0, 2, true, "BCAD"}, {3, 1, true, "ADBC"}, {0, 4, false, "ABCD"}, {-1, 0, false, "ABCD"}};
  for (const Move& m : moves) {
    TStockKindInfos four(4);
    for (int i = 0; i < 4; ++i) four[static_cast<size_t>(i)].code = std::string(1, static_cast<char>('A' + i));
    ASSERT_TRUE(p.Assign(four));
    EXPECT_EQ(p.MoveEntry(m.from, m.to, false), m.ok);
    std::string order;
    for (const auto& x : p.Entries()) order += x.code;
    EXPECT_EQ(order, m.order);
  }
  // The list is still ABCD from the refused last move; the final argument names the stock that D
  // is put in front of. Removing the absent Q afterwards changes nothing.
  ASSERT_TRUE(p.MoveStock("", "D", false, "A"));
  EXPECT_EQ(p.Entries()[0].code, "D");
  p.RemoveStock("", "D", false);
  p.RemoveStock("", "Q", false);
  EXPECT_EQ(p.Count(), 3);

  std::vector<std::string> names;
  // Names are compared without regard to case and keep their first spelling and place, so "a"
  // joins "A" and the second "b" is dropped.
  ASSERT_TRUE(p.Assign({{{"b"}, "1"}, {{"A"}, "2"}, {{"a"}, "3"}, {{"b"}, "4"}}));
  p.GetPlateNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "A"}));
}

TEST_F(StockPlateTest, SaveReportsFailureInsteadOfThrowing) {
  TUserStockPlate p;
  // A plain file stands where the path needs a folder, so the save must fail.
  ASSERT_TRUE(ReplaceFileAtomic(dir_.Sub("plain"), std::string_view("x")));
  p.SetFileName(dir_.Sub("plain/MyKS.dat"));
  EXPECT_TRUE(p.AddStock("自选", "600000", true));  // the edit stands, the save fails
  EXPECT_FALSE(p.Save());
  EXPECT_NE(LogText().find("板块文件保存错误"), std::string::npos);
}

TEST_F(StockPlateTest, NotificationsRebuildTheTreeOnlyWhenSaved) {
  TUserStockPlate p;
  int updates = 0;
  TObserver view(&p);
  view.on_update_ = [&](TObserver*) { ++updates; };
  // An unsaved edit changes the entries but neither notifies nor touches the tree. The saved edit
  // after it brings both stocks into the tree at once.
  p.AddStock("自选", "600000", false);
  EXPECT_EQ(updates, 0);
  EXPECT_FALSE(p.Root().HasChildren());
  p.AddStock("自选", "000001", true);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Dump(p.Root()), "{自选[600000;000001;] }");
}

TEST_F(StockPlateTest, GetStocksListsEachStockOnceByCode) {
  TUserStockPlate p;
  ASSERT_TRUE(p.Assign({{{"A"}, "600000"},
                        {{"A"}, "000001"},
                        {{"B"}, "600000"},
                        {{"B"}, "999999"},  // unknown: skipped
                        {{"B"}, "hk09988"},
                        {{"B"}, "HK00700"},
                        {{"C", "D"}, "300750"}}));
  TPlateStockList out;
  // "a" finds plate A. 600000 is in both plates but listed once, and "HK00700" finds the stock
  // stored as "hk00700".
  p.GetStocks(std::vector<std::string>{"a", "B"}, out);
  // Other-market stocks share code 0: both stay, ordered by code text.
  EXPECT_EQ(Codes(out), (std::vector<std::string>{"hk00700", "hk09988", "000001", "600000"}));
  // The list still holds four stocks here, so the empty result also shows that each call clears it
  // first.
  p.GetStocks(std::vector<std::string>{"C"}, out);  // an inner node selects nothing
  EXPECT_TRUE(out.empty());
  p.GetStocks(std::vector<std::string>{"D"}, out);
  EXPECT_EQ(Codes(out), (std::vector<std::string>{"300750"}));
  p.GetStocks({}, out);
  EXPECT_TRUE(out.empty());

  TBaseStockPlate base;
  base.GetStocks(std::vector<std::string>{"上海A股", "创业板", "不是板块"}, out);
  EXPECT_EQ(Codes(out), (std::vector<std::string>{"300750", "600000"}));  // manager order
  base.GetStocks(std::vector<std::string>{"不是板块", "无"}, out);
  EXPECT_TRUE(out.empty());
}

std::string ServerRecord(std::initializer_list<std::string_view> names, std::string_view code) {
  // The record starts as all zero bytes, so short names and codes are zero-padded. At most five
  // names fit, because the code field begins right after the fifth.
  std::string r(kKindDataBufferSize, '\0');
  size_t i = 0;
  for (std::string_view n : names) {
    const std::string g = Utf8ToGbk(n);
    // The cut counts bytes, not characters, so it can fall inside a two-byte GBK character.
    std::memcpy(&r[i * kPlateNameWidth], g.data(), std::min(g.size(), kPlateNameWidth));
    ++i;
  }
  std::memcpy(&r[5 * kPlateNameWidth], code.data(), std::min(code.size(), kPlateCodeWidth));
  return r;
}

TEST_F(StockPlateTest, ServerPlatesReplaceTheSystemPlatesOnlyWhenNewer) {
  TIniFile ini(ProgramPath("QaStock.ini"));
  ini.WriteInteger("Setting", "KindVersion", 9);
  TStockPlateManager& m = GetStockPlateManager();
  // An empty "SysKS.dat" at start-up: version 0 whatever the settings hold.
  ASSERT_TRUE(ReplaceFileAtomic(ProgramPath("SysKS.dat"), std::string_view()));
  m.LoadAtStartup(ini);
  EXPECT_EQ(m.KindVersion(), 0);

  // Five GBK names of 10 bytes: "一二三四五六" is 12 bytes, cut to five
  // characters; a name ending in half a character loses the half.
  std::string half = ServerRecord({"行业", "abc一二三"}, "600000");
  // "abc一二三" takes 3 + 6 = 9 bytes, so index 9 is the last byte of the second name field.
  half[kPlateNameWidth + 9] = '\xD2';  // a lead byte without its trail byte
  // Four whole records and a short rest go in. The rest is too short for a record and is ignored,
  // which with the comma record leaves three entries.
  const std::string body = ServerRecord({"行业", "一二三四五六"}, "600000") + half +
                           ServerRecord({"行,业"}, "1") + ServerRecord({"概念", "600000"}, "000001") + "tail";
  ASSERT_TRUE(m.ApplyServerPlates(10, AsBytes(body), ini));
  EXPECT_EQ(m.KindVersion(), 10);
  // A second ini object reads the version back, so it must have reached the file and not just the
  // object passed in.
  EXPECT_EQ(TIniFile(ProgramPath("QaStock.ini")).ReadInteger("Setting", "KindVersion", 0), 10);
  const TStockKindInfos& e = m.SysPlates().Entries();
  ASSERT_EQ(e.size(), 3u);  // the comma record is skipped
  EXPECT_EQ(e[0].levels[1], "一二三四五");
  EXPECT_EQ(e[1].levels[1], "abc一二三");
  EXPECT_EQ(e[2].levels[1], "浦发银行");  // a level named by a code shows the stock
  EXPECT_EQ(m.SysPlates().GetIndustryName(600000, "-"), "abc一二三");  // the later entry wins
  // Stock 1 is listed only under "概念", which is not the industry plate, so the fallback comes
  // back.
  EXPECT_EQ(m.SysPlates().GetIndustryName(1, "-"), "-");
  const std::string stored = dir_.Read("SysKS.dat");

  // A version that is not newer changes nothing.
  EXPECT_FALSE(m.ApplyServerPlates(10, AsBytes(ServerRecord({"x"}, "1")), ini));
  EXPECT_EQ(dir_.Read("SysKS.dat"), stored);
  // Start-up with a filled file reads the stored version.
  FreeStockPlateManager();
  GetStockPlateManager().LoadAtStartup(TIniFile(ProgramPath("QaStock.ini")));
  EXPECT_EQ(GetStockPlateManager().KindVersion(), 10);
  EXPECT_EQ(GetStockPlateManager().SysPlates().Count(), 3);
}

TEST_F(StockPlateTest, IndustryMap) {
  TSysStockPlate sys;
  // Only entries below "行业" with a further name and a numeric code count, and the deepest filled
  // level is the industry, so "金融", "", "证券" gives "证券". The code "abc", the other plate and the
  // bare "行业" add nothing, which leaves two.
  ASSERT_TRUE(sys.Assign({{{"行业", "银行"}, "600000"},
                          {{"行业", "金融", "", "证券"}, "000001"},
                          {{"行业", "银行"}, "abc"},
                          {{"概念", "银行"}, "300750"},
                          {{"行业"}, "300750"}}));
  EXPECT_EQ(sys.GetIndustryName(600000, ""), "银行");
  EXPECT_EQ(sys.GetIndustryName(1, ""), "证券");
  EXPECT_EQ(sys.GetIndustryName(300750, "无"), "无");
  EXPECT_EQ(sys.IndustryMap().Map().Count(), 2);
}

}  // namespace
}  // namespace qa
