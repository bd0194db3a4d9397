// The signal summary window: the filters over a counted fixture, the
// download reports and requests, the per-date collection and the chooser.
#include <gtest/gtest.h>

#include "app/DownloadFrms.h"
#include "app/MyStocks.h"
#include "core/SignalTypeSets.h"
#include "core/StockManager.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "quote/DywqRecords.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "results/FrmJGTJ.h"
#include "results/ResultsInstall.h"
#include "tests/results/ResultTestKit.h"
#include "views/StockGrid.h"

namespace qa::results::test {
namespace {

// Stock 600000 + i carries i signals: groups "G1".."Gi", kinds alternating
// long (odd j) and short (even j).
constexpr int kJgtjStocks = 20;

// The collector gives stock 600000 + i exactly i signals, so the code tells how many signals a row
// has and the expected lists can be worked out from i alone.
class FrmJGTJTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    InstallResultWindows();
    for (int i = 1; i <= kJgtjStocks; ++i) {
      GetStockManager().AddStockByCode(600000 + i, "股票" + std::to_string(i), 1);
    }
    GetRealTimeData().SetDate(kToday);
    // Takes the place of the real collection. 600005, for example, gets G1 to G5 with the kinds 1,
    // 2, 1, 2, 1.
    SetJgtjCollector([this](std::string_view code, int32_t date, bool, TDataList_JGXH& labels) {
      // Counted before the date check, so a call for a date without signals counts as well.
      ++collected_;
      if (date != kToday) return false;
      const int n = std::stoi(std::string(code)) - 600000;
      for (int j = 1; j <= n; ++j) {
        labels.Add(RDataRecord_JGXH{"G" + std::to_string(j), "S" + std::to_string(j), uint8_t(j % 2 ? 1 : 2)});
      }
      return n > 0;
    });
  }
  void TearDown() override {
    FreeFrmJGTJ();
    // The collector holds this fixture's pointer, so it must be gone before the fixture is.
    SetJgtjCollector(nullptr);
    SetDywqRangeHooks({});
    GetRealTimeData().SetDate(0);
    GetStockManager().ClearStocks();
    ResultWindowTest::TearDown();
  }
  // The codes of the grid's rows.
  std::vector<int> Codes(TFrmJGTJ& f) {
    std::vector<RCodeText> rows;
    // Range and level are passed in, while the kind, the chosen groups and the together box are
    // read from the window. The date is fixed, so the picker plays no part.
    f.BuildSummary(kToday, f.RangeGroup().ItemIndex(), rows, f.ResonanceLevel());
    std::vector<int> out;
    for (const RCodeText& r : rows) out.push_back(r.code - 600000);
    return out;
  }
  int collected_ = 0;
};

// With several groups, one match is enough unless together is set, which needs them all. No group
// lets everything through, but together without a group fails here because two signals are not
// more than 16.
TEST_F(FrmJGTJTest, GroupFilterWithAndWithoutTogether) {
  TDataList_JGXH labels;
  labels.Add(RDataRecord_JGXH{"A", "a", 1});
  labels.Add(RDataRecord_JGXH{"B", "b", 2});
  struct Case {
    std::vector<std::string> groups;
    bool together;
    bool passes;
  } cases[] = {
      {{}, false, true},          {{"A"}, false, true},      {{"C"}, false, false}, {{"C", "B"}, false, true},
      {{"A", "B"}, true, true},   {{"A", "C"}, true, false}, {{}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JgtjPassesGroupFilter(labels, c.groups, c.together), c.passes)
        << c.groups.size() << " together " << c.together;
  }
}

