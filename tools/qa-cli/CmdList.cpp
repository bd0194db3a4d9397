// list: loads the program folder's stock lists as the main program does at
// start-up and prints one line per stock, in the stock manager's order:
// code text, TAB, name (UTF-8), TAB, pinyin initial variants.
#include <algorithm>
#include <ostream>
#include <string>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/FeatureFiles.h"
#include "platform/Files.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {

int CmdList(CliContext& ctx, CliArgs args) {
  if (!args.empty()) {
    ctx.err << "qa-cli: list takes no arguments\n";
    return kExitUsage;
  }
  TStockManager& manager = GetStockManager();
  manager.ClearStocks();
  const std::string path = ProgramPath("StockCode.dat");
  if (!manager.LoadStockCodeFile(path)) {
    ctx.err << "qa-cli: cannot read the stock list " << path << '\n';
    return kExitFailure;
  }
  // An empty list still gives the two benchmark indexes, as at start-up;
  // the program's login brings the list, here the user is told how.
  if (std::all_of(manager.Stocks().begin(), manager.Stocks().end(),
                  [](const auto& s) { return IsBenchmarkIndex(s->Code()); })) {
    ctx.err << "qa-cli: the stock list " << path
            << " is empty; download it with \"qa-cli stocks\" (or log in with QaStock.exe)\n";
  }
  // The basic data and the text code list are optional, as at start-up.
  (void)manager.LoadBasicDataFile();
  (void)LoadCodeListFile(manager, 0, FindCaseInsensitive(ProgramDir(), "MyStockCodeEx.txt"));

  std::string text;
  text.reserve(static_cast<size_t>(manager.Count()) * 40);
  for (const auto& s : manager.Stocks()) {
    text += s->CodeText();
    text += '\t';
    text += s->Name();
    text += '\t';
    // The variants list is kept only when it differs from the initials.
    text += s->AllInitials().empty() ? s->Initials() : s->AllInitials();
    text += '\n';
  }
  ctx.out.write(text.data(), static_cast<std::streamsize>(text.size()));
  ctx.out.flush();
  if (!ctx.out) {
    ctx.err << "qa-cli: cannot write the list\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace qa::cli
