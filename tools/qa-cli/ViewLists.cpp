// View kinds "list analysis|realtime|daydata CODE|rank6 KIND|rank8 KIND" and
// "indexstrip": the list views of the display area over the local data (the
// two stock lists show the stock manager's first ten stocks, or ten sample
// codes) and the index strip of four index lines.
//
// --dump: the grid's state lines; for rank8 "panel I - L T W H" per ranking
// panel and "focus I" (the grid with the focus, -1 none); for indexstrip
// "panel I CODE L T W H" per index line.
#include <charconv>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "tools/qa-cli/ProgramViews.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/DpPanel.h"
#include "views/ExchangeDataGrid.h"
#include "views/GridDump.h"
#include "views/StockGraph.h"
#include "views/StockGrid.h"
#include "views/StockGridView.h"

namespace qa::cli {
namespace {

// Turns the arguments of the two view kinds into a live view on the form and reports its state as
// text. The builders at the end check the arguments first, so the constructors can convert them
// without testing again. A list host holds either a single-grid view or the multi-panel ranking
// view, and dumping and exporting choose their path by which of the two is set. The stocks shown
// by the two stock lists belong partly to the stock manager and partly to the host, so the host
// must outlive its view.
enum class CliListKind : uint8_t { kAnalysis, kRealTime, kDayData, kRank6, kRank8 };

class ListCliView final : public CliView {
 public:
  // Four kinds leave the switch with grid_view_ set and share the show, style and refresh steps
  // below it. The rank8 case does those steps itself on sort_view_ and returns, because grid_view_
  // is null there and the shared steps would dereference it.
  ListCliView(ViewBuildContext& ctx, CliListKind kind, const std::string& arg) {
    TWinControl* owner = &ctx.form;
    switch (kind) {
      case CliListKind::kAnalysis:
      case CliListKind::kRealTime: {
        FillSampleList();
        std::unique_ptr<TStockListView> v = MakeProgramView<TStockListView>(
            kind == CliListKind::kAnalysis ? app::TMainView::kAnalysisList : app::TMainView::kRealTimeList, owner);
        // The view gets the address of the member, not of a local, so the list lives as long as
        // this object.
        v->SetStockList(&list_);
        grid_view_ = std::move(v);
        break;
      }
      case CliListKind::kDayData: {
        auto v = MakeProgramView<TStockDataView>(app::TMainView::kDayData, owner);
        v->SetStockCode(arg);
        grid_view_ = std::move(v);
        break;
      }
      case CliListKind::kRank6: {
        auto v = MakeProgramView<TStockUpView>(app::TMainView::kRanking6X, owner);
        // The builder has already parsed this text as a positive int, so std::stoi does not throw
        // here.
        v->SetRankKind(std::stoi(arg));
        grid_view_ = std::move(v);
        break;
      }
      case CliListKind::kRank8:
        sort_view_ = MakeProgramView<TStockMultiSortView>(app::TMainView::kRanking8X, owner);
        sort_view_->SetVisible(true);
        sort_view_->ApplyStyle();
        sort_view_->SetRankKind(std::stoi(arg));
        sort_view_->Refresh();
        ctx.form.SetOnResize([this](TControl&) { sort_view_->Refresh(); });
        ctx.form.SetKeyPreview(true);
        ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState) {
          // Zeroing the key marks it as used, so the focused grid does not act on it as well.
          if (sort_view_->MoveFocusKey(key)) key = 0;
        });
        // The first grid takes the focus once the form shows.
        if (MessageLoop* loop = MessageLoop::Current()) loop->PostThreadTask([this] { sort_view_->SortGrid(0).SetFocus(); });
        return;
    }
    grid_view_->SetVisible(true);
    grid_view_->ApplyStyle();
    grid_view_->Refresh();
  }
  // The views go while list_ and the stocks in owned_ still exist.
  ~ListCliView() override {
    grid_view_.reset();
    sort_view_.reset();
  }

