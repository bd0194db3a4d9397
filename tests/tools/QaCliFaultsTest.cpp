// qa-cli over a damaged program folder and a line that drops: damaged day
// files cleaned by a download, failed saves and read errors on standard
// error with a non-zero exit, FIFOs in place of data files, temporaries of
// a killed run, a password that cannot be opened, a request asked again
// after the client logged in again on its own, and hostile input (a level
// statistics file whose counts wrap, a folder that cannot be written, a
// token reply without a token).
#include "tools/qa-cli/Cli.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/SingleRun.h"
#include "core/StockCode.h"
#include "core/StockType.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Coding.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "quote/DywqStatLists.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebApiTestPeer.h"
#include "tests/tools/CliRun.h"
#include "web/PoolApi.h"

namespace qa::cli {
namespace qa_cli_faults_test {
namespace {

constexpr int kDays = 320;
constexpr size_t kBar = 48;  // bytes of one stored day bar

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.seed = 5;
  o.stock_count = 20;
  o.day_count = kDays;
  return o;
}

// Real time, but file retries do not wait: a file held for good is given up
// at once instead of after a second.
class NoWaitClock final : public Clock {
 public:
  TDateTime MarketNow() const override { return system_.MarketNow(); }
  int64_t SteadyMs() const override { return system_.SteadyMs(); }
  void SleepMs(int64_t) override {}

 private:
  SystemClock system_;
};

// The id of a process that has ended.
int64_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

class QaCliFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
    for (const TSampleStock& s : market_.Stocks()) {
      if (!market_.IsIndex(s.code)) {
        code_ = s.code;
        break;
      }
    }
    code_text_ = FormatCode6(code_);
    day_file_ = "STK/RX/" + code_text_ + ".org";
  }
  void TearDown() override { server_.Stop(); }
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.path()});
    return RunArgs(args);
  }
  static std::string Last(const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    return lines.empty() ? std::string() : lines.back();
  }

  test::TempDir dir_{true};
  test::SyntheticQuotes market_{Market()};
  test::QuoteTestServer server_{{.tcp = true, .udp = false}};
  test::QuoteLoginScript login_{server_};
  test::MarketScript script_{server_, market_};
  int32_t code_ = 0;
  std::string code_text_;
  std::string day_file_;
};

// Flipped bytes and records of other stocks and impossible dates in the day
// file: reading drops them (and says so), and a download leaves exactly the
// server's bars.
TEST_F(QaCliFaultsTest, DamagedDayFileEndsAsTheServersBars) {
  const CliRun first = Run({"bars", code_text_});
  ASSERT_EQ(first.status, kExitOk) << first.err;
  ASSERT_EQ(Last(first.out), "bars " + code_text_ + " 1 " + std::to_string(kDays));
  const std::string clean = dir_.Read(day_file_);
  ASSERT_EQ(clean.size(), kDays * kBar);

  std::string damaged = clean;
  for (size_t rec : {10, 20, 30, 40}) damaged[rec * kBar] ^= 0x5F;          // code
  for (size_t rec : {50, 60, 70, 80}) damaged[rec * kBar + 4 + 3] ^= 0x5F;  // date, high byte
  for (size_t at = 0; at < 8; ++at) damaged[(90 + at) * kBar + 20] ^= 0x5F;  // closes
  std::string foreign = clean.substr(0, 2 * kBar);
  foreign[0] ^= 0x01;                        // another stock's code
  foreign[kBar + 4 + 2] ^= 0x7F;             // an impossible date
  dir_.Write(day_file_, damaged + foreign);

  const CliRun again = Run({"bars", code_text_});
  ASSERT_EQ(again.status, kExitOk) << again.err;
  EXPECT_EQ(Last(again.out), "bars " + code_text_ + " 1 " + std::to_string(kDays));
  EXPECT_EQ(dir_.Read(day_file_), clean);
  EXPECT_NE(again.err.find(code_text_ + ".org文件记录错误"), std::string::npos) << again.err;
}

