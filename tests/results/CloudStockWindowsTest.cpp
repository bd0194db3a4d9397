// The cloud-stock windows: the period lists and their widths, shading and
// resonance highlight, the level and range filters, the "无 数 据" rule, the
// request rule (newest, custom dates around the quote date, cache ages,
// no connection), the exports and the launchers' paths to the windows.
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Menus.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "results/CloudResultsInstall.h"
#include "results/CloudStockWindows.h"
#include "results/FrmDJGZ_ZFPM.h"
#include "results/ResultsInstall.h"
#include "tests/results/ResultTestKit.h"
#include "views/GridData.h"

namespace qa::results::test {
namespace {

// Older than kToday, so it serves as the custom date before the quote date and as the older of two
// cached dates.
constexpr int32_t kYesterday = 20240627;

// Gives the windows a small stock list and a fixed quote date. The tests fill the reply caches
// themselves, so a window starts without picks unless its test puts some first.
class CloudStockWindowsTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    // 600009 is left out on purpose: Picks() carries it, and the lists must skip a code that the
    // stock list cannot resolve.
    for (int32_t code : {600001, 600002, 600003, 600004}) {
      GetStockManager().AddStockByCode(code, "股票" + std::to_string(code), 1);
    }
    // The request rule compares the picker with this date, so it has to be set before a window
    // decides whether to ask.
    GetRealTimeData().SetDate(kToday);
  }
  void TearDown() override {
    // The lists hand out TStock pointers, so the windows are freed before ClearStocks drops the
    // stocks.
    FreeCloudResultWindows();
    GetRealTimeData().SetDate(0);
    GetStockManager().ClearStocks();
    ResultWindowTest::TearDown();
  }
  // 600001 in 日 and 2日, 600002 in 日 only, 600003 in 日, 周 and 月, 600009
  // unknown to the stock list (in 日 and 周).
  static std::vector<RDataRecords_PZYG> Picks() {
    // The first two arguments choose the list: 0,0 is 日, 3,2 is 2日, 1,0 is 周 and 2,0 is 月. The
    // lists stand in the order 日, 2日, 3日, 周, 月, so the weekly picks show up in List(3) and the
    // monthly ones in List(4).
    return {MakePzygRecord(0, 0, 600001), MakePzygRecord(3, 2, 600001), MakePzygRecord(0, 0, 600002),
            MakePzygRecord(0, 0, 600003), MakePzygRecord(1, 0, 600003), MakePzygRecord(2, 0, 600003),
            MakePzygRecord(0, 0, 600009), MakePzygRecord(1, 0, 600009)};
  }
  // Fills the cache without telling a window. A test whose window is already open sends
  // kMsgPzygArrived afterwards to make it take the picks up.
  static void PutPicks(int32_t date) {
    const std::vector<RDataRecords_PZYG> picks = Picks();
    DataManager().GetStockData_PZYG()->Put(date, picks);
  }
  static std::vector<std::string> Codes(const TStockGridP_PZYG& list) {
    std::vector<std::string> out;
    // The cast is there because Stocks() is called on a const list; the loop reads the codes and
    // changes nothing.
    for (const TStock* s : const_cast<TStockGridP_PZYG&>(list).Stocks()) out.push_back(std::to_string(s->Code()));
    return out;
  }
  // Whether data row `row` of the list is drawn highlighted.
  static bool Lit(const TStockGridP_PZYG& list, int row) {
    // Rows count from 0 at the first stock. A row without a cell gives null and counts as not
    // highlighted, which is what the check of an empty row relies on.
    const TCellData* cell = list.Grid().GetGridCell(row, 0);
    // The flag is tested along with the colours, so a blue value left in a cell that does not use
    // its own background does not count.
    return cell != nullptr && (cell->Flags & kCellOwnBackColor) != 0 && cell->BackColor == kColorBlue &&
           cell->FontColor == kColorWhite;
  }
};

