// The frames of the service thread's own table and the news replies end to
// end on loopback: the test server pushes each (or answers a request), and
// the program's handlers (TStockProtocols_CLIENT_A) fill the stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "core/VersionFile.h"
#include "platform/Conventions.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/ReplyCaches.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/InfoScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::InfoScript;
using test::PumpUntil;

// Each test starts with a client thread connected to a loopback server and ends with the shared
// stores emptied. The base class provides the server, the message loop and the recording window.
class InfoEndToEndTest : public test::QuoteServerTest {
 protected:
  // The test time is 10:00 on the given day: the date value counts days, so ten hours are 10 / 24.
  // Only the TCP side of the server is opened.
  InfoEndToEndTest() : QuoteServerTest(*conv::YmdToDate(20240102) + 10.0 / 24, {.tcp = true, .udp = false}) {}

  void SetUp() override {
    // A fatal check inside the base method returns only from that method. The wrapper stops here
    // too, so nothing below runs against a server that failed to start.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    thread_.SetDefaultWindow(rec_.window);
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    // Both ends have to be ready: first the client reports its socket state, then the server has
    // accepted the connection. Push needs the second, as it takes the first session from the
    // server's list.
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 0) == 1; }));
    ASSERT_TRUE(server_.WaitForConnections(1, test::kQuoteWaitMs));
  }
  void TearDown() override {
    // The thread goes first because its handlers write to the stores freed below. Those stores are
    // shared by the whole process, so what one test leaves behind would be counted by the next.
    thread_.StopAndJoin();
    server_.Stop();
    FreeDataManager();
    FreeQuoteStores();
    ClearMessageStores();
    GetRegionLevelSignalManager().Clear();
    FreeServerVersionFileList();
    FreeGlobalConfigs();
  }
  void Push(uint8_t frame, const std::string& body) {
    ASSERT_TRUE(server_.Push(server_.sessions().at(0), {test::EncodeFrame(frame, body)}));
  }

  test::TempDir dir_{true};
  // Two messages for two different stocks, used by the title request at the end of the test.
  InfoScript script_{server_, {.messages = {{1, 600000, 20240102, 93000, 3, "新闻", "内容", "来源"},
                                            {2, 600001, 20240102, 94000, 4, "公告", "", ""}}}};
  // Declared last, so it is destroyed before the script and the directory.
  TStockServiceThread thread_{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
};

TEST_F(InfoEndToEndTest, PushedFramesFillTheStores) {
  std::vector<std::string> files;
  thread_.DataProtocols().RJSJ().OnFile = [&](const TFileDownloadMsg& f) { files.push_back(f.FileName + "=" + f.Data); };
  int32_t list_version = 0;
  thread_.DataProtocols().BBWJ_BB().OnVersion = [&](TStockProtocol_SJCL&, uint8_t, int32_t v) { list_version = v; };
  // The store is set to 600000 before the frame with that stock's news is pushed.
  DataManager().GetStockData_STKZX(0)->SetCode(600000);

  struct Case {
    uint8_t frame;
    std::string body;
    // Tells whether the frame has arrived in its store. It is asked repeatedly while the loop
    // runs, since the frame is handled on another thread.
    std::function<bool()> done;
  } cases[] = {
      {24, InfoScript::UpDownBody({1, 2, 3, 4, 5, 6}), [] { return GetStockUpDownCount().Counts().counts[0] == 1; }},
      {26, InfoScript::RankingBody(62, 40, {{600000, 1}, {600001, 2}}),
       [] { return GetStockUpSortData(62)->Count() == 2; }},
      {137, InfoScript::MinSignBody({{20240102, 93500, 1, 600000}}), [] { return GetMinSign().Count() == 1; }},
      {139, InfoScript::LevelSignalBody({{20240102, 100000, 600000, 1, 2}}),
       [] { return GetRegionLevelSignalManager().Count() == 1; }},
      {245, InfoScript::ListVersionBody(2, 31), [&] { return list_version == 31; }},
      {246, InfoScript::VersionListBody(2, "a.wav", "b.png", {{"Data/x.dat", 4}}),
       [] { return GetServerVersionFileList().Count() == 1; }},
      {243, InfoScript::SoftwareFileBody("soft.dat", "abc"), [&] { return files.size() == 1; }},
      {179, InfoScript::NewsBody(2, {{8, 45000.5}}), [] { return DataManager().GetStockData_XWZX(0)->List().Count() == 1; }},
      {178, InfoScript::StockNewsBody(600000, 3, {{9, 45000.5}}),
       [] { return DataManager().GetStockData_STKZX(0)->List().Count() == 1; }},
      {98, InfoScript::MessagesBody({{5, 0, 20240102, 100000, 1, "日", "c", "s"}}, false),
       [] { return GetDayMessages(0).Count() == 1; }},
      {103, InfoScript::MessagesBody({{6, 0, 20240102, 100000, 0, "提示", "c", "s"}}, false),
       [] { return GetDayMessages(1).Count() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.frame));
    Push(c.frame, c.body);
    // A frame that never arrives fails this check but does not end the loop, and the trace above
    // names its number, so one run shows all the frames that fail.
    EXPECT_TRUE(PumpUntil(loop_, c.done));
  }
  EXPECT_EQ(files, (std::vector<std::string>{"soft.dat=abc"}));

  // Titles asked for after login land in the per-stock store.
  thread_.RequestMessageTitles(rec_.window, 0);
  // One title for each of the two scripted stocks makes a count of 2.
  ASSERT_TRUE(PumpUntil(loop_, [] { return GetStockMessages(0).Count() == 2; }));
  EXPECT_EQ(GetStockMessages(0).Find(600000)->Items(0).Title, "新闻");
}

}  // namespace
}  // namespace qa
