// A qa-cli test against the quote test server on loopback: a temporary
// program folder whose "QaStock.ini" points at the server, the server with
// its login script, and Run, which runs qa-cli in that folder. Derived
// fixtures add their scripts as members (made after the server) and fill
// them in their own SetUp before calling this one. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {

class CliServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  void TearDown() override { server_.Stop(); }
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.path()});
    return RunArgs(args);
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_{{.tcp = true, .udp = false}};
  test::QuoteLoginScript login_{server_};
};

}  // namespace qa::cli
