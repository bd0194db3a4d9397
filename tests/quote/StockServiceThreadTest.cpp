#include "quote/StockServiceThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/Coding.h"
#include "platform/Text.h"
#include "core/VersionFile.h"
#include "platform/Files.h"
#include "quote/DataBlocks.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/Socket.h"
#include "quote/StockProtocols.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

using test::kQuoteWaitMs;
using test::Le16;
using test::LeI32;
using test::MessageRecorder;
using test::PumpUntil;

// version, mode 0, length, record size 1, extension length 4, extension 1, text
std::string TextBody(uint16_t version, std::string_view text, uint16_t mode = 0) {
  return Le16(version) + Le16(mode) + LeI32(static_cast<int32_t>(text.size())) + Le16(1) + Le16(4) + LeI32(1) +
         std::string(text);
}
std::string Field(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, '\0');
  return s;
}

// What the file-download messages received carried, in arrival order (the
// recorder keeps their number and parameters).
struct GotFile {
  std::string name;
  std::string data;
  bool has_data;
  int32_t size;  // as the server stated it
};
void RecordFile(Message& m, std::vector<GotFile>& files) {
  if (auto* f = PayloadAs<TFileDownloadMsg>(m)) files.push_back({f->FileName, f->Data, f->HasData, f->Size});
}

// Records what reaches the data-processing handlers: the blocks of the
// level-signal entry (with the requester window of their extension) and the
// events of the version, plate and version-file-list entries.
struct FrameCall {
  uint8_t command;
  std::string payload;
  HWND requester;
};

class RecordingLevelSignals final : public TStockProtocol_SJCL {
 public:
  explicit RecordingLevelSignals(std::vector<FrameCall>* calls) : calls_(calls) {}
  void Process(std::span<const uint8_t> block) override {
    TBlockView v;
    ASSERT_TRUE(ReadBlock(block, v));
    calls_->push_back({140, {}, DecodeInt32(v.extension.data())});
  }

 private:
  std::vector<FrameCall>* calls_;
};

class RecordingProtocols final : public TStockProtocols_SJCL_A {
 public:
  explicit RecordingProtocols(std::vector<FrameCall>* calls) : calls_(calls) {
    FWQLB_BB().OnVersion = [calls](TStockProtocol_SJCL&, int32_t v) { calls->push_back({8, LeI32(v), 0}); };
    GPBK().OnPlates = [calls](TStockProtocol_SJCL&, int32_t, int32_t, std::span<const uint8_t> data) {
      calls->push_back({32, std::string(AsChars(data)), 0});
    };
    BBWJ_PZ().OnList = [calls](TStockProtocol_SJCL&, uint8_t) { calls->push_back({246, {}, 0}); };
  }

 protected:
  std::unique_ptr<TStockProtocol_SJCL> NewYJJBXH() override {
    return std::make_unique<RecordingLevelSignals>(calls_);
  }

 private:
  std::vector<FrameCall>* calls_;
};

// A service thread whose worker never runs: the test thread feeds it bytes
// and commands, as one pass of the loop would.
class Probe : public TStockServiceThread {
 public:
  explicit Probe(std::vector<FrameCall>* calls)
      : TStockServiceThread(std::make_unique<TTcpSocket>(), std::make_unique<RecordingProtocols>(calls)) {}
  void Run(const TSocketCommand& c) { ExecuteCommand(c); }
};

class UpdateProbe : public TUpdateThread {
 public:
  UpdateProbe() : TUpdateThread(std::make_unique<TTcpSocket>()) {}
  void Run(const TSocketCommand& c) { ExecuteCommand(c); }
};

void Feed(TSocketBaseStockProtocol& t, const std::string& bytes) { t.ReceiveBytes(bytes.data(), bytes.size()); }

class ServiceFrameTest : public ::testing::Test {
 protected:
  ServiceFrameTest() { thread_.SetDefaultWindow(rec_.window); }
  test::TempDir dir_{true};  // refused answers are logged in the program folder
  MessageLoop loop_;
  std::vector<GotFile> files_;
  MessageRecorder rec_{loop_, [this](Message& m) { RecordFile(m, files_); }};
  std::vector<FrameCall> calls_;
  Probe thread_{&calls_};
};

// --- Bodies ---------------------------------------------------------------------------

