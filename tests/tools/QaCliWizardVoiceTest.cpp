// `qa-cli wizard TEXT` and `qa-cli voice CODE [NAME...]` over a program
// folder with a stock list, the newest whole-market files and voice files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StockListRecords.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Coding.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Gives each test its own program folder with a list of four stocks, which the wizard searches and
// the voice command checks its code against.
class QaCliWizardVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string list;
    ByteWriter w(list);
    RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
    RStockCodeRecord::Make(601318, "601318", "中国平安").EncodeTo(w);
    RStockCodeRecord::Make(300666, "300666", "江丰电子").EncodeTo(w);
    // The number 1 loses the leading zeros, so the six-digit text is passed beside it.
    RStockCodeRecord::Make(1, "000001", "平安银行").EncodeTo(w);
    dir_.Write("StockCode.dat", list);
  }
  test::TempDir dir_{true};
};

// Expects matches anywhere in a code or in the pinyin initials: "6" finds 300666, and "PA" finds
// 中国平安 (ZGPA) as well as 平安银行 (PAYH). Stocks come in ascending code order, not in the order of the
// file. A text without matches still ends with status 0.
TEST_F(QaCliWizardVoiceTest, WizardPrintsCommandsThenStocks) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"6",
       {"6  科创板", "60 沪深A涨幅排名", "61 沪A涨幅排名", "62 沪B涨幅排名", "63 深A涨幅排名", "64 深B涨幅排名",
        "300666 江丰电子", "600000 浦发银行", "601318 中国平安"}},
      {"X1", {}},
      {"PA", {"000001 平安银行", "601318 中国平安"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CliRun r = RunArgs({"--home", dir_.path(), "wizard", c.text});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(Lines(r.out), c.lines);
  }
  // Leaving out the text is a usage error, unlike a text that finds nothing.
  EXPECT_EQ(RunArgs({"--home", dir_.path(), "wizard"}).status, kExitUsage);
}

// Only 600000 gets day records, in both newest files. Its expected output starts with ZxBuy.wav,
// and the names given add one more sound: with 低点 next to 机会提示, tishi.wav takes the place of
// jihuitishi.wav.
TEST_F(QaCliWizardVoiceTest, VoicePrintsTheFilesTheSoundPlayerGot) {
  for (const char* name : {"ZxBuy.wav", "yujia3.wav", "tishi.wav", "jihuitishi.wav"}) {
    dir_.Write(std::string("Voice/") + name, "RIFF");
  }
  RDataRecords_STK_ORG_K org{};
  org.code = 600000;
  org.date = 20240627;
  org.base.close = 1000;
  const RDataRecords_STK_ORG_K orgs[] = {org};
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), orgs, false));
  RDataRecords_STK_ZX_K zx{};
  zx.code = 600000;
  zx.date = 20240627;
  zx.values[4] = 1010101;
  const RDataRecords_STK_ZX_K zxs[] = {zx};
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ZX_K>(GetNewestHistoryFileName(2), zxs, false));

  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{"600000"}, {"play Voice/ZxBuy.wav"}},
      {{"600000", "机会提示"}, {"play Voice/ZxBuy.wav", "play Voice/jihuitishi.wav"}},
      {{"600000", "机会提示", "低点"}, {"play Voice/ZxBuy.wav", "play Voice/tishi.wav"}},
      {{"601318"}, {}},  // no day records
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--home", dir_.path(), "voice"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = RunArgs(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(Lines(r.out), c.lines) << c.args.size();
  }
  // A code outside the stock list fails and is named in the error, while 601318, listed but
  // without records, succeeds with no output.
  const CliRun unknown = RunArgs({"--home", dir_.path(), "voice", "688888"});
  EXPECT_EQ(unknown.status, kExitFailure);
  EXPECT_NE(unknown.err.find("688888"), std::string::npos);
}

}  // namespace
}  // namespace qa::cli