TEST_F(CloudStockWindowsTest, ListsWidthsTitlesShading) {
  // The widths of a window add up to its 723 pixels. Five lists get 723 / 5 = 144 each and the
  // last one takes the 3 left over, 147; three lists get 241 each with nothing left.
  struct Case {
    const char* caption;
    // The getters return different window types. The lambdas capture nothing, so they convert to
    // this plain pointer and give the common base.
    TFrmJG_A& (*get)();
    std::vector<std::string> titles;
    std::vector<int> widths;
    std::vector<bool> shaded;
    bool two_day_export;
  };
  const Case cases[] = {
      {"盘中云股", [] () -> TFrmJG_A& { return GetFrmPZYG(); }, {"日", "2日", "3日", "周", "月"},
       {144, 144, 144, 144, 147}, {false, true, false, true, false}, true},
      {"风险提示", [] () -> TFrmJG_A& { return GetFrmFXTS(); }, {"日", "周", "月"}, {241, 241, 241},
       {false, true, false}, false},
      {"机会提示", [] () -> TFrmJG_A& { return GetFrmJHTS(); }, {"日", "周", "月"}, {241, 241, 241},
       {false, true, false}, false},
      {"强势股推荐", [] () -> TFrmJG_A& { return GetFrmQSGTJ(); }, {"日", "周", "月"}, {241, 241, 241},
       {false, true, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TFrmJG_A& form = c.get();
    form.Show();
    EXPECT_EQ(form.Caption(), c.caption);
    EXPECT_EQ(form.ClientWidth(), 723);
    ASSERT_EQ(form.View().ListCount(), static_cast<int>(c.titles.size()));
    EXPECT_EQ(form.View().DisplayPanel().Width(), 723);
    // Running sum of the widths so far: each list must start where the one before it ends, without
    // gap or overlap.
    int left = 0;
    for (int i = 0; i < form.View().ListCount(); ++i) {
      const TStockGridP_PZYG& list = form.View().List(i);
      EXPECT_EQ(list.Title(), c.titles[static_cast<size_t>(i)]);
      EXPECT_EQ(list.Left(), left);
      EXPECT_EQ(list.Width(), c.widths[static_cast<size_t>(i)]);
      // Comparing two truth values also catches a list that is shaded when it should not be.
      EXPECT_EQ(list.Color() == kShadedListColor, c.shaded[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(list.Grid().Captions(), (std::vector<std::string>{"代码", "名称"}));
      left += list.Width();
    }
    // The item is expected in all four menus; it is its visibility that differs, because 盘中云股
    // alone has a 2日 list.
    const TMenuItem* two_days = form.ExportMenu().Items().Find("2日");
    ASSERT_NE(two_days, nullptr);
    EXPECT_EQ(two_days->Visible(), c.two_day_export);
    EXPECT_EQ(form.StockRange().ItemIndex(), 1) << "A股 at creation";
    EXPECT_EQ(form.Pages().Pages(1)->Caption(), "股票范围(A股)");
    EXPECT_TRUE(form.NewestDate().Checked());
    form.Close();
  }
}

// By the number of lists they stand in, the picks are 600001 with two, 600002 with one, 600003
// with three and 600009 with two. The highlight and the levels below follow from these counts.
TEST_F(CloudStockWindowsTest, ResonanceHighlightAndLevelFilter) {
  PutPicks(kToday);
  TFrmPZYG& form = GetFrmPZYG();
  form.Show();
  ASSERT_EQ(form.EffectiveDate(), kToday) << "最近: the cache's newest date";
  TStockView_PZYG& view = form.View();
  EXPECT_EQ(Codes(view.List(0)), (std::vector<std::string>{"600001", "600002", "600003"})) << "unknown code skipped";
  EXPECT_EQ(Codes(view.List(1)), (std::vector<std::string>{"600001"}));
  EXPECT_TRUE(Codes(view.List(2)).empty());
  EXPECT_EQ(Codes(view.List(3)), (std::vector<std::string>{"600003"}));
  // Rows of stocks in two lists or more are white on blue; 600002 is not.
  EXPECT_TRUE(Lit(view.List(0), 0));
  EXPECT_FALSE(Lit(view.List(0), 1));
  EXPECT_TRUE(Lit(view.List(0), 2));
  EXPECT_TRUE(Lit(view.List(1), 0));
  // List(4) is 月, where 600003 is the single stock, and it is lit because it also stands in 日 and
  // 周.
  EXPECT_TRUE(Lit(view.List(4), 0));
  EXPECT_FALSE(Lit(view.List(0), 3)) << "an empty row";
  // GetDataCellText gives the first stock at row 1, unlike Lit, which counts it as row 0. Row 2 is
  // therefore 600002, the second stock of 日.
  EXPECT_EQ(form.View().List(0).Grid().GetDataCellText(1, 0), "600001");
  EXPECT_EQ(form.View().List(0).Grid().GetDataCellText(2, 1), "股票600002");
  EXPECT_FALSE(form.Hint().Visible());

  struct Case {
    // Index n above 0 keeps the stocks that stand in at least n + 1 lists: index 1 needs two, so
    // 600002 drops out, and index 2 needs three, which leaves 600003. Index 0 filters nothing.
    int level;  // rgDJGZ index
    std::vector<std::string> day_list;
    bool lit;
    const char* tab;
  };
  const Case cases[] = {
      {1, {"600001", "600003"}, false, "多级共振(二级)"},
      {2, {"600003"}, false, "多级共振(三级)"},
      {4, {}, false, "多级共振(五级)"},
      {0, {"600001", "600002", "600003"}, true, "多级共振"},
  };
  // The order matters: the last case goes back to index 0 and shows that the highlight returns.
  // While a level is chosen the remaining rows are not lit, even though they are all resonant.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    form.Resonance().SetItemIndex(c.level);
    form.rgDJGZClick();
    EXPECT_EQ(Codes(view.List(0)), c.day_list);
    // With index 4 no stock stands in five lists, so there is no first row to look at.
    if (!c.day_list.empty()) {
      EXPECT_EQ(Lit(view.List(0), 0), c.lit);
    }
    EXPECT_EQ(form.Pages().Pages(2)->Caption(), c.tab);
  }
  // The unknown stock 600009 stands in two lists: it is in the set though
  // no list shows it.
  EXPECT_TRUE(form.ResonanceSet().Contains(kToday, 600009));
  // One list is not enough to enter the set.
  EXPECT_FALSE(form.ResonanceSet().Contains(kToday, 600002));
}

// The hint depends on whether the cache holds the chosen date, not on whether the lists end up
// with rows.
TEST_F(CloudStockWindowsTest, NoDataHintOnlyWhenTheCacheLacksTheDate) {
  TFrmPZYG& form = GetFrmPZYG();
  form.Show();
  form.CustomDate().SetChecked(true);
  form.SetPickerDate(kToday);
  // Nothing has been put for this date yet, so the arrival finds no entry and the hint comes up.
  SendMessage(form.Handle(), kMsgPzygArrived);
  EXPECT_TRUE(form.Hint().Visible());
  EXPECT_EQ(form.Hint().Caption(), "无 数 据");
  // Records that the range filter removes: no hint, empty lists.
  PutPicks(kToday);
  // The picks are all Shanghai A shares, so this range removes every one of them while the cache
  // still holds the date.
  form.StockRange().SetItemIndex(2);  // B股
  form.rgGPFWClick();
  SendMessage(form.Handle(), kMsgPzygArrived);
  EXPECT_FALSE(form.Hint().Visible());
  EXPECT_FALSE(form.View().HasStocks());
  // The hint sits centred over the lists.
  EXPECT_EQ(form.Hint().Left(), (723 - 140) / 2);
  EXPECT_TRUE(form.Hint().SeeThrough());
  // 最近 moves the picker to the cache's newest date after an arrival.
  PutPicks(kYesterday);
  // Neither cached date is this one, so the picker has to move for the check to hold. The older
  // date was put last, which shows that the newest date wins and not the latest arrival.
  form.SetPickerDate(20240601);
  form.NewestDate().SetChecked(true);
  SendMessage(form.Handle(), kMsgPzygArrived);
  EXPECT_EQ(form.PickerDate(), kToday);
}

// Runs one RequestData per row against a cache of known age. 盘中云股 asks again from 300 seconds on
// and the tips window from 600; a date before the quote date is asked for if it is not held,
// whatever the age, and a later date is not asked for.
TEST_F(CloudStockWindowsTest, RequestRule) {
  enum class Window { kPzyg, kTips };
  struct Case {
    const char* name;
    Window window;
    bool newest;
    int32_t picker;
    // Zero still fills the cache, just without letting time pass; a negative age leaves it empty.
    int64_t cache_age_s;  // -1: the cache holds nothing
    int32_t cached_date;
    bool connected;
    bool requests;
  };
  const Case cases[] = {
      {"最近, empty cache", Window::kPzyg, true, kToday, -1, 0, true, true},
      {"最近, 4:59 old", Window::kPzyg, true, kToday, 299, kToday, true, false},
      {"最近, 5:00 old", Window::kPzyg, true, kToday, 300, kToday, true, true},
      {"最近, disconnected", Window::kPzyg, true, kToday, -1, 0, false, false},
      {"自定义 = quote date, current", Window::kPzyg, false, kToday, 10, kToday, true, false},
      {"自定义 = quote date, 5:00 old", Window::kPzyg, false, kToday, 300, kToday, true, true},
      {"自定义 before, held", Window::kPzyg, false, kYesterday, 3600, kYesterday, true, false},
      {"自定义 before, not held", Window::kPzyg, false, kYesterday, -1, 0, true, true},
      {"自定义 after", Window::kPzyg, false, 20240701, -1, 0, true, false},
      {"自定义 before, disconnected", Window::kPzyg, false, kYesterday, -1, 0, false, false},
      {"tips 最近, 9:59 old", Window::kTips, true, kToday, 599, kToday, true, false},
      {"tips 最近, 10:00 old", Window::kTips, true, kToday, 600, kToday, true, true},
      {"tips 自定义 before, held", Window::kTips, false, kYesterday, 0, kYesterday, true, false},
      {"tips 自定义 after", Window::kTips, false, 20240701, -1, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_.host.connected = c.connected;
    TFrmJG_A* form = nullptr;
    // The cache is filled and aged before the window exists, so the window meets it in its final
    // state.
    if (c.cache_age_s >= 0) {
      if (c.window == Window::kPzyg) {
        PutPicks(c.cached_date);
        DataManager().GetStockData_PZYG()->SetDate(c.cached_date);
      } else {
        const RDataRecords_TS rows[] = {{c.cached_date, 600001, 0}};
        DataManager().GetStockData_TS_D()->Put(c.cached_date, rows, true);
        DataManager().GetStockData_TS_D()->SetDate(c.cached_date);
      }
      // The clock moves after the fill, so the age is exact: 299 gives 299000 ms, just under the
      // five-minute limit, and 300 reaches it. The clock is not set back between rows, which does
      // no harm because the age counts from the fill.
      clock_.Advance(c.cache_age_s * 1000);
    }
    // The cast gives both branches one pointer type; two different window classes would not
    // convert to each other.
    form = c.window == Window::kPzyg ? static_cast<TFrmJG_A*>(&GetFrmPZYG()) : &GetFrmJHTS();
    form->Show();
    if (c.newest) {
      form->NewestDate().SetChecked(true);
    } else {
      form->CustomDate().SetChecked(true);
      form->SetPickerDate(c.picker);
    }
    // Counted after showing the window and setting its options, so a request made by those steps
    // is not charged to RequestData.
    const size_t before = line_.Requests();
    const bool asked = form->RequestData();
    EXPECT_EQ(asked, c.requests);
    // The return value and the line must agree: a true result goes with exactly one request.
    EXPECT_EQ(line_.Requests() - before, c.requests ? 1u : 0u);
    // Both go, so the next row starts with a new window and an empty cache; otherwise a row with
    // age -1 would find the picks of the row before.
    FreeCloudResultWindows();
    FreeDataManager();
  }
}

TEST_F(CloudStockWindowsTest, QueryShowsLoadingAndExportsHandLists) {
  line_.host.connected = true;
  TFrmPZYG& form = GetFrmPZYG();
  form.Show();
  form.CustomDate().SetChecked(true);
  form.SetPickerDate(kYesterday);
  form.btnHistoryClick();
  EXPECT_FALSE(form.HistoryButton().Enabled()) << "disabled for the pause";
  EXPECT_TRUE(form.Hint().Visible());
  EXPECT_EQ(form.Hint().Caption(), "正在加载");
  // The pause after a query lasts no longer than 200 ms, and the button comes back by the loop's
  // clock, without an answer having arrived.
  loop_.AdvanceClock(200);
  EXPECT_TRUE(form.HistoryButton().Enabled());
  // Plays the answer by hand: the records go into the cache first, then the message makes the
  // window read them and drop the loading text.
  PutPicks(kYesterday);
  SendMessage(form.Handle(), kMsgPzygArrived);
  EXPECT_FALSE(form.Hint().Visible());

  struct Case {
    const char* item;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"日", {"600001", "600002", "600003"}},
      {"2日", {"600001"}},
      {"周", {"600003"}},
      {"60分钟", {}},  // no such list: an empty list is handed on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // An export closes the window, so it has to be shown again for each item.
    form.Show();
    main_.lists.clear();
    form.ExportMenu().Items().Find(c.item)->Click();
    ASSERT_EQ(main_.lists.size(), 1u);
    EXPECT_EQ(main_.lists[0], c.codes);
    EXPECT_FALSE(form.Visible()) << "the window closes";
  }
  form.Show();
  // Pressing the button itself, without choosing a menu item, hands on the 日 list.
  form.ExportButton().Press();
  EXPECT_EQ(main_.lists.back(), (std::vector<std::string>{"600001", "600002", "600003"}));
  // 恢复默认选项: 自定义, A股, 全部.
  form.Show();
  // These two choices are moved away from their defaults first, so the reset has something to
  // undo; the range already stands at A股.
  form.NewestDate().SetChecked(true);
  form.Resonance().SetItemIndex(3);
  form.btnHFMRClick();
  EXPECT_TRUE(form.CustomDate().Checked());
  EXPECT_EQ(form.StockRange().ItemIndex(), 1);
  EXPECT_EQ(form.Resonance().ItemIndex(), 0);
  EXPECT_TRUE(form.AutoQueryBox().Checked());
}

TEST_F(CloudStockWindowsTest, RankingButtonGetsStocksOfTwoListsOrMore) {
  PutPicks(kToday);
  TFrmPZYG& form = GetFrmPZYG();
  form.Show();
  std::vector<RDataRecords_DJGZ> got;
  // The answer is set up before the press, because the ranking opens as a modal form and the press
  // does not return until it is closed. The records are copied while the form is still alive, and
  // the cast throws if another form appears.
  script_.AnswerForm([&](TCustomForm& f) {
    auto& ranking = dynamic_cast<TFrmDJGZ_ZFPM&>(f);
    got = ranking.Records();
    f.SetModalResult(kMrCancel);
  });
  form.RankingButton().Press();
  ASSERT_EQ(got.size(), 3u);
  // The key is the stock code and the count the number of lists it stands in. 600002 is missing
  // with its single list, while 600009 is passed on although the stock list does not know it.
  EXPECT_EQ(got[0].key, 600001);
  EXPECT_EQ(got[0].count, 2);
  EXPECT_EQ(got[1].key, 600003);
  EXPECT_EQ(got[1].count, 3);
  EXPECT_EQ(got[2].key, 600009);
}

TEST_F(CloudStockWindowsTest, LaunchersOpenRequestAndPush) {
  // The launchers are used through SignalResultLaunchers(), so the windows are installed first.
  InstallResultWindows();
  line_.host.connected = true;
  TSignalResultLaunchers& l = SignalResultLaunchers();
  struct Case {
    const char* window_class;
    const char* caption;
  };
  for (const Case& c : {Case{"TFrmPZYG", "盘中云股"}, Case{"TFrmFXTS", "风险提示"}, Case{"TFrmJHTS", "机会提示"},
                        Case{"TFrmQSGTJ", "强势股推荐"}}) {
    SCOPED_TRACE(c.window_class);
    const size_t before = line_.Requests();
    l.ShowRecommendation(nullptr, c.window_class, true);
    EXPECT_EQ(line_.Requests() - before, 1u);
    l.ShowRecommendation(nullptr, c.window_class, true);
    EXPECT_EQ(line_.Requests() - before, 1u) << "a visible window is left alone";
    // Hides the window, so that the push below really has to show it.
    l.CloseRecommendation(c.window_class);
    // A push shows the hidden window while its option is on (default).
    l.PushRecommendation(nullptr, c.window_class);
    // Looks the window up by its caption among the screen's forms, since the launcher takes a
    // class name and hands back no form.
    TCustomForm* shown = nullptr;
    for (int i = 0; i < screen_.FormCount(); ++i) {
      if (screen_.Forms(i)->Caption() == c.caption) shown = screen_.Forms(i);
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->Visible());
    shown->Close();
  }
  // The loop has closed this window, so it can be visible here only if the push ignored the
  // option.
  GetSysConfig().GetZDXS().SetPZYG(false);
  l.PushRecommendation(nullptr, "TFrmPZYG");
  EXPECT_FALSE(GetFrmPZYG().Visible()) << "option off";
}

}  // namespace
}  // namespace qa::results::test
