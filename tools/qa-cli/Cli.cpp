/*
 * Runs one command per call: options ahead of the command's name choose the program folder, the
 * name is looked up in a fixed table, and the row's function receives a context and the words
 * after its name. The same table feeds the usage text, so a row both documents a command and makes
 * it callable. The order inside a run matters: the folder is made and checked before it becomes
 * the program folder, loaded stocks are cleared before start-up, and shutdown follows the command.
 * A log listener is alive from before start-up until after shutdown and carries notify lines to
 * the error stream.
 */
#include "tools/qa-cli/Cli.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/SingleRun.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "results/ResultsInstall.h"
#include "search/SearchInstall.h"
#include "signals/SignalsInstall.h"
#include "tools/qa-cli/Startup.h"
#include "web/WebInstall.h"

namespace qa::cli {
namespace {

// The lookup in RunCli stops at the first row whose name matches. The two "window" rows therefore
// have to share one function, which tells "chart" from "main" by its first argument; the second
// row serves only the usage text. A hidden row such as "make-demo" still runs when named.
constexpr CliCommand kCommands[] = {
    {"list", "", "print every stock of the stock lists: code, name, pinyin initials", &CmdList, false},
    {"make-demo", "N [SEED]", "write a sample \"StockCode.dat\" of N stocks", &CmdMakeDemo, true},
    {"login", "[--wait SECONDS]", "connect to the quote server, log in, print the window messages", &CmdLogin, false},
    {"stocks", "", "log in, download the stock list, write \"StockCode.dat\"", &CmdStocks, false},
    {"bars", "CODE [KIND [COUNT]]", "log in, download and store one stock's history data", &CmdBars, false},
    {"quotes", "CODE...", "log in, subscribe, print the first real-time push", &CmdQuotes, false},
    {"ticks", "CODE", "log in, download the day's ticks of one stock", &CmdTicks, false},
    {"minutes", "CODE MINUTES", "log in, download one stock's minute bars", &CmdMinutes, false},
    {"chart", "CODE [--period P] [--days N] [--panes ID,...] [--size WxH] [--adjust] [--events FILE] --png FILE",
     "draw stacked charts of one stock into a PNG", &CmdChart, false},
    {"values", "CODE --pane ID [--period P] [--adjust]", "print the values of one pane's lines per bar", &CmdValues,
     false},
    {"sections", "CODE [--period P] [--flags N] [--last K]",
     "print one stock's signal sections per bar, computed from the local history", &CmdSections, false},
    {"ssxh", "CODE [--period P] [--mode M]", "print one stock's life/death signal bars with level and divergence kind",
     &CmdSSXH, false},
    {"files", "[NAME...]", "log in, fetch the server's listed files into the program folder", &CmdFiles, false},
    {"other-market", "list HK|USA|QQ | quote CODE",
     "print an other market's stock list or one quote from the other-market libraries", &CmdOtherMarket, false},
    {"settings", "export|import XTSZ|JSZB [FILE]", "print or import a settings-exchange group as TAB lines",
     &CmdSettings, false},
    {"indicator-params", "[--signal]", "print the chart parameter block the settings give, field by field",
     &CmdIndicatorParams, false},
    {"gallery", "--png FILE [--events FILE]", "show every standard control on one form, run an event script",
     &CmdGallery, false},
    {"plates", "[--stocks NAME,...] [--png FILE]", "print the plate trees and the stocks of the named plates",
     &CmdPlates, false},
    {"feature-file", "PATH", "print a feature file as TAB-separated rows", &CmdFeatureFile, false},
    {"ping", "[--port N] [--wait MS]", "ping every listed server over UDP, print the trip times", &CmdPing, false},
    {"server-list", "[--port N] [--wait MS]", "fetch the server list over UDP and print it", &CmdServerList, false},
    {"messages", "CODE", "log in, print the stock's information messages", &CmdMessages, false},
    {"short-term-top", "KIND DATE [--choice N]", "print the short-term ranking of a date from the local files",
     &CmdShortTermTop, false},
    {"minute-line", "CODE DATE --days N", "print the minute line of the trading days before a date",
     &CmdMinuteLine, false},
    {"volume-estimate", "CODE [--at TIME]", "print the projected volume of the last day, week and month bar",
     &CmdVolumeEstimate, false},
    {"window", "chart CODE [chart options] [--ready] [--headless-png FILE [--mouse X,Y]]",
     "show one stock's charts in a window on the desktop (headless: a PNG)", &CmdWindow, false},
    {"window", "main [--code C] [--size WxH] [--dump [--boxes]] (--png FILE | --live)",
     "run QaStock's main window: log in, show a chart, render it, close it", &CmdWindow, false},
    {"view", "KIND [ARGS] [--size WxH] [--events FILE] [--dump] (--png FILE | --live)",
     "build one view of the display area on a form: a PNG, or live on the desktop", &CmdView, false},
    {"signals", "TYPE [--from D --to D]", "log in, print the market's signal list of a signal type", &CmdSignals,
     false},
    {"signal-items", "CODE TYPE [--period P] [--all]", "log in, print one stock's signal items, write the item file",
     &CmdSignalItems, false},
    {"sync", "upload|download KIND", "log in, upload or download personal data of a kind (0-4)", &CmdSync, false},
    {"labels", "CODE DATE [--live]", "print a stock's signal labels and event marks of a day", &CmdLabels, false},
    {"export-days", "DATE FILE [CODE...]", "write the day rows of stocks (all without codes) for a date",
     &CmdExportDays, false},
    {"wizard", "TEXT", "print the keyboard wizard's lines for a typed text", &CmdWizard, false},
    {"voice", "CODE [NAME...]", "play the voice alerts of a stock's newest day, print the files played", &CmdVoice,
     false},
    {"picks", "KIND [SUB] DATE", "log in, print one signal pick list of a date (PZYG, SSXH, ZTB, TS C|D|E, ...)",
     &CmdPicks, false},
    {"hint-text", "TYPE VALUE MODE", "print a DYWQ hint text, punctuated by mode 0, 1 or 2", &CmdHintText, false},
    {"hld", "CODE", "log in, print the traffic-light values of a stock and the file written", &CmdHld, false},
    {"gdd-points", "CODE DATE", "log in, print the intraday high/low signal points of a stock and day",
     &CmdGddPoints, false},
    {"startup", "[--hooks]", "run the main program's global start-up, print each value set and each box (and the hook table)", &CmdStartup,
     false},
    {"form", "CLASS [--arg V] [--set NAME=TEXT] [--click NAME|CAPTION] [--answer BUTTON] [--wait S] [--dump] [--png FILE]",
     "show a form of the program's form list headless, drive it, print its controls", &CmdForm, false},
    {"notices", "[--wait S] [--count N]", "log in, print the server's notices for S seconds", &CmdNotices, false},
    {"web", "token|dywq|region|advisor|calendar ...",
     "ask the web services of [Web] (token, DYWQ list, region pool, advisor pool, trading days), print rows",
     &CmdWeb, false},
    {"sms", "NUMBERS TEXT", "send one short message through the configured SMS gateway, print the result", &CmdSms,
     false},
};

void PrintUsage(std::ostream& os) {
  os << "usage: qa-cli [--home DIR] COMMAND [ARGS...]\n"
        "  DIR is the program folder (default: $QA_HOME, else the current folder)\n"
        "commands:\n";
  for (const CliCommand& c : kCommands) {
    if (c.hidden) continue;
    std::string head(c.name);
    if (!c.args.empty()) head += " " + std::string(c.args);
    // Pads the command column to 18 characters but leaves at least two spaces before the summary.
    // "list" (4) grows to 18, while "login [--wait SECONDS]" (22) grows to 24 and pushes its
    // summary to the right. The explicit size_t is needed because the two arguments of max differ
    // in type.
    head.resize(std::max<size_t>(head.size() + 2, 18), ' ');
    os << "  " << head << c.summary << '\n';
  }
}

std::string DefaultHome() {
  const char* env = std::getenv("QA_HOME");
  // An empty QA_HOME counts as unset. The null test has to come first, since building a
  // std::string from a null pointer is undefined.
  return env != nullptr && *env != '\0' ? std::string(env) : std::string(".");
}

// Passes the lines the data layer logs with notify set (its errors and
// warnings) on to standard error, so that nothing goes wrong only in the
// log. Lines logged on other threads wait until the command's thread logs or
// the command ends: the error stream belongs to that thread.
class LogEcho {
 public:
  explicit LogEcho(std::ostream& err) : err_(err), owner_(std::this_thread::get_id()) {
    // The listener holds this object's address, so the object must not move while it is
    // registered.
    SetLogLineListener([this](const std::string& line) { Heard(line); });
  }
  ~LogEcho() {
    // Unregister before flushing: in the reverse order, a line heard between the two steps would
    // stay in pending_ and never be printed.
    SetLogLineListener(nullptr);
    Flush();
  }
  // A copy's destructor would take away the listener that the original still relies on.
  LogEcho(const LogEcho&) = delete;
  LogEcho& operator=(const LogEcho&) = delete;

