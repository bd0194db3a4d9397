// qa-cli: a command-line driver of the data layer for diagnostics and demos.
//
//   qa-cli [--home DIR] COMMAND [ARGS...]
//
// DIR is the program folder (default: $QA_HOME, else the current folder).
// Output goes to `out`, errors to `err`. Exit status: 0 success, 1 failure,
// 2 wrong usage.
//
// Adding a command: write `int CmdName(CliContext&, CliArgs)` in a file of
// its own (CmdName.cpp), declare it below and add a row to the table in
// Cli.cpp.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace qa::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// What a command runs with. The program folder is already set (ProgramDir()).
struct CliContext {
  std::string home;  // absolute program folder
  std::ostream& out;
  std::ostream& err;
};

// The command's own arguments (after its name).
using CliArgs = std::span<const std::string>;
using CommandFn = int (*)(CliContext& ctx, CliArgs args);

struct CliCommand {
  std::string_view name;
  std::string_view args;     // argument synopsis for the usage text
  std::string_view summary;  // one line
  CommandFn run;
  bool hidden;               // left out of the usage text
};

// The command table, in the order the usage text lists it.
std::span<const CliCommand> Commands();

// Parses the arguments (without the program name), sets the program folder
// and runs the command between the program's start-up and shutdown
// (Startup.h). Returns the exit status.
int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// A whole decimal number and nothing else (the commands' numeric arguments).
bool ParseInt(std::string_view text, int32_t& out);

// How many requests with the command byte the quote server has taken and
// left without any answer, so far; a quote server that runs in this process
// (a test's) can tell. window main, waiting until the program is quiet,
// then does not wait for their answers; without it (null, the default)
// every request's answer is awaited, up to the wait's limit.
using RequestsLeftUnanswered = uint64_t (*)(uint8_t command);
void SetRequestsLeftUnanswered(RequestsLeftUnanswered count);

// ---- commands ----
int CmdList(CliContext& ctx, CliArgs args);
int CmdStartup(CliContext& ctx, CliArgs args);
int CmdForm(CliContext& ctx, CliArgs args);
int CmdMakeDemo(CliContext& ctx, CliArgs args);
int CmdLogin(CliContext& ctx, CliArgs args);
int CmdStocks(CliContext& ctx, CliArgs args);
int CmdBars(CliContext& ctx, CliArgs args);
int CmdQuotes(CliContext& ctx, CliArgs args);
int CmdTicks(CliContext& ctx, CliArgs args);
int CmdMinutes(CliContext& ctx, CliArgs args);
int CmdShortTermTop(CliContext& ctx, CliArgs args);
int CmdMinuteLine(CliContext& ctx, CliArgs args);
int CmdVolumeEstimate(CliContext& ctx, CliArgs args);
int CmdChart(CliContext& ctx, CliArgs args);
int CmdValues(CliContext& ctx, CliArgs args);
int CmdSections(CliContext& ctx, CliArgs args);
int CmdSSXH(CliContext& ctx, CliArgs args);
int CmdFiles(CliContext& ctx, CliArgs args);
int CmdOtherMarket(CliContext& ctx, CliArgs args);
int CmdSettings(CliContext& ctx, CliArgs args);
int CmdIndicatorParams(CliContext& ctx, CliArgs args);
int CmdGallery(CliContext& ctx, CliArgs args);
int CmdPlates(CliContext& ctx, CliArgs args);
int CmdFeatureFile(CliContext& ctx, CliArgs args);
int CmdPing(CliContext& ctx, CliArgs args);
int CmdServerList(CliContext& ctx, CliArgs args);
int CmdMessages(CliContext& ctx, CliArgs args);
int CmdWindow(CliContext& ctx, CliArgs args);
int CmdWindowMain(CliContext& ctx, CliArgs args);
int CmdView(CliContext& ctx, CliArgs args);
int CmdSignals(CliContext& ctx, CliArgs args);
int CmdSignalItems(CliContext& ctx, CliArgs args);
int CmdSync(CliContext& ctx, CliArgs args);
int CmdLabels(CliContext& ctx, CliArgs args);
int CmdExportDays(CliContext& ctx, CliArgs args);
int CmdWizard(CliContext& ctx, CliArgs args);
int CmdVoice(CliContext& ctx, CliArgs args);
int CmdPicks(CliContext& ctx, CliArgs args);
int CmdHintText(CliContext& ctx, CliArgs args);
int CmdHld(CliContext& ctx, CliArgs args);
int CmdGddPoints(CliContext& ctx, CliArgs args);
int CmdNotices(CliContext& ctx, CliArgs args);
int CmdSms(CliContext& ctx, CliArgs args);
int CmdWeb(CliContext& ctx, CliArgs args);

}  // namespace qa::cli
