// qa-cli plates and feature-file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StockListRecords.h"
#include "core/StockPlate.h"
#include "core/files/FeatureFiles.h"
#include "platform/Coding.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Runs two qa-cli commands through RunArgs against a temporary home folder and compares their exit
// status and printed text. Each test first writes the data files a command reads, then runs it
// with --home pointing at that folder. The destructor frees the stock plate manager so that plates
// loaded in one test don't carry over to the next. Its body runs before dir_ is destroyed, so the
// folder still exists at that point.
class QaCliFeatureTest : public ::testing::Test {
 protected:
  ~QaCliFeatureTest() override { FreeStockPlateManager(); }
  test::TempDir dir_{true};
};

TEST_F(QaCliFeatureTest, PlatesPrintsTheTreesAndTheNamedPlatesStocks) {
  std::string bytes;
  ByteWriter w(bytes);
  RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
  RStockCodeRecord::Make(1, "000001", "平安银行").EncodeTo(w);
  RStockCodeRecord::Make(300750, "300750", "宁德时代").EncodeTo(w);
  dir_.Write("StockCode.dat", bytes);
  // Rows that share their first two fields fall under one node: the two 银行 rows print as "银行 (2)",
  // while all three rows count as "3 entries". In MyKS.dat the second field is empty, so the count
  // goes on the top-level name itself.
  dir_.Write("SysKS.dat", Utf8ToGbk("行业,银行,,,,600000\r\n行业,银行,,,,000001\r\n概念,电池,,,,300750\r\n"));
  dir_.Write("MyKS.dat", Utf8ToGbk("自选,,,,,600000\r\n"));
  dir_.Write("QaStock.ini", "[Setting]\nKindVersion=4\n");

  CliRun r = RunArgs({"--home", dir_.path(), "plates"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> tree = {"plates SysKS.dat 3 entries, version 4",
                                         "  行业",
                                         "    银行 (2)",
                                         "  概念",
                                         "    电池 (1)",
                                         "plates MyKS.dat 1 entries",
                                         "  自选 (1)"};
  EXPECT_EQ(Lines(r.out), tree);
  // `list` reads the text code list after "StockCode.dat".
  dir_.Write("MyStockCodeEx.txt", Utf8ToGbk("A股|600036|招商银行|ZSYH|0|\r\n"));
  r = RunArgs({"--home", dir_.path(), "list"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("600036\t招商银行\t"), std::string::npos);

  // 银行 gives 600000 and 000001, and 自选 gives 600000 again, which must be listed once. 创业板 has no
  // row in either plate file, yet 300750 is expected for it. The stocks come out in ascending code
  // order, not in the order StockCode.dat holds them.
  r = RunArgs({"--home", dir_.path(), "plates", "--stocks", "银行,自选,创业板"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::vector<std::string> want = tree;
  for (const char* l : {"stocks 3", "000001\t平安银行", "300750\t宁德时代", "600000\t浦发银行"}) want.push_back(l);
  EXPECT_EQ(Lines(r.out), want);
  EXPECT_EQ(RunArgs({"--home", dir_.path(), "plates", "--bad"}).status, kExitUsage);

  // The system plates' tree with 银行 ticked, as a picture.
  r = RunArgs({"--home", dir_.path(), "plates", "--stocks", "银行", "--png", dir_.Sub("plates.png")});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Lines(r.out).back(), dir_.Sub("plates.png"));
  EXPECT_GT(dir_.Read("plates.png").size(), 1000u);
}

TEST_F(QaCliFeatureTest, FeatureFilePrintsRowsByExtension) {
  const std::vector<RDataRecords_JHJJ> jhjj{{600000, 20240102, 300, 100}};
  ASSERT_TRUE(WriteJhjjFile(dir_.Sub("STK/JHJJL/600000.jhjj"), jhjj));
  ASSERT_TRUE(SaveHldFile(dir_.Sub("a.hld"), std::vector<RDataRecords_HLD>{{20240102, 1, 2, 3}}));
  dir_.Write("MyStockCodeEx.txt", Utf8ToGbk("A股|600000|浦发银行|PFYH|5|Z\r\n"));
  // The row has four fields but the expected line has ten columns, so the rest can't come from the
  // row's text.
  dir_.Write("600000_NLTX_B_C9.znjg", "20240102|93000|1|5\r\n");
  struct Case {
    std::string path;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {dir_.Sub("STK/JHJJL/600000.jhjj"), kExitOk, "600000\t20240102\t300\t100\n"},
      {dir_.Sub("a.hld"), kExitOk, "20240102\t1\t2\t3\n"},
      {dir_.Sub("MyStockCodeEx.txt"), kExitOk, "A股\t600000\t浦发银行\tPFYH\t5\t2\n"},
      {dir_.Sub("600000_NLTX_B_C9.znjg"), kExitOk, "20240102\t93000\t1\t5\t124\t0\t0\t3\t9\t\n"},
      {dir_.Sub("none.jhjj"), kExitFailure, ""},
      {dir_.Sub("a.unknown"), kExitFailure, ""},
  };
  // The last two cases name files that were never written, and both must fail with nothing in the
  // captured output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CliRun r = RunArgs({"--home", dir_.path(), "feature-file", c.path});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
}  // namespace qa::cli
