// A second start in the same folder asks before going on; the running copy
// closes its main window on a close request.
#include "app/SingleRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/gfx/Dialogs.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

class SingleRunTest : public test::GuiTest {
 protected:
  test::TempDir dir_;
};

TEST_F(SingleRunTest, ASecondCopyAsksAndEndsOnNo) {
  TSingleRun first(dir_.path());
  ASSERT_TRUE(first.Begin([] {
    ADD_FAILURE() << "the first copy asked";
    return false;
  }));
  EXPECT_TRUE(first.Owner());

  struct Case {
    int answer;
    bool goes_on;
  } cases[] = {{kIdNo, false}, {kIdYes, true}};
  for (const Case& c : cases) {
    DialogScript script;
    script.AnswerBox(c.answer);
    TSingleRun second(dir_.path());
    EXPECT_EQ(second.Begin(&AskGoOnBesideRunningCopy), c.goes_on);
    EXPECT_FALSE(second.Owner());
    // Only the owner listens.
    EXPECT_FALSE(second.ListenForCloseRequests(1));
    ASSERT_EQ(script.Log().size(), 1u);
    EXPECT_EQ(script.Log()[0].caption, kSecondCopyCaption);
    EXPECT_EQ(script.Log()[0].text, kSecondCopyQuestion);
  }

  // The lock goes with the copy that held it.
  first.End();
  TSingleRun third(dir_.path());
  EXPECT_TRUE(third.Begin({}));
}

// A program folder that cannot be written: found before anything is
// written there, told once in Chinese (the system's cause on stderr only),
// and a lock that cannot be made is never taken for another running copy.
TEST_F(SingleRunTest, AnUnwritableFolderIsToldOnceAndIsNoOtherCopy) {
  EXPECT_TRUE(ProgramFolderWritable(dir_.path()));
  dir_.Write("file", "x");
  std::vector<std::string> unwritable = {dir_.Sub("file"), "/proc/self"};
  test::TempDir read_only;
  if (geteuid() != 0) {  // permissions do not stop root
    ASSERT_EQ(chmod(read_only.path().c_str(), 0555), 0);
    unwritable.push_back(read_only.path());
  }
  for (const std::string& path : unwritable) {
    SCOPED_TRACE(path);
    std::string why;
    EXPECT_FALSE(ProgramFolderWritable(path, &why));
    EXPECT_FALSE(why.empty());
    DialogScript script;
    TSingleRun run(path);
    EXPECT_TRUE(run.Begin(&AskGoOnBesideRunningCopy));
    EXPECT_FALSE(run.Owner());
    EXPECT_TRUE(script.Log().empty()) << "no question about another copy";
  }
  chmod(read_only.path().c_str(), 0755);

  DialogScript script;
  script.AnswerBox(kIdOk);
  ReportUnwritableFolder("/opt/qa", "Permission denied", true);
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(script.Log()[0].text, std::string(kFolderNotWritable) + "/opt/qa\n" + kFolderNotWritableHint);
  EXPECT_EQ(script.Log()[0].text.find("Permission"), std::string::npos);
}

TEST_F(SingleRunTest, ACloseRequestPostsTheCloseToTheMainWindow) {
  std::vector<uint32_t> got;
  const HWND main_window = loop_.RegisterWindow([&](Message& m) -> int64_t {
    got.push_back(m.msg);
    return 0;
  });
  TSingleRun run(dir_.path());
  ASSERT_TRUE(run.Begin({}));
  ASSERT_TRUE(run.ListenForCloseRequests(main_window));
  ASSERT_TRUE(SendCloseRequest(run.SocketPath()));
  loop_.ProcessMessages();
  EXPECT_EQ(got, std::vector<uint32_t>{kMsgClose});
  run.End();
  EXPECT_FALSE(SendCloseRequest(run.SocketPath()));
}

}  // namespace
}  // namespace qa::app
