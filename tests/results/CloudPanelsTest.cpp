// The small stock lists of the cloud windows: the signal-sign table, the
// list geometry and row picks, the cloud-search panels and their fills from
// both data sources, and the resonance ranking (levels, one row per stock,
// unknown codes, order by change percent, quote requests and the timer).
#include <cstring>
#include <string>
#include <vector>

#include "chart/ResultWindowLaunchers.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "platform/gfx/StdControls.h"
#include "quote/ListProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "results/FrmDJGZ_ZFPM.h"
#include "results/StockGridPanels.h"
#include "results/StockView_PZYG.h"
#include "results/StockView_YSS.h"
#include "tests/results/ResultTestKit.h"
#include "tests/support/WireBytes.h"
#include "views/TabSet.h"

namespace qa::results::test {
namespace {

using qa::test::LeI32;

class CloudPanelsTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    InstallSignalSignTable();
    for (int32_t code : {600000, 600001, 600002, 600003, 600004, 600005, 1, 2}) {
      GetStockManager().AddStockByCode(code, "股票" + std::to_string(code), 1);
    }
    GetRealTimeData().Clear();
    GetRealTimeData().SetTime(0);
  }
  void TearDown() override {
    GetRealTimeData().Clear();
    GetRealTimeData().SetTime(0);
    GetStockManager().ClearStocks();
    InstallSignalSignTable();  // the program's table, as the start-up leaves it
    ResultWindowTest::TearDown();
  }
  // A real-time quote of the code: previous close 10.000, last as given.
  static void Quote(int32_t code, int32_t last) {
    RRealTimeRecord r;
    r.code = code;
    r.prev_close = 10000;
    r.last = last;
    GetRealTimeData().Update(r, false);
  }
  static std::vector<std::string> Column(const TStockGrid_A& g, int col) {
    std::vector<std::string> out;
    for (int row = 1; row < g.GetRowCount(); ++row) {
      const std::string t = g.GetDataCellText(row, col);
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
};

TEST_F(CloudPanelsTest, SignalSignsOfCodeBytes) {
  struct Case {
    int code;
    std::string sign;
    bool raises;
  };
  const Case cases[] = {
      {'A', std::string(SignalTypeCode(45)), false},
      {'C', std::string(SignalTypeCode(47)), false},
      {'D', std::string(SignalTypeCode(48)), false},
      {'E', std::string(SignalTypeCode(50)), false},
      {17, "B", false},
      {41, "V1", false},
      {55, "L", false},
      {62, "L7", false},
      {66, "T6", false},
      {255, " ", true},  // the empty cell of a list
      {99, " ", true},   // neither in the table nor a letter
      {'F', " ", true},  // a letter that stands for no type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(GetSignalSign_DYWQ(c.code, false), c.sign);
    if (c.raises) {
      EXPECT_THROW(GetSignalSign_DYWQ(c.code, true), ESignalSignError);
    } else {
      EXPECT_EQ(GetSignalSign_DYWQ(c.code, true), c.sign);
    }
  }
  EXPECT_EQ(SignalTypeOfCodeByte('A'), 45);
  EXPECT_EQ(SignalTypeOfCodeByte(33), 18);
  EXPECT_EQ(SignalTypeOfCodeByte(255), -1);
  // Every list code but the empty cells has a sign of its own.
  for (const auto& list : kCloudListCodes) {
    for (uint8_t code : list) {
      if (code != kEmptySignCode) {
        EXPECT_NE(GetSignalSign_DYWQ(code, false), " ") << int{code};
      }
    }
  }
}

TEST_F(CloudPanelsTest, ListGeometryRowsAndPicks) {
  struct Case {
    int width, height;
    int rows, row_height, col_width;
  };
  const Case cases[] = {
      {200, 120, 5, 24, 100},  // 120 px: five rows of 24
      {200, 60, 5, 12, 100},   // never fewer than five rows
      {201, 250, 10, 25, 100},
      {144, 279, 11, 25, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TStockGrid_A g;
    g.ApplyGeometry(c.width, c.height);
    EXPECT_EQ(g.VisibleRows(), c.rows);
    EXPECT_EQ(g.GetRowCount(), c.rows);
    EXPECT_EQ(g.GetGridControl()->DefaultRowHeight(), c.row_height);
    EXPECT_EQ(g.GetColWidth(0), c.col_width);
    EXPECT_EQ(g.GetColWidth(1), c.col_width);
  }

  TStockGrid_A g;
  g.ApplyGeometry(200, 120);
  TStockManager& sm = GetStockManager();
  g.Stocks() = {sm.FindStockByIntCode(600001), sm.FindStockByIntCode(1)};
  g.FillData();
  EXPECT_EQ(g.GetRowCount(), 5) << "a short list keeps the geometry's rows";
  EXPECT_EQ(g.Captions(), (std::vector<std::string>{"代码", "名称"}));
  EXPECT_EQ(g.GetDataCellText(1, 0), "600001");
  EXPECT_EQ(g.GetDataCellText(2, 1), "股票1");
  for (int32_t code : {600000, 600002, 600003, 600004}) g.Stocks().push_back(sm.FindStockByIntCode(code));
  g.FillData();
  EXPECT_EQ(g.GetRowCount(), 7) << "six stocks and the header";

  std::vector<std::string> picked;
  g.SetOnRowSelect([&](TStockGrid_A&, const std::string& code) { picked.push_back(code); });
  g.RowSelected(2);  // by the code cell's value
  TCellData* cell = g.GetCellData(3, 0);
  cell->Value = 0;
  cell->Text = " 000002 ";  // by its trimmed text
  g.RowSelected(3);
  g.Stocks().resize(1);
  g.FillData();
  g.RowSelected(4);  // an empty row
  EXPECT_EQ(picked, (std::vector<std::string>{"000001", "000002"}));
}

TEST_F(CloudPanelsTest, CloudSearchPanelsTitlesLayoutAndFills) {
  TForm host(&screen_);
  host.SetClientSize(653, 400);
  auto view = CreateView<TStockView_YSS_PZ>(&host);
  view->SetVisible(true);
  std::vector<std::string> picked;
  view->SetOnSelectStock([&](TBaseView&, const std::string& code) { picked.push_back(code); });
  ASSERT_EQ(view->Tabs().Tabs(), (std::vector<std::string>{"列表一", "列表二", "列表三"}));
  EXPECT_EQ(view->Tabs().Width(), 30);
  EXPECT_EQ(view->TabIndex(), 0);
  EXPECT_TRUE(view->Panel(0).Visible());
  EXPECT_FALSE(view->Panel(1).Visible());
  // Titles in code order; 255 blank.
  const char* const first[] = {"B", "H", "K", "M", "N", "P", "Q", "R", "S", "U", "V", "W", "X", "Y", "Z"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(view->Panel(0).Grid(i).Title(), first[i]) << i;
  EXPECT_EQ(view->Panel(1).Grid(11).Title(), "V1");
  EXPECT_EQ(view->Panel(1).Grid(12).Title(), " ");
  EXPECT_EQ(view->Panel(2).Grid(7).Title(), "L7");
  EXPECT_EQ(view->Panel(1).GridOfCode(kEmptySignCode), nullptr);

  // 3 x 5 cells: the last column and row take what is left.
  view->Refresh();
  const TStockGrids_YSS& panel = view->Panel(0);
  const int w = panel.ClientWidth() / 5, h = panel.ClientHeight() / 3;
  EXPECT_EQ(panel.Grid(0).Width(), w);
  EXPECT_EQ(panel.Grid(4).Width(), panel.ClientWidth() - 4 * w);
  EXPECT_EQ(panel.Grid(14).Height(), panel.ClientHeight() - 2 * h);
  EXPECT_EQ(panel.Grid(14).Left(), 4 * w);

  // A list reply: the code byte's grid in every panel, known codes in order.
  view->FillKind(41, {600003, 999999, 600001});
  EXPECT_EQ(Column(view->Panel(1).Grid(11).Grid(), 0), (std::vector<std::string>{"600003", "600001"}));
  view->FillKind(255, {600003});
  EXPECT_TRUE(view->Panel(1).Grid(12).Stocks().empty());

  // The intraday picks by title.
  auto pick = [](const char* title, int32_t code) {
    RStockDatas_YSS_PZ r{};
    std::memcpy(&r.value, title, std::min<size_t>(4, std::strlen(title)));
    r.code = code;
    return r;
  };
  view->FillPZ({pick("M1", 600002), pick("B", 600000), pick("M1", 600005), pick("ZZ", 600004), pick("B", 777)});
  EXPECT_EQ(Column(view->Panel(1).Grid(0).Grid(), 0), (std::vector<std::string>{"600002", "600005"}));
  EXPECT_EQ(Column(view->Panel(0).Grid(0).Grid(), 0), (std::vector<std::string>{"600000"}));
  EXPECT_TRUE(view->Panel(1).Grid(11).Stocks().empty()) << "FillPZ refills every grid";
  view->Panel(0).Grid(0).Grid().RowSelected(1);
  EXPECT_EQ(picked, (std::vector<std::string>{"600000"}));

  view->SelectTab(2);
  EXPECT_TRUE(view->Panel(2).Visible());
  EXPECT_FALSE(view->Panel(0).Visible());
  view.reset();
}

TEST_F(CloudPanelsTest, CloudSearchRequests) {
  TForm host(&screen_);
  host.SetClientSize(649, 500);
  auto after = CreateView<TStockView_YSS_PH>(&host);
  auto intraday = CreateView<TStockView_YSS_PZ>(&host);
  after->FillKind(17, {600000});
  EXPECT_FALSE(after->RequestData(host.Handle())) << "not connected";
  EXPECT_EQ(line_.Requests(), 0u);
  EXPECT_EQ(after->Panel(0).Grid(0).Stocks().size(), 1u) << "nothing cleared without a request";
  line_.host.connected = true;
  EXPECT_TRUE(after->RequestData(host.Handle()));
  EXPECT_EQ(line_.Requests(), 45u) << "one list request per grid";
  EXPECT_TRUE(after->Panel(0).Grid(0).Stocks().empty()) << "cleared until the replies arrive";
  // The reply reaches the view through the list handler's callback.
  std::string body = std::string(1, char(31)) + LeI32(2) + LeI32(600004) + LeI32(600001);
  std::vector<uint8_t> bytes(body.begin(), body.end());
  ASSERT_TRUE(line_.host.registry().YSS_LB().OfferBody(bytes));
  EXPECT_EQ(Column(after->Panel(0).Grid(2).Grid(), 0), (std::vector<std::string>{"600004", "600001"}));
  EXPECT_TRUE(intraday->RequestData(host.Handle()));
  EXPECT_EQ(line_.Requests(), 46u) << "the intraday view asks once";
  // A reply after its view is gone goes nowhere.
  after.reset();
  ASSERT_TRUE(line_.host.registry().YSS_LB().OfferBody(bytes));
  intraday.reset();
}

TEST_F(CloudPanelsTest, ResonanceLevelsOncePerStockSortedByChange) {
  Quote(600001, 10500);  // +5%
  Quote(600002, 9000);   // -10%
  Quote(600003, 10500);  // +5%, ties with 600001
  Quote(600004, 11000);  // +10%
  TFrmDJGZ_ZFPM form(&screen_);
  const std::vector<RDataRecords_DJGZ> records = {
      {600002, 7}, {600005, 1}, {600000, 2}, {600000, 2}, {600001, 3}, {600004, 5},
      {999999, 2}, {600003, 4}, {600001, 5}, {600003, 5}, {1, 6},
  };
  form.SetRecords(records);
  TStockView_DJGZ_ZFPM& view = form.View();
  EXPECT_EQ(view.Grid(0).Title(), "二级");
  EXPECT_EQ(view.Grid(3).Title(), "五级");
  EXPECT_EQ(Column(view.Grid(0).Grid(), 0), (std::vector<std::string>{"股票600000"})) << "once, unknown skipped";
  EXPECT_EQ(Column(view.Grid(1).Grid(), 0), (std::vector<std::string>{"股票600001"}));
  EXPECT_EQ(Column(view.Grid(2).Grid(), 0), (std::vector<std::string>{"股票600003"}));
  // Five and above, by change percent (highest first, equal by code); no
  // quote counts 0.
  EXPECT_EQ(Column(view.Grid(3).Grid(), 0),
            (std::vector<std::string>{"股票600004", "股票600001", "股票600003", "股票1", "股票600002"}));
  EXPECT_EQ(Column(view.Grid(3).Grid(), 1), (std::vector<std::string>{"10.00%", "5.00%", "5.00%", "0.00%", "-10.00%"}));
  for (int k = 0; k < 4; ++k) {
    for (const TStock* s : view.Grid(k).Stocks()) EXPECT_NE(s->Code(), 600005) << "level 1 is in no grid";
  }
  // Odd levels shaded.
  EXPECT_EQ(view.Grid(1).Color(), kShadedListColor);
  EXPECT_EQ(view.Grid(3).Color(), kShadedListColor);
  EXPECT_NE(view.Grid(0).Color(), kShadedListColor);
}

TEST_F(CloudPanelsTest, RankingInputsQuotesAndTimer) {
  TFrmDJGZ_ZFPM form(&screen_);
  EXPECT_EQ(form.Caption(), "多级共振涨幅排名");
  // Pick records: a stock's level is the number of lists it stands in.
  form.SetPickRecords({MakePzygRecord(0, 0, 600001), MakePzygRecord(1, 0, 600001),
                       MakePzygRecord(2, 0, 600001), MakePzygRecord(0, 0, 600000),
                       MakePzygRecord(1, 0, 600000)});
  ASSERT_EQ(form.Records().size(), 2u);
  EXPECT_EQ(form.Records()[0].key, 600000);
  EXPECT_EQ(form.Records()[0].count, 2);
  EXPECT_EQ(form.Records()[1].count, 3);
  EXPECT_EQ(line_.Requests(), 0u) << "no quote request while disconnected";
  // Summary rows: the level is the number of signals in the text.
  line_.host.connected = true;
  form.SetSummaryRows({{600002, 0, "B,H,K"}, {600003, 0, "M1"}});
  EXPECT_EQ(form.RequestedCodes(), (std::vector<std::string>{"600002", "600003"}));
  EXPECT_EQ(line_.Requests(), 1u);
  EXPECT_EQ(Column(form.View().Grid(1).Grid(), 0), (std::vector<std::string>{"股票600002"}));

  form.Show();
  ASSERT_TRUE(form.Timer1().Enabled());
  EXPECT_EQ(form.Timer1().Interval(), 10000);
  GetRealTimeData().SetTime(145959);
  loop_.AdvanceClock(10000);
  EXPECT_EQ(line_.Requests(), 2u) << "asked again before the close";
  // Quotes arriving while it shows reorder the lists.
  Quote(600002, 9000);
  GetRealTimeData().Notify();
  EXPECT_EQ(form.View().Grid(1).Grid().GetDataCellText(1, 1), "-10.00%");
  GetRealTimeData().SetTime(150001);
  loop_.AdvanceClock(10000);
  EXPECT_EQ(line_.Requests(), 2u);
  EXPECT_FALSE(form.Timer1().Enabled()) << "stopped after the close";
  form.Close();
}

}  // namespace
}  // namespace qa::results::test
