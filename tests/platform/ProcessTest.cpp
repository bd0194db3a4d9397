/*
 * Checks how programs are started and documents opened, first with real child processes, then
 * through a starter hook that records calls instead. The fixture empties the shared call list
 * before each test and removes the hook afterwards, so a test that wants recording installs the
 * hook itself and reads the requests back from the list.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

struct Call {
  std::string program;
  std::vector<std::string> args;
};
std::vector<Call> g_calls;

// The fixed result stands in for a process id: StartProgram must hand it back, while
// RunProgramAndWait reports 0 under the same hook.
int Record(const std::string& program, const std::vector<std::string>& args) {
  g_calls.push_back({program, args});
  return 4242;
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  void TearDown() override { SetProcessStarter(nullptr); }
};

TEST_F(ProcessTest, RunsProgramsWithoutAShell) {
  EXPECT_EQ(RunProgramAndWait("/bin/true", {}), 0);
  EXPECT_GT(StartProgram("/bin/true", {}), 0);
  EXPECT_EQ(RunProgramAndWait("/no/such/program", {}), -1);
  EXPECT_EQ(StartProgram("", {}), -1);

  // Shell syntax in an argument stays text.
  test::TempDir dir;
  const std::string marker = dir.Sub("marker");
  // Echo exits with 0 whether or not a shell is involved, so the missing marker file is what shows
  // that touch never ran.
  EXPECT_EQ(RunProgramAndWait("/bin/echo", {"; touch " + marker, "$(touch " + marker + ")"}), 0);
  EXPECT_FALSE(FileExists(marker));
}

TEST_F(ProcessTest, StarterHookRecordsInsteadOfSpawning) {
  SetProcessStarter(&Record);
  EXPECT_EQ(StartProgram("/opt/qa/QaUpdate.exe", {"-a", "b c"}), 4242);
  EXPECT_EQ(RunProgramAndWait("/opt/qa/QaUpdate.exe", {}), 0);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].program, "/opt/qa/QaUpdate.exe");
  EXPECT_EQ(g_calls[0].args, (std::vector<std::string>{"-a", "b c"}));
}

TEST_F(ProcessTest, OpenDocumentAcceptsOnlyWebUrlsAndExistingFiles) {
  test::TempDir dir(true);
  dir.Write("Help/manual.html", "<html/>");
  SetProcessStarter(&Record);

  struct Case {
    std::string input;
    std::string opened;  // "" when refused
  };
  // A scheme in capitals is passed on as typed, while a relative path comes out under the
  // temporary directory with forward slashes.
  const Case cases[] = {
      {"https://example.com/a?b=1&c=2", "https://example.com/a?b=1&c=2"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"Help\\manual.html", dir.path() + "/Help/manual.html"},
      {dir.path() + "/Help/manual.html", dir.path() + "/Help/manual.html"},
      {"Help/missing.html", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"ftp://example.com/x", ""},
      {"smb://host/share", ""},
      {"C:\\QaStock\\Help.chm", ""},
      {"http://", ""},
      {"http:///etc/passwd", ""},
      {"https://example.com/a b", ""},
      {"https://example.com/\n--x", ""},
      {"-", ""},
      {"--help", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // SetUp clears once per test, not per case; without this the second accepted input would find
    // two calls.
    g_calls.clear();
    const bool opened = OpenDocument(c.input);
    EXPECT_EQ(opened, !c.opened.empty()) << c.input;
    if (opened) {
      ASSERT_EQ(g_calls.size(), 1u);
      EXPECT_EQ(g_calls[0].program, "xdg-open");
      EXPECT_EQ(g_calls[0].args, std::vector<std::string>{c.opened});
    } else {
      EXPECT_TRUE(g_calls.empty()) << c.input;
    }
  }
}

}  // namespace
}  // namespace qa
