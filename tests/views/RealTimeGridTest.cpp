// The real-time quote lists: the quote columns, the columns an index or a
// missing price leaves at "---", and the request throttle on the fake clock.
#include "views/RealTimeGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "quote/QuoteStores.h"
#include "quote/outside/OtherMarket.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/TempDir.h"
#include "tests/views/GridFixture.h"

namespace qa {
namespace {

RRealTimeRecord Quote(int32_t code, int32_t last) {
  RRealTimeRecord q;
  q.code = code;
  q.prev_close = 10000;
  q.open = 10100;
  q.high = 10600;
  q.low = 9900;
  q.last = last;
  q.bids[0] = {10490, 500};
  q.asks[0] = {10500, 300};
  q.volume = 1234500;
  q.amount = 12900000;
  return q;
}

// A random quote of code, drawn from rng.
RRealTimeRecord RandomQuote(std::mt19937& rng, int32_t code) {
  RRealTimeRecord q = Quote(code, 9000 + static_cast<int32_t>(rng() % 2000));
  q.volume = 1000 + rng() % 100000;
  q.amount = q.volume * q.last;
  q.bids[0].volume = static_cast<int32_t>(rng() % 900);
  return q;
}

// A list of n stocks, the eighth an index, four in five with a random quote
// given in one notification.
void MakeQuotedList(int n, std::mt19937& rng, std::vector<std::unique_ptr<TStock>>& stocks, TStockPtrList& list) {
  GetRealTimeData().SetActive(false);
  for (int i = 0; i < n; ++i) {
    // An index among the stocks: it leaves its own columns out.
    stocks.push_back(std::make_unique<TStock>(i == 7 ? std::string("490001") : std::to_string(600000 + i), 0));
    list.push_back(stocks.back().get());
    if (i % 5 != 0) GetRealTimeData().Update(RandomQuote(rng, conv::StrToIntDef(stocks.back()->CodeText(), 0)), false);
  }
  GetRealTimeData().SetActive(true);
}

// The quote list on an 800 x 300 form, shown, listing `list`.
struct ShownList {
  TForm form;
  TStockRealTimeGrid grid;
  explicit ShownList(TStockPtrList& list) {
    form.SetBounds(0, 0, 800, 300);
    grid.SetParent(&form);
    grid.SetAlign(TAlign::kClient);
    form.Show();
    grid.SetStockList(&list);
  }
};

// Records when each request would leave.
template <class Grid>
class Recording : public Grid {
 public:
  using Grid::Grid;
  void RequestQuotes() override { sent.push_back(TickCountMs()); }
  std::vector<int64_t> sent;
};

class RealTimeGridTest : public test::GuiTest {
 protected:
  ~RealTimeGridTest() override {
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  TStockServiceThread thread_{std::make_unique<TTcpSocket>()};
  TStock stock_{"600000", 0};
  TStock index_{"490001", 0};
  TStock no_price_{"600004", 0};
};

TEST_F(RealTimeGridTest, QuoteColumnsAndTheirGuards) {
  GetRealTimeData().Update(Quote(600000, 10500), false);
  GetRealTimeData().Update(Quote(490001, 10500), false);
  GetRealTimeData().Update(Quote(600004, 0), false);
  TStockPtrList list = {&stock_, &index_, &no_price_, new TStock("000002", 0)};
  std::unique_ptr<TStock> without_quote(list.back());
  TStockRealTimeGrid grid;
  grid.SetStockList(&list);
  ASSERT_EQ(grid.GetDataRowCount(), 4);
  auto text = [&](int row, int col) { return grid.GetGridCell(row, col)->Text; };
  const std::vector<std::pair<int, std::string>> quote = {
      {1, "600000  "}, {3, "10.10"}, {6, "10.50"}, {7, "0.50"},   {8, "5.00"},  {9, "---"}, {10, "12345"},
      {11, "10.49"},   {13, "5"},    {15, "10.45"}, {16, "10.00"}, {18, "7.00"}, {20, "25.00"}, {21, "2"}};
  for (const auto& [col, t] : quote) EXPECT_EQ(text(0, col), t) << col;
  EXPECT_EQ(grid.GetGridCell(0, 10)->Value, 12345);
  // An index: no average price, turnover or order columns.
  for (int col : {15, 19, 20, 21}) EXPECT_EQ(text(1, col), "---") << col;
  EXPECT_EQ(text(1, 6), "10.50");
  // No latest price: no order ratio and difference.
  EXPECT_EQ(text(2, 20), "---");
  EXPECT_EQ(text(2, 21), "---");
  // No quote: code and "---".
  EXPECT_EQ(text(3, 1), "000002  ");
  for (int col = 3; col < 22; ++col) EXPECT_EQ(text(3, col), "---") << col;
  // A quoted row leaves out the "---" its quote writes over: every cell is
  // what the basics, then the whole quote and the company's figures over
  // them write.
  TStockRealTimeGrid layered;
  layered.SetStockList(&list);
  for (int row = 0; row < 3; ++row) {
    RDataRecord_RT_A q;
    ASSERT_TRUE(GetRealTimeQuote(GetRealTimeData(), list[row]->CodeText(), q));
    layered.WriteBasics(row, *list[row]);
    layered.WriteQuote(row, *list[row], q);
    layered.WriteCompany(row, *list[row], &q);
    for (int col = 0; col < kRealTimeColumns; ++col) {
      const TCellData& a = *grid.GetGridCell(row, col);
      const TCellData& b = *layered.GetGridCell(row, col);
      EXPECT_TRUE(a.Text == b.Text && a.Value == b.Value && a.SortKind == b.SortKind && a.FontColor == b.FontColor &&
                  a.Alignment == b.Alignment)
          << "row " << row << " col " << col << ": " << a.Text << " vs " << b.Text;
    }
  }
}

// A push marks only its codes' rows and repaints only those shown; what is
// shown, and what a sort or an export reads, stays exactly what a whole
// refill of the same list writes, through a run of pushes, sorts (the main
// window then takes the sorted order as its list) and scrolls.
TEST_F(RealTimeGridTest, PushedRowsMatchAWholeRefill) {
  constexpr int kStocks = 300;
  std::vector<std::unique_ptr<TStock>> stocks;
  TStockPtrList list;
  std::mt19937 rng(11);
  auto quote = [&](int32_t code) { return RandomQuote(rng, code); };
  MakeQuotedList(kStocks, rng, stocks, list);
  ShownList view(list);
  TForm& form = view.form;
  TStockRealTimeGrid& grid = view.grid;
  form.Repaint();

  auto same = [](const TCellData& a, const TCellData& b) {
    return a.Text == b.Text && a.Key == b.Key && a.Value == b.Value && a.SortKind == b.SortKind &&
           a.FontColor == b.FontColor && a.Alignment == b.Alignment && a.Flags == b.Flags;
  };
  // Rows first..last (data rows) against a whole refill of the list.
  auto check = [&](const char* step, int first, int last) {
    TStockRealTimeGrid whole;
    whole.SetStockList(&list);
    ASSERT_EQ(whole.GetDataRowCount(), grid.GetDataRowCount()) << step;
    for (int r = first; r <= last && r < grid.GetDataRowCount(); ++r) {
      for (int c = 0; c < kRealTimeColumns; ++c) {
        ASSERT_TRUE(same(*grid.GetGridCell(r, c), *whole.GetGridCell(r, c)))
            << step << " row " << r << " col " << c << ": " << grid.GetGridCell(r, c)->Text << " vs "
            << whole.GetGridCell(r, c)->Text;
      }
    }
  };
  auto shown = [&](const char* step) {
    form.Repaint();
    const TDrawGridEx& g = *grid.GetGridControl();
    check(step, g.TopRow() - 1, g.TopRow() - 2 + g.VisibleRowCount());  // the whole rows shown
  };
  auto push = [&](int count) {
    GetRealTimeData().SetActive(false);
    for (int k = 0; k < count; ++k) {
      const TStock& s = *list[rng() % list.size()];
      GetRealTimeData().Update(quote(conv::StrToIntDef(s.CodeText(), 0)), false);
    }
    GetRealTimeData().Update(quote(300001), false);  // a code not in the list
    GetRealTimeData().SetActive(true);
  };
  auto sort_by = [&](int col) {
    grid.CellClick(col, 0);  // a header click, as the user sorts
    std::vector<TStock*> sorted;
    for (int r = 1; r < grid.GetRowCount(); ++r) {
      const std::string code = grid.GetRowCode(r);
      sorted.push_back(*std::find_if(list.begin(), list.end(), [&](TStock* s) { return s->CodeText() == code; }));
    }
    list = sorted;  // the main window takes the order as its list
  };

  // One push of a code off screen: one row marked, nothing refilled.
  const int off_screen = grid.GetGridControl()->TopRow() + grid.GetGridControl()->VisibleRowCount() + 20;
  GetRealTimeData().Update(quote(conv::StrToIntDef(list[off_screen]->CodeText(), 0)), true);
  EXPECT_EQ(grid.OutOfDateRowCount(), 1);
  shown("one push");
  EXPECT_EQ(grid.OutOfDateRowCount(), 1);  // not shown, not written

  for (int round = 0; round < 4; ++round) {
    push(40);
    shown("push");
    grid.SetTopRow(1 + static_cast<int>(rng() % 250));
    shown("scroll");
    push(40);
    shown("push after scroll");
    sort_by(round % 2 == 0 ? 6 : 10);
    check("sort", 0, kStocks - 1);
    EXPECT_EQ(grid.OutOfDateRowCount(), 0);
    push(40);
    shown("push after sort");
  }
  // An export reads every row: out-of-date rows are written first.
  push(100);
  grid.WriteOutOfDateRows();
  check("all rows", 0, kStocks - 1);
  // A cleared store refills the whole list.
  GetRealTimeData().SetActive(false);
  GetRealTimeData().Clear();
  GetRealTimeData().SetActive(true);
  EXPECT_EQ(grid.OutOfDateRowCount(), 0);
  check("cleared", 0, kStocks - 1);
}

// A push into a shown row repaints the row's cells whose look changed, not
// the row: what the form paints then is what a whole repaint paints.
TEST_F(RealTimeGridTest, APushRepaintsOnlyTheCellsWhoseLookChanged) {
  std::vector<std::unique_ptr<TStock>> stocks;
  TStockPtrList list;
  GetRealTimeData().SetActive(false);
  for (int i = 0; i < 40; ++i) {
    stocks.push_back(std::make_unique<TStock>(std::to_string(600100 + i), 0));
    list.push_back(stocks.back().get());
    GetRealTimeData().Update(Quote(600100 + i, 10500), false);
  }
  GetRealTimeData().SetActive(true);
  ShownList view(list);
  TForm& form = view.form;
  TStockRealTimeGrid& grid = view.grid;
  form.Repaint();
  const TDrawGridEx& g = *grid.GetGridControl();
  const int row = 2;  // data row, on screen
  auto in_form = [&](int col) {
    const TRect r = g.CellRect(col, row + 1);
    return r.Offset(g.Left(), g.Top());
  };
  auto damaged = [&](const TRect& cell) {
    return std::any_of(form.PendingDamage().begin(), form.PendingDamage().end(),
                       [&](const TRect& d) { return !d.Intersect(cell).IsEmpty(); });
  };
  auto whole_repaint_agrees = [&](const char* step) {
    form.UpdateSurface();
    const TBitmap partial = form.Surface();
    form.Repaint();
    int differ = 0;
    for (int y = 0; y < partial.Height(); ++y) {
      for (int x = 0; x < partial.Width(); ++x) differ += partial.Pixel(x, y) != form.Surface().Pixel(x, y);
    }
    EXPECT_EQ(differ, 0) << step;
  };
  ASSERT_FALSE(in_form(6).IsEmpty());
  ASSERT_TRUE(form.PendingDamage().empty());

  // A new price: the price and what follows from it, not the code or the
  // volume.
  GetRealTimeData().Update(Quote(600102, 10600), true);
  EXPECT_EQ(grid.GetGridCell(row, 6)->Text, "10.60");
  EXPECT_TRUE(damaged(in_form(6)));
  EXPECT_FALSE(damaged(in_form(1)));   // code
  EXPECT_FALSE(damaged(in_form(10)));  // volume
  // The next row, below the grid line the changed cell's damage takes in.
  TRect next = g.CellRect(6, row + 2).Offset(g.Left(), g.Top());
  next.top += 1;
  EXPECT_FALSE(damaged(next));
  whole_repaint_agrees("new price");

  // The same quote again: nothing to repaint, and no row below the view
  // to write again when it scrolls in.
  grid.WriteOutOfDateRows();
  GetRealTimeData().Update(Quote(600102, 10600), false);
  GetRealTimeData().Update(Quote(600139, 10500), true);
  EXPECT_TRUE(form.PendingDamage().empty());
  EXPECT_EQ(grid.OutOfDateRowCount(), 0);
  GetRealTimeData().Update(Quote(600139, 10510), true);
  EXPECT_EQ(grid.OutOfDateRowCount(), 1) << "a changed quote below the view";
  grid.WriteOutOfDateRows();

  // A price under the previous close: the colours change too.
  GetRealTimeData().Update(Quote(600102, 9950), true);
  EXPECT_TRUE(damaged(in_form(6)));
  whole_repaint_agrees("price down");
  // A shown row's shown cells are written at once: the paint writes
  // nothing, and the columns off screen wait until read.
  GetRealTimeData().Update(Quote(600102, 10700), true);
  EXPECT_EQ(grid.Cells.PeekCell(row, 6)->Text, "10.70");
  EXPECT_EQ(grid.OutOfDateRowCount(), 1);
  whole_repaint_agrees("price up");
  EXPECT_EQ(grid.OutOfDateRowCount(), 1);
  EXPECT_EQ(grid.GetGridCell(row, 36)->Text, "---");
  EXPECT_EQ(grid.OutOfDateRowCount(), 0);
}

// Pushed rows on screen are written in their shown columns only and wait in
// the others. What a user then sees and reads is what a list filled afresh
// holds: pushes served by the loop and painted as it paints them, a
// sideways scroll by key, rows brought up by the wheel, a header click on a
// column scrolled into view, an export. Each case ends with the picture
// against the same list filled again and repainted whole, and the export
// against a fresh list's.
TEST_F(RealTimeGridTest, WhatUsersSeeAndReadIsWhatAFreshListHolds) {
  enum Act { kPush, kPushShown, kRight, kLeft, kWheel, kHeaderClick };
  struct Step {
    Act act;
    int n;  // keys, wheel notches or the data column clicked
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a sideways scroll after pushes", {{kPush, 0}, {kPushShown, 0}, {kPush, 0}, {kRight, 8}}},
      {"pushes while scrolled sideways, then back", {{kRight, 8}, {kPushShown, 0}, {kPush, 0}, {kLeft, 8}}},
      {"rows brought up by the wheel", {{kPush, 0}, {kPushShown, 0}, {kPush, 0}, {kWheel, 20}}},
      {"a header click on a column scrolled into view",
       {{kPush, 0}, {kPushShown, 0}, {kRight, 8}, {kPushShown, 0}, {kHeaderClick, 17}, {kPush, 0}, {kPushShown, 0}}},
      {"a push after a sort", {{kPushShown, 0}, {kHeaderClick, 6}, {kPushShown, 0}, {kPush, 0}}},
      {"an export after pushes", {{kPushShown, 0}, {kPush, 0}, {kPushShown, 0}}},
  };
  constexpr int kStocks = 200;
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeQuoteStores();
    std::vector<std::unique_ptr<TStock>> stocks;
    TStockPtrList list;
    std::mt19937 rng(23);
    auto quote = [&](const TStock& s) { return RandomQuote(rng, conv::StrToIntDef(s.CodeText(), 0)); };
    MakeQuotedList(kStocks, rng, stocks, list);
    ShownList view(list);
    TForm& form = view.form;
    TStockRealTimeGrid& grid = view.grid;
    auto serve = [&] {
      while (loop_.ProcessMessages() > 0) {
      }
    };
    serve();
    TDrawGridEx& g = *grid.GetGridControl();
    // The user's click on a data row: the grid takes the keys.
    const TRect first = g.CellRect(3, 2);
    const TPoint at = g.ClientToScreen({(first.left + first.right) / 2, (first.top + first.bottom) / 2});
    screen_.Click(at.x, at.y);
    serve();
    ASSERT_TRUE(g.Focused());

    for (const Step& step : c.steps) {
      switch (step.act) {
        case kPush:
        case kPushShown: {
          // A batch of quotes as the quote service delivers it.
          std::vector<RRealTimeRecord> batch;
          const int top = g.TopRow() - 1;
          for (int k = 0; k < 40; ++k) {
            const int i = step.act == kPushShown ? top + k % g.VisibleRowCount() : static_cast<int>(rng() % kStocks);
            batch.push_back(quote(*list[static_cast<size_t>(i)]));
          }
          batch.push_back(quote(TStock("300001", 0)));  // a code not in the list
          loop_.PostThreadTask([batch] {
            GetRealTimeData().SetActive(false);
            for (const RRealTimeRecord& q : batch) GetRealTimeData().Update(q, false);
            GetRealTimeData().SetActive(true);
          });
          break;
        }
        case kRight:
        case kLeft:
          for (int k = 0; k < step.n; ++k) screen_.KeyDown(step.act == kRight ? kVkRight : kVkLeft);
          break;
        case kWheel: {
          const TPoint mid = g.ClientToScreen({g.Width() / 2, g.Height() / 2});
          screen_.MouseWheel(mid.x, mid.y, -120 * step.n);
          break;
        }
        case kHeaderClick: {
          int col = 0;
          while (col < g.ColCount() && grid.DataColumn(col) != step.n) ++col;
          const TRect r = g.CellRect(col, 0);
          ASSERT_FALSE(r.IsEmpty()) << "column " << step.n << " off screen";
          // The same click on a fresh list of the same order sorts alike.
          TStockRealTimeGrid fresh;
          fresh.SetStockList(&list);
          fresh.CellClick(col, 0);
          const TPoint h = g.ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          screen_.Click(h.x, h.y);
          ASSERT_EQ(grid.SortColumn(), step.n);
          ASSERT_EQ(grid.RowCodes(), fresh.RowCodes());
          // The main window takes the sorted order as its list.
          TStockPtrList sorted;
          for (const std::string& code : grid.RowCodes()) {
            sorted.push_back(*std::find_if(list.begin(), list.end(), [&](TStock* s) { return s->CodeText() == code; }));
          }
          list = sorted;
          break;
        }
      }
      serve();
    }
    ASSERT_GT(grid.OutOfDateRowCount(), 0);  // the case leaves cells waiting
    const TBitmap painted = form.Surface();

    // The export reads every cell: those of a fresh list.
    grid.SaveToTextFile(dir.Sub("list.txt"));
    TStockRealTimeGrid fresh;
    fresh.SetStockList(&list);
    fresh.SaveToTextFile(dir.Sub("fresh.txt"));
    const std::string exported = dir.Read("list.txt");
    const std::string expected = dir.Read("fresh.txt");
    auto mismatch = std::mismatch(exported.begin(), exported.end(), expected.begin(), expected.end());
    if (mismatch.first != exported.end() || mismatch.second != expected.end()) {
      const size_t at = static_cast<size_t>(mismatch.first - exported.begin());
      const size_t line = exported.rfind('\n', at) == std::string::npos ? 0 : exported.rfind('\n', at) + 1;
      ADD_FAILURE() << "the export differs in line: " << exported.substr(line, exported.find('\n', at) - line)
                    << "\nexpected: " << expected.substr(line, expected.find('\n', at) - line);
    }

    // The picture: the list filled again and painted whole.
    grid.FillData();
    form.Repaint();
    int differ = 0;
    for (int y = 0; y < painted.Height(); ++y) {
      for (int x = 0; x < painted.Width(); ++x) differ += painted.Pixel(x, y) != form.Surface().Pixel(x, y);
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(RealTimeGridTest, RequestsAreThrottled) {
  const TStockPtrList list = {&stock_};
  {
    // Two lists 300 ms apart: one request at once, the second 1.0 to 1.5 s
    // after the second list.
    Recording<TStockRealTimeGrid> grid;
    grid.SetServiceThread(&thread_);
    const int64_t t0 = TickCountMs();
    grid.SetStockList(&list);
    loop_.AdvanceClock(300);
    grid.SetStockList(&list);
    loop_.AdvanceClock(3000);
    ASSERT_EQ(grid.sent.size(), 2u);
    EXPECT_EQ(grid.sent[0], t0);
    EXPECT_GE(grid.sent[1] - (t0 + 300), 1000);
    EXPECT_LE(grid.sent[1] - (t0 + 300), 1500);
  }
  {
    // A continuous burst still sends: 30 asks 100 ms apart.
    Recording<TStockRealTimeGrid> grid;
    grid.SetServiceThread(&thread_);
    for (int i = 0; i < 30; ++i) {
      grid.RequestThrottled();
      loop_.AdvanceClock(100);
    }
    loop_.AdvanceClock(2000);
    EXPECT_GE(grid.sent.size(), 3u);
    for (size_t i = 1; i < grid.sent.size(); ++i) EXPECT_GE(grid.sent[i] - grid.sent[i - 1], 1000);
  }
  {
    // Without a service thread nothing is asked.
    Recording<TStockRealTimeGrid> grid;
    grid.SetStockList(&list);
    loop_.AdvanceClock(2000);
    EXPECT_TRUE(grid.sent.empty());
  }
}

TEST_F(RealTimeGridTest, RankingHasTheFullLengthAndAsksForTheRowsInView) {
  GetStockManager().AddStockByCode(600000, "浦发银行", 0);
  GetRealTimeData().Update(Quote(600000, 10500), false);
  TStockUpSortData& store = *GetStockUpSortData(60);
  store.total_ = 150;
  store.SetCount(1);
  ASSERT_TRUE(store.SetEntry(0, TStockData6x{40, 600000}));
  TForm form;
  form.SetBounds(0, 0, 600, 400);
  Recording<TRealTimeUpSortGrid> grid(&store);
  grid.SetParent(&form);
  grid.SetAlign(TAlign::kClient);
  form.Show();
  grid.SetServiceThread(&thread_);
  grid.SetRankingKind(60);
  grid.Update();
  ASSERT_EQ(grid.GetRowCount(), 151);
  EXPECT_EQ(grid.GetGridCell(40, 1)->Text, "600000  ");
  EXPECT_EQ(grid.GetGridCell(40, 6)->Text, "10.50");
  EXPECT_EQ(grid.GetGridCell(39, 1)->Text, "");

  // The first look asks for the page in view; a scroll that keeps the top
  // row sends nothing; a new top row asks (throttled).
  grid.TopLeftChanged();
  EXPECT_EQ(grid.sent.size(), 1u);
  grid.TopLeftChanged();
  loop_.AdvanceClock(2000);
  EXPECT_EQ(grid.sent.size(), 1u);
  grid.GetGridControl()->SetTopRow(30);
  EXPECT_EQ(grid.sent.size(), 2u);
  grid.TopLeftChanged();
  grid.GetGridControl()->SetTopRow(31);
  loop_.AdvanceClock(2000);
  EXPECT_EQ(grid.sent.size(), 3u);
  // A header click neither sorts nor selects.
  grid.CellClick(6, 0);
  EXPECT_EQ(grid.SortColumn(), -1);
}

}  // namespace
}  // namespace qa
