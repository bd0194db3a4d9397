// The signal-type result window and its display-period dialog: the date
// ranges on a fixed quote date, what showing selects, the range tab's
// caption, switching types (the first switch loads, a repeated one does
// nothing, a type out of range is ignored), the per-type settings, the
// defaults button and the dialog's lists and refusal.
#include "results/FrmJG_B.h"

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "results/FrmXSZQSZ.h"
#include "views/StockGrid.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results::test {
namespace {

// A member that counts its requests and period loads.
class TypedWindow : public TFrmJG_B {
 public:
  // False reports that nothing was asked, so the window goes on without a reply while the test
  // reads the count.
  bool RequestData() override {
    ++requests;
    return false;
  }
  // The base loader still runs after the count, since the tests also read the periods it loads.
  void LoadPeriods() override {
    ++loads;
    TFrmJG_B::LoadPeriods();
  }
  int requests = 0;
  int loads = 0;
};

// The subtraction is done on a day number, so it carries over month and year ends: 360 days before
// 20240628 is 20230704. The result of YmdToDate is dereferenced unchecked, so ymd must be a real
// date.
int32_t DaysBefore(int32_t ymd, int days) { return conv::DateToYmd(*conv::YmdToDate(ymd) - days); }

using FrmJG_BTest = ResultWindowTest;

// Three different dates are in play so that a mix-up shows: the picker's 20240601, the quote date
// 20240620 passed to GetDateRange, and kToday. The custom choice uses the first for both ends and
// the newest choice the second, while the week, month and year spans end at kToday.
TEST_F(FrmJG_BTest, DateRangesOnAFixedQuoteDate) {
  TypedWindow form;
  form.Create();
  form.SetSignalType(85);
  form.SetPickerDate(20240601);
  struct Case {
    int choice;
    int32_t begin, end;
  };
  const Case cases[] = {
      {kDateCustom, 20240601, 20240601},
      {kDateNewest, 20240620, 20240620},
      {kDateWeek1, DaysBefore(kToday, 7), kToday},
      {kDateMonth1, DaysBefore(kToday, 30), kToday},
      {kDateMonth3, DaysBefore(kToday, 90), kToday},
      {kDateYear1, DaysBefore(kToday, 360), kToday},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kDateChoiceCaptions[c.choice]);
    form.DateButton(c.choice).SetChecked(true);
    EXPECT_EQ(form.GetDateChoice(), c.choice);
    int32_t begin = 0, end = 0;
    form.GetDateRange(20240620, begin, end);
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
  }
  EXPECT_EQ(DaysBefore(kToday, 360), 20230704) << "近1年 is 360 days, not a calendar year";
}

TEST_F(FrmJG_BTest, ShowingSelectsNewestWithoutAskingAndChoicesAskAgain) {
  TypedWindow form;
  form.Create();
  form.SetSignalType(85);
  // The defaults button moves the choice to custom first, so the newest choice found after Show
  // can only come from showing.
  form.btnHFMRClick();
  ASSERT_EQ(form.GetDateChoice(), kDateCustom);
  form.Show();
  EXPECT_EQ(form.GetDateChoice(), kDateNewest);
  EXPECT_FALSE(form.DatePicker().Enabled());
  EXPECT_FALSE(form.HistoryButton().Enabled());
  EXPECT_FALSE(form.AutoQueryBox().Enabled());
  EXPECT_EQ(form.requests, 0) << "showing never requests";
  // Showing also changed the choice but asked for nothing. From here on each switch of the choice
  // in the visible window adds one request, and only the custom choice gives the date controls
  // back.
  form.DateButton(kDateMonth1).SetChecked(true);
  EXPECT_EQ(form.requests, 1);
  form.DateButton(kDateCustom).SetChecked(true);
  EXPECT_EQ(form.requests, 2);
  EXPECT_TRUE(form.DatePicker().Enabled());
  EXPECT_TRUE(form.HistoryButton().Enabled());
}

// Item 0 has no suffix. It comes first, where it must remove the one set on creation, and again
// last, where it must remove that of item 4.
TEST_F(FrmJG_BTest, RangeTabCaption) {
  TypedWindow form;
  form.Create();
  EXPECT_EQ(form.StockRange(), 1) << "creation picks A股";
  const char* expected[] = {"股票范围", "股票范围(A股)", "股票范围(B股)", "股票范围(指数)", "股票范围(其它)"};
  for (int range : {0, 1, 2, 3, 4, 0}) {
    form.RangeGroup().SetItemIndex(range);
    EXPECT_EQ(form.RangeTab().Caption(), expected[range]);
  }
  EXPECT_EQ(form.requests, 0) << "the range filters the cached rows";
}

