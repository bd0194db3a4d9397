// A program started on a desktop whose windows cannot be shown (here: the
// display it is told to use does not exist) says why on standard error and
// ends with status 1, instead of running without windows where nobody sees
// it answer its questions "Cancel".
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/live/LiveTools.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::Child;

struct Program {
  const char* name;
  const char* path;
};

TEST(LiveStartFailureTest, EachProgramSaysItCannotShowItsWindowsAndEnds) {
  // A display number nobody serves.
  std::string display = ":4242";
  for (int n = 4242; n < 4300; ++n) {
    struct stat st {};
    if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0) {
      display = ":" + std::to_string(n);
      break;
    }
  }
  for (const Program& p : {Program{"QaStock.exe", QA_STOCK_PATH}, Program{"QaUpdate.exe", QA_UPDATE_PATH},
                           Program{"KuoClient.exe", QA_KUO_PATH}}) {
    SCOPED_TRACE(p.name);
    test::TempDir dir(false);
    Child child({"sh", "-c", "exec \"$0\" 2>&1", p.path},
                {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"QA_HOME", dir.path()}});
    ASSERT_TRUE(child.Started());
    const std::string out = child.ReadAll(test::kLineTimeoutMs);
    EXPECT_EQ(child.Wait(test::kLineTimeoutMs), 1) << out;
    EXPECT_NE(out.find(std::string(p.name) + ": cannot show its windows: "), std::string::npos) << out;
    EXPECT_NE(out.find("QA_HEADLESS=1"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace qa
