// The DYWQ indicator result window and its strategy frame: the strategy
// key of the signal type (a repeated key reloads nothing, key 0 asks
// nothing of the strategy's data), what each kind of arrived strategy data
// runs, the description's wrapping, the rows' notes, the video page's
// address and how it is opened, and the registration that makes the
// window the default group's, asking again when launched while visible.
#include "results/FrmDYWQ_ZB_SY.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/ChartRequests.h"
#include "quote/ReplyCaches.h"
#include "results/ResultLaunchers.h"
#include "results/StrategyChartFrames.h"
#include "results/StrategyPoolFrames.h"
#include "views/StockGrid.h"
#include "views/TabSet.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results::test {
namespace {

struct StrategyRequest {
  uint16_t kind;
  int32_t key;
};

class RecordingSink final : public IChartRequestSink {
 public:
  bool IsConnected() override { return true; }
  HWND MainWindow() override { return 1; }
  void RequestDayData(HWND, std::string_view, int32_t, int32_t, int32_t, int32_t) override {}
  void RequestMinuteBarsSince(HWND, std::string_view, bool, uint8_t) override {}
  void RequestRealTime(HWND, std::string_view) override {}
  void RequestMinuteTrendIfStale(HWND, std::string_view) override {}
  void RequestMinuteTrend(HWND, std::string_view) override {}
  void RequestPastTicks(TPastTickTarget*, int32_t, int16_t, int32_t) override {}
  void RequestStrategyList(HWND, uint16_t kind, int32_t key, int32_t, int32_t) override {
    requests.push_back({kind, key});
  }
  std::vector<StrategyRequest> requests;
  size_t Count(uint16_t kind) const {
    size_t n = 0;
    for (const StrategyRequest& r : requests) n += r.kind == kind;
    return n;
  }
};

RDataRecords_CLGPC_XX InfoRecord(int32_t key, float net) {
  RDataRecords_CLGPC_XX r{};
  auto* p = reinterpret_cast<uint8_t*>(&r);
  std::memcpy(p, &key, 4);
  const int32_t date = 20240627;
  std::memcpy(p + 34, &date, 4);
  std::memcpy(p + 38, &net, 4);
  return r;
}

RDataRecords_CLGPC_CG HoldingRecord(const char* code) {
  RDataRecords_CLGPC_CG r{};
  std::memcpy(r.code_text, code, std::strlen(code));
  return r;
}

std::vector<std::string> g_started;
int RecordStart(const std::string& program, const std::vector<std::string>& args) {
  g_started.push_back(program);
  for (const std::string& a : args) g_started.push_back(a);
  return 4242;
}

class FrmDYWQ_ZB_SYTest : public ResultWindowTest {
 protected:
  void TearDown() override {
    SetProcessStarter(nullptr);
    ResultWindowTest::TearDown();
  }
  void FillList() {
    DataManager().GetStockData_CLPGC_XX()->Update(
        std::vector<RDataRecords_CLGPC_XX>{InfoRecord(1, 0.9876f), InfoRecord(3, 1.25f)});
  }
  // A strategy frame in a shown form (message 1705 needs it visible).
  TFrmCLGPC_A& ShownFrame() {
    host_ = std::make_unique<TForm>(&screen_);
    host_->SetBounds(0, 0, 700, 760);
    TFrmCLGPC_A& frame = host_->Add<TFrmCLGPC_A>();
    frame.SetRequestSink(&sink_);
    host_->Show();
    return frame;
  }
  RecordingSink sink_;
  std::unique_ptr<TForm> host_;
};

TEST_F(FrmDYWQ_ZB_SYTest, TypesGiveTheirStrategyAndARepeatedKeyReloadsNothing) {
  FillList();
  DataManager().GetStockData_CLPGC_CG()->Put(1, std::vector<RDataRecords_CLGPC_CG>{HoldingRecord("600000")});
  TFrmCLGPC_A& frame = ShownFrame();
  frame.SetSignalType(54);
  EXPECT_EQ(frame.StrategyKey(), 1);
  EXPECT_EQ(frame.HoldingsFrame().Tree().RootNodeCount(), 1);
  EXPECT_EQ(frame.NetValueLabel().Caption(), "0.9876");
  EXPECT_EQ(frame.ReturnLabel().Caption(), "-1.24%");
  EXPECT_EQ(frame.CapitalLabel().Caption(), "98.76万");
  EXPECT_EQ(frame.NetValueLabel().GetFont().color, kColorLime);
  // New holdings in the cache: the same key leaves the frames as they are.
  DataManager().GetStockData_CLPGC_CG()->Put(
      1, std::vector<RDataRecords_CLGPC_CG>{HoldingRecord("600000"), HoldingRecord("600001")});
  frame.SetStrategy(1);
  EXPECT_EQ(frame.HoldingsFrame().Tree().RootNodeCount(), 1);
  frame.SetSignalType(55);
  EXPECT_EQ(frame.StrategyKey(), 3);
  EXPECT_EQ(frame.NetValueLabel().Caption(), "1.2500");
  EXPECT_EQ(frame.NetValueLabel().GetFont().color, kColorRed);
  EXPECT_EQ(frame.HoldingsFrame().Tree().RootNodeCount(), 0);
}

TEST_F(FrmDYWQ_ZB_SYTest, KeyZeroAsksNothingOfTheStrategy) {
  FillList();
  TFrmCLGPC_A& frame = ShownFrame();
  frame.SetSignalType(0);
  ASSERT_EQ(frame.StrategyKey(), 0);
  frame.RequestData();
  for (uint16_t kind : {1, 2, 3}) EXPECT_EQ(sink_.Count(kind), 0u) << kind;
  frame.SetSignalType(54);
  frame.RequestData();
  for (uint16_t kind : {1, 2, 3}) EXPECT_EQ(sink_.Count(kind), 1u) << kind;
  EXPECT_EQ(frame.HoldingsFrame().State(), kClgpcLoading);
}

TEST_F(FrmDYWQ_ZB_SYTest, ArrivedDataOfEachKind) {
  FillList();
  TFrmCLGPC_A& frame = ShownFrame();
  frame.SetSignalType(54);
  frame.HoldingsFrame().SetState(kClgpcLoading);
  frame.TradesFrame().SetState(kClgpcLoading);
  // Data behind the frames' backs, then the notice of one kind.
  DataManager().GetStockData_CLPGC_CG()->Put(1, std::vector<RDataRecords_CLGPC_CG>{HoldingRecord("600000")});
  struct Case {
    int kind;
    size_t requests;  // strategy-data requests the kind starts
    uint8_t holdings_state;
    int holdings_rows;
  };
  const Case cases[] = {
      {9, 0, kClgpcLoading, 0},    // unknown: nothing
      {4, 0, kClgpcLoading, 0},    // index bars: chart and summary
      {1, 0, kClgpcLoading, 0},    // net values
      {2, 0, kClgpcEmptyNotice, 1},  // holdings: reloaded, notice state
      {3, 0, kClgpcEmptyNotice, 1},  // trades
      {0, 2, kClgpcEmptyNotice, 1},  // the list: asks the strategy's data it lacks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    sink_.requests.clear();
    SendMessage(frame.Handle(), kMsgStrategyData, c.kind, 0);
    size_t strategy = 0;
    for (const StrategyRequest& r : sink_.requests) strategy += r.kind >= 1 && r.kind <= 3;
    EXPECT_EQ(strategy, c.requests);
    EXPECT_EQ(frame.HoldingsFrame().State(), c.holdings_state);
    EXPECT_EQ(frame.HoldingsFrame().Tree().RootNodeCount(), c.holdings_rows);
  }
  EXPECT_EQ(frame.TradesFrame().HintLabel().Caption(), "正在显示前0条记录，当前共0条数据。");
  // Hidden: ignored.
  host_->Hide();
  sink_.requests.clear();
  SendMessage(frame.Handle(), kMsgStrategyData, 0, 0);
  EXPECT_TRUE(sink_.requests.empty());
}

TEST_F(FrmDYWQ_ZB_SYTest, DescriptionsRowNotesAndTheVideoPage) {
  struct Wrap {
    std::string text;
    int n;
    std::string out;
  };
  const Wrap wraps[] = {
      {"一二三四五六七八", 4, "  一二三四\n\n  五六七八"},  // exactly two line lengths
      {"一二三四五六七八九", 4, "  一二三四\n\n  五六七八\n\n  九"},
      {"一二三", 4, "  一二三"},
      {"一二三四五", 1, "  一二三四五"},
  };
  for (const Wrap& w : wraps) EXPECT_EQ(WrapStrategyDescription(w.text, w.n), w.out) << w.text;

  struct Note {
    uint8_t period;
    int32_t time;
    const char* note;
  };
  const Note notes[] = {
      {kPeriodDay, 145959, "暂时状态，请以收盘数据为准。"},
      {kPeriodDay, 150000, "无"},
      {kPeriodWeek, 100000, "暂时状态，请以收盘数据为准。"},
      {kPeriodMin5, 100000, "无"},
  };
  for (const Note& n : notes) EXPECT_EQ(DywqRowNote(n.period, n.time), n.note) << int{n.period} << ' ' << n.time;

  EXPECT_EQ(StrategyVideoUrl("http://video.example", "ZNM+A B"), "http://video.example/softvideo?ID=ZNM%2BA+B");
  EXPECT_EQ(StrategyVideoUrl("https://video.example/", "ZNM"), "https://video.example/softvideo?ID=ZNM");
  EXPECT_EQ(StrategyVideoUrl("", "ZNM"), "");
  EXPECT_EQ(StrategyVideoUrl("file:///etc", "ZNM"), "");
}

TEST_F(FrmDYWQ_ZB_SYTest, TheVideoButtonStartsTheBrowserWithOneArgument) {
  SetProcessStarter(&RecordStart);
  g_started.clear();
  TFrmDYWQ_ZB_SY form(&screen_);
  form.Create();
  form.SetSignalType(54);
  form.btnSPJJClick();
  EXPECT_TRUE(g_started.empty()) << "no site: nothing opens";
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "http://video.example");
  form.btnSPJJClick();
  ASSERT_EQ(g_started.size(), 2u);
  EXPECT_EQ(g_started[0], "xdg-open");
  EXPECT_EQ(g_started[1], "http://video.example/softvideo?ID=" + std::string(SignalTypeCode(54)));
}