TEST(ServiceBodiesTest, ListBodyJoinsLinesAsCommaText) {
  struct Case {
    std::string in;
    std::string joined;
    bool none;
  } cases[] = {
      {"600000\r\n000001", "600000,000001", false},
      {"600000\n000001\n", "600000,000001", false},  // a final break adds no line
      {"600000\r000001", "600000,000001", false},
      {"a b\r\nx,y\r\nq\"t", "\"a b\",\"x,y\",\"q\"\"t\"", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string body = TStockServiceThread::BuildListBody(4, 0, c.in);
    if (c.none) {
      EXPECT_EQ(body, "");
    } else {
      EXPECT_EQ(body, TextBody(4, c.joined));
    }
  }
}

TEST(ServiceBodiesTest, MessageUploadLayout) {
  TMessageUpload m;
  m.Id = 7;
  m.Code = 600000;
  m.DateTime = conv::EncodeDate(2024, 1, 2) + (13.0 * 3600 + 5 * 60 + 9) / 86400.0;
  m.Kind = 3;
  m.Title = "标题";
  m.Content = "";
  m.Source = "src";
  const std::string title = Utf8ToGbk("标题");
  EXPECT_EQ(TStockServiceThread::EncodeMessageUpload(m),
            LeI32(7) + LeI32(600000) + LeI32(20240102) + LeI32(130509) + LeI32(3) + LeI32(4) + title + LeI32(0) +
                LeI32(3) + "src");
}

TEST(ServiceBodiesTest, ServerFileNamesMustStayInsideTheTarget) {
  for (const char* good : {"a.txt", "Voice/x.wav", "Voice\\x.wav", "a..b/c"}) {
    EXPECT_TRUE(IsSafeServerFileName(good)) << good;
  }
  const std::string with_nul("a\0b", 3);
  for (std::string bad : {std::string(""), std::string("../x"), std::string("a/../../x"), std::string("a\\..\\x"),
                          std::string("/etc/passwd"), std::string("\\x"), std::string("C:x"),
                          std::string("c:\\x"), std::string("a//b"), std::string("./a"), std::string("a/"),
                          with_nul}) {
    EXPECT_FALSE(IsSafeServerFileName(bad)) << bad;
  }
}

// --- The thread's own frame table -------------------------------------------------------

TEST_F(ServiceFrameTest, DownloadStatusPostsByStatus) {
  struct Case {
    uint8_t status;
    uint32_t msg;
    int64_t wparam;
  } cases[] = {{0, 1128, 2}, {1, 1128, 1}, {2, 1128, 0}, {3, 1128, 3}, {5, 1139, 0}, {4, 1142, 4}, {0x85, 1142, 5}};
  for (const Case& c : cases) {
    rec_.got.clear();
    Feed(thread_, test::EncodeFrame(132, LeI32(20240102) + std::string(1, static_cast<char>(c.status))));
    loop_.PumpUntilIdle();
    ASSERT_EQ(rec_.got.size(), 1u) << int(c.status);
    EXPECT_EQ(rec_.got[0].msg, c.msg);
    EXPECT_EQ(rec_.got[0].wparam, c.wparam);
    EXPECT_EQ(rec_.got[0].lparam, 20240102);
  }
}

// Worker entries post only complete frames with a good sum, and only to a
// window that is set; a short payload is dropped, never read past.
TEST_F(ServiceFrameTest, WorkerEntriesPostOwnedCopies) {
  Feed(thread_, test::EncodeFrame(133, LeI32(2) + Utf8ToGbk("停牌通知") + std::string("\0junk", 5)));
  Feed(thread_, test::EncodeFrame(34, LeI32(321)));
  Feed(thread_, test::EncodeBadSumFrame(34, LeI32(999)));
  Feed(thread_, test::EncodeFrame(34, "ab"));
  Feed(thread_, test::EncodeFrame(132, LeI32(20240102)));  // no status byte
  loop_.PumpUntilIdle();
  ASSERT_EQ(rec_.got.size(), 2u);
  EXPECT_EQ(rec_.got[0].msg, 1129u);
  EXPECT_EQ(rec_.got[0].wparam, 2);
  EXPECT_EQ(rec_.got[0].text, "停牌通知");
  EXPECT_EQ(rec_.got[1].msg, 1637u);
  EXPECT_EQ(rec_.got[1].lparam, 321);

  rec_.got.clear();
  thread_.SetDefaultWindow(0);
  Feed(thread_, test::EncodeFrame(133, LeI32(2) + "x"));
  Feed(thread_, test::EncodeFrame(34, LeI32(1)));
  loop_.PumpUntilIdle();
  EXPECT_TRUE(rec_.got.empty());
}

TEST_F(ServiceFrameTest, SoftwareVersionGoesToTheWindowThatAsked) {
  std::string payload(24, '\0');
  payload[20] = 0x01, payload[21] = 0x02, payload[22] = 0x03, payload[23] = 0x04;
  Feed(thread_, test::EncodeFrame(49, payload));  // nobody asked yet
  loop_.PumpUntilIdle();
  EXPECT_TRUE(rec_.got.empty());

  MessageRecorder asker(loop_);
  thread_.RequestSoftwareVersion(asker.window);
  Feed(thread_, test::EncodeFrame(49, payload));
  Feed(thread_, test::EncodeFrame(49, payload.substr(0, 23)));  // too short
  loop_.PumpUntilIdle();
  ASSERT_EQ(asker.got.size(), 1u);
  EXPECT_EQ(asker.got[0].msg, 1526u);
  EXPECT_EQ(asker.got[0].lparam, 0x01020304);
  EXPECT_TRUE(rec_.got.empty());
}

// A frame that has only partly arrived is never delivered; once whole it is
// delivered exactly once.
TEST_F(ServiceFrameTest, HalfReceivedFrameIsNotDelivered) {
  const std::string frame = test::EncodeFrame(133, LeI32(1) + "abc");
  Feed(thread_, frame.substr(0, 9));
  loop_.PumpUntilIdle();
  EXPECT_TRUE(rec_.got.empty());
  Feed(thread_, frame.substr(9));
  loop_.PumpUntilIdle();
  ASSERT_EQ(rec_.got.size(), 1u);
  EXPECT_EQ(rec_.got[0].text, "abc");
}

TEST_F(ServiceFrameTest, ProgramFileArrivesWithBadSumFlaggedAndNoData) {
  const std::string payload = Field("QaStock.exe", 20) + LeI32(5) + "hello";
  thread_.RequestProgramFile(rec_.window, "QaStock.exe");
  thread_.Run({kCmdProgramFile, rec_.window, 0, 0, Field("QaStock.exe", 20)});  // sets the current window
  const std::string good = test::EncodeFrame(50, payload);
  Feed(thread_, good.substr(0, 20));  // incomplete
  Feed(thread_, good.substr(20));
  Feed(thread_, test::EncodeBadSumFrame(50, payload));
  Feed(thread_, test::EncodeFrame(50, Field("Other.exe", 20) + LeI32(5) + "hello"));  // not asked for
  Feed(thread_, test::EncodeFrame(50, Field("QaStock.exe", 20) + LeI32(6) + "hello"));  // size beyond
  loop_.PumpUntilIdle();
  ASSERT_EQ(rec_.got.size(), 2u);
  ASSERT_EQ(files_.size(), 2u);
  EXPECT_EQ(rec_.got[0].msg, 1528u);
  EXPECT_EQ(rec_.got[0].wparam, 0);
  EXPECT_EQ(files_[0].name, "QaStock.exe");
  EXPECT_TRUE(files_[0].has_data);
  EXPECT_EQ(files_[0].data, "hello");
  EXPECT_EQ(rec_.got[1].wparam, 1);
  EXPECT_FALSE(files_[1].has_data);
  EXPECT_EQ(files_[1].size, 5);  // the stated size
}

TEST_F(ServiceFrameTest, ServerFileOnlyForListedSafeNames) {
  thread_.SetServerFileList({"Data\\SysKS.dat", "a.txt"});
  thread_.Run({kCmdFile, rec_.window, 0, 0, "a.txt"});
  auto file_frame = [](std::string_view name, const std::string& data, int32_t size) {
    return test::EncodeFrame(242, Field(name, 255) + LeI32(size) + data);
  };
  Feed(thread_, file_frame("  data/sysks.dat  ", "xyz", 3));
  Feed(thread_, file_frame("../a.txt", "x", 1));
  Feed(thread_, file_frame("/a.txt", "x", 1));
  Feed(thread_, file_frame("b.txt", "x", 1));           // not listed
  Feed(thread_, file_frame("a.txt", "x", 2));           // size beyond
  Feed(thread_, file_frame("a.txt", "x", -1));          // negative size
  loop_.PumpUntilIdle();
  ASSERT_EQ(rec_.got.size(), 1u);
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(rec_.got[0].msg, 1528u);
  EXPECT_EQ(files_[0].name, "data/sysks.dat");
  EXPECT_EQ(files_[0].data, "xyz");
}

// The version-file list (frame 246) fills the server's list and names the
// files whose answers (frame 242) are taken; a taken file is stored under the
// program folder. Other names stay refused, with a line in the program log.
TEST_F(ServiceFrameTest, VersionFileListNamesTheFilesThatAreTaken) {
  const test::TempDir& dir = dir_;
  const std::string tip = Utf8ToGbk("Sound\\提示.wav");
  auto row = [](const std::string& gbk_name, uint16_t version) {
    return Field(gbk_name, 255) + Le16(version) + Le16(9);
  };
  auto list_frame = [](int32_t rows, int32_t texts, const std::string& rest) {
    return test::EncodeFrame(246, std::string("\x02\0\0\0", 4) + LeI32(rows) + LeI32(texts) + rest);
  };
  auto file_frame = [](const std::string& gbk_name, const std::string& data) {
    return test::EncodeFrame(242, Field(gbk_name, 255) + LeI32(static_cast<int32_t>(data.size())) + data);
  };
  // Three rows announced, two sent: the whole rows are read.
  Feed(thread_, list_frame(3, 2, Field("alarm.wav", 255) + Field("logo.png", 255) + row("Data\\SysKS.dat", 7) +
                                     row(tip, 0xFFFF)));
  TVersionFileList& list = GetServerVersionFileList();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->file_name, "Data\\SysKS.dat");
  EXPECT_EQ(list.Items(0)->version, 7);
  EXPECT_EQ(list.Items(1)->file_name, "Sound\\提示.wav");
  EXPECT_EQ(list.Items(1)->version, -1);
  EXPECT_EQ(list.GetSoundFileName(), "alarm.wav");
  EXPECT_EQ(list.GetLogPicFileName(), "logo.png");
  ASSERT_EQ(calls_.size(), 1u);  // and the data handler has its turn
  EXPECT_EQ(calls_[0].command, 246);

  thread_.Run({kCmdFile, rec_.window, 0, 0, "x"});  // sets the current window
  Feed(thread_, file_frame("Data\\SysKS.dat", "xyz"));
  Feed(thread_, file_frame(tip, "ding"));
  Feed(thread_, file_frame("Data\\Other.dat", "x"));  // not listed
  Feed(thread_, file_frame("..\\Data\\SysKS.dat", "x"));  // unsafe
  Feed(thread_, file_frame("a\nforged line", "x"));  // unsafe, and logged on one line
  // A malformed list changes nothing.
  Feed(thread_, list_frame(1, 1000, row("a.txt", 1)));
  Feed(thread_, file_frame("Data/SYSKS.DAT", "abc"));  // still listed
  loop_.PumpUntilIdle();
  ASSERT_EQ(files_.size(), 3u);
  EXPECT_EQ(files_[0].name, "Data\\SysKS.dat");  // as the server wrote it
  EXPECT_EQ(files_[1].name, "Sound\\提示.wav");
  EXPECT_EQ(files_[2].name, "Data/SYSKS.DAT");
  EXPECT_EQ(list.Count(), 2);

  TFileDownloadMsg got;
  got.FileName = files_[0].name;
  got.HasData = true;
  got.Data = files_[0].data;
  ASSERT_TRUE(StoreServerFile(got, dir.path()));
  EXPECT_EQ(dir.Read("Data/SysKS.dat"), "xyz");
  got.FileName = files_[2].name;  // another spelling reaches the same file
  got.Data = "abc";
  ASSERT_TRUE(StoreServerFile(got, dir.path()));
  EXPECT_EQ(dir.Read("Data/SysKS.dat"), "abc");
  got.FileName = "../evil";
  EXPECT_FALSE(StoreServerFile(got, dir.path()));

  const std::string log = dir.Read(ChangeFileExt(ProgramFileName(), ".log"));
  EXPECT_NE(log.find("Data\\Other.dat"), std::string::npos);
  EXPECT_NE(log.find("..\\Data\\SysKS.dat"), std::string::npos);
  EXPECT_NE(log.find("a?forged line"), std::string::npos);

  // A new list replaces the old one.
  Feed(thread_, list_frame(1, 0, row("a.txt", 1)));
  Feed(thread_, file_frame("Data\\SysKS.dat", "xyz"));
  loop_.PumpUntilIdle();
  EXPECT_EQ(files_.size(), 3u);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetSoundFileName(), "");
  FreeServerVersionFileList();
}

