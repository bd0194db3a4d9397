// The cloud-search windows and the radar statistics: the windows' views and
// options, the push and 1703/72 reload paths, the radar rows (one per
// stock, 次数, the newest time only under "最新", the date-time converted to
// a clock time, change percents against the reference prices, a zero
// reference, the order by 5分钟涨幅 with ties by code) and the save.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/RecordHelpers.h"
#include "results/StockGridPanels.h"
#include "results/StockView_PZYG.h"
#include "quote/ReplyCaches.h"
#include "results/CloudResultsInstall.h"
#include "results/FrmSCLD_ZFTJ.h"
#include "results/FrmYSS.h"
#include "results/ResultsInstall.h"
#include "tests/results/ResultTestKit.h"
#include "views/StockGrid.h"
#include "views/TabSet.h"

namespace qa::results::test {
namespace {

class CloudSearchWindowsTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    InstallResultWindows();
    // The list titles (installed once a process; an earlier test may have
    // set another table).
    InstallSignalSignTable();
    for (int32_t code : {600001, 600002, 600003, 600004, 1}) {
      GetStockManager().AddStockByCode(code, "股票" + std::to_string(code), 1);
    }
  }
  void TearDown() override {
    FreeCloudResultWindows();
    GetStockManager().ClearStocks();
    ResultWindowTest::TearDown();
  }
  static RStockDatas_YSS_PZ Pick(const char* title, int32_t code) {
    RStockDatas_YSS_PZ r{};
    std::memcpy(&r.value, title, std::min<size_t>(4, std::strlen(title)));
    r.code = code;
    return r;
  }
  // A radar catch at hh:nn of today: price and the three references.
  static RDataRecords_SCLD Catch(int hh, int nn, int32_t code, float price, float rise_ref, float max_ref,
                                 float five_ref) {
    RDataRecords_SCLD r{};
    r.date_time = *conv::YmdToDate(kToday) + (hh * 60 + nn) / 1440.0;
    r.kind = 1;
    r.code = code;
    SetRadarPrice(r, 0, price);
    SetRadarPrice(r, 1, rise_ref);
    SetRadarPrice(r, 2, max_ref);
    SetRadarPrice(r, 3, five_ref);
    return r;
  }
  static std::vector<std::string> Column(const TStockGrid& g, int col) {
    std::vector<std::string> out;
    for (int row = 1; row < g.GetRowCount(); ++row) out.push_back(g.GetDataCellText(row, col));
    return out;
  }
};

TEST_F(CloudSearchWindowsTest, WindowsViewsAndOptions) {
  struct Case {
    const char* window_class;
    const char* caption;
    int height;
    const char* description;
  };
  for (const Case& c : {Case{"TFrmYSS", "高级云搜索-盘中", 589, "高级云搜索-盘中 在股票池中获取股票分时图。"},
                        Case{"TFrmYSS_PH", "高级云搜索-盘后", 549, "高级云搜索-盘后 收盘后在股票池中获取股票分时图。"}}) {
    SCOPED_TRACE(c.window_class);
    TFrmYSS& form = std::string(c.window_class) == "TFrmYSS" ? GetFrmYSS() : GetFrmYSS_PH();
    EXPECT_EQ(form.Caption(), c.caption);
    EXPECT_EQ(form.ClientWidth(), 649);
    EXPECT_EQ(form.ClientHeight(), c.height);
    EXPECT_EQ(form.Description().Caption(), c.description);
    EXPECT_TRUE(form.AutoShowBox().Checked()) << "[AutoShow] YSS defaults to on";
    EXPECT_EQ(form.View().Tabs().Tabs().size(), 3u);
  }
  // The box writes the shared option at once.
  GetFrmYSS().AutoShowBox().SetChecked(false);
  EXPECT_FALSE(GetSysConfig().GetZDXS().GetYSS());
}

