// plates [--stocks NAME,...]: loads the stock lists and the plates as the
// main program does at start-up and prints each plate tree, one node a line,
// indented two blanks per level, with the number of codes that end at the
// node in parentheses. With --stocks, then prints "stocks N" and the stocks
// of the named plates (system, user and board-kind plates together, each once,
// ordered by code then code text): code text TAB name. With --png FILE,
// then draws the system plates' check-box tree, fully expanded, with the
// named plates ticked, into a PNG and prints its path.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/StockPlateTreeView.h"
#include "core/TextLines.h"
#include "core/files/FeatureFiles.h"
#include "platform/Files.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

void PrintNode(const TCustomItemNode& node, int depth, std::string& text) {
  const TCustomItemNodeList* children = node.ChildrenIfAny();
  if (children == nullptr) return;
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode* child = children->GetNode(i);
    text.append(static_cast<size_t>(depth) * 2, ' ');
    text += child->Name().empty() ? std::string("(无名)") : child->Name();
    if (child->Strings() != nullptr) text += " (" + std::to_string(child->Strings()->size()) + ")";
    text += '\n';
    PrintNode(*child, depth + 1, text);
  }
}

// The plate set's tree view with the named leaves ticked, into a PNG.
bool DrawPlates(TStockPlate& plates, const std::vector<std::string>& names, const std::string& png) {
  FakeClock clock(0, 1000);
  ScopedClock scoped_clock(clock);
  ScopedStableFontMetrics fonts(false);
  MessageLoop loop;
  TScreen screen(1024, 768);
  bool ok = false;
  {
    TForm form(&screen);
    form.SetBounds(0, 0, 320, 480);
    TTreeView& tree = form.Add<TTreeView>();
    tree.SetBounds(0, 0, 320, 480);
    TStockPlateTreeView view(&plates);
    view.AttachTreeView(&tree);
    tree.FullExpand();
    for (TTreeNode* n = tree.Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
      for (const std::string& name : names) {
        if (!n->HasChildren() && n->Text() == name) SetTreeNodeChecked(n, true);
      }
    }
    form.Show();
    loop.PumpUntilIdle();
    screen.UpdateAll();
    ok = SaveControlToPng(form, png);
    view.AttachTreeView(nullptr);
  }
  loop.PumpUntilIdle();
  return ok;
}

}  // namespace

int CmdPlates(CliContext& ctx, CliArgs args) {
  std::vector<std::string> names;
  std::string png;
  bool want_stocks = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--png" && i + 1 < args.size()) {
      png = args[++i];
    } else if (args[i] == "--stocks" && i + 1 < args.size()) {
      for (std::string_view n : SplitFields(args[++i], ',')) names.emplace_back(n);
      want_stocks = true;
    } else {
      ctx.err << "qa-cli: plates [--stocks NAME,...] [--png FILE]\n";
      return kExitUsage;
    }
  }
  TStockManager& manager = GetStockManager();
  manager.ClearStocks();
  // Stock names replace level names that are codes; optional, as at start-up.
  (void)manager.LoadStockCodeFile(ProgramPath("StockCode.dat"));
  (void)LoadCodeListFile(manager, 0, FindCaseInsensitive(ProgramDir(), "MyStockCodeEx.txt"));

  FreeStockPlateManager();  // a fresh manager, as at start-up
  TStockPlateManager& plates = GetStockPlateManager();
  plates.LoadAtStartup(TIniFile(ProgramPath("QaStock.ini")));
  std::string text;
  text += "plates SysKS.dat " + std::to_string(plates.SysPlates().Count()) + " entries, version " +
          std::to_string(plates.KindVersion()) + '\n';
  PrintNode(plates.SysPlates().Root(), 1, text);
  text += "plates MyKS.dat " + std::to_string(plates.UserPlates().Count()) + " entries\n";
  PrintNode(plates.UserPlates().Root(), 1, text);

  if (want_stocks) {
    TPlateStockList all, part;
    for (const TStockPlate* p : {static_cast<const TStockPlate*>(&plates.SysPlates()),
                                 static_cast<const TStockPlate*>(&plates.UserPlates()),
                                 static_cast<const TStockPlate*>(&plates.BasePlate())}) {
      p->GetStocks(names, part);
      all.insert(all.end(), part.begin(), part.end());
    }
    std::sort(all.begin(), all.end(), [](const TStock* a, const TStock* b) {
      if (a->Code() != b->Code()) return a->Code() < b->Code();
      return a->CodeText() < b->CodeText();
    });
    all.erase(std::unique(all.begin(), all.end()), all.end());
    text += "stocks " + std::to_string(all.size()) + '\n';
    for (const TStock* s : all) text += s->CodeText() + '\t' + s->Name() + '\n';
  }
  if (!png.empty()) {
    if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
      ctx.err << "qa-cli: plates --png needs a process without a GUI loop\n";
      return kExitFailure;
    }
    if (!DrawPlates(plates.SysPlates(), names, png)) {
      ctx.err << "qa-cli: cannot write " << png << '\n';
      return kExitFailure;
    }
    text += png + '\n';
  }
  ctx.out << text;
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
