/*
 * Runs the command line inside the test process and checks its exit status, standard output and
 * error text without a server. The listing is tested against a hand-written stock file and against
 * a generated market, whose file must also equal the one made by the demo command. The last test
 * goes through failures and usage errors. Each test works in its own temporary home folder, so
 * whatever list a test needs it has to write before the run.
 */
#include "tools/qa-cli/Cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StockListRecords.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

class QaCliTest : public ::testing::Test {
 protected:
  test::TempDir dir_{true};  // restores the program folder that RunCli sets
};

// `list` prints every stock of "StockCode.dat" in list order: code, UTF-8
// name decoded from GBK, and the initials (all variants for polyphones).
TEST_F(QaCliTest, ListPrintsEveryStockWithNameAndInitials) {
  std::string bytes;
  ByteWriter w(bytes);
  // 600000 is written first but expected last, so output that merely echoed the file order would
  // fail.
  RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
  RStockCodeRecord::Make(1, "000001", "平安银行").EncodeTo(w);
  RStockCodeRecord::Make(2, "000002", "重庆长安").EncodeTo(w);
  dir_.Write("StockCode.dat", bytes);
  // Four Chinese characters take two bytes each in GBK, hence 8 bytes; in UTF-8 they would take
  // 12.
  ASSERT_EQ(bytes.substr(12, 8), Utf8ToGbk("浦发银行"));  // the name is stored in GBK

  const CliRun r = RunArgs({"--home", dir_.path(), "list"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
  // 行 can be read as H or X, which gives two variants. In 重庆长安 both 重 (C or Z) and 长 (Z or C)
  // vary, so 2 x 2 = 4 variants are expected, the first character changing fastest.
  const std::vector<std::string> want = {"000001\t平安银行\tPAYH,PAYX", "000002\t重庆长安\tCQZA,ZQZA,CQCA,ZQCA",
                                         "600000\t浦发银行\tPFYH,PFYX"};
  EXPECT_EQ(Lines(r.out), want);
}

// A generated market and `make-demo` give the same listing, one line per stock.
TEST_F(QaCliTest, MakeDemoWritesTheSampleListThatListPrints) {
  const test::SyntheticMarket market(120, 5);
  ASSERT_EQ(market.WriteStockCodeFile(dir_.path()), dir_.Sub("StockCode.dat"));
  // Uses the --home=FOLDER form, while the other runs pass the folder as a separate argument; both
  // must work.
  const CliRun from_market = RunArgs({"--home=" + dir_.path(), "list"});
  ASSERT_EQ(from_market.status, kExitOk) << from_market.err;
  const std::vector<std::string> lines = Lines(from_market.out);
  ASSERT_EQ(lines.size(), market.Stocks().size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const TSampleStock& s = market.Stocks()[i];
    // rfind from position 0 is a prefix test: code and name are compared, the initials after the
    // second tab are not.
    ASSERT_EQ(lines[i].rfind(s.code_text + "\t" + s.name + "\t", 0), 0u) << lines[i];
  }

  test::TempDir other;
  const CliRun made = RunArgs({"--home", other.path(), "make-demo", "120", "5"});
  ASSERT_EQ(made.status, kExitOk) << made.err;
  // Byte equality holds only while the generator is deterministic and the command passes on the
  // same count 120 and seed 5.
  EXPECT_EQ(other.Read("StockCode.dat"), dir_.Read("StockCode.dat"));
}

TEST_F(QaCliTest, ErrorsAndUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err_part;
  };
  const std::string home = dir_.path();
  // The first row relies on no other row creating a stock list in this folder. "12x" and "-3" are
  // not accepted as counts and give a usage error, while 99999999 is a valid number above the
  // limit and gives a plain failure.
  const Case cases[] = {
      {{"--home", home, "list"}, kExitFailure, "cannot read the stock list"},  // no StockCode.dat
      {{"--home", home, "frobnicate"}, kExitUsage, "unknown command frobnicate"},
      {{}, kExitUsage, "usage: qa-cli"},
      {{"--home"}, kExitUsage, "--home needs a folder"},
      {{"--bogus", "list"}, kExitUsage, "unknown option --bogus"},
      {{"--home", home, "list", "extra"}, kExitUsage, "takes no arguments"},
      {{"--home", home, "make-demo"}, kExitUsage, "make-demo N [SEED]"},
      {{"--home", home, "make-demo", "12x"}, kExitUsage, "make-demo N [SEED]"},
      {{"--home", home, "make-demo", "-3"}, kExitUsage, "make-demo N [SEED]"},
      {{"--home", home, "make-demo", "99999999"}, kExitFailure, "at most"},
  };
  for (const Case& c : cases) {
    const CliRun r = RunArgs(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The hidden command stays out of the usage text.
  const CliRun help = RunArgs({"--help"});
  // Asking for help succeeds and prints to standard output; an empty command line gets the usage
  // text as an error.
  EXPECT_EQ(help.status, kExitOk);
  EXPECT_NE(help.out.find("list"), std::string::npos);
  EXPECT_EQ(help.out.find("make-demo"), std::string::npos);
}

}  // namespace
}  // namespace qa::cli