TEST_F(ServiceFrameTest, GuiEntriesReachTheDataHandlers) {
  MessageRecorder asker(loop_);
  thread_.RequestYJJBSignals(asker.window, "");
  const std::string one_signal = LeI32(1) + std::string(20, '\0');
  Feed(thread_, test::EncodeFrame(140, one_signal));
  Feed(thread_, test::EncodeFrame(140, one_signal));  // the window is forgotten
  Feed(thread_, test::EncodeFrame(8, LeI32(12)));
  Feed(thread_, test::EncodeBadSumFrame(8, LeI32(12)));
  Feed(thread_, test::EncodeFrame(32, LeI32(1) + LeI32(2) + "plates"));  // no current window yet
  thread_.Run({kCmdClearRealTime, rec_.window, 0, 0, {}});
  Feed(thread_, test::EncodeFrame(32, LeI32(1) + LeI32(2) + "plates"));
  Feed(thread_, test::EncodeFrame(100, "x"));  // in no table
  ASSERT_EQ(calls_.size(), 4u);
  EXPECT_EQ(calls_[0].command, 140);
  EXPECT_EQ(calls_[0].requester, asker.window);
  EXPECT_EQ(calls_[1].requester, 0);
  EXPECT_EQ(calls_[2].command, 8);
  EXPECT_EQ(calls_[2].payload, LeI32(12));
  EXPECT_EQ(calls_[3].command, 32);
  EXPECT_EQ(calls_[3].payload, "plates");

  // Codes sent with the level-signal request leave the remembered window alone.
  thread_.RequestYJJBSignals(asker.window, "");
  thread_.RequestYJJBSignals(rec_.window, "600000");
  Feed(thread_, test::EncodeFrame(140, one_signal));
  EXPECT_EQ(calls_.back().requester, asker.window);
}

