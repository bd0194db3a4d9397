// View kind "graphs [--code CODE]": a small graph tree on the form.
//
//   root (composite)
//   ├── left (composite, a third of the width)
//   │   ├── pairs    text rows of label/value pairs (top half)
//   │   └── triples  text rows of a label and two values (the rest)
//   ├── splitter
//   └── cursor       a crosshair where the mouse was last reported
//
// Every leaf shows the code set on the root (SetCodeAll) and the last mouse
// move that reached it with its sender, so the forwarding rules can be
// watched: a move over one leaf reaches its siblings. Prices are coloured
// against the reference with the graph's own colour block.
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "platform/gfx/Form.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/GraphText.h"
#include "views/StockGraph.h"

namespace qa::cli {
namespace {

struct Price {
  const char* label;
  double value;
};
// The prices are coloured and their differences taken against this value: 10.31 gives -0.09, and
// the last price equals it, so the case without a change is on show too.
constexpr double kReference = 10.40;
constexpr Price kPrices[] = {{"open", 10.52}, {"high", 10.80}, {"low", 10.31}, {"last", 10.40}};

std::string Fixed2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A leaf that draws one of three contents and remembers the last mouse move and the number of
// presses. Both handlers only store their values and ask for a redraw; Paint and State read them
// later, so the picture and the dump tell the same story.
class DemoLeaf : public TStockGraph {
 public:
  enum class Kind { kPairs, kTriples, kCursor };
  DemoLeaf(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {}

  const std::string& Name() const { return name_; }
  // The text a dump line ends with. A leaf without a code shows "-", and the mouse part is left
  // out until a first move has arrived, for which a non-empty mouse_from_ is the sign.
  std::string State() const {
    std::string s = "code=" + (Code().empty() ? std::string("-") : Code()) + " presses=" + std::to_string(presses_);
    if (!mouse_from_.empty()) {
      s += " mouse=" + std::to_string(mouse_x_) + "," + std::to_string(mouse_y_) + " from " + mouse_from_;
    }
    return s;
  }

  void Paint() override {
    TStockGraph::Paint();
    const TColor title = style_.TitleFontColor1;
    const TColor content = style_.ContentFontColor1;
    switch (kind_) {
      case Kind::kPairs: {
        DrawPairRow(0, "code", Code(), "ref", Fixed2(kReference), title, content, title, content);
        for (int i = 0; i < 2; ++i) {
          // Two prices go into each row: i = 0 takes entries 0 and 1 (open, high), i = 1 takes 2
          // and 3 (low, last). kPrices must therefore hold at least four entries.
          const Price& a = kPrices[2 * i];
          const Price& b = kPrices[2 * i + 1];
          DrawPairRow(i + 1, a.label, Fixed2(a.value), b.label, Fixed2(b.value), title,
                      GetUpDownColorF(style_, a.value, kReference), title,
                      GetUpDownColorF(style_, b.value, kReference));
        }
        break;
      }
      case Kind::kTriples: {
        int row = 0;
        for (const Price& p : kPrices) {
          // The third column is the difference from the reference, so the open price shows 10.52
          // and 0.12. The price and its difference share the one colour passed last.
          DrawTripleRow(row++, p.label, Fixed2(p.value), Fixed2(p.value - kReference), title,
                        GetUpDownColorF(style_, p.value, kReference));
        }
        break;
      }
      case Kind::kCursor:
        DrawPairRow(0, "code", Code(), "presses", std::to_string(presses_), title, content, title, content);
        if (!mouse_from_.empty()) {
          Canvas& c = ImageCanvas();
          c.SetPen(Pen{style_.CurrentLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
          // One line across the full width at the mouse's y and one down the full height at its x,
          // drawn after the text row and so on top of it.
          c.MoveTo(0, mouse_y_);
          c.LineTo(GetWidth(), mouse_y_);
          c.MoveTo(mouse_x_, 0);
          c.LineTo(mouse_x_, GetHeight());
        }
        break;
    }
    // Row 5 lies below what the other kinds draw: the pairs use rows 0 to 2 and the triples rows 0
    // to 3. The cursor leaf shows the position by its lines instead.
    if (!mouse_from_.empty() && kind_ != Kind::kCursor) {
      DrawPairRow(5, "mouse", std::to_string(mouse_x_) + "," + std::to_string(mouse_y_), "from", mouse_from_,
                  title, content, title, content);
    }
  }

  void MouseMove(TBaseStockGraph* sender, TShiftState, int x, int y) override {
    auto* leaf = dynamic_cast<DemoLeaf*>(sender);
    // A sender that is no DemoLeaf, such as the splitter, is shown as "?". The name must not stay
    // empty, since an empty one means that no move has come yet.
    mouse_from_ = leaf != nullptr ? leaf->name_ : "?";
    mouse_x_ = x;
    mouse_y_ = y;
    Redraw();
  }
  void MouseDown(TMouseButton, TShiftState, int, int) override {
    ++presses_;
    Redraw();
  }

 private:
  std::string name_;
  Kind kind_;
  std::string mouse_from_;
  int mouse_x_ = 0;
  int mouse_y_ = 0;
  int presses_ = 0;
};

class GraphsView : public CliView {
 public:
  GraphsView(ViewBuildContext& ctx, const std::string& code) {
    // The children below are made with plain new and are not deleted in this class, so both
    // composites have to own theirs.
    root_.SetOwnsChildren(true);
    auto* left = new TCompositeStockGraph();
    left->SetOwnsChildren(true);
    root_.AddGraph(left);
    auto* pairs = new DemoLeaf("pairs", DemoLeaf::Kind::kPairs);
    auto* triples = new DemoLeaf("triples", DemoLeaf::Kind::kTriples);
    left->AddGraph(pairs);
    left->AddGraph(triples);
    auto* splitter = new TSplittreStockGraph();
    root_.AddGraph(splitter);
    auto* cursor = new DemoLeaf("cursor", DemoLeaf::Kind::kCursor);
    root_.AddGraph(cursor);

    // Left column, then the splitter at its right edge, then the rest.
    left->SetAlign(TAlign::kLeft);
    left->SetWidth(ctx.form.ClientWidth() / 3);
    pairs->SetAlign(TAlign::kTop);
    pairs->SetHeight(ctx.form.ClientHeight() / 2);
    triples->SetAlign(TAlign::kClient);
    splitter->SetAlign(TAlign::kLeft);
    // One past the left column's width, so that of the two left-aligned children the splitter
    // comes second: on a form 900 wide the column takes 300 and the splitter starts from 301.
    splitter->SetLeft(ctx.form.ClientWidth() / 3 + 1);
    splitter->SetColor(ctx.style.GridLineColor);
    cursor->SetAlign(TAlign::kClient);

    root_.PlaceOn(&ctx.form);
    root_.SetAlign(TAlign::kClient);
    root_.SetStyleAll(ctx.style);
    // Style and code are handed down from the root, so this has to come after the whole tree is
    // built; a leaf added later would miss them.
    root_.SetCodeAll(code);
    root_.Redraw();
  }

  void Dump(std::ostream& out) const override { DumpGraph(out, root_, "root"); }

 private:
  // Writes the graph's own line and then goes down into its children, building the path as it
  // goes. A leaf is named by its name, another child by its index among all its siblings. With the
  // children in the order they were added, the paths are root, root/0, root/0/pairs,
  // root/0/triples, root/1 and root/cursor.
  static void DumpGraph(std::ostream& out, const TBaseStockGraph& g, const std::string& path) {
    out << "graph " << path << ' ' << g.ClassName() << ' ' << g.GetLeft() << ' ' << g.GetTop() << ' '
        << g.GetWidth() << ' ' << g.GetHeight() << (g.IsShowing() ? " showing" : " hidden");
    if (auto* leaf = dynamic_cast<const DemoLeaf*>(&g)) out << ' ' << leaf->State();
    out << '\n';
    if (auto* composite = dynamic_cast<const TCompositeStockGraph*>(&g)) {
      int i = 0;
      for (const TBaseStockGraph* child : composite->Children()) {
        const auto* leaf = dynamic_cast<const DemoLeaf*>(child);
        DumpGraph(out, *child, path + "/" + (leaf != nullptr ? leaf->Name() : std::to_string(i)));
        ++i;
      }
    }
  }

  TCompositeStockGraph root_;
};

}  // namespace

std::unique_ptr<CliView> BuildGraphsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                         std::string& error) {
  std::string code = "600000";
  for (size_t i = 0; i < args.size(); ++i) {
    // An option without its value falls through to the error below; when it is given twice, the
    // last one counts.
    if (args[i] == "--code" && i + 1 < args.size()) {
      code = args[++i];
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  return std::make_unique<GraphsView>(ctx, code);
}

}  // namespace qa::cli
