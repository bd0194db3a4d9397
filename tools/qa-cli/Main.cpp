// qa-cli entry point: process set-up, then RunCli (Cli.h).
#include <iostream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Http.h"
#include "tools/qa-cli/Cli.h"

int main(int argc, char** argv) {
  // The HTTP library is set up before any thread starts.
  qa::HttpGlobalSetup();
  qa::TuneHeapForLongRun();
  // Log lines of the data layer go to "qa-cli.log" in the program folder.
  qa::SetProgramFileName("qa-cli");
  std::vector<std::string> args(argv + 1, argv + argc);
  return qa::cli::RunCli(args, std::cout, std::cerr);
}