TEST_F(FrmJGTJTest, FiltersOverTheCountedFixture) {
  TFrmJGTJ& f = GetFrmJGTJ();
  f.RangeGroup().SetItemIndex(0);
  // Without any filter every stock with a signal is listed.
  EXPECT_EQ(Codes(f).size(), size_t(kJgtjStocks));

  // "同时出现" without a group: only stocks with more than 16 signals.
  f.TogetherBox().SetChecked(true);
  std::vector<int> expected;
  for (int i = 1; i <= kJgtjStocks; ++i) {
    if (i > 16) expected.push_back(i);
  }
  EXPECT_EQ(Codes(f), expected);
  // With groups: every chosen group must be there.
  f.ChosenGroups() = {"G3", "G18"};
  // Stock i has the groups G1 to Gi, so holding both G3 and G18 takes i of at least 18.
  EXPECT_EQ(Codes(f), (std::vector<int>{18, 19, 20}));
  f.TogetherBox().SetChecked(false);
  EXPECT_EQ(Codes(f).size(), size_t(kJgtjStocks - 2)) << "any chosen group: from 3 signals on";
  // Cleared so that the kind and level below are tested on their own.
  f.ChosenGroups().clear();

  // 多头 with 三级: at least three long signals (odd j), i.e. i >= 5.
  f.KindGroup().SetItemIndex(1);
  // The index is one less than the level: 2 stands for three signals.
  f.LevelGroup().SetItemIndex(2);
  EXPECT_EQ(f.ResonanceLevel(), 3);
  std::vector<int> long3;
  // Stock 5 is the first with three odd numbers up to i: 1, 3 and 5.
  for (int i = 5; i <= kJgtjStocks; ++i) long3.push_back(i);
  EXPECT_EQ(Codes(f), long3);
  std::vector<RCodeText> rows;
  f.BuildSummary(kToday, 0, rows, 3);
  ASSERT_FALSE(rows.empty());
  // The first row is stock 5; its S2 and S4 are short and left out of the text.
  EXPECT_EQ(rows[0].text, "S1,S3,S5") << "only the signals of the kind";
  EXPECT_EQ(f.LevelGroup().ItemIndex(), 2);

  // 自定义 reads the spin edit.
  f.LevelGroup().SetItemIndex(5);
  // The long kind is still chosen, so nine long signals are needed. The ninth odd number is 17,
  // hence the stocks from 17 on.
  f.LevelSpin().SetValue(9);
  EXPECT_EQ(Codes(f), (std::vector<int>{17, 18, 19, 20}));

  // 当前列表: only the main window's list.
  f.KindGroup().SetItemIndex(0);
  f.LevelGroup().SetItemIndex(0);
  // The hook decides which codes belong to the current list; kind and level were set back above,
  // so nothing else narrows the result.
  SetDywqRangeHooks({[](int32_t code) { return code == 600004 || code == 600011; }, nullptr});
  f.RangeGroup().SetItemIndex(5);
  EXPECT_EQ(Codes(f), (std::vector<int>{4, 11}));
}

TEST_F(FrmJGTJTest, TabCaptionsFollowTheirChoices) {
  TFrmJGTJ& f = GetFrmJGTJ();
  f.KindGroup().SetItemIndex(2);
  f.LevelGroup().SetItemIndex(1);
  f.RangeGroup().SetItemIndex(0);
  std::vector<std::string> captions;
  for (int i = 0; i < f.Pages().PageCount(); ++i) captions.push_back(f.Pages().Pages(i)->Caption());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "信号类型(空头)"), captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "多级共振(二级)"), captions.end());
  // Index 0 adds no choice in brackets, unlike the other two tabs.
  EXPECT_NE(std::find(captions.begin(), captions.end(), "股票范围"), captions.end());
  EXPECT_EQ(f.GroupMemo().Text(), "全部信号");
}

TEST_F(FrmJGTJTest, TheCollectionIsMadeOncePerDateAndAgainOnNewData) {
  TFrmJGTJ& f = GetFrmJGTJ();
  f.SetPickerDate(kToday);
  f.Show();
  // Read after showing rather than assumed to be one; the check below holds for any number of
  // passes, at one collector call per stock and pass.
  const int made = f.Collections();
  EXPECT_EQ(collected_, kJgtjStocks * made);
  f.KindGroup().SetItemIndex(1);
  f.LevelGroup().SetItemIndex(1);
  EXPECT_EQ(f.Collections(), made) << "filters reuse the collection";
  EXPECT_GT(f.Grid()->GetRowCount(), 1);
  // A report for the shown date makes the held collection out of date, so it is built once more.
  f.ReportDownload("XY荐股", kToday);
  EXPECT_EQ(f.Collections(), made + 1);
}