// The stored bar `at` of a day file, changed by `change`, as stored again.
std::string ChangedBar(const std::string& file, size_t at, const std::function<void(RDataRecords_STK_ORG_K&)>& change) {
  std::string bytes = file.substr(at * kBar, kBar);
  XorRecords({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
  ByteReader r(AsBytes(bytes));
  RDataRecords_STK_ORG_K rec{};
  EXPECT_TRUE(rec.DecodeFrom(r));
  change(rec);
  std::string out;
  ByteWriter w(out);
  rec.EncodeTo(w);
  XorRecords({reinterpret_cast<uint8_t*>(out.data()), out.size()});
  return out;
}

// The damage table of bars and folders: each row's message, exit status and
// what is left. Bars that cannot be real (far-future dates that flipped
// bytes make, dates before the exchanges opened, weekend dates, a high below
// the low, a negative volume) are dropped on reading with a log line and
// never shown;
// a download leaves exactly the server's bars. A history folder that cannot
// be read is an error, never "no data"; an empty stock list is said.
TEST_F(QaCliFaultsTest, ImplausibleBarsAndUnreadableFoldersAreNeverTakenForData) {
  ASSERT_EQ(Run({"bars", code_text_}).status, kExitOk);
  const std::string clean = dir_.Read(day_file_);
  ASSERT_EQ(clean.size(), kDays * kBar);
  const std::string damaged =
      clean + ChangedBar(clean, 3, [](auto& r) { r.date = 26370601; }) +
      ChangedBar(clean, 4, [](auto& r) {
        r.date = 29310520;
        r.base.volume = 220000000000000;
      }) +
      ChangedBar(clean, 5, [](auto& r) { r.date = 19900105; }) +
      ChangedBar(clean, 6, [](auto& r) { r.base.high = r.base.low - 1; }) +
      ChangedBar(clean, 7, [](auto& r) { r.base.volume = -1; }) +
      ChangedBar(clean, 8, [](auto& r) { r.date = 20240623; }) +   // a Sunday among the bars
      ChangedBar(clean, 9, [](auto& r) { r.date = 20240622; });    // and the Saturday before it
  dir_.Write(day_file_, damaged);

  const CliRun values = Run({"values", code_text_, "--pane", "8"});
  ASSERT_EQ(values.status, kExitOk) << values.err;
  for (const char* date : {"26370601", "2637-06-01", "29310520", "2931-05-20", "19900105", "1990-01-05", "20240623",
                           "2024-06-23", "20240622", "2024-06-22"}) {
    EXPECT_EQ(values.out.find(date), std::string::npos) << date;
  }
  EXPECT_NE(values.err.find(code_text_ + ".org文件记录错误"), std::string::npos) << values.err;
  EXPECT_EQ(dir_.Read(day_file_), clean) << "the download's merge rewrote the file without them";

  // A file where the history folder belongs: an error, not an empty chart.
  std::filesystem::remove_all(dir_.Sub("STK"));
  dir_.Write("STK/RX", "x");
  const std::string cannot = "qa-cli: cannot read " + dir_.Sub(day_file_) + ": open: Not a directory";
  const CliRun no_values = Run({"values", code_text_, "--pane", "8"});
  EXPECT_EQ(no_values.status, kExitFailure);
  EXPECT_NE(no_values.err.find(cannot), std::string::npos) << no_values.err;
  EXPECT_EQ(no_values.out, "");
  const CliRun no_chart = Run({"chart", code_text_, "--png", dir_.Sub("c.png")});
  EXPECT_EQ(no_chart.status, kExitFailure);
  EXPECT_NE(no_chart.err.find(cannot), std::string::npos) << no_chart.err;
  EXPECT_EQ(no_chart.err.find("has no day bars"), std::string::npos);
  EXPECT_EQ(dir_.Read("STK/RX"), "x");
  if (geteuid() != 0) {  // permissions do not stop root
    std::filesystem::remove_all(dir_.Sub("STK"));
    ASSERT_TRUE(ForceDirectories(dir_.Sub("STK/RX")));
    ASSERT_EQ(chmod(dir_.Sub("STK/RX").c_str(), 0), 0);
    const CliRun denied = Run({"values", code_text_, "--pane", "8"});
    EXPECT_EQ(denied.status, kExitFailure);
    EXPECT_NE(denied.err.find("Permission denied"), std::string::npos) << denied.err;
    chmod(dir_.Sub("STK/RX").c_str(), 0755);
  }

  // An empty stock list: the two indexes, and how to get the list.
  dir_.Write("StockCode.dat", "");
  const CliRun list = Run({"list"});
  EXPECT_EQ(list.status, kExitOk);
  EXPECT_EQ(Lines(list.out).size(), 2u);
  EXPECT_NE(list.err.find("is empty; download it with \"qa-cli stocks\""), std::string::npos) << list.err;
}

// The damage table of hostile input from files, folders and peers: each
// row's message, exit status, what is kept aside and that nothing good is
// lost. A statistics file whose counts wrap 64 bits to the bytes present
// (50 bytes) is set aside whole at start-up and the program goes on; a
// program folder that cannot be written ends every command at once with
// the program's own message; a token reply that says Result true without a
// token is a failure with the login's own text.
TEST_F(QaCliFaultsTest, HostileInputIsToldKeptAsideAndEndsNothing) {
  test::WebApiTestPeer web;
  ASSERT_TRUE(web.Start());
  // A good low-point file, and a high-point file of 2^30 spans of 2^31 - 1
  // ranges in two records: 28 bytes of image, 50 of file.
  std::string wrapping, good;
  ByteWriter w(wrapping);
  for (int32_t v : {1 << 30, 0x7FFFFFFF, 2}) w.PutI32(v);
  wrapping += std::string(16, '\0');
  ByteWriter g(good);
  for (int32_t v : {1, 1, 1, 42, 90, 3, 0, 600, 400, 2, 5}) g.PutI32(v);
  const std::string hostile = WrapDywqStatImage(wrapping, kDywqStatKeyText);
  const std::string low = WrapDywqStatImage(good, kDywqStatKeyText);
  ASSERT_EQ(hostile.size(), 50u);

  test::TempDir read_only;
  const std::string not_writable = std::string(app::kFolderNotWritable);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string home;
    std::vector<std::string> command;
    int status;
    std::string out;  // a line of standard output, or the whole of it with a newline at its end
    std::string err;  // found in standard error
    std::function<void()> check;
  };
  std::vector<Case> cases = {
      {"statistics file whose counts wrap 64 bits",
       [&] {
         dir_.Write("HighSignalData.sld", hostile);
         dir_.Write("LowSignalData.sld", low);
       },
       dir_.path(), {"startup"}, kExitOk, "HighLowDataVersion=-1",
       "HighSignalData.sld holds no whole statistics image; renamed " + dir_.Sub("HighSignalData.sld.bad"),
       [&] {
         EXPECT_EQ(dir_.Read("HighSignalData.sld.bad"), hostile);
         EXPECT_FALSE(FileExists(dir_.Sub("HighSignalData.sld")));
         EXPECT_EQ(dir_.Read("LowSignalData.sld"), low);
         EXPECT_EQ(Run({"bars", code_text_}).status, kExitOk) << "the program goes on";
       }},
      {"program folder that cannot be written (window)", [] {}, "/proc/self",
       {"window", "main", "--png", dir_.Sub("main.png")}, kExitFailure, "", not_writable + "/proc/self",
       [&] { EXPECT_FALSE(FileExists(dir_.Sub("main.png"))); }},
      {"program folder that cannot be written (list)", [] {}, "/proc/self", {"list"}, kExitFailure, "",
       not_writable + "/proc/self", [] {}},
      {"token reply without a token",
       [&] {
         const std::string url = web.BaseUrl();
         dir_.Write("QaStock.ini", "[Server]\nUserID=" + web.Fixture().user_id + "\nPassword=" +
                                       web.Fixture().password + "\n[Web]\nPoolApiHost=" + url +
                                       "\nPoolApiPort=0\nPasswordKey=" + web.Fixture().key + "\n");
         web.SetFault("/Token", {test::WebFault::kNoToken});
       },
       dir_.path(), {"web", "token"}, kExitFailure, "failed: 获取认证信息失败, 请稍后再试\n", "",
       [] { EXPECT_EQ(web::GetWebToken(), ""); }},
  };
  if (geteuid() != 0) {  // permissions do not stop root
    ASSERT_EQ(chmod(read_only.path().c_str(), 0555), 0);
    cases.push_back({"read-only program folder", [] {}, read_only.path(),
                     {"window", "main", "--png", dir_.Sub("m.png")}, kExitFailure, "",
                     not_writable + read_only.path(), [&] {
                       EXPECT_TRUE(std::filesystem::is_empty(read_only.path())) << "nothing written there";
                     }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    std::vector<std::string> args = {"--home", c.home};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const CliRun run = RunArgs(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.out.empty() && c.out.back() == '\n') {
      EXPECT_EQ(run.out, c.out);
    } else if (!c.out.empty()) {
      const std::vector<std::string> lines = Lines(run.out);
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.out), lines.end()) << run.out;
    }
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    c.check();
  }
  chmod(read_only.path().c_str(), 0755);
  web.Stop();
}

// The program's own level statistics are read at the next start: the plain
// pair the statistics dialog writes by default ("非加密数据") is no damage,
// and a pair whose replacing a kill cut off after the first rename is
// finished before it is read (never the new high table beside the old low
// one). A kill before the set's list was written leaves the old pair.
TEST_F(QaCliFaultsTest, TheProgramsOwnStatisticsPairIsReadWholeAtTheNextStart) {
  auto image = [](int32_t level) {
    std::string bytes;
    ByteWriter w(bytes);
    for (int32_t v : {1, 1, 1, level, 90, 3, 0, 600, 400, 2, 5}) w.PutI32(v);
    return bytes;
  };
  const std::string old_pair = WrapDywqStatImage(image(42), kDywqStatKeyText);
  const std::string new_pair = WrapDywqStatImage(image(43), kDywqStatKeyText);
  const std::string settings = dir_.Read("QaStock.ini") + "[Setting]\nHighLowDataVersion=7\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written before the start
    std::string high, low;                                   // read back after it
  };
  const std::string list = "QaFileSet 1\r\nHighSignalData.sld\r\nLowSignalData.sld\r\n";
  const Case cases[] = {
      {"the dialog's plain pair",
       {{"HighSignalData.sld", image(43)}, {"LowSignalData.sld", image(43)}}, image(43), image(43)},
      {"killed after the first rename",
       {{"HighSignalData.sld", new_pair},
        {"LowSignalData.sld", old_pair},
        {"LowSignalData.sld.new", new_pair},
        {"HighSignalData.sld.set", list}},
       new_pair, new_pair},
      {"killed before the list was written",
       {{"HighSignalData.sld", old_pair},
        {"LowSignalData.sld", old_pair},
        {"HighSignalData.sld.new", new_pair}},
       old_pair, old_pair},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"HighSignalData.sld.set", "HighSignalData.sld.new", "LowSignalData.sld.new"}) {
      (void)DeleteFileAt(dir_.Sub(f));
    }
    dir_.Write("QaStock.ini", settings);
    for (const auto& [name, bytes] : c.files) dir_.Write(name, bytes);
    const CliRun run = Run({"startup"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "HighLowDataVersion=7"), lines.end()) << run.out << run.err;
    EXPECT_EQ(dir_.Read("HighSignalData.sld"), c.high);
    EXPECT_EQ(dir_.Read("LowSignalData.sld"), c.low);
    EXPECT_FALSE(FileExists(dir_.Sub("HighSignalData.sld.set")));
    EXPECT_FALSE(FileExists(dir_.Sub("LowSignalData.sld.new")));
    EXPECT_TRUE(ListFiles(dir_.path(), "*.bad").empty()) << run.err;
  }
}