// Deliveries still queued when a service thread goes are made before its
// handlers go with it.
TEST_F(ServiceFrameTest, AThreadThatGoesFirstMakesItsQueuedDeliveries) {
  FreeQuoteStores();
  {
    std::vector<FrameCall> calls;
    Probe probe(&calls);
    test::QuoteSnapshot q;
    q.code = 600000;
    q.prev_close = q.open = q.high = q.low = q.last = 10000;
    // Fed on another thread, as the worker reads: queued, not run.
    const std::string push = test::EncodeFrame(18, test::EncodeRealTimeBody(0, 20261218, 93000, std::span(&q, 1)));
    std::thread reader([&] { Feed(probe, push); });
    reader.join();
    EXPECT_EQ(loop_.PendingCount(), 1u);
    EXPECT_EQ(GetRealTimeData().FindByCode(600000), nullptr);
  }
  EXPECT_EQ(loop_.PendingCount(), 0u);
  ASSERT_NE(GetRealTimeData().FindByCode(600000), nullptr);
  FreeQuoteStores();
}

TEST(UpdateThreadTest, ServerVersionAnswersAsLoginAndPushesAreIgnored) {
  MessageLoop loop;
  MessageRecorder rec(loop);
  UpdateProbe thread;
  thread.SetDefaultWindow(rec.window);
  Feed(thread, test::EncodeFrame(34, LeI32(5)));  // a quote push
  loop.PumpUntilIdle();
  EXPECT_TRUE(rec.got.empty());
  // The answer goes to the window of the last command.
  thread.Run({kCmdClearRealTime, rec.window, 0, 0, {}});
  Feed(thread, test::EncodeFrame(53, LeI32(7)));
  Feed(thread, test::EncodeFrame(53, LeI32(-1)));
  Feed(thread, test::EncodeFrame(133, LeI32(1) + "t"));  // still served
  loop.PumpUntilIdle();
  EXPECT_EQ(thread.ServerVersion(), -1);
  EXPECT_EQ(rec.Count(1129), 1);
  std::vector<std::pair<int64_t, int64_t>> answers;
  for (const MessageRecorder::Got& g : rec.got) {
    if (g.msg == 1127) answers.emplace_back(g.wparam, g.lparam);
  }
  EXPECT_EQ(answers, (std::vector<std::pair<int64_t, int64_t>>{{0, 7}, {1, 0}}));
}