 private:
  void Heard(const std::string& line) {
    if (line.ends_with("程序正常关闭.】")) return;  // the normal end, no warning
    std::lock_guard<std::mutex> guard(mu_);
    // The owner's lines are queued too, behind those already waiting from other threads, so the
    // output keeps the order in which lines were heard.
    pending_.push_back(line);
    if (std::this_thread::get_id() == owner_) FlushLocked();
  }
  void Flush() {
    std::lock_guard<std::mutex> guard(mu_);
    FlushLocked();
  }
  // The caller holds mu_. Locking it again here would deadlock, because std::mutex is not
  // recursive and Heard calls this with the lock taken.
  void FlushLocked() {
    for (const std::string& line : pending_) err_ << "qa-cli: " << line << '\n';
    pending_.clear();
    err_.flush();
  }

  std::ostream& err_;
  std::thread::id owner_;
  // Guards pending_, which any logging thread may append to. err_ needs no lock of its own here,
  // as only the owner's thread writes to it.
  std::mutex mu_;
  std::vector<std::string> pending_;
};

// Resolves against the current folder and folds "." and ".." by text alone, so the folder need not
// exist and symbolic links stay as written. In /work, "." becomes "/work/" and, with the trailing
// slash dropped, "/work"; a bare "/" is kept. If the path cannot be made absolute, the input comes
// back unchanged.
std::string Absolute(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  if (ec) return dir;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::span<const CliCommand> Commands() { return kCommands; }

// Use `out` only after a true result: "12x" returns false but has already stored 12, while empty
// or overflowing text leaves it untouched. "-5" is accepted; a leading "+" or space is not.
bool ParseInt(std::string_view text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // What QaStock's entry installs, so the commands draw and compute as it does.
  signals::InstallSignals();
  search::InstallSearches();
  results::InstallResultWindows();
  std::string home = DefaultHome();
  size_t i = 0;
  // Stops at the first word that does not start with "-", leaving i on the command's name; later
  // options belong to the command. When --home is repeated, the last one wins.
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--home") {
      if (i + 1 >= args.size()) {
        err << "qa-cli: --home needs a folder\n";
        PrintUsage(err);
        return kExitUsage;
      }
      // Takes the next word whatever it looks like, so "--home --help" names a folder called
      // "--help".
      home = args[++i];
    } else if (a.rfind("--home=", 0) == 0) {
      // 7 is the length of "--home=". An empty rest is turned into "." when the context is built.
      home = a.substr(7);
    } else if (a == "-h" || a == "--help") {
      PrintUsage(out);
      return kExitOk;
    } else if (!a.empty() && a[0] == '-') {
      err << "qa-cli: unknown option " << a << '\n';
      PrintUsage(err);
      return kExitUsage;
    } else {
      break;
    }
  }
  // Options without a command are wrong usage, so the text goes to err, whereas --help prints it
  // to out and succeeds.
  if (i >= args.size()) {
    PrintUsage(err);
    return kExitUsage;
  }
  const std::string& name = args[i];
  for (const CliCommand& c : kCommands) {
    if (c.name != name) continue;
    CliContext ctx{Absolute(home.empty() ? "." : home), out, err};
    // As QaStock: settings, log and data live in the program folder, so a
    // folder that cannot be written ends the command before anything is
    // read or written there (a missing one is made, as a start-up would).
    if (!DirectoryExists(ctx.home)) (void)ForceDirectories(ctx.home);
    // The result of making the folder is ignored above; this check alone decides whether the run
    // goes on, and `why` carries the cause into the message.
    if (std::string why; !app::ProgramFolderWritable(ctx.home, &why)) {
      err << app::kFolderNotWritable << ctx.home << '\n' << app::kFolderNotWritableHint << " (" << why << ")\n";
      return kExitFailure;
    }
    SetProgramDir(ctx.home);
    // Every command starts as a new program would, with no stocks loaded
    // (tests run several commands in one process).
    GetStockManager().ClearStocks();
    // Error and warning lines of the data layer reach stderr too; the
    // start-up removes temporary files that a killed run left behind.
    LogEcho echo(err);
    // `echo` is declared before this call and destroyed on return, after ShutDown, so lines logged
    // during start-up and shutdown are passed on as well.
    StartUp();
    // The web services of this folder's [Web] settings.
    web::InstallWebServices();
    (void)web::ReloadWebServices();
    // For "--home d bars 1", i is 2 and the command sees only "1"; with nothing after the name the
    // span is empty. The status is kept so that ShutDown runs before it is returned.
    const int status = c.run(ctx, args.subspan(i + 1));
    ShutDown();
    return status;
  }
  // Reached only when no row matched, so a mistyped name neither creates a folder nor runs the
  // start-up.
  err << "qa-cli: unknown command " << name << '\n';
  PrintUsage(err);
  return kExitUsage;
}

}  // namespace qa::cli