// The program folder turns read-only once the start has checked it (as
// root file modes stop nothing, every whole-file write under it is refused
// here): the settings writes of the show path (the pane count, the login
// dialog's choices, the server's name, the radars' state, a chart's pane
// layout when the view changes or a pane is chosen with a key) are refused
// and logged; the program logs in and goes on with the user's keys to its
// picture, and no handler fails.
TEST_F(QaCliFaultsTest, AFolderTurnedReadOnlyDuringTheStartEndsNothing) {
  static std::string home;
  home = dir_.path() + "/";
  SetFileReplaceFault(+[](const std::string& path) { return path.rfind(home, 0) == 0 ? EROFS : 0; });
  test::TempDir out;
  const CliRun run = Run({"window", "main", "--code", code_text_, "--keys", "F5,/,F5,F5,Escape", "--png",
                          out.Sub("main.png")});
  SetFileReplaceFault(nullptr);
  EXPECT_EQ(run.status, kExitOk) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "png " + out.Sub("main.png")), lines.end()) << run.out;
  const std::string log = dir_.Read("QaStock.log");
  EXPECT_NE(log.find("分析图设置不能保存"), std::string::npos) << log;
  EXPECT_EQ(run.err.find("no login answer"), std::string::npos) << run.err;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "mode 1 数据列表（多股行情）"), lines.end()) << run.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "status 登录成功"), lines.end()) << run.out;
  EXPECT_EQ(run.err.find("exception"), std::string::npos) << run.err;
  // The keys went on: the K-line, a pane chosen with "/", the minute chart
  // and back, and Escape to the list.
  for (const char* step : {"step key /: mode 0 ", "step key F5: mode 6 ", "step key Escape: mode 1 "}) {
    EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
  }
}