// --- Golden request frames, captured by the test server ---------------------------------

class ServiceRequestTest : public test::QuoteServerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    thread_.SetDefaultWindow(rec_.window);
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(1224) > 0; }));
    ASSERT_EQ(rec_.got[0].wparam, 0);
  }
  void TearDown() override {
    thread_.StopAndJoin();
    server_.Stop();
    FreeGlobalConfigs();
    FreeQuoteStores();
  }

  test::TempDir dir_{true};
  test::QuoteLoginScript script_{server_};
  TStockServiceThread thread_{std::make_unique<TTcpSocket>()};
};

TEST_F(ServiceRequestTest, EveryRequestMethodSendsItsGoldenFrame) {
  const HWND w = rec_.window;
  struct Case {
    const char* name;
    std::function<void()> call;
    uint8_t command;
    std::string payload;
  };
  const std::string ticks_body("\x01\x00\x00\x00\x09\x00\x00\x00\x01\x00\x04\x00\x01\x00\x00\x00" "600000,25", 25);
  TMessageUpload upload;
  upload.Id = 1;
  upload.Code = 2;
  upload.DateTime = conv::EncodeDate(2024, 3, 4);
  upload.Kind = 5;
  upload.Title = "t";
  const TMessageEntry entries[] = {{11, 100}, {12, 200}};
  const std::vector<Case> cases = {
      {"RequestSoftwareVersion", [&] { thread_.RequestSoftwareVersion(w); }, 49, std::string(24, '\0')},
      {"ContinueDownload", [&] { thread_.ContinueDownload(w, 20240102, 3); }, 132, LeI32(20240102) + LeI32(3)},
      {"RequestRealTime", [&] { thread_.RequestRealTime(w, "600000\r\n000001"); }, 16,
       TextBody(4, "600000,000001")},
      {"SendTrendRequest", [&] { thread_.SendTrendRequest(w, "600000"); }, 17, TextBody(4, "600000")},
      {"RequestTicks", [&] { thread_.RequestTicks(w, "600000", 25); }, 20, ticks_body},
      {"ClearRealTime", [&] { thread_.ClearRealTime(w); }, 23, ""},
      {"Request6XRanking", [&] { thread_.Request6XRanking(w, 3, 2, 70000); }, 26,
       LeI32(3) + LeI32(2) + LeI32(70000 & 0xFFFF)},
      {"SetDownloadDate", [&] { thread_.SetDownloadDate(w, 20240105); }, 56, LeI32(20240105)},
      {"RequestNewestData", [&] { thread_.RequestNewestData(w); }, 134, ""},
      {"RequestPlateVersion", [&] { thread_.RequestPlateVersion(w); }, 34, ""},
      {"RequestStockPlates", [&] { thread_.RequestStockPlates(w); }, 32, ""},
      {"RequestAllIntradaySignals", [&] { thread_.RequestAllIntradaySignals(w); }, 138, ""},
      {"RequestYJJBSignals(all)", [&] { thread_.RequestYJJBSignals(w, ""); }, 140, ""},
      {"RequestYJJBSignals(codes)", [&] { thread_.RequestYJJBSignals(w, "600000"); }, 139, TextBody(1, "600000")},
      {"UploadMessage", [&] { thread_.UploadMessage(w, upload); }, 96,
       LeI32(1) + LeI32(2) + LeI32(20240304) + LeI32(0) + LeI32(5) + LeI32(1) + "t" + LeI32(0) + LeI32(0)},
      {"RequestNewestMessages", [&] { thread_.RequestNewestMessages(w); }, 97, ""},
      {"RequestMessageTitles", [&] { thread_.RequestMessageTitles(w, 42); }, 99, LeI32(42)},
      {"RequestMessageContents", [&] { thread_.RequestMessageContents(w, entries); }, 101,
       LeI32(200) + LeI32(2) + LeI32(11) + LeI32(12)},
      {"RequestSoftwareDataFile", [&] { thread_.RequestSoftwareDataFile(w); }, 243, ""},
      {"RequestProgramVersion", [&] { thread_.RequestProgramVersion(w, 9); }, 240, LeI32(9)},
      {"RequestNewestHints", [&] { thread_.RequestNewestHints(w); }, 102, ""},
      {"RequestVersionFileVersion", [&] { thread_.RequestVersionFileVersion(w, 2); }, 245, LeI32(2)},
      {"RequestVersionFileList", [&] { thread_.RequestVersionFileList(w, 2); }, 246, LeI32(2)},
      {"RequestFile", [&] { thread_.RequestFile(w, "Data/SysKS.dat"); }, 242, Field("Data/SysKS.dat", 255)},
      // Names travel in GBK, separators as given.
      {"RequestFile(GBK)", [&] { thread_.RequestFile(w, "Sound\\提示.wav"); }, 242,
       Field(Utf8ToGbk("Sound\\提示.wav"), 255)},
      {"RequestProgramFile", [&] { thread_.RequestProgramFile(w, "QaStock.exe"); }, 50, Field("QaStock.exe", 20)},
      {"AcknowledgeProgramFile", [&] { thread_.AcknowledgeProgramFile(w, "QaStock.exe", 2); }, 51,
       Field("QaStock.exe", 20) + LeI32(2)},
      // Cut to the field on a character boundary: 21 bytes, 19 travel.
      {"AcknowledgeProgramFile(GBK)", [&] { thread_.AcknowledgeProgramFile(w, "a一二三四五六七八九十", 0); }, 51,
       Field(Utf8ToGbk("a一二三四五六七八九"), 20) + LeI32(0)},
      {"RequestHistoryData(day bars)", [&] { thread_.RequestHistoryData(w, "600000", 1, 20240102, 20240131, 0); },
       81, TextBody(4, "1,600000,20240102,20240131,0", 1)},
      {"RequestHistoryData(signal kind)", [&] { thread_.RequestHistoryData(w, "600000", 12, 20240102, 20240131, 30); },
       180,
       Le16(3) + Le16(1) + Le16(0) + Le16(0) + Le16(15) + "\x0C" + LeI32(600000) + LeI32(20240102) + LeI32(20240131) +
           Le16(30)},
      {"SendTrendRequestIfStale", [&] { thread_.SendTrendRequestIfStale(w, "600000"); }, 17, TextBody(4, "600000")},
  };
  // Requests that queue nothing.
  thread_.RequestRealTime(w, "");
  thread_.SendTrendRequest(w, "");
  thread_.RequestTicks(w, "", 25);
  thread_.RequestMessageContents(w, {});
  thread_.SendQuoteRequests(w, "", true);
  thread_.SendTrendRequestIfStale(w, "abc");
  for (const Case& c : cases) c.call();
  ASSERT_TRUE(server_.WaitForFrames(cases.size(), kQuoteWaitMs));
  const auto frames = server_.frames();
  ASSERT_EQ(frames.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(frames[i].sum_ok);
    EXPECT_EQ(frames[i].command, cases[i].command);
    EXPECT_EQ(frames[i].payload, cases[i].payload);
  }

  // The automatic login empties the queue, so it goes last: the login body
  // with zeros for the newest day.
  thread_.AutoLogin(w, "user", "pw");
  ASSERT_TRUE(server_.WaitForFrames(cases.size() + 1, kQuoteWaitMs));
  const test::ReceivedFrame login = server_.frames().back();
  EXPECT_EQ(login.command, 5);
  ASSERT_EQ(login.payload.size(), 106u);
  EXPECT_EQ(test::QuoteLoginScript::UserIdOf(login.payload), "user");
  EXPECT_EQ(login.payload.substr(46, 12), std::string(12, '\0'));
}