// The settings are written before the switch because SetSignalType reads them at that moment. Type
// 1 uses the key LOW for its periods, its auto-show flag and its grid style.
TEST_F(FrmJG_BTest, SwitchingTypesLoadsOnceAndIgnoresOutOfRange) {
  GetSysConfig().IniFile().WriteString("Setting", "LOW", "日,周");
  GetSysConfig().IniFile().WriteString("AutoShow", "LOW", "1");
  TypedWindow form;
  form.Create();
  form.SetSignalType(1);
  EXPECT_EQ(form.loads, 1) << "a new window switched to type 1 loads";
  EXPECT_EQ(form.SignalType(), 1);
  EXPECT_EQ(form.Caption(), "低点");
  EXPECT_EQ(form.GetGridStyleName(), "StockGrid_LOW");
  EXPECT_EQ(form.Grid()->IniSection(), "StockGrid_LOW");
  EXPECT_EQ(form.DisplayPeriods(), (std::vector<std::string>{"日", "周"}));
  EXPECT_TRUE(form.AutoShowBox().Checked());
  form.SetSignalType(1);
  EXPECT_EQ(form.loads, 1) << "the current type changes nothing";
  // A refused type must leave the current one in place and load nothing, which is why the load
  // count is checked again after the loop.
  for (int bad : {-1, 156, 200}) {
    form.SetSignalType(bad);
    EXPECT_EQ(form.SignalType(), 1);
  }
  EXPECT_EQ(form.loads, 1);
  // The box was checked for type 1, so it has to be cleared here rather than left as it was.
  // Clearing it from code must not write the flag back, or the absent key BWSS would appear in the
  // file.
  form.SetSignalType(127);
  EXPECT_EQ(form.Caption(), "ziza");
  EXPECT_FALSE(form.AutoShowBox().Checked()) << "an absent [AutoShow] key reads false";
  EXPECT_FALSE(GetSysConfig().IniFile().ValueExists("AutoShow", "BWSS")) << "switching writes nothing";
}

// Showing selects the newest date and the test sets range 0, so both differ from the defaults
// before the button is clicked. Type 85 starts with one stored period for the same reason.
TEST_F(FrmJG_BTest, DefaultsButtonWritesAnEmptyPeriodListAndChecksCustom) {
  GetSysConfig().IniFile().WriteString("Setting", "GSS_A", "日");
  TypedWindow form;
  form.Create();
  form.SetSignalType(85);
  form.Show();
  form.RangeGroup().SetItemIndex(0);
  ASSERT_EQ(form.DisplayPeriods().size(), 1u);
  form.btnHFMRClick();
  EXPECT_EQ(form.GetDateChoice(), kDateCustom);
  EXPECT_EQ(form.StockRange(), 1);
  EXPECT_TRUE(form.DisplayPeriods().empty());
  EXPECT_TRUE(GetSysConfig().IniFile().ValueExists("Setting", "GSS_A"));
  // The key stays in the file with an empty value. The fallback "x" would come back if the stored
  // empty text were treated as absent.
  EXPECT_EQ(GetSysConfig().IniFile().ReadString("Setting", "GSS_A", "x"), "");
  EXPECT_EQ(form.requests, 0) << "the defaults refill from the cache";
}

// The 42 names are 13 fixed ones, from index 0 to "年" at index 12, followed by the 29 day counts
// from "2日" to "30日".
TEST_F(FrmJG_BTest, PeriodDialogKeepsCanonicalOrder) {
  const std::vector<std::string>& all = DisplayPeriodNames();
  ASSERT_EQ(all.size(), 42u);
  EXPECT_EQ(all.front(), "1分钟");
  EXPECT_EQ(all[9], "日");
  EXPECT_EQ(all[12], "年");
  EXPECT_EQ(all[13], "2日");
  EXPECT_EQ(all.back(), "30日");

  // The dialog gets a pointer to this vector and writes its result there, so the vector must
  // outlive it. A list with entries opens it on the chosen periods, and the one already shown is
  // missing from the choices: 42 - 1 = 41.
  std::vector<std::string> periods{"周"};
  TFrmXSZQSZ dialog(&screen_);
  dialog.SetPeriods(&periods);
  EXPECT_TRUE(dialog.ShowItemsButton().Checked());
  EXPECT_EQ(dialog.ChoiceNames().size(), 41u);
  const int day = dialog.ChoiceList().Items().IndexOf("日");
  ASSERT_GE(day, 0);
  dialog.ChoiceList().SetSelected(day, true);
  // Adding moves the name from one list to the other. "日" lands before "周" although it was added
  // later, because the shown list follows the order of DisplayPeriodNames and not that of the
  // clicks.
  dialog.btnAddClick();
  EXPECT_EQ(dialog.ShownNames(), (std::vector<std::string>{"日", "周"}));
  EXPECT_EQ(dialog.ChoiceList().Items().IndexOf("日"), -1);
  dialog.btnOKClick();
  EXPECT_EQ(dialog.ModalResult(), kMrOk);
  EXPECT_EQ(periods, (std::vector<std::string>{"日", "周"}));
}

TEST_F(FrmJG_BTest, PeriodDialogRefusesAnEmptySpecificListAndShowAllStoresNone) {
  std::vector<std::string> periods{"周"};
  TFrmXSZQSZ dialog(&screen_);
  dialog.SetPeriods(&periods);
  dialog.btnDelAllClick();
  EXPECT_TRUE(dialog.ShownNames().empty());
  // The answer has to be queued before the click, since the message box opens inside btnOKClick.
  script_.AnswerBox(kIdOk);
  dialog.btnOKClick();
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "请选择一个显示的周期！");
  EXPECT_EQ(script_.Log()[0].caption, "提醒");
  EXPECT_NE(dialog.ModalResult(), kMrOk) << "the dialog stays open";
  // Deleting changed only the dialog's own list. The caller's vector is written when OK is
  // accepted, so a refusal leaves "周" in it.
  EXPECT_EQ(periods, (std::vector<std::string>{"周"}));

  // All names are put back first, so the empty result comes from the show-all choice and not from
  // an empty shown list. An empty vector therefore stands for all periods.
  dialog.btnAddAllClick();
  dialog.ShowAllButton().SetChecked(true);
  dialog.btnOKClick();
  EXPECT_EQ(dialog.ModalResult(), kMrOk);
  EXPECT_TRUE(periods.empty()) << "显示全部周期 stores an empty list";
}

}  // namespace
}  // namespace qa::results::test
