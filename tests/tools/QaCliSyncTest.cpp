// Personal-data synchronisation through the quote test server on loopback:
// qa-cli uploads a kind, the server keeps it per user, and a download
// applies it again.
#include "tools/qa-cli/Cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StockListRecords.h"
#include "platform/Coding.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyncScript.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/CliServerTest.h"

namespace qa::cli {
namespace {

// Adds a stock list and a sync script to the server fixture, so a test can compare the printed
// output, the local file and the bytes the server stored.
class QaCliSyncTest : public CliServerTest {
 protected:
  void SetUp() override {
    std::string list;
    ByteWriter w(list);
    for (int32_t code : {600000, 600001, 600002, 1}) {
      // Codes are padded to six digits: "1" has size 1, so 6 - 1 = 5 zeros go in front and give
      // "000001". A code of more than six digits would wrap the unsigned count.
      RStockCodeRecord::Make(code, std::to_string(code).insert(0, 6 - std::to_string(code).size(), '0'), "")
          .EncodeTo(w);
    }
    dir_.Write("StockCode.dat", list);
    CliServerTest::SetUp();
  }
  size_t SyncFrames() const { return server_.FramesWithCommand(test::SyncScript::kFrame).size(); }

  // Uses server_ and login_ of the base fixture, which exist by now because base members are
  // constructed first.
  test::SyncScript sync_{server_, &login_};
};

TEST_F(QaCliSyncTest, MyStocksGoUpAndComeBack) {
  dir_.Write("MyStock.dat", "600002\r\n000001\r\n600000\r\n");
  CliRun up = Run({"sync", "upload", "1"});
  ASSERT_EQ(up.status, kExitOk) << up.err;
  EXPECT_NE(up.out.find("sync upload 1 3\n"), std::string::npos) << up.out;
  EXPECT_NE(up.out.find("answer mode 2 kind 1\n"), std::string::npos) << up.out;  // applies nothing
  // Four little-endian bytes a code, in file order. 000001 travels as the number 1, so the
  // download has to restore its zeros.
  EXPECT_EQ(sync_.Stored("user", 1), test::LeI32(600002) + test::LeI32(1) + test::LeI32(600000));

  // With a different local list in place, the final check shows that the answer replaces the list:
  // 600001 must be gone, not merged.
  dir_.Write("MyStock.dat", "600001\r\n");
  CliRun down = Run({"sync", "download", "1"});
  ASSERT_EQ(down.status, kExitOk) << down.err;
  EXPECT_NE(down.out.find("answer mode 1 kind 1\n600002\n000001\n600000\n"), std::string::npos) << down.out;
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600002\r\n000001\r\n600000\r\n");
}

TEST_F(QaCliSyncTest, EmptyUploadSendsNothing) {
  // No MyStock.dat was written; having nothing to send still counts as success.
  const CliRun r = Run({"sync", "upload", "1"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("nothing to upload"), std::string::npos) << r.out;
  EXPECT_EQ(SyncFrames(), 0u);
  EXPECT_EQ(Run({"sync", "upload", "5"}).status, kExitUsage);
  EXPECT_EQ(Run({"sync", "fetch", "1"}).status, kExitUsage);
}

TEST_F(QaCliSyncTest, UndersizedAnswerAppliesAnEmptyListAndStillNotifies) {
  sync_.Store("user", 1, 4, test::LeI32(600001) + test::LeI32(600002));
  // A code takes four bytes, so with a record size of 3 neither stored code may get in: the answer
  // line is still printed, followed by the local 600000.
  sync_.SetAnswerRecordSize(3);
  dir_.Write("MyStock.dat", "600000\r\n");
  const CliRun r = Run({"sync", "download", "1"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("answer mode 1 kind 1\n600000\n"), std::string::npos) << r.out;
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600000\r\n");
}

TEST_F(QaCliSyncTest, SettingsAndPlatesTravelToo) {
  dir_.Write("MyKS.dat", "自选,,,,,600001\r\n");
  ASSERT_EQ(Run({"sync", "upload", "2"}).status, kExitOk);
  ASSERT_EQ(Run({"sync", "upload", "3"}).status, kExitOk);
  // Emptied so that the plate line printed below can come from the server's copy alone.
  dir_.Write("MyKS.dat", "");
  const CliRun plates = Run({"sync", "download", "2"});
  ASSERT_EQ(plates.status, kExitOk) << plates.err;
  EXPECT_NE(plates.out.find("自选\t600001\n"), std::string::npos) << plates.out;
  const CliRun settings = Run({"sync", "download", "3"});
  ASSERT_EQ(settings.status, kExitOk) << settings.err;
  EXPECT_NE(settings.out.find("answer mode 1 kind 3\nsettings "), std::string::npos) << settings.out;
}

}  // namespace
}  // namespace qa::cli
