// Running qa-cli inside a test: its exit status and what it printed, and
// the settings that point a program folder at the quote test server on
// loopback; the output's lines as tests/support/DumpLines.h reads them.
// Header only; link qa_cli and the test support.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DumpLines.h"
#include "tests/support/QuoteTestServer.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs qa-cli with these arguments (no program name first).
inline CliRun RunArgs(const std::vector<std::string>& args) {
  // window main does not wait for what the test servers leave unanswered.
  SetRequestsLeftUnanswered(&test::QuoteTestServer::RequestsLeftUnanswered);
  std::ostringstream out, err;
  const int status = RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

using test::HasLine;
using test::Lines;

// "QaStock.ini" whose server `server_name` is chosen, with the account
// "user"/"secret", and whose one listed server "Test" is 127.0.0.1:port.
inline std::string TestServerSettings(int port, const std::string& server_name = "Test") {
  return "[Server]\nServerName=" + server_name + "\nUserID=user\nPassword=secret\n[Servers]\nServer0=Test\n" +
         "IP0=127.0.0.1\nPort0=" + std::to_string(port) + "\n";
}

}  // namespace qa::cli