// The quote bundle: real-time, trend when asked, then 25 ticks; a kind-0
// history request also asks the three signal kinds.
// Each request counts as unanswered under its command byte until a whole
// answer frame arrives (the trend's answer comes as frame 19, the ticks'
// as 21), and is counted by the test server when it leaves it unanswered;
// the queue counts a command until the worker has acted on it.
TEST_F(ServiceRequestTest, RequestsCountAsUnansweredUntilTheirAnswerArrives) {
  const HWND w = rec_.window;
  const uint64_t left_before = test::QuoteTestServer::RequestsLeftUnanswered(20);
  server_.SetHandler(17, [](test::Session&, const test::ReceivedFrame&) {
    return std::vector<std::string>{test::EncodeFrame(19, "x")};
  });
  server_.SetHandler(20, [](test::Session&, const test::ReceivedFrame&) { return std::vector<std::string>{}; });
  thread_.SendTrendRequest(w, "600000");
  thread_.SendTrendRequest(w, "000001");
  thread_.RequestTicks(w, "600000", 25);
  // The loop runs meanwhile: the worker hands the first trend answer to
  // this thread before it goes on with the queue.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return server_.WaitForFrames(3, 0); }));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return thread_.OpenCommandCount() == 0; }));
  EXPECT_EQ(thread_.UnansweredFrames(20), 1u);
  // Both trend answers arrive (delivered on this thread).
  ASSERT_TRUE(PumpUntil(loop_, [&] { return thread_.UnansweredFrames(17) == 0; }));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return test::QuoteTestServer::RequestsLeftUnanswered(20) == left_before + 1; }));
  EXPECT_EQ(thread_.UnansweredFrames(20), 1u);
  EXPECT_EQ(thread_.UnansweredFrames(19), 0u);
}