TEST_F(CloudSearchWindowsTest, PushesAndReloads) {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  const std::vector<RStockDatas_YSS_PZ> picks = {Pick("B", 600001), Pick("H", 600002)};
  DataManager().GetStockData_YSS_PZ()->Set(picks);
  // A push loads the cache and shows the window (option on by default).
  l.PushRecommendation(nullptr, "TFrmYSS");
  TFrmYSS& intraday = GetFrmYSS();
  ASSERT_TRUE(intraday.Visible());
  EXPECT_EQ(intraday.View().Panel(0).Grid(0).Stocks().size(), 1u);
  EXPECT_EQ(intraday.View().Panel(0).Grid(1).Stocks().size(), 1u);
  // A visible after-close window refreshes on 1703/72 and loads nothing.
  TFrmYSS_PH& after = GetFrmYSS_PH();
  after.View().FillKind(17, {600003, 600004});
  after.Show();
  const std::vector<RStockDatas_YSS_PZ> more = {Pick("B", 600004)};
  DataManager().GetStockData_YSS_PZ()->Set(more);
  l.ReloadCloudSearches();
  EXPECT_EQ(after.View().Panel(0).Grid(0).Stocks().size(), 2u) << "its own lists stay";
  EXPECT_EQ(intraday.View().Panel(0).Grid(0).Stocks().front()->Code(), 600004) << "the intraday one reloads";
  EXPECT_TRUE(intraday.View().Panel(0).Grid(1).Stocks().empty());
  // A hidden window is not reloaded by 1703/72.
  intraday.Close();
  DataManager().GetStockData_YSS_PZ()->Set(picks);
  l.ReloadCloudSearches();
  EXPECT_EQ(intraday.View().Panel(0).Grid(0).Stocks().front()->Code(), 600004);
  // A user launch asks the server.
  line_.host.connected = true;
  after.Close();
  l.ShowRecommendation(nullptr, "TFrmYSS_PH", true);
  EXPECT_EQ(line_.Requests(), 45u);
  EXPECT_TRUE(after.View().Panel(0).Grid(0).Stocks().empty());
  l.ShowRecommendation(nullptr, "TFrmYSS", true);
  EXPECT_EQ(line_.Requests(), 46u);
}

TEST_F(CloudSearchWindowsTest, RadarRowsPerStock) {
  TStockData_SCLD& radar = *DataManager().GetStockData_SCLD();
  const TDateTime day = *conv::YmdToDate(kToday);
  // 600001 caught three times; 600002 at the newest time with a zero
  // reference for 涨幅; 600003 once earlier; 600004 at the newest time
  // with the same 5分钟涨幅 as 600001; 000001 (price format by code).
  const RDataRecords_SCLD catches[] = {
      Catch(9, 35, 600001, 10100, 10000, 9900, 10000), Catch(10, 5, 600001, 10300, 10000, 9900, 10200),
      Catch(10, 40, 600001, 10500, 10000, 9900, 10400), Catch(10, 40, 600002, 20000, 0, 19000, 20400),
      Catch(10, 5, 600003, 5000, 4800, 4700, 4900),     Catch(10, 40, 600004, 10500, 10100, 10000, 10400),
      Catch(10, 40, 1, 12340, 12000, 12000, 12000),
  };
  for (const RDataRecords_SCLD& r : catches) radar.Put(r, day + 0.5);
  TFrmSCLD_ZFTJ& form = GetFrmSCLD_ZFTJ();
  EXPECT_EQ(form.Caption(), "市场雷达（涨幅统计）");
  EXPECT_EQ(form.Grid().Captions(), (std::vector<std::string>{"序号", "代码", "名称", "次数", "时间", "价格", "涨幅",
                                                                "5分钟涨幅", "最大涨幅"}));
  form.Show();
  ASSERT_EQ(form.Tabs().TabIndex(), 0) << "最新 at show";
  const TStockGrid& g = form.Grid();
  const auto pct = [](double ref, double price) { return FormatPercent(ChangePercentOf(ref, price)); };
  // 最新: only the newest catches, by 5分钟涨幅 (equal ones by code).
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"000001", "600001", "600004", "600002"}));
  EXPECT_EQ(Column(g, 3), (std::vector<std::string>{"1", "3", "1", "1"}));
  EXPECT_EQ(Column(g, 4), (std::vector<std::string>{"10:40", "10:40", "10:40", "10:40"}));
  EXPECT_EQ(Column(g, 5), (std::vector<std::string>{"12.34", "10.50", "10.50", "20.00"}));
  EXPECT_EQ(Column(g, 6),
            (std::vector<std::string>{pct(12000, 12340), pct(10000, 10500), pct(10100, 10500), "0.00%"}));
  EXPECT_EQ(Column(g, 7),
            (std::vector<std::string>{pct(12000, 12340), pct(10400, 10500), pct(10400, 10500), pct(20400, 20000)}));
  EXPECT_EQ(Column(g, 8),
            (std::vector<std::string>{pct(12000, 12340), pct(9900, 10500), pct(10000, 10500), pct(19000, 20000)}));
  EXPECT_EQ(g.SortColumn(), 7);
  EXPECT_EQ(g.SortDirection(), kSortDescending);
  // 全部: one row per stock, its latest catch, 次数 of all its catches.
  form.SelectTab(1);
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"000001", "600003", "600001", "600004", "600002"}));
  EXPECT_EQ(Column(g, 3), (std::vector<std::string>{"1", "1", "3", "1", "1"}));
  EXPECT_EQ(Column(g, 4)[1], "10:05");
  EXPECT_EQ(Column(g, 4)[2], "10:40");
  // The same rows every time.
  form.SelectTab(1);
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"000001", "600003", "600001", "600004", "600002"}));
  // A row pick shows the stock.
  form.Grid().RowSelected(2);
  EXPECT_EQ(main_.charts.back(), "600003");
  // Message 1690 refills a visible window by its tab.
  radar.Put(Catch(10, 45, 600003, 5100, 4800, 4700, 5000), day + 0.5);
  SendMessage(form.Handle(), kMsgRadarArrived);
  const std::vector<std::string> codes = Column(g, 1);
  const auto at = std::find(codes.begin(), codes.end(), "600003");
  ASSERT_NE(at, codes.end());
  EXPECT_EQ(Column(g, 3)[static_cast<size_t>(at - codes.begin())], "2");
  form.SelectTab(0);
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"600003"}));
  EXPECT_EQ(Column(g, 3), (std::vector<std::string>{"2"}));
}

