// The run of `qa-cli window main` that the window tests share: a program
// folder of its own for each run, and the main window after the steps as
// the run dumps and draws it. Header only; link qa_cli and the test support.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::test {

// A new program folder "runN" below `dir` (N is ++runs; a run saves its
// layout there): "QaStock.ini" with the account on `server` and the
// disclaimer read, then `ini`, and the market's "StockCode.dat", so that a
// typed code is known. Returns its path.
inline std::string NewProgramFolder(const TempDir& dir, int& runs, const QuoteTestServer& server,
                                    const SyntheticQuotes& market, const std::string& ini = "") {
  const std::string name = "run" + std::to_string(++runs);
  const std::string home = dir.Sub(name);
  std::filesystem::create_directories(home);
  dir.Write(name + "/QaStock.ini",
            "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" + std::to_string(server.udp_port()) +
                "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" + std::to_string(server.tcp_port()) +
                "\n[Setting]\nDisplayLicense=0\n" + ini);
  EXPECT_TRUE(WriteStockCodeFile(home + "/StockCode.dat", market.Stocks()));
  return home;
}

// `qa-cli window main` in the program folder `home`, its window `size`
// ("WxH"), the steps, then its dump and picture: parse(the output) with the
// picture loaded into its `picture`. The run waits after each step until
// the program is quiet; settle_ms (--settle) is added to that wait's
// limits. The run must end with status 0 and write its picture.
template <class Parse>
auto RunMainWindow(const std::string& home, const std::string& size, int settle_ms,
                   const std::vector<std::string>& steps, Parse parse) {
  const std::string png = home + "/window.png";
  std::vector<std::string> args{"--home", home, "window", "main", "--size", size, "--settle", std::to_string(settle_ms)};
  args.insert(args.end(), steps.begin(), steps.end());
  args.insert(args.end(), {"--dump", "--png", png});
  const cli::CliRun r = cli::RunArgs(args);
  EXPECT_EQ(r.status, cli::kExitOk) << r.err;
  auto d = parse(r.out);
  EXPECT_TRUE(d.picture.LoadFromFile(png)) << r.out << r.err;
  return d;
}

}  // namespace qa::test