// A settings file with a NUL byte or a binary prefix: the damaged line is
// skipped (logged), every other line read; the password found is used and
// sealed.
TEST_F(QaCliFaultsTest, DamagedSettingsLinesAreSkippedNotTheRestOfTheFile) {
  const std::string settings = TestServerSettings(server_.tcp_port());
  const std::string nul_line = std::string("Junk=a\0b\n", 9);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"NUL byte in a line", nul_line + settings},
      {"binary prefix", std::string("\x01\x00\xfe\xff\x13", 5) + settings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("QaStock.ini", c.bytes);
    const int logins = login_.logins();
    const CliRun run = Run({"login"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(login_.logins(), logins + 1);
    EXPECT_NE(run.err.find("QaStock.ini第1行已损坏"), std::string::npos) << run.err;
    EXPECT_NE(dir_.Read("QaStock.ini").find("Password=enc1:"), std::string::npos) << "sealed";
  }
}

// A save that fails is an error the user sees: exit 1, the file and the cause.
TEST_F(QaCliFaultsTest, FailedSaveOfTheBarsExitsNonZeroWithTheCause) {
  NoWaitClock no_wait;
  ScopedClock clock(no_wait);
  LockedFile holder;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* cause;
  };
  std::vector<Case> cases = {
      {"file in place of the folder", [&] { dir_.Write("STK/RX", "x"); }, "in the way"},
      {"folder in place of the day file", [&] { ForceDirectories(dir_.Sub(day_file_)); }, "rename"},
      {"day file held by another writer",
       [&] {
         dir_.Write(day_file_, std::string(kBar, '\x5A'));
         ASSERT_TRUE(holder.Open(dir_.Sub(day_file_), OpenMode::kReadWrite));
       },
       "lock"},
  };
  if (geteuid() != 0) {  // permissions do not stop root
    cases.push_back({"unreadable day file",
                     [&] { ASSERT_EQ(chmod(dir_.Write(day_file_, std::string(kBar, 'x')).c_str(), 0), 0); },
                     "Permission denied"});
    cases.push_back({"folder without write permission",
                     [&] {
                       ForceDirectories(dir_.Sub("STK/RX"));
                       ASSERT_EQ(chmod(dir_.Sub("STK/RX").c_str(), 0555), 0);
                     },
                     "Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const CliRun run = Run({"bars", code_text_});
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("qa-cli: cannot save " + dir_.Sub(day_file_)), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("bars " + code_text_), std::string::npos);
    holder.Close();
    chmod(dir_.Sub("STK/RX").c_str(), 0755);
    std::filesystem::remove_all(dir_.Sub("STK"));
  }
}

// What used to go only to the log reaches standard error; a FIFO where a
// data file belongs is an error at once instead of a command that never ends.
TEST_F(QaCliFaultsTest, ReadErrorsReachStandardErrorAndFifosNeverBlock) {
  dir_.Write("StockCode.dat", std::string(21, '\x01'));
  const CliRun short_list = Run({"list"});
  EXPECT_EQ(short_list.status, kExitOk);
  EXPECT_EQ(Lines(short_list.out).size(), 2u);  // the two default indexes
  EXPECT_NE(short_list.err.find("StockCode.dat文件长度错误:21字节"), std::string::npos) << short_list.err;

  std::filesystem::remove(dir_.Sub("StockCode.dat"));
  ASSERT_EQ(mkfifo(dir_.Sub("StockCode.dat").c_str(), 0600), 0);
  const CliRun fifo_list = Run({"list"});
  EXPECT_EQ(fifo_list.status, kExitFailure);
  EXPECT_NE(fifo_list.err.find("not a regular file (" + dir_.Sub("StockCode.dat") + ")"), std::string::npos)
      << fifo_list.err;

  ASSERT_TRUE(ForceDirectories(dir_.Sub("STK/RX")));
  ASSERT_EQ(mkfifo(dir_.Sub(day_file_).c_str(), 0600), 0);
  const CliRun values = Run({"values", code_text_, "--pane", "8"});
  EXPECT_EQ(values.status, kExitFailure) << values.err;  // unreadable is not "no data"
  EXPECT_NE(values.err.find(code_text_ + ".org文件读取错误:not a regular file"), std::string::npos) << values.err;
  EXPECT_NE(values.err.find("qa-cli: cannot read " + dir_.Sub(day_file_) + ": not a regular file"),
            std::string::npos)
      << values.err;

  // A day file of the wrong length: shown, then set aside by the download.
  std::filesystem::remove(dir_.Sub(day_file_));
  dir_.Write(day_file_, std::string(15359, 'x'));
  const CliRun odd = Run({"values", code_text_, "--pane", "8"});
  EXPECT_EQ(odd.status, kExitOk) << odd.err;
  EXPECT_NE(odd.err.find(code_text_ + ".org文件长度错误:15359字节"), std::string::npos) << odd.err;
}

// Temporaries that a killed run left behind are gone after the next start.
TEST_F(QaCliFaultsTest, TemporariesOfAKilledRunAreRemovedAtStart) {
  const std::string tmp = ".tmp" + std::to_string(EndedProcess()) + "_0";
  const std::vector<std::string> left = {".QaStock.ini" + tmp, ".StockCode.dat" + tmp,
                                         "STK/RX/." + code_text_ + ".org" + tmp};
  for (const std::string& name : left) dir_.Write(name, "Password=secret\n");
  dir_.Write("StockCode.dat", "");
  ASSERT_EQ(Run({"list"}).status, kExitOk);
  for (const std::string& name : left) EXPECT_FALSE(FileExists(dir_.Sub(name))) << name;
}

// A password written in clear is sealed by the first command that reads the
// account. A sealed one that cannot be opened is never replaced by an empty
// one: the command stops and says so, and no new key is made.
TEST_F(QaCliFaultsTest, PasswordSealedOnFirstLoadAndNeverSentEmpty) {
  ASSERT_EQ(Run({"login"}).status, kExitOk);
  EXPECT_EQ(dir_.Read("QaStock.ini").find("secret"), std::string::npos);
  EXPECT_NE(dir_.Read("QaStock.ini").find("Password=enc1:"), std::string::npos);
  EXPECT_EQ(login_.logins(), 1);

  ASSERT_TRUE(DeleteFileAt(dir_.Sub("QaStock.key")));
  const CliRun run = Run({"login"});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_NE(run.err.find("the stored password cannot be opened"), std::string::npos) << run.err;
  EXPECT_FALSE(FileExists(dir_.Sub("QaStock.key")));
  EXPECT_EQ(login_.logins(), 1);
}

// The line drops right after the login answer: the client logs in again on
// its own, and the command's question is answered on the new line.
TEST_F(QaCliFaultsTest, QuestionAskedAgainAfterTheLineDropsBehindTheLogin) {
  struct Case {
    std::vector<std::string> command;
    std::string answer;  // how the command's answer line starts
  };
  const std::vector<Case> cases = {{{"stocks"}, "stocks "},
                                   {{"bars", code_text_, "1", "100"}, "bars "},
                                   {{"quotes", code_text_}, code_text_ + " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    const int logins = login_.logins();
    const int auto_logins = login_.auto_logins();
    login_.DropAfterLogins(1);
    const CliRun run = Run(c.command);
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // The answer came after the line was back: the thread's reconnect is
    // told before it.
    const size_t back = run.out.find("msg 1226 0 0");
    ASSERT_NE(back, std::string::npos) << run.out;
    const size_t answer = run.out.find('\n' + c.answer, back);
    EXPECT_NE(answer, std::string::npos) << run.out;
    // The login on the new line is the automatic one, never a second full
    // login. The question goes out with the new line, and the login only
    // when the program hears that the line is up, so a quick answer can
    // end the command before that login leaves: it is counted when its
    // answer came before the command's.
    EXPECT_EQ(login_.logins(), logins + 1);
    if (run.out.find("msg 1127 0 0", back) < answer) {
      EXPECT_EQ(login_.auto_logins(), auto_logins + 1) << run.out;
    } else {
      EXPECT_LE(login_.auto_logins(), auto_logins + 1) << run.out;
    }
  }
}

// A line that drops after the login and is not brought back (reconnecting
// is switched off) ends the wait at once, naming the dropped line.
TEST_F(QaCliFaultsTest, LineThatStaysDownIsReported) {
  dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nDisconnectAutoConnect=0\n"
                            "[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                std::to_string(server_.tcp_port()) + "\n");
  login_.DropAfterLogins(1);
  const CliRun run = Run({"stocks"});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_NE(run.err.find("the line to the server dropped after the login"), std::string::npos) << run.err;
  EXPECT_EQ(login_.auto_logins(), 0);
}

}  // namespace
}  // namespace qa_cli_faults_test
}  // namespace qa::cli