// Quote pushes (and their up/down counts) are stored on this thread while
// the reader goes on with the frames after them; past the limit of queued
// deliveries the reader waits its turn. Everything arrives in order.
TEST_F(ServiceRequestTest, PushesAreQueuedForTheGuiThreadWithoutHoldingUpTheReader) {
  // The client saw its connect complete; the server may not have taken it yet.
  ASSERT_TRUE(server_.WaitForConnections(1, kQuoteWaitMs));
  const std::vector<int> sessions = server_.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  constexpr int kPushes = TStockProtocolOwner::kMaxQueuedDeliveries + 2;
  std::vector<std::string> frames;
  for (int i = 0; i < kPushes; ++i) {
    test::QuoteSnapshot q;
    q.code = 600000;
    q.prev_close = q.open = q.high = q.low = 10000;
    q.last = 10000 + 10 * (i + 1);
    q.high = q.last;
    q.volume = 100 * (i + 1);
    frames.push_back(test::EncodeFrame(18, test::EncodeRealTimeBody(0, 20261218, 93000 + i, std::span(&q, 1))));
  }
  std::string counts;
  for (int32_t c : {11, 12, 13, 14, 15, 16}) counts += LeI32(c);
  frames.push_back(test::EncodeFrame(24, counts));
  frames.push_back(test::EncodeFrame(132, LeI32(20261218) + std::string(1, '\5')));  // posts "download done"
  ASSERT_TRUE(server_.Push(sessions[0], frames));

  // Nothing is served here yet: the reader queued the first pushes and now
  // waits in the next one's delivery.
  ASSERT_TRUE(test::SpinUntil(
      [&] { return loop_.PendingCount() == static_cast<size_t>(TStockProtocolOwner::kMaxQueuedDeliveries) + 1; }));
  EXPECT_EQ(GetRealTimeData().FindByCode(600000), nullptr);

  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgDownloadDone) > 0; }));
  const RRealTimeRecord* stored = GetRealTimeData().FindByCode(600000);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->last, 10000 + 10 * kPushes);
  EXPECT_EQ(GetRealTimeData().Time(), 93000 + kPushes - 1);
}

