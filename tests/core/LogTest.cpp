/*
 * Tests the program log and the optional debug log against real files in a temporary program
 * directory, with a fake clock so that whole lines can be compared. The program log gets its
 * header only when a write has to create the file, and a listener hears just the entries that ask
 * for it. The debug log depends on a marker file that is looked up when the object is made, so the
 * order of marker and construction matters in those tests.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

constexpr char kHeader[] = "澜岳丰盈软件日志文件\n";

// A day number plus the fraction of the day: 9:30:05.25 is 34205.25 of 86400 seconds. The quarter
// second appears as .250 in the debug log and is dropped in the program log.
TDateTime MarketTime() {
  return conv::EncodeDate(2024, 1, 5) + (9 * 3600 + 30 * 60 + 5.25) / 86400.0;
}

// A final newline does not produce an extra empty line, so the size equals the number of lines
// written.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LogTest : public ::testing::Test {
 protected:
  test::TempDir dir_{true};
  FakeClock clock_{MarketTime()};
  // Refers to clock_ and must be declared after it, so that it is destroyed first.
  ScopedClock scoped_{clock_};
  std::string log_name_ = ExtractFileName(ProgramLogPath());
};

TEST_F(LogTest, EntryLineInMarketTime) {
  EXPECT_EQ(log_name_, ChangeFileExt(ProgramFileName(), ".log"));
  InitProgramLog();
  EXPECT_TRUE(FileExists(dir_.Sub(log_name_)));
  // Start-up creates the file empty, which is why the entries below come without a header.
  EXPECT_EQ(dir_.Read(log_name_), "");

  WriteLog("行情连接断开");
  WriteLog("two\nlines");  // written unchanged
  EXPECT_EQ(dir_.Read(log_name_),
            "2024-01-05 09:30:05 【行情连接断开】\n"
            "2024-01-05 09:30:05 【two\nlines】\n");
}

TEST_F(LogTest, HeaderOnlyWhenTheFileIsNew) {
  WriteLog("a");
  EXPECT_EQ(dir_.Read(log_name_), std::string(kHeader) + "2024-01-05 09:30:05 【a】\n");

  ASSERT_TRUE(DeleteFileAt(dir_.Sub(log_name_)));
  // 60000 ms move the time from 09:30:05 to 09:31:05, so the new file cannot be mistaken for the
  // old one.
  clock_.Advance(60000);
  WriteLog("b");
  WriteLog("c");
  EXPECT_EQ(dir_.Read(log_name_), std::string(kHeader) +
                                      "2024-01-05 09:31:05 【b】\n"
                                      "2024-01-05 09:31:05 【c】\n");

  // A file made at start-up gets no header.
  ASSERT_TRUE(DeleteFileAt(dir_.Sub(log_name_)));
  InitProgramLog();
  InitProgramLog();  // an existing file is kept
  WriteLog("d");
  EXPECT_EQ(dir_.Read(log_name_), "2024-01-05 09:31:05 【d】\n");
}

TEST_F(LogTest, ClosingEntryNotifiesTheListener) {
  std::vector<std::string> heard;
  SetLogLineListener([&](const std::string& line) { heard.push_back(line); });
  InitProgramLog();
  // A plain WriteLog reaches the file but not the listener, so this text is missing from `heard`.
  WriteLog("quiet");
  WriteLogNotify("loud", true);
  CloseProgramLog();
  // The listener holds a reference to the local `heard` and has to be removed before that goes
  // away.
  SetLogLineListener(nullptr);
  WriteLogNotify("after", true);  // no listener: only the file

  EXPECT_EQ(heard, (std::vector<std::string>{"2024-01-05 09:30:05 【loud】",
                                             "2024-01-05 09:30:05 【程序正常关闭.】"}));
  const std::vector<std::string> lines = SplitLines(dir_.Read(log_name_));
  // In order: quiet, loud, the closing entry and after; the closing entry therefore has index 2.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "2024-01-05 09:30:05 【程序正常关闭.】");
}

TEST_F(LogTest, ListenerMayLogAgain) {
  int calls = 0;
  // Writes to the log from inside its own callback. If the log held a non-recursive lock while
  // calling the listener, this would hang.
  SetLogLineListener([&](const std::string&) {
    if (++calls == 1) WriteLog("from listener");
  });
  WriteLogNotify("first", true);
  SetLogLineListener(nullptr);
  EXPECT_EQ(SplitLines(dir_.Read(log_name_)).size(), 3u);  // header and two entries
}

TEST_F(LogTest, ConcurrentWritersLeaveWholeLines) {
  // Creates the file beforehand; otherwise the header would be reported as a torn line.
  InitProgramLog();
  constexpr int kPerThread = 2000;
  const std::string long_a(300, 'a');
  const std::string long_b(300, 'b');
  auto writer = [](const std::string& text) {
    for (int i = 0; i < kPerThread; ++i) WriteLog(text);
  };
  std::thread a(writer, long_a);
  std::thread b(writer, long_b);
  a.join();
  b.join();

  // The fake clock stands still, so all entries of one thread are identical and can be compared as
  // a whole.
  const std::string line_a = "2024-01-05 09:30:05 【" + long_a + "】";
  const std::string line_b = "2024-01-05 09:30:05 【" + long_b + "】";
  int count_a = 0;
  int count_b = 0;
  for (const std::string& line : SplitLines(dir_.Read(log_name_))) {
    if (line == line_a) {
      ++count_a;
    } else if (line == line_b) {
      ++count_b;
    } else {
      ADD_FAILURE() << "torn line: " << line.substr(0, 60);
      // Stops at the first bad line so that one fault does not produce thousands of messages.
      break;
    }
  }
  // Together with the whole-line check, the full count shows that no entry was lost or
  // overwritten.
  EXPECT_EQ(count_a, kPerThread);
  EXPECT_EQ(count_b, kPerThread);
}

TEST_F(LogTest, DebugLogOffWithoutMarker) {
  TDebugLog log;
  EXPECT_FALSE(log.IsEnabled());
  EXPECT_TRUE(DirectoryExists(dir_.Sub("Log/Debug")));  // made anyway

  // A marker that appears later does not switch an existing instance on.
  dir_.Write(ChangeFileExt(ProgramFileName(), "_Debug.log"), "");
  log.Log("x");
  log.LogValue("n", "v");
  log.Log3("a", "b", "c");
  log.LogObject("", "a", "b", "c");
  EXPECT_TRUE(ListFiles(dir_.Sub("Log/Debug"), "*").empty());
}

TEST_F(LogTest, DebugLogLinesWithMarker) {
  // The marker must exist before the object is made; its empty content is enough.
  dir_.Write(ChangeFileExt(ProgramFileName(), "_Debug.log"), "");
  TDebugLog log;
  ASSERT_TRUE(log.IsEnabled());
  log.Log("plain");
  log.LogValue("name", "value");
  log.Log3("a", "b", "c");
  // An empty object name is printed as "Nil Object".
  log.LogObject("", "a", "b", "c");
  log.LogObject("TStock", "a", "b", "c");

  const std::string file = "Log/Debug/" + ChangeFileExt(ProgramFileName(), "_20240105.log");
  const std::string time = "【2024-01-05 09:30:05.250】: ";
  EXPECT_EQ(dir_.Read(file), time + "plain\n" +
                                 time + "【name】【value】\n" +
                                 time + "【a】【b】【c】\n" +
                                 time + "【Nil Object】【a】【b】【c】\n" +
                                 time + "【TStock】【a】【b】【c】\n");

  // A new day starts a new file; WriteLine adds no time.
  clock_.SetMarketNow(conv::EncodeDate(2024, 1, 6));
  log.WriteLine("raw");
  EXPECT_EQ(dir_.Read("Log/Debug/" + ChangeFileExt(ProgramFileName(), "_20240106.log")), "raw\n");
}

TEST_F(LogTest, ProcessWideDebugLogFollowsReset) {
  dir_.Write(ChangeFileExt(ProgramFileName(), "_Debug.log"), "");
  // Drops any instance made earlier, so that the next access decides again with the marker
  // present.
  ResetDebugLog();
  EXPECT_TRUE(GetDebugLog().IsEnabled());
  ASSERT_TRUE(DeleteFileAt(dir_.Sub(ChangeFileExt(ProgramFileName(), "_Debug.log"))));
  EXPECT_TRUE(GetDebugLog().IsEnabled());  // decided at creation
  ResetDebugLog();
  EXPECT_FALSE(GetDebugLog().IsEnabled());
}

}  // namespace
}  // namespace qa
