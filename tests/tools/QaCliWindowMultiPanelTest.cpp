// The views of several stocks side by side as the user opens them in the
// real main window: F9 over the stock list (nine charts), 视图 › 多股同列-4图
// and the K-line popup's 股票对比 (four charts), in a small window. Each
// panel's data row shows the served day bar in whole fields (a narrow
// panel drops the fields that do not fit rather than half a number), its
// right frame is drawn, and nothing of the title rows runs over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/GfxTypes.h"
#include "tests/support/ChartExpect.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::test {
namespace {

class QaCliWindowMultiPanelTest : public ChartWindowFixture {};

// The fields of a padded title row: the parts between runs of two or more
// blanks, or one blank before a labelled field.
std::vector<std::string> MultiPanelFields(const std::string& row) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (at < row.size()) {
    const size_t start = row.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    size_t end = start;
    while (true) {
      end = row.find(' ', end);
      if (end == std::string::npos) {
        end = row.size();
        break;
      }
      const size_t next = row.find_first_not_of(' ', end);
      if (next == std::string::npos || next - end >= 2 || row.substr(next, row.find(' ', next) - next).find(':') != std::string::npos) break;
      end = next;
    }
    std::string field = row.substr(start, end - start);
    field.erase(field.find_last_not_of(' ') + 1);
    fields.push_back(field);
    at = end;
  }
  return fields;
}

TEST_F(QaCliWindowMultiPanelTest, NarrowPanelsShowWholeFieldsInsideTheirFrames) {
  struct Case {
    const char* what;
    bool type_code;
    const char* size;
    std::vector<std::string> steps;
    size_t panels;
  };
  const Case cases[] = {
      {"nine charts", false, "1200x900", {"--menu-step", "股票类别/全部股票", "--keys", "F9"}, 9},
      {"four charts", false, "900x700", {"--menu-step", "股票类别/全部股票", "--menu-step", "视图(V)/多股同列-4图"}, 4},
      {"comparison", true, "900x700", {"--keys", "Enter,F5", "--popup", "mImagePopupMenu/股票对比"}, 4},
  };
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    type_code_ = c.type_code;
    size_ = c.size;
    const WindowDump d = Window(c.steps);
    // The panels' titles: "NAME(日线)", left to right, top to bottom.
    std::vector<DumpText> titles;
    for (const DumpText& t : d.texts) {
      if (t.text.ends_with("(日线)")) titles.push_back(t);
    }
    ASSERT_EQ(titles.size(), c.panels) << d.out;
    for (size_t i = 0; i < titles.size(); ++i) {
      const DumpText& title = titles[i];
      const std::string name = title.text.substr(0, title.text.size() - std::string("(日线)").size());
      SCOPED_TRACE(name);
      // The panel reaches to the next title's panel on its row, or to the
      // window's right.
      int panel_right = d.picture.Width();
      for (const DumpText& o : titles) {
        if (o.top == title.top && o.left > title.left) panel_right = std::min(panel_right, o.left - 50);
      }
      // Its data row: right of the title, on the title's band.
      const DumpText* row = nullptr;
      for (const DumpText& t : d.texts) {
        if (t.left > title.left && t.left < panel_right && std::abs(t.top - title.top) <= 8 && t.text.size() >= 8 &&
            std::all_of(t.text.begin(), t.text.begin() + 8, [](char ch) { return ch >= '0' && ch <= '9'; }))
          row = &t;
      }
      ASSERT_NE(row, nullptr) << d.out;
      const std::vector<std::string> fields = MultiPanelFields(row->text);
      ASSERT_GE(fields.size(), 2u) << row->text;
      EXPECT_EQ(fields[0], std::to_string(market_.MarketDate()));
      // The served bar of the stock the title names (of the stocks of that
      // name, the one whose open the row shows).
      QuoteBar bar;
      bool named = false;
      for (const TSampleStock& s : market_.Stocks()) {
        QuoteBar b;
        if (s.name != name || !market_.DayBar(s.code, market_.MarketDate(), kMarketTime, b)) continue;
        if (!named || fields[1] == "开:" + PriceText((b.open + 5) / 10 * 10)) bar = b;
        named = true;
      }
      ASSERT_TRUE(named) << name;
      const std::pair<const char*, int32_t> prices[] = {
          {"开:", bar.open}, {"高:", bar.high}, {"低:", bar.low}, {"收:", bar.close}};
      for (size_t f = 1; f < fields.size() && f <= 4; ++f) {
        // (in cents, half a cent up: an index's thousandths)
        EXPECT_EQ(fields[f], prices[f - 1].first + PriceText((prices[f - 1].second + 5) / 10 * 10)) << row->text;
      }
      // The right frame: the last frame-coloured column of the panel on
      // the price pane's rows; nothing of the title band lies right of it.
      const int probe_y = title.top + 40;
      int frame_x = -1;
      for (int x = title.left; x < panel_right; ++x) {
        if ((d.picture.Pixel(x, probe_y) & 0xFFFFFF) == colours.TableLineColor) frame_x = x;
      }
      ASSERT_GT(frame_x, row->left) << "no right frame";
      int over = 0;
      for (int y = title.top - 2; y < title.top + 14; ++y) {
        for (int x = frame_x + 1; x < panel_right; ++x) over += (d.picture.Pixel(x, y) & 0xFFFFFF) != colours.ImageBackColor;
      }
      EXPECT_EQ(over, 0) << "right of the frame at " << frame_x;
    }
  }
}