TEST_F(FrmDYWQ_ZB_SYTest, TabsColumnsAndLaunches) {
  RegisterStrategyResultWindow();
  TFrmJG_B* made = GetSignalResultForm(54, true);
  auto* form = dynamic_cast<TFrmDYWQ_ZB_SY*>(made);
  ASSERT_NE(form, nullptr) << "the default group's window";
  form->StrategyFrame().SetRequestSink(&sink_);
  SignalTypeSet set;
  GetSignalTypeSet(5, set);
  size_t count = 0;
  for (int t = 0; t < kSignalTypeCount; ++t) count += set.Contains(t);
  EXPECT_EQ(form->Tabs().Tabs().size(), count);
  EXPECT_EQ(form->Tabs().Tabs()[static_cast<size_t>(form->Tabs().TabIndex())], std::string(GetSignalName(54, false)));
  EXPECT_EQ(form->Grid()->GetCellText(0, 6), "标号");
  EXPECT_EQ(form->Grid()->GetCellText(0, 7), "备注");
  EXPECT_EQ(form->Grid()->GetColWidth(7), 200);
  EXPECT_EQ(form->StrategyFrame().StrategyKey(), 1);

  // The strategy-pool types of the tools menu switch the same window to
  // their own strategy.
  for (int type : {62, 67, 128, 129, 54}) {
    EXPECT_EQ(GetSignalResultForm(type, true), made) << type;
    EXPECT_EQ(form->Caption(), std::string(GetSignalName(type, false)));
    EXPECT_EQ(form->StrategyFrame().StrategyKey(), GetCLGPCStrategyKey(type)) << type;
  }

  // Launched while visible: asked again.
  line_.host.connected = true;
  TResultLaunchers launchers;
  launchers.ShowSignalResultForm(nullptr, true, 54);
  ASSERT_TRUE(form->Visible());
  const size_t first = line_.Requests();
  EXPECT_GE(first, 1u);
  launchers.ShowSignalResultForm(nullptr, true, 54);
  EXPECT_GT(line_.Requests(), first);

  // Picks that reach the main window (the answers come back pushed) refill
  // the visible window.
  RDataRecords_ZNM pick{};
  pick.code = 600000;
  pick.kind1 = kPeriodDay;
  pick.kind2 = 1;
  pick.time = 100000;
  pick.flag = 2;
  pick.date = kToday;
  DataManager().GetStockData_ZNM()->Put(std::vector<RDataRecords_ZNM>{pick});
  launchers.AutoShowSignalResultForm(nullptr, 54);
  ASSERT_EQ(form->Grid()->GetRowCount(), 2);
  bool level = false;
  for (int row = 0; row < 2; ++row) level = level || form->Grid()->GetCellText(row, 6) == "初中级";
  EXPECT_TRUE(level) << "the level name of the pick";
}

