// The statistics dialogs of the search folder driven as a user would:
// the frequency dialog's save cancelled and its choices; the probability
// dialog's invalid settings, a whole run, a cancel while the workers run
// (no table), the minute-file split from its menu; the indicator
// condition dialog's defaults and edits; the analysis window's rows; the
// fang-yuan dialog's level check, "连续出现" and the engine it configures.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "chart/SearchHost.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/LayoutCheck.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "quote/SysConfigPresence.h"
#include "search/FangYuanSeek.h"
#include "search/FrmSSXH_GLTJ.h"
#include "search/FrmSSXH_PLTJ.h"
#include "search/MinDataFile.h"
#include "search/QaRsiSelectConditionFrm.h"
#include "search/SSXHProbability.h"
#include "search/SearchFrames.h"
#include "search/SelectStockFrm.h"
#include "tests/search/SSXHFixture.h"
#include "tests/support/TempDir.h"
#include "views/StockGrid.h"

namespace qa::search {
namespace {

// Every test of the program closes the settings it opened while its program
// folder exists: a settings object still open at the end fails the run (and
// is closed, before the program's exit handlers run: its destructor writes
// through the program folder's name, a static of its own).
class CloseSettingsAtExit : public ::testing::Environment {
 public:
  void TearDown() override {
    EXPECT_EQ(SysConfigIfMade(), nullptr) << "a test left the program's settings open";
    FreeGlobalConfigs();
  }
};
const ::testing::Environment* const kCloseSettingsAtExit =
    ::testing::AddGlobalTestEnvironment(new CloseSettingsAtExit);

class StatisticsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("QaStock.ini", "[Setting]\n");
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
  }
  void TearDown() override {
    FreeQaRsiSelectConditionFrm();
    loop_.PumpUntilIdle();
    GetStockManager().ClearStocks();
    SetSearchHost({});
    FreeGlobalConfigs();
    EXPECT_EQ(script_.Unscripted(), 0) << "a box nobody expected";
  }
  static TControl* Find(TControl& root, const std::string& name) {
    if (root.Name() == name) return &root;
    auto* w = dynamic_cast<TWinControl*>(&root);
    for (int i = 0; w != nullptr && i < w->ControlCount(); ++i) {
      if (TControl* c = Find(*w->Controls(i), name)) return c;
    }
    return nullptr;
  }
  template <class T>
  static T& Get(TControl& root, const std::string& name) {
    T* c = dynamic_cast<T*>(Find(root, name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }

  qa::test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
};

TEST_F(StatisticsWindowsTest, FrequencyDialogControlsAndACancelledSave) {
  TFrmSSXH_PLTJ frm(&screen_);
  EXPECT_EQ(frm.Caption(), "生命信号频率统计");
  EXPECT_EQ(frm.Day1().Value(), 1);
  EXPECT_EQ(frm.Day1().MinValue(), 1);
  EXPECT_EQ(frm.Day1().MaxValue(), 1000);
  EXPECT_EQ(frm.Day2().MaxValue(), 1000);
  EXPECT_TRUE(frm.SkipZero().Checked());
  EXPECT_EQ(Get<TButton>(frm, "btnSave").Caption(), "保  存");
  EXPECT_EQ(Get<TButton>(frm, "btnClose").Caption(), "关  闭");
  script_.CancelFile();
  frm.btnSaveClick();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].kind, "save");
  EXPECT_EQ(script_.Log()[0].text, "生命信号频率统计");
  EXPECT_EQ(frm.ModalResult(), kMrNone);  // nothing happens
}

class ProbabilityDialogTest : public StatisticsWindowsTest {
 protected:
  // Four stocks of the fixture (odd codes lives, even deaths).
  void Serve(TFrmSSXH_GLTJ& frm, std::function<void()> before_load = {}) {
    frm.SetCalcSetup([this, before_load](TCalc_SSXH_GLTJ& calc) {
      calc.SetStocks({{1, "000001", 0}, {2, "000002", 0}, {3, "000003", 0}, {4, "000004", 0}});
      calc.SetDayLoader([this, before_load](const signals::TStatStock& s, TDayList& out) {
        if (before_load) before_load();
        ++loads_;
        out = test::Ssxh60Bars(s.code, -1, s.code % 2 == 1);
        return true;
      });
    });
    frm.FilePath().SetText(dir_.Sub("out") + "/");
    for (int i = 1; i < 8; ++i) frm.PeriodBox(i).SetChecked(false);
  }
  std::atomic<int> loads_{0};
};