// F9 in a program folder without local day files (the fixture's folders
// hold only the stock list) and in one holding the whole local history (the
// stocks' day files and the newest dates' files, as a finished download
// leaves it: at start-up each stock holds only the dated days until its
// panel reads its files again a moment after its code was bound). Either
// way every panel shows the stock's history once the program is quiet:
// its moving-average title is that of the served bars (not "MA5 0.00" of
// today's bar alone, nor a blank one of the newest days), the candles run
// across the whole price pane at the bar count's pitch (not a few columns
// at its left edge) and the volume bars likewise, and no frame line crosses
// the moving-average title. In a small window the price pane under the
// title rows keeps room for the candles.
TEST_F(QaCliWindowMultiPanelTest, NineChartsShowTheStocksHistoryAcrossTheirPanes) {
  struct Case {
    const char* what;
    bool local_history;
  };
  const Case cases[] = {
      {"fresh folder", false},
      {"local history", true},
  };
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  const auto candle_colour = [&](TColor c) {
    return c == static_cast<TColor>(colours.UpKline) || c == static_cast<TColor>(colours.DownKline);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    type_code_ = false;
    size_ = "900x700";
    if (c.local_history) {
      // The folder the next run uses.
      const std::string home = dir_.Sub("run" + std::to_string(runs_ + 1));
      std::filesystem::create_directories(home);
      ASSERT_GT(SyntheticMarket(market_.options()).WriteDayHistory(home, 5), 0);
    }
    const WindowDump d = Window({"--menu-step", "股票类别/全部股票", "--keys", "F9"});
    std::vector<DumpText> titles;
    for (const DumpText& t : d.texts) {
      if (t.text.ends_with("(日线)")) titles.push_back(t);
    }
    ASSERT_EQ(titles.size(), 9u) << d.out;
    for (const DumpText& title : titles) {
      const std::string name = title.text.substr(0, title.text.size() - std::string("(日线)").size());
      SCOPED_TRACE(name);
      // The MA5 title of the panel: on the row under its title.
      const DumpText* ma5 = nullptr;
      for (const DumpText& t : d.texts) {
        if (t.text.rfind("MA5 ", 0) == 0 && t.left > title.left && t.left < title.left + 250 && t.top > title.top &&
            t.top <= title.top + 24)
          ma5 = &t;
      }
      ASSERT_NE(ma5, nullptr) << d.out;
      std::string shown = ma5->text.substr(4);
      shown.erase(shown.find_last_not_of(' ') + 1);
      // Of the stocks of that name, one whose served bars give that average.
      std::vector<std::string> expected;
      for (const TSampleStock& s : market_.Stocks()) {
        if (s.name != name) continue;
        const std::vector<QuoteBar> bars = market_.DayBars(s.code, 0, 0, 0, kMarketTime);
        if (bars.size() >= 5) expected.push_back(PriceText(MovingAverage(bars, bars.size() - 1, 5)));
      }
      ASSERT_FALSE(expected.empty());
      EXPECT_NE(std::find(expected.begin(), expected.end(), shown), expected.end()) << ma5->text;
      // The title's text box (the chart font's half-width characters, 6
      // pixels each, 12 high): its own pixels, no frame line through it.
      int frame_in_title = 0;
      for (int y = ma5->top; y < ma5->top + 12; ++y) {
        for (int x = ma5->left; x < ma5->left + 6 * static_cast<int>(ma5->text.size()); ++x) {
          frame_in_title += (d.picture.Pixel(x, y) & 0xFFFFFF) == static_cast<TColor>(colours.TableLineColor);
        }
      }
      EXPECT_EQ(frame_in_title, 0) << ma5->text << " at " << ma5->left << ',' << ma5->top;
      // The price pane's plot: from the title's left (the value-label
      // margin's end) to the panel's right frame; its rows from under the
      // title rows down to its bottom frame. The candles: up or down colours
      // on at least 6 rows, and in columns of both halves of the plot.
      const int plot_left = title.left, plot_right = title.left + 248;
      const int half = (plot_left + plot_right) / 2;
      int candle_rows = 0, bottom = -1;
      std::vector<bool> columns(static_cast<size_t>(plot_right - plot_left), false);
      for (int y = ma5->top + 16; y < title.top + 200 && y < d.picture.Height(); ++y) {
        int frame = 0, candle = 0;
        for (int x = plot_left; x < plot_right && x < d.picture.Width(); ++x) {
          const TColor px = d.picture.Pixel(x, y) & 0xFFFFFF;
          frame += px == static_cast<TColor>(colours.TableLineColor);
          if (candle_colour(px)) {
            ++candle;
            columns[static_cast<size_t>(x - plot_left)] = true;
          }
        }
        if (frame > 150) {  // the price pane's bottom frame
          bottom = y;
          break;
        }
        if (candle > 0) ++candle_rows;
      }
      ASSERT_GT(bottom, 0) << "no bottom frame under " << name;
      EXPECT_GE(candle_rows, 6);
      const auto columns_in = [&](int from, int to) {
        return std::count(columns.begin() + (from - plot_left), columns.begin() + (to - plot_left), true);
      };
      EXPECT_GE(columns_in(plot_left, half), 40) << "candle columns in the left half";
      EXPECT_GE(columns_in(half, plot_right), 40) << "candle columns in the right half";
      // The volume pane under it: its bars in the right half of the plot too.
      int volume_right = 0;
      for (int y = bottom + 6; y < bottom + 40 && y < d.picture.Height(); ++y) {
        for (int x = half; x < plot_right; ++x) volume_right += candle_colour(d.picture.Pixel(x, y) & 0xFFFFFF);
      }
      EXPECT_GE(volume_right, 100) << "volume bars in the right half";
    }
  }
}

}  // namespace
}  // namespace qa::test
