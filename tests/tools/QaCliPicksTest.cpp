// The pick-list and hint-text commands of qa-cli against the quote test
// server's pick script on loopback.
#include "tools/qa-cli/Cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/FeatureFiles.h"
#include "platform/Text.h"
#include "tests/support/DywqScript.h"
#include "tests/support/PickScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/CliServerTest.h"

namespace qa::cli {
namespace {

// Runs the `picks` and `hint-text` commands against a scripted quote server and checks the text
// they print. The fixture gives the server one list per pick kind, dated kDate, and each case asks
// for that date and looks for one row and the closing count. The hint test takes another path: it
// writes a record file and settings into the program folder and reads the text back in each mode.
// Wrong arguments must end in the usage status, a hint that is not there in the failure status.
constexpr int32_t kDate = 20240102;

// Apart from the first two lists, each uses stock codes of its own, so a row from the wrong list
// would not match the row a case expects.
class QaCliPicksTest : public CliServerTest {
 protected:
  // The lists are filled before the base SetUp runs, so they are in place for whatever it starts.
  void SetUp() override {
    script_.SetRecords(188, 0, kDate, {test::PzygRecord(1, 2, 600000), test::PzygRecord(1, 3, 600001)});
    script_.SetRecords(193, 0, kDate, {test::SsxhRecord(2, 1, 600000, 93500)});
    script_.SetRecords(217, 0, kDate, {test::ZtbRecord(kDate, 600002)});
    // The 'C' here is the letter the TS case passes as its second argument; the other kinds take
    // only a date.
    script_.SetRecords(190, 'C', kDate, {test::TsRecord(600003, 7)});
    // This record is made from a code alone, yet its printed row also carries 20240102, the date
    // asked for.
    script_.SetRecords(192, 4, kDate, {test::CodeRecord(600004)});
    script_.SetRecords(196, 0, kDate, {test::XyjgRecord(600005, 1, 2, 100000, kDate)});
    script_.SetRecords(201, 0, kDate, {test::XyjgRecord(600006, 3, 4, 110000, kDate)});
    script_.SetRecords(195, 0, kDate, {test::SzxmRecord(600007, 9)});
    script_.SetRecords(199, 0, kDate, {test::XyjgSyRecord(600008, kDate, 120000)});
    CliServerTest::SetUp();
  }

  // Built on the base class's server_, which exists before this member and outlives it.
  test::PickScript script_{server_};
};

TEST_F(QaCliPicksTest, EveryKindPrintsTheListReceived) {
  struct Case {
    std::vector<std::string> args;
    // The code is printed first whatever its place in the record: PzygRecord(1, 3, 600001) becomes
    // "600001\t1\t3". Tabs and the line end are part of the match.
    std::string row;   // one row it prints
    std::string last;  // the closing line
  } cases[] = {
      {{"PZYG", "20240102"}, "600001\t1\t3\n", "picks PZYG 20240102 2\n"},
      {{"SSXH", "20240102"}, "600000\t2\t1\t93500\n", "picks SSXH 20240102 1\n"},
      {{"ZTB", "20240102"}, "600002\t20240102\n", "picks ZTB 20240102 1\n"},
      {{"TS", "C", "20240102"}, "600003\t7\n", "picks TS 20240102 1\n"},
      {{"TGHD_SJ", "20240102"}, "600004\t20240102\n", "picks TGHD_SJ 20240102 1\n"},
      {{"XYJG", "20240102"}, "600005\t1\t2\t100000\n", "picks XYJG 20240102 1\n"},
      {{"ZNM", "20240102"}, "600006\t3\t4\t110000\n", "picks ZNM 20240102 1\n"},
      {{"SZXM", "20240102"}, "600007\t9\n", "picks SZXM 20240102 1\n"},
      {{"XYJG_SY", "20240102"}, "600008\t20240102\t120000\n", "picks XYJG_SY 20240102 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"picks"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Run(args);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_NE(run.out.find(c.row), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.last), std::string::npos) << run.out;
  }
  // In turn: a letter TS does not take, an unknown kind and a missing date.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"picks", "TS", "F", "20240102"}, {"picks", "NOPE", "20240102"}, {"picks", "PZYG"}}) {
    EXPECT_EQ(Run(bad).status, kExitUsage);
  }
}

TEST_F(QaCliPicksTest, HintTextByMode) {
  // The record holds its text in GBK while the command prints UTF-8, so the expected strings also
  // check the conversion.
  const std::string rec = test::DywqHintRecord(5, 2, Utf8ToGbk("向上突破;"));
  dir_.Write("Qadywqxx.dat", rec);
  dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()) + "\n[DYWQ_XX]\nVersion=3\n");
  // The mode decides the closing semicolon: 0 keeps the ASCII one, 1 turns it into the full-width
  // one and 2 drops it.
  struct Case {
    const char* mode;
    const char* want;
  } cases[] = {{"0", "向上突破;\n"}, {"1", "向上突破；\n"}, {"2", "向上突破\n"}};
  for (const Case& c : cases) {
    const CliRun run = Run({"hint-text", "5", "2", c.mode});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, c.want);
  }
  // Well-formed numbers without a matching record are a failure; a mode beyond 2 is a usage error.
  EXPECT_EQ(Run({"hint-text", "5", "3", "1"}).status, kExitFailure);
  EXPECT_EQ(Run({"hint-text", "5", "2", "3"}).status, kExitUsage);
}

}  // namespace
}  // namespace qa::cli