TEST_F(ProbabilityDialogTest, InvalidSettingsFailAtOnce) {
  struct Case {
    const char* what;
    void (*set)(TFrmSSXH_GLTJ&);
  };
  const Case cases[] = {
      {"no period", [](TFrmSSXH_GLTJ& f) { f.PeriodBox(0).SetChecked(false); }},
      {"no name", [](TFrmSSXH_GLTJ& f) { f.FileName().SetText("  "); }},
      {"no path", [](TFrmSSXH_GLTJ& f) { f.FilePath().SetText(""); }},
      {"no thread", [](TFrmSSXH_GLTJ& f) { f.CalcThread().SetText("0"); }},
  };
  for (const Case& c : cases) {
    TFrmSSXH_GLTJ frm(&screen_);
    frm.Show();
    Serve(frm);
    c.set(frm);
    frm.btnCalcClick();
    EXPECT_FALSE(frm.Running()) << c.what;
    EXPECT_EQ(frm.Hint().Caption(), "计算失败") << c.what;
    // The note set after the layout reads on one line in its box.
    EXPECT_EQ(LayoutFaults(frm), std::vector<std::string>{}) << c.what;
    EXPECT_GT(frm.Hint().Width(), 100) << c.what;
    EXPECT_EQ(loads_, 0) << c.what;
    EXPECT_FALSE(DirectoryExists(dir_.Sub("out"))) << c.what;
  }
}

TEST_F(ProbabilityDialogTest, AWholeRunWritesTheDayTables) {
  TFrmSSXH_GLTJ frm(&screen_);
  frm.Show();
  EXPECT_EQ(frm.FileName().Text(), "新生死信号概率统计");
  EXPECT_EQ(frm.CalcThread().Text(), "2");
  EXPECT_EQ(frm.LifeDays().Text(), "0");
  Serve(frm);
  frm.btnCalcClick();
  EXPECT_TRUE(frm.Running());
  ASSERT_TRUE(loop_.RunUntil([&] { return !frm.Running(); }));
  EXPECT_EQ(frm.Hint().Caption(), "计算成功");
  EXPECT_EQ(frm.ModalResult(), kMrOk);
  EXPECT_TRUE(FileExists(dir_.Sub("out/新生死信号概率统计_生命_日.xls")));
  EXPECT_TRUE(FileExists(dir_.Sub("out/新生死信号概率统计_死亡_日.xls")));
}

TEST_F(ProbabilityDialogTest, CancelWhileTheWorkersRunWritesNoTable) {
  TFrmSSXH_GLTJ frm(&screen_);
  frm.Show();
  // Every load waits until the run has been told to stop, so no stock is
  // done before the cancel, whatever the machine's pace.
  std::atomic<const std::atomic<bool>*> stop{nullptr};
  std::atomic<bool> loading{false};
  Serve(frm, [&] {
    loading = true;
    const std::atomic<bool>* flag = nullptr;
    while ((flag = stop.load()) == nullptr || !flag->load()) std::this_thread::yield();
  });
  frm.btnCalcClick();
  ASSERT_TRUE(frm.Running());
  stop = frm.StopFlag();
  ASSERT_NE(stop.load(), nullptr);
  ASSERT_TRUE(loop_.RunUntil([&] { return loading.load(); }));
  // 取消 asks the form to close: the run stops first.
  frm.Close();
  EXPECT_FALSE(frm.Running());
  loop_.PumpUntilIdle();
  EXPECT_FALSE(DirectoryExists(dir_.Sub("out")) && !ListFiles(dir_.Sub("out"), "*").empty());
  EXPECT_NE(frm.Hint().Caption(), "计算成功");
}

TEST_F(ProbabilityDialogTest, SplitFromTheMenu) {
  TFrmSSXH_GLTJ frm(&screen_);
  std::string records;
  RMinuteRecord r{600000, 20240102, 93500, 1, 2, 3, 1, 2, 10, 20};
  EncodeMinuteRecord(r, records);
  dir_.Write("Min/20240102.05m", records);
  TMenuItem* item = frm.Menu().Items().FindPath("系统/生成分钟数据文件(单只股票)");
  ASSERT_NE(item, nullptr);
  script_.AnswerBox(kIdOk);
  item->Click();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "生成分钟数据文件完成（单只股票）。");
  EXPECT_EQ(FileSize(dir_.Sub("Min/Stk/M05/600000.05m")), static_cast<int64_t>(kMinuteRecordSize));
}

