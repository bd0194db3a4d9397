/*
 * Lays out a form in code whose button transforms the recent closes of one stock and shows the
 * figures in a grid and two chart lines. Run writes the texts into cells_ and the grid's draw
 * handler fetches them through Cell, while chart points are added directly. The single form is
 * reached through a holder, which the destructor tells to forget it.
 */
#include "search/KKFFTFrm.h"

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Grids.h"
#include "platform/gfx/LineChart.h"
#include "platform/gfx/StdControls.h"
#include "search/KkFft.h"
#include "search/ToolWindow.h"

namespace qa::search {
namespace {

constexpr int kKkfftGridRows = 2050;
constexpr int kKkfftGridCols = 8;

// The holder is built on the first call, so it does not depend on the initialization order of
// other statics.
TToolWindow<TKKFFTFrm>& KkfftHolder() {
  static TToolWindow<TKKFFTFrm> holder;
  return holder;
}

}  // namespace

TKKFFTFrm::TKKFFTFrm(TScreen* screen) : TForm(screen), loader_(&LoadSeekDaysFromFiles) {
  SetName("KKFFTFrm");
  SetCaption("KKFFT");
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(900, 600);
  TPanel& top = Add<TPanel>();
  top.SetName("Panel1");
  top.SetAlign(TAlign::kTop);
  top.SetHeight(36);
  code_ = &top.Add<TEdit>();
  code_->SetName("Edit1");
  code_->SetBounds(8, 8, 90, 21);
  TButton& run = top.Add<TButton>();
  run.SetName("Button1");
  run.SetCaption("Button1");
  run.SetBounds(106, 6, 75, 25);
  run.SetOnClick([this](TControl&) { (void)Run(); });
  chart_ = &Add<TLineChart>();
  chart_->SetName("Chart1");
  chart_->SetAlign(TAlign::kBottom);
  chart_->SetHeight(260);
  series_in_ = chart_->AddSeries(kColorRed);
  series_out_ = chart_->AddSeries(kColorBlue);
  grid_ = &Add<TDrawGrid>();
  grid_->SetName("StringGrid1");
  grid_->SetAlign(TAlign::kClient);
  grid_->SetColCount(kKkfftGridCols);
  grid_->SetRowCount(2);
  grid_->SetFixedRows(1);
  grid_->SetFixedCols(0);
  grid_->SetDefaultColWidth(100);
  grid_->SetOnDrawCell([this](TCustomDrawGrid&, Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState) {
    canvas.TextRect(rect, rect.left + 2, rect.top + 2, Cell(col, row));
  });
}

TKKFFTFrm::~TKKFFTFrm() { KkfftHolder().Forget(this); }

// Any position outside cells_, including every one before the first Run, gives the shared empty
// string, so drawing needs no check of its own. The reference to a real cell holds only until the
// next Run rebuilds cells_.
const std::string& TKKFFTFrm::Cell(int col, int row) const {
  static const std::string kEmpty;
  if (row < 0 || static_cast<size_t>(row) >= cells_.size() || col < 0 || col >= kKkfftGridCols) return kEmpty;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

int TKKFFTFrm::GridRows() const { return grid_->RowCount(); }

// True means that the stock was found, not that a spectrum was computed: a short history also
// returns true.
bool TKKFFTFrm::Run() {
  // Rebuilding the cells wipes the texts of the former run. Row 0 holds the headings, so point r
  // goes to row r + 1; 2048 points fill rows 1 to 2048 and row 2049 stays blank.
  cells_.assign(kKkfftGridRows, std::vector<std::string>(kKkfftGridCols));
  cells_[0] = {"no", "pr-in", "pi-in", "pr-out", "pi-out", "fr", "fi", "result"};
  grid_->SetRowCount(kKkfftGridRows);
  grid_->Invalidate();
  const std::string text(Trim(code_->Text()));
  TStock* stock = nullptr;
  for (const auto& s : GetStockManager().Stocks()) {
    if (s->CodeText() == text) {
      stock = s.get();
      break;
    }
  }
  if (stock == nullptr) return false;
  TSeekStockId id;
  id.code = stock->Code();
  id.code_text = stock->CodeText();
  id.market_group = stock->MarketGroup();
  TDayList days;
  (void)loader_(id, days);
  chart_->Clear(series_in_);
  chart_->Clear(series_out_);
  constexpr int n = kKkFftPoints;
  // Too short a history: nothing to transform.
  if (days.size() < static_cast<size_t>(n)) return true;
  std::vector<double> pr(n), pi(n), fr(n), fi(n);
  // The window is the newest n bars: with 3000 bars it starts at index 952.
  const size_t first = days.size() - n;
  for (int r = 0; r < n; ++r) {
    // The division scales the stored close for display, so 12340 becomes 12.34. Each value is
    // charted and written to the grid now because KkFft overwrites pr and pi.
    pr[static_cast<size_t>(r)] = days[first + static_cast<size_t>(r)]->base.close / 1000.0;
    chart_->Add(series_in_, pr[static_cast<size_t>(r)]);
    auto& row = cells_[static_cast<size_t>(r) + 1];
    row[0] = std::to_string(r);
    row[1] = conv::FormatFixed(pr[static_cast<size_t>(r)], 2);
    row[2] = conv::FormatFixed(0, 2);
  }
  // On success pr and pi hold modulus and phase, which fill columns 3 and 4, while fr and fi keep
  // the spectrum that the low-pass needs.
  if (!KkFft(pr, pi, n, kKkFftOrder, fr, fi, false, true)) return true;
  const std::vector<double> result = KkFftLowPass(fr, fi);
  for (int r = 0; r < n; ++r) {
    const size_t i = static_cast<size_t>(r);
    auto& row = cells_[i + 1];
    row[3] = conv::FormatFixed(pr[i], 2);
    row[4] = conv::FormatFixed(pi[i], 2);
    row[5] = conv::FormatFixed(fr[i], 2);
    row[6] = conv::FormatFixed(fi[i], 2);
    row[7] = conv::FormatFixed(result[i], 2);
    chart_->Add(series_out_, result[i]);
  }
  grid_->Invalidate();
  return true;
}

TKKFFTFrm& GetKKFFTFrm() { return KkfftHolder().Get(); }
void FreeKKFFTFrm() { KkfftHolder().Free(); }

}  // namespace qa::search