TEST_F(CloudSearchWindowsTest, CatchCountsAndLevelFilterAgreeWithTheOneByOneRules) {
  // Repeated codes, equal times, kinds on one code: the counts of the one
  // pass equal the per-record count; the hash filter equals the map one.
  std::vector<RDataRecords_SCLD> all;
  std::vector<RDataRecords_PZYG> picks;
  for (int i = 0; i < 300; ++i) {
    const int32_t code = 600000 + (i * 7) % 23;
    all.push_back(Catch(9 + (i * 5) % 6, (i * 13) % 60, code, 100, 100, 100, 100));
    all.back().kind = static_cast<uint8_t>(i % 2);
    picks.push_back(MakePzygRecord(static_cast<uint8_t>(i % 4), 0, 600000 + (i * 11) % 37));
  }
  for (double since : {0.0, all[10].date_time, all[200].date_time}) {
    const std::vector<RDataRecords_SCLD> kept = LatestScldSince(all, since);
    const std::vector<int> counts = RadarCatchCounts(all, kept);
    ASSERT_EQ(counts.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(counts[i], CountSameKeyUpTo(all, kept[i])) << i;
  }
  for (int n : {1, 2, 5, 9, 10, 100}) {
    const std::vector<RDataRecords_PZYG> a = KeepCodesInAtLeast(picks, n), b = FilterPzygByRepeat(n, picks);
    ASSERT_EQ(a.size(), b.size()) << n;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(int32_t{a[i].value}, int32_t{b[i].value}) << n << " " << i;
  }
}

TEST_F(CloudSearchWindowsTest, RadarRequestsAndSave) {
  TFrmSCLD_ZFTJ& form = GetFrmSCLD_ZFTJ();
  EXPECT_FALSE(form.RequestIfEmpty()) << "not connected";
  line_.host.connected = true;
  EXPECT_TRUE(form.RequestIfEmpty());
  EXPECT_EQ(line_.Requests(), 1u);
  DataManager().GetStockData_SCLD()->Put(Catch(9, 31, 600001, 10100, 10000, 10000, 10000),
                                        *conv::YmdToDate(kToday));
  EXPECT_FALSE(form.RequestIfEmpty()) << "the cache holds records";
  EXPECT_TRUE(form.btnUpdateClick());
  EXPECT_EQ(line_.Requests(), 2u);
  form.Show();
  const std::string path = dir_.path() + "/radar.xls";
  script_.AnswerFile(path);
  ASSERT_TRUE(form.btnSaveClick());
  std::ifstream in(path);
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_EQ(header.rfind("序号\t代码\t名称\t次数", 0), 0u) << header;
  EXPECT_NE(row.find("600001\t"), std::string::npos);
  EXPECT_NE(row.find("09:31"), std::string::npos);
  script_.CancelFile();
  EXPECT_FALSE(form.btnSaveClick());
  ASSERT_EQ(script_.Log().size(), 2u);
  EXPECT_EQ(script_.Log()[0].kind, "save");
  // A radar launch asks only while the cache is empty.
  SignalResultLaunchers().CloseRecommendation("TFrmSCLD_ZFTJ");
  SignalResultLaunchers().ShowRecommendation(nullptr, "TFrmSCLD_ZFTJ", true);
  EXPECT_EQ(line_.Requests(), 2u);
}

}  // namespace
}  // namespace qa::results::test