TEST_F(StatisticsWindowsTest, ConditionDialogDefaultsAndEdits) {
  TSelectStockConditionFrm frm(&screen_);
  frm.Show();
  EXPECT_EQ(frm.Caption(), "指标选股条件");
  // Texts that are no number read as the defaults.
  for (const char* name : {"yRSIDays", "yWMSDays", "yMaxRSI", "yMinRSI", "yMaxWMS", "yMinWMS", "yDeviationRSI3"}) {
    Get<TEdit>(frm, name).SetText("");
  }
  const TSelectStockConditions c = frm.Selection();
  EXPECT_EQ(c.RsiDays, 10);
  EXPECT_EQ(c.WmsDays, 10);
  EXPECT_EQ(c.MaxRsi, 100);
  EXPECT_EQ(c.MinRsi, 0);
  EXPECT_EQ(c.MaxWms, 100);
  EXPECT_EQ(c.MinWms, 0);
  EXPECT_EQ(c.DeviationRsi[2], 0);
  // Digits only, three at most.
  TEdit& e = Get<TEdit>(frm, "yMaxWMS");
  e.SetText("");
  ASSERT_TRUE(e.SetFocus());
  for (char32_t ch : {U'1', U'a', U'2', U'-', U'3', U'4'}) screen_.KeyPress(ch);
  EXPECT_EQ(e.Text(), "123");
  Get<TRadioButton>(frm, "yAnd").SetChecked(true);
  Get<TCheckBox>(frm, "yMaxWMSChecked").SetChecked(true);
  const TMarkingConditions m = frm.Conditions();
  EXPECT_TRUE(m.AndRelation);
  EXPECT_TRUE(m.MaxWMSChecked);
  EXPECT_EQ(m.MaxWMS, 123);
}

TEST_F(StatisticsWindowsTest, AnalysisWindowRows) {
  TStock* a = GetStockManager().AddStockByCode(1, "甲", 0);
  TStock* b = GetStockManager().AddStockByCode(600000, "乙", 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  TSelectStockFrm frm(&screen_);
  frm.SetDayLoader([](const TSeekStockId& id, TDayList& out) {
    if (id.code != 1) return false;  // 600000 has no history
    out = test::Ssxh60Bars(id.code, 30, false);
    out.back()->base.prev_close = 0;  // "--" in the change column
    return true;
  });
  TSelectStockConditions none;
  frm.Run(none);  // "or" without a condition: none
  EXPECT_EQ(frm.Grid().GetRowCount(), 1);
  TSelectStockConditions all;
  all.And = true;
  frm.Run(all);
  ASSERT_EQ(frm.Grid().GetRowCount(), 3);
  EXPECT_EQ(frm.ListedCodes(), (std::vector<std::string>{"000001", "600000"}));
  const TStockGrid& g = frm.Grid();
  EXPECT_EQ(g.GetDataCellText(1, 2), "甲");
  EXPECT_EQ(g.GetDataCellText(1, 9), "--");
  EXPECT_EQ(g.GetDataCellText(2, 2), "乙");
  for (int col = 3; col < 14; ++col) EXPECT_EQ(g.GetDataCellText(2, col), "--") << col;
  EXPECT_EQ(g.Captions().size(), 14u);
  // 退出（刷新主界面股票列表）
  Get<TButton>(frm, "btnRefresh").Press();
  EXPECT_TRUE(frm.RefreshList());
  EXPECT_EQ(frm.ModalResult(), kMrOk);
}

TEST_F(StatisticsWindowsTest, FangYuanDialog) {
  TQaRsiSelectConditionFrm& frm = GetQaRsiSelectConditionFrm();
  EXPECT_EQ(&frm, &GetQaRsiSelectConditionFrm());  // made once
  // No level: the message, and the dialog stays.
  script_.AnswerBox(kIdOk);
  frm.btnOKClick();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "请选择方圆图的级数！");
  EXPECT_EQ(frm.ModalResult(), kMrNone);
  // "连续出现": levels 1-4 off and disabled, level 5 on; back again.
  frm.Level(2).SetChecked(true);
  frm.Continuous().SetChecked(true);
  EXPECT_TRUE(frm.Days().Enabled());
  for (int l = 1; l <= 4; ++l) {
    EXPECT_FALSE(frm.Level(l).Checked()) << l;
    EXPECT_FALSE(frm.Level(l).Enabled()) << l;
  }
  EXPECT_TRUE(frm.Level(5).Checked());
  frm.Days().SetText("3");
  EXPECT_EQ(frm.RunDays(), 3);
  frm.Days().SetText("x");
  EXPECT_EQ(frm.RunDays(), 1);
  frm.Days().SetText("3");
  frm.Trend().SetItemIndex(2);
  frm.ChartKind().SetItemIndex(1);
  frm.Line(2).SetChecked(true);
  std::unique_ptr<TQaFangYuanCalc> seek = frm.MakeEngine();
  EXPECT_EQ(seek->RunDays, 3);
  EXPECT_EQ(seek->Trend, 2);
  EXPECT_EQ(seek->ChartKind, 1);
  EXPECT_EQ(seek->SignalLine, 2);
  EXPECT_EQ(seek->Levels, (std::array<bool, 5>{false, false, false, false, true}));
  EXPECT_EQ(seek->PlateNames(), (std::vector<std::string>{"上海A股", "深圳A股"}));
  frm.Continuous().SetChecked(false);
  for (int l = 1; l <= 4; ++l) EXPECT_TRUE(frm.Level(l).Enabled()) << l;
  EXPECT_EQ(frm.RunDays(), 1);
  frm.btnOKClick();
  EXPECT_EQ(frm.ModalResult(), kMrOk);
}

}  // namespace
}  // namespace qa::search