TEST_F(ServiceRequestTest, CompositeRequestsSendTheirParts) {
  thread_.SendQuoteRequests(rec_.window, "000001", true);
  thread_.SendQuoteRequests(rec_.window, "000002", false);
  thread_.RequestHistoryData(rec_.window, "000001", 0, 1, 2, 3);
  ASSERT_TRUE(server_.WaitForFrames(9, kQuoteWaitMs));
  std::vector<int> commands;
  for (const auto& f : server_.frames()) commands.push_back(f.command);
  EXPECT_EQ(commands, (std::vector<int>{16, 17, 20, 16, 20, 81, 180, 180, 180}));
  const auto frames = server_.frames();
  EXPECT_EQ(frames[5].payload, TextBody(4, "0,000001,1,2,3", 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frames[6 + i].payload[10], "\x09\x0C\x0D"[i]);
}

// A login made while requests wait in the queue goes out first; the earlier
// requests are gone.
TEST_F(ServiceRequestTest, LoginDiscardsTheRequestsQueuedBeforeIt) {
  // Hold the worker inside a synchronised call: the progress event of a
  // pushed frame waits for the GUI thread, which does not serve it yet.
  std::atomic<int> progress{0};
  thread_.SetOnReceiveProgress([&](TSocketBaseStockProtocol&, int32_t, int32_t) { ++progress; });
  ASSERT_TRUE(server_.WaitForConnections(1, kQuoteWaitMs));
  ASSERT_EQ(server_.PushToAll({test::EncodeFrame(7, "")}), 1u);
  (void)test::SpinUntil([&] { return loop_.PendingCount() > 0; });
  ASSERT_GT(loop_.PendingCount(), 0u);

  thread_.RequestNewestData(rec_.window);
  thread_.RequestPlateVersion(rec_.window);
  thread_.Login(rec_.window, "user", "pw", 20240102, 1, 2);
  thread_.RequestStockPlates(rec_.window);  // after the login: sent
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(1127) > 0; }));
  ASSERT_TRUE(server_.WaitForFrames(2, kQuoteWaitMs));
  const auto frames = server_.frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].command, 52);
  EXPECT_EQ(test::QuoteLoginScript::UserIdOf(frames[0].payload), "user");
  EXPECT_EQ(frames[0].payload.substr(46, 12), LeI32(20240102) + LeI32(1) + LeI32(2));
  EXPECT_EQ(frames[1].command, 32);
  EXPECT_EQ(rec_.got.back().msg, 1127u);
  EXPECT_EQ(rec_.got.back().wparam, 0);
}

}  // namespace
}  // namespace qa
