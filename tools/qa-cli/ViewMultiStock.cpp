// View kinds "multi 4|9 [--list CODE,...]" and "compare CODE": the
// multi-stock view paging through a stock list (without --list: ten sample
// codes 600000 to 600009) and the four-chart comparison view. Keys sent to
// the form go to the view (Page Up / Down, Home, End, Ctrl+F, Enter).
//
// --dump: "panel I CODE L T W H" for each shown panel (CODE "-" when the
// panel shows none) and "focus I", the active panel.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Form.h"
#include "tools/qa-cli/ProgramViews.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/MultiStockView.h"

namespace qa::cli {
namespace {

// Asks each shown panel for its bounds and turns the edges into a size, so a panel from left 100
// to right 340 prints width 240. The focus number comes from mapping the view's active panel back
// to its index.
void DumpMultiPanels(const TStockView_DG& view, std::ostream& out) {
  for (int i = 0; i < view.ShownCount(); ++i) {
    const IMultiStockPanel& p = view.Panel(i);
    const TRect r = p.Bounds();
    const std::string code = p.Code();
    out << "panel " << i << ' ' << (code.empty() ? "-" : code) << ' ' << r.left << ' ' << r.top << ' '
        << r.right - r.left << ' ' << r.bottom - r.top << '\n';
  }
  out << "focus " << view.IndexOfPanel(view.GetActivePanel()) << '\n';
}

// Serves both kinds; compare only changes the view constant and sets a code. The view works on
// bare stock pointers, so this object keeps the list they sit in and owns those stocks the manager
// does not have.
class MultiStockCliView final : public CliView {
 public:
  MultiStockCliView(ViewBuildContext& ctx, uint8_t kind, const std::vector<std::string>& codes, bool compare,
                    const std::string& code) {
    for (const std::string& c : codes) {
      TStock* stock = GetStockManager().FindStockByCode(c);
      if (stock == nullptr) {
        // A code unknown to the manager gets a stock of its own. Holding it by unique_ptr keeps
        // its address fixed while owned_ grows, which the pointers already in list_ depend on.
        owned_.push_back(std::make_unique<TStock>(c, 0));
        stock = owned_.back().get();
      }
      list_.push_back(stock);
    }
    if (compare) {
      view_ = MakeProgramView<TStockView_DGTX>(app::TMainView::kCompare, &ctx.form);
    } else {
      view_ = MakeProgramView<TStockView_DGTX>(app::TMainView::kMultiChart, &ctx.form);
    }
    view_->SetVisible(true);
    view_->SetViewKind(kind);
    if (compare) view_->SetStockCode(code);
    // The view gets the address of the member list, not of a local, so list_ must live as long as
    // the view does.
    view_->SetStockList(&list_);
    view_->Refresh();
    ctx.form.SetKeyPreview(true);
    ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) { view_->KeyDown(key, shift); });
    ctx.form.SetOnKeyPress([this](TControl&, char32_t& key) {
      if (view_->KeyPress(key)) key = 0;
    });
    ctx.form.SetOnResize([this](TControl&) { view_->Refresh(); });
  }
  // Destroys the view before list_ and owned_, whatever the order of the members, as it was handed
  // pointers into both.
  ~MultiStockCliView() override { view_.reset(); }

  void Dump(std::ostream& out) const override { DumpMultiPanels(*view_, out); }

 private:
  std::vector<std::unique_ptr<TStock>> owned_;
  std::vector<TStock*> list_;
  std::unique_ptr<TStockView_DGTX> view_;
};

// Rewrites the code in place to its six-digit form. A prefixed code passes unchanged, and text
// that yields no positive number is refused and left as it was.
bool MultiCodeText(std::string& code) {
  if (IsPrefixedCode(code)) return true;
  if (CodeOfText(code) <= 0) return false;
  code = FormatCode6(CodeOfText(code));
  return true;
}

}  // namespace

std::unique_ptr<CliView> BuildMultiStockView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error) {
  uint8_t kind = 0;
  std::vector<std::string> codes;
  bool have_list = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // A closing --list with no value after it fails this test and ends up as an unknown argument.
    if (args[i] == "--list" && i + 1 < args.size()) {
      have_list = true;
      for (std::string c : conv::FromCommaText(args[++i])) {
        if (!MultiCodeText(c)) {
          error = "--list wants stock codes";
          return nullptr;
        }
        codes.push_back(c);
      }
    } else if (kind == 0 && (args[i] == "4" || args[i] == "9")) {
      // The view's kind numbers differ from the chart counts: 4 charts is kind 3 and 9 charts is
      // kind 4.
      kind = args[i] == "4" ? 3 : 4;
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  if (kind == 0) {
    error = "multi wants 4 or 9 charts";
    return nullptr;
  }
  // Tests the flag rather than the codes, so a --list that yields no codes stays empty instead of
  // getting the samples.
  if (!have_list) {
    for (int i = 0; i < 10; ++i) codes.push_back(FormatCode6(600000 + i));
  }
  return std::make_unique<MultiStockCliView>(ctx, kind, codes, false, std::string());
}

std::unique_ptr<CliView> BuildCompareView(ViewBuildContext& ctx, std::span<const std::string> args,
                                          std::string& error) {
  if (args.size() != 1) {
    error = "compare wants one stock code";
    return nullptr;
  }
  std::string code = args[0];
  if (!MultiCodeText(code)) {
    error = "compare wants a stock code";
    return nullptr;
  }
  return std::make_unique<MultiStockCliView>(ctx, 10, std::vector<std::string>{}, true, code);
}

}  // namespace qa::cli