  void Dump(std::ostream& out) const override {
    if (grid_view_ != nullptr) {
      for (const std::string& line : GridDumpLines(grid_view_->Grid())) out << line << '\n';
      return;
    }
    for (int i = 0; i < kSortGridCount; ++i) {
      const TStockGraphPanel& p = sort_view_->SortPanel(i);
      // The "-" fills the column where the index strip prints a code, so both kinds of panel line
      // have the same fields.
      out << "panel " << i << " - " << p.Left() << ' ' << p.Top() << ' ' << p.Width() << ' ' << p.Height() << '\n';
    }
    out << "focus " << sort_view_->FocusedGrid() << '\n';
  }

  // Only the single-grid views can export. For rank8 the null test short-circuits the call, and
  // the same test then picks the message.
  bool Export(const std::string& path, std::string& error) override {
    if (grid_view_ == nullptr || !grid_view_->ExportToFile(path)) {
      error = grid_view_ == nullptr ? "this view has nothing to export" : "cannot write " + path;
      return false;
    }
    return true;
  }

 private:
  // Looks up the codes 600000 to 600009 and creates a stock for each one the manager lacks, so the
  // list has ten entries even with an empty manager.
  void FillSampleList() {
    TStockManager& manager = GetStockManager();
    for (int i = 0; i < 10; ++i) {
      const std::string code = FormatCode6(600000 + i);
      TStock* stock = manager.FindStockByCode(code);
      if (stock == nullptr) {
        owned_.push_back(std::make_unique<TStock>(code, 0));
        stock = owned_.back().get();
      }
      list_.push_back(stock);
    }
  }

  // Holds just the stocks created here. list_ mixes them with the manager's own, so nothing may be
  // deleted through list_.
  std::vector<std::unique_ptr<TStock>> owned_;
  std::vector<TStock*> list_;
  std::unique_ptr<TStockGridView> grid_view_;
  std::unique_ptr<TStockMultiSortView> sort_view_;
};

class IndexStripCliView final : public CliView {
 public:
  explicit IndexStripCliView(ViewBuildContext& ctx) {
    strip_.AttachTo(&ctx.form);
    strip_.ApplyStyle();
    strip_.Repaint();
  }
  void Dump(std::ostream& out) const override {
    for (int i = 0; i < strip_.LineCount(); ++i) {
      const TStockGraph_ZSHQ& line = strip_.Line(i);
      out << "panel " << i << ' ' << line.Code() << ' ' << line.GetLeft() << ' ' << line.GetTop() << ' '
          << line.GetWidth() << ' ' << line.GetHeight() << '\n';
    }
  }

 private:
  TDpPanel strip_;
};

// Succeeds when parsing stops at the end of the text, so "12x" fails. Empty or overflowing text
// passes but leaves value untouched; the caller starts from 0 and asks for more than 0, which
// rejects both.
bool ReadListInt(const std::string& text, int& value) {
  return std::from_chars(text.data(), text.data() + text.size(), value).ptr == text.data() + text.size();
}

}  // namespace

std::unique_ptr<CliView> BuildListViewsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error) {
  const std::string what = args.empty() ? std::string() : args[0];
  if ((what == "analysis" || what == "realtime") && args.size() == 1) {
    return std::make_unique<ListCliView>(ctx, what == "analysis" ? CliListKind::kAnalysis : CliListKind::kRealTime,
                                         std::string());
  }
  if (what == "daydata" && args.size() == 2 && CodeOfText(args[1]) > 0) {
    // The code is rebuilt from its number, so the view gets the six-digit form however it was
    // typed.
    return std::make_unique<ListCliView>(ctx, CliListKind::kDayData, FormatCode6(CodeOfText(args[1])));
  }
  int kind = 0;
  if ((what == "rank6" || what == "rank8") && args.size() == 2 && ReadListInt(args[1], kind) && kind > 0) {
    return std::make_unique<ListCliView>(ctx, what == "rank6" ? CliListKind::kRank6 : CliListKind::kRank8, args[1]);
  }
  error = "list wants analysis, realtime, daydata CODE, rank6 KIND or rank8 KIND";
  return nullptr;
}

std::unique_ptr<CliView> BuildIndexStripView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error) {
  if (!args.empty()) {
    error = "indexstrip takes no arguments";
    return nullptr;
  }
  return std::make_unique<IndexStripCliView>(ctx);
}

}  // namespace qa::cli