TEST_F(FrmJGTJTest, DownloadReportsAndTheirMessages) {
  struct Text {
    int32_t date;
    const char* text;
  } texts[] = {{0, "下载最新信号数据完成：X"}, {kToday, "下载最新信号数据完成：X"}, {20240520, "下载20240520信号数据完成：X"}};
  // Date 0 and the current date both give the wording for the latest data; another date is written
  // into the text.
  for (const Text& t : texts) EXPECT_EQ(JgtjDownloadText("X", t.date, kToday), t.text);

  struct Msg {
    uint32_t msg;
    // The two parameters change roles between messages: 1703 carries the signal type first and the
    // date second, 1704 the date first and the type second.
    int64_t wparam, lparam;
    int kind;
    std::string name;
    int32_t date;
  } msgs[] = {
      {1703, 57, 20240520, 0, std::string(GetSignalName(57, false)), 20240520},
      {1702, 0, 20240520, 0, std::string(GetSignalName(54, false)), 20240520},
      {1689, 'D', 7, 0, std::string(GetSignalName(48, false)), 7},
      {1689, 'F', 7, 0, "", 7},
      {1693, 4, 7, 0, "量化预测", 7},
      {1693, 3, 7, 0, "", 7},
      {1686, 0, 7, 0, "开盘量比荐股", 0},
      {1143, 0, 7, 0, "实时级别提示(搜二)", 0},
      {1704, 20240520, 60, 0, std::string(GetSignalName(60, false)), 20240520},
      {1704, 20240520, 0, 0x81, "XY荐股", 20240520},
      {1704, 20240520, 0, 2, "", 20240520},
      {1704, 20240520, 0, 7, "", 20240520},
  };
  for (const Msg& m : msgs) {
    int32_t date = -1;
    EXPECT_EQ(JgtjMessageName(m.msg, m.wparam, m.lparam, m.kind, date), m.name) << m.msg << " " << m.wparam;
    // An empty name means that the message reports nothing, so its date is not checked.
    if (!m.name.empty()) {
      EXPECT_EQ(date, m.date) << m.msg;
    }
  }

  // A message to the window ends in the status window's line.
  app::TDownLoadStatusFrm status(&screen_);
  TFrmJGTJ& f = GetFrmJGTJ();
  f.Show();
  // Sent to the window itself, so the whole way from message to name, text and status line is
  // covered. The status window was created beforehand to receive the line.
  SendMessage(f.Handle(), 1696, 0, 20240520);
  EXPECT_NE(status.RichEdit1().Text().find("下载20240520信号数据完成：XY荐股"), std::string::npos);
  EXPECT_TRUE(status.Visible());
}

TEST_F(FrmJGTJTest, AHistoryDateAfterTheLatestQueuesNothing) {
  line_.host.connected = true;
  TFrmJGTJ& f = GetFrmJGTJ();
  f.Show();
  // Later than the quote date set by the fixture. The button still goes through its pause although
  // nothing is asked.
  f.SetPickerDate(20240701);
  f.btnDownloadHistoryClick();
  EXPECT_EQ(line_.Requests(), 0u);
  EXPECT_FALSE(f.DownloadHistoryButton().Enabled());
  loop_.AdvanceClock(300);
  EXPECT_TRUE(f.DownloadHistoryButton().Enabled());
  f.SetPickerDate(20240620);
  f.btnDownloadHistoryClick();
  EXPECT_GT(line_.Requests(), 0u);
  line_.host.connected = false;
  const size_t before = line_.Requests();
  // Lets the pause of the last click run out first, so the missing request comes from the lost
  // connection.
  loop_.AdvanceClock(300);
  f.btnDownloadLatestClick();
  EXPECT_EQ(line_.Requests(), before) << "not connected: no request";
}

TEST_F(FrmJGTJTest, ChooserKeepsTheFullListOrderAndRefusesAnEmptyChoice) {
  const std::vector<std::string> all = JgxhszItems();
  ASSERT_TRUE(std::is_sorted(all.begin(), all.end()));
  for (const char* name : {"XY荐股", "dezav", "中线", "实时级别提示(搜二)"}) {
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
  }
  TFrmItem item(&screen_, all, "信号");
  // Loaded in reverse order on purpose. Taking out items 1 and 3 leaves 0, 2, 4 and so on, so the
  // second available entry must be item 2.
  item.Load({all[3], all[1]});
  std::vector<std::string> available = item.Available();
  EXPECT_EQ(available.size(), all.size() - 2);
  EXPECT_EQ(available[0], all[0]);
  EXPECT_EQ(available[1], all[2]) << "in the full list's order";
  item.RemoveAll();
  // A marker that shows whether a refused Confirm leaves the caller's list alone.
  std::vector<std::string> chosen = {"keep"};
  // Set up before Confirm, which opens the message box and waits for its answer.
  script_.AnswerBox(kIdOk);
  EXPECT_FALSE(item.Confirm(chosen));
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "请选择一个显示的信号！");
  EXPECT_EQ(chosen, std::vector<std::string>{"keep"});
  // With all signals shown an empty choice is accepted and clears the caller's list, which the
  // group filter reads as no restriction.
  item.SetShowAll(true);
  EXPECT_TRUE(item.Confirm(chosen));
  EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace qa::results::test