// The smart horse opened by a push asks for its strategy frame's data as
// the menu's launch does (the strategy list, then the chosen strategy's net
// values, holdings and trades), and shows the strategy held meanwhile.
TEST_F(FrmDYWQ_ZB_SYTest, APushedWindowAsksForItsStrategyFrameAsTheMenuDoes) {
  RegisterStrategyResultWindow();
  FillList();
  GetSysConfig().GetZDXS().SetOfSignal(54, true);
  auto* form = dynamic_cast<TFrmDYWQ_ZB_SY*>(GetSignalResultForm(54, false));
  ASSERT_NE(form, nullptr);
  form->StrategyFrame().SetRequestSink(&sink_);
  TResultLaunchers launchers;
  launchers.AutoShowSignalResultForm(nullptr, 54);
  ASSERT_TRUE(form->Visible());
  std::vector<uint16_t> kinds;
  for (const StrategyRequest& q : sink_.requests) kinds.push_back(q.kind);
  // The index bars (the list of strategies is held), net values, holdings, trades.
  EXPECT_EQ(kinds, (std::vector<uint16_t>{4, 1, 2, 3}));
  EXPECT_EQ(form->StrategyFrame().NetValueLabel().Caption(), "0.9876");
  GetSysConfig().GetZDXS().SetOfSignal(54, false);
  FreeSignalResultForms();
}

}  // namespace
}  // namespace qa::results::test
