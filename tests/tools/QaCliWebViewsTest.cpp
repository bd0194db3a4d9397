// `qa-cli view f10|stockpool`: the web views on the headless browser; the
// navigations printed, the password never.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Each run goes through the command line in process and is judged by its exit status, its printed
// lines and its error text. The dump lists navigations in the order they are made, and the
// picture's path comes last, so whole-list equality also rules out extra page loads. The hosts are
// loopback addresses, which keeps the test off outside servers.
TEST(QaCliWebViewsTest, PagesNavigateAndThePasswordIsMasked) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("web.png");
  const CliRun f10 = RunArgs({"--home", dir.path(), "view", "f10", "000001", "--host", "http://127.0.0.1:1",
                              "--stable-fonts", "--dump", "--png", png});
  ASSERT_EQ(f10.status, kExitOk) << f10.err;
  EXPECT_EQ(Lines(f10.out), (std::vector<std::string>{"navigate about:blank",
                                                      "navigate http://127.0.0.1:1/Stock/000001.html", png}));

  const CliRun pool = RunArgs({"--home", dir.path(), "view", "stockpool", "--host", "https://127.0.0.1:2", "--account",
                               "demo", "--password", "s3cret", "--dump", "--png", png});
  ASSERT_EQ(pool.status, kExitOk) << pool.err;
  // The account stays readable in the address, while the password's value is replaced by three
  // asterisks whatever its length.
  EXPECT_EQ(Lines(pool.out),
            (std::vector<std::string>{"navigate https://127.0.0.1:2/stockpool/index.aspx?account=demo&PassWord=***", png}));
  // Both streams are searched, since an error message could repeat the address or the arguments.
  EXPECT_EQ(pool.out.find("s3cret"), std::string::npos);
  EXPECT_EQ(pool.err.find("s3cret"), std::string::npos);

  // Without a code there is no page to build, so the run must fail and name the missing argument.
  const CliRun bad = RunArgs({"--home", dir.path(), "view", "f10", "--png", png});
  EXPECT_NE(bad.status, kExitOk);
  EXPECT_NE(bad.err.find("f10 wants a stock code"), std::string::npos);
}

TEST(QaCliWebViewsTest, InfoPanelHeaderColumnsAndPages) {
  test::TempDir dir(true);
  // NewsHost ends in a slash, yet the expected addresses have just one before "Roller".
  dir.Write("QaStock.ini", "[Web]\r\nNewsHost=http://127.0.0.1:3/\r\nForumHost=ftp://127.0.0.1:4\r\n");
  const std::string png = dir.Sub("info.png");
  const CliRun run = RunArgs({"--home", dir.path(), "view", "infopanel", "000001", "--web", "--size", "400x100",
                              "--stable-fonts", "--dump", "--png", png});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // The three columns repeat every 120 pixels: icons at 8, 128 and 248, separators at 112, 232 and
  // 352. A column's numbers are left, top, width and height, so column 0 spans 4 to 108, just
  // short of its separator.
  const std::vector<std::string> want = {
      "icon 0 8 2",      "icon 1 128 2",        "icon 2 248 2",        "caption 0 36 4",       "caption 1 156 4",
      "caption 2 276 4", "separator 0 112",     "separator 1 232",     "separator 2 352",      "hide 364 5 395 22",
      "column 0 4 30 104 66", "column 1 124 30 104 66", "column 2 244 30 104 66",
      "navigate http://127.0.0.1:3/Roller/szstocklist.aspx?code=sz000001",
      "navigate http://127.0.0.1:3/Roller/szyblist.aspx?code=sz000001",
      // A forum host that may not load is no host: the forum column opens nothing.
  };
  // Guards the range below, which reads as many lines as are wanted; only that leading part is
  // compared.
  ASSERT_GE(lines.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(want.size())), want);

  // The information list window of the hints: one category under "全部".
  const CliRun hints = RunArgs({"--home", dir.path(), "view", "messages", "--kind", "1", "--dump", "--png", png});
  ASSERT_EQ(hints.status, kExitOk) << hints.err;
  EXPECT_EQ(Lines(hints.out), (std::vector<std::string>{"node 全部 1", "node 全部/操作提示 0", png}));
  const CliRun bad = RunArgs({"--home", dir.path(), "view", "messages", "--kind", "2", "--png", png});
  EXPECT_NE(bad.status, kExitOk);

  // Composing: an imported file's two messages queued unsent; sending
  // without a connection is refused.
  const std::string file = dir.Write("news.txt", "2024-01-02 09:30:05\r\n[600000] 利好\r\n[000001] 公告\r\n");
  const CliRun compose =
      RunArgs({"--home", dir.path(), "view", "compose", "--import", file, "--send", "--dump", "--png", png});
  // A refused send still exits with success; the refusal shows only in the error text checked
  // last.
  ASSERT_EQ(compose.status, kExitOk) << compose.err;
  const std::vector<std::string> rows = Lines(compose.out);
  // Two message rows and the picture's path; a shorter list must stop here, before the rows are
  // indexed.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 4), "row ");
  EXPECT_NE(rows[0], rows[1]);
  EXPECT_NE(compose.err.find("not connected"), std::string::npos);
}

}  // namespace
}  // namespace qa::cli
