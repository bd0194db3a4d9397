// `qa-cli view f10|stockpool`: the web views on the headless browser; the
// navigations printed, the password never.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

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
  EXPECT_EQ(Lines(pool.out),
            (std::vector<std::string>{"navigate https://127.0.0.1:2/stockpool/index.aspx?account=demo&PassWord=***", png}));
  EXPECT_EQ(pool.out.find("s3cret"), std::string::npos);
  EXPECT_EQ(pool.err.find("s3cret"), std::string::npos);

  const CliRun bad = RunArgs({"--home", dir.path(), "view", "f10", "--png", png});
  EXPECT_NE(bad.status, kExitOk);
  EXPECT_NE(bad.err.find("f10 wants a stock code"), std::string::npos);
}

}  // namespace
}  // namespace qa::cli
