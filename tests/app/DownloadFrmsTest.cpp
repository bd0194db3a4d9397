// The Data menu's dialogs and the download status window, on a fake today.
#include "app/DownloadFrms.h"

#include <gtest/gtest.h>

#include <string>

#include "app/DownloadStatus.h"
#include "app/ShutdownFrms.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Drives the download dialogs, the status window and the manual bar entry as a user would, with
// the clock set to noon on 10 March 2026. The tests fill in the controls, call the click handlers
// directly and then read the dialog's result, the script log or the stock manager. Stocks,
// configuration and the status sink are global, so the fixture clears the first two before and
// after each test and removes the sink at the end. Message boxes and modal forms need an answer
// queued before the call that opens them.
class DownloadFrmsTest : public test::GuiTest {
 protected:
  DownloadFrmsTest() {
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
    clock_.SetMarketNow(conv::EncodeDate(2026, 3, 10) + 0.5);
  }
  ~DownloadFrmsTest() override {
    SetDownloadStatusSink(nullptr);
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
  }
  test::TempDir dir_{true};
};

TEST_F(DownloadFrmsTest, DateRangesAreCheckedAsWholeDays) {
  const TDateTime today = conv::EncodeDate(2026, 3, 10);
  struct Case {
    TDateTime start, end;
    std::string error;
  } cases[] = {
      {today, today + 0.9, ""},
      {today - 5, today, ""},
      {today + 0.2, today, ""},  // the same day, earlier time
      {today, today - 1, "开始日期必须小于等于结束日期。"},
      {today, today + 1, "结束日期必须小于等于当前。"},
  };
  // Only the dates count: today at 0.9 is later than the current 0.5 and still passes.
  for (const Case& c : cases) EXPECT_EQ(CheckDownloadRange(c.start, c.end, today + 0.5), c.error);

  DialogScript script;
  TFrmGPSJXZRQ form(&screen_);
  EXPECT_EQ(form.cbbDataType().Items().Count(), 10);
  // No kind is chosen at first, which reads as -1.
  EXPECT_EQ(form.DataKind(), -1);
  form.Show();
  form.dtpEndDate().SetDateTime(today + 1);
  script.AnswerBox(kIdOk);
  form.OkClicked();
  // After the error box the dialog must stay open, so the result is still unset.
  EXPECT_EQ(form.ModalResult(), kMrNone);
  EXPECT_EQ(script.Log().back().text, "结束日期必须小于等于当前。");
  form.dtpStartDate().SetDateTime(today - 2);
  form.dtpEndDate().SetDateTime(today);
  // The kind comes from a table and is not the index: entry 7 gives 10.
  form.cbbDataType().SetItemIndex(7);
  form.OkClicked();
  EXPECT_EQ(form.ModalResult(), kMrOk);
  // Dates leave the form as whole numbers in year, month, day order.
  EXPECT_EQ(form.StartDate(), 20260308);
  EXPECT_EQ(form.EndDate(), 20260310);
  EXPECT_EQ(form.DataKind(), 10);
}

TEST_F(DownloadFrmsTest, StatusWindowClosesThreeToFourSecondsAfterItsLastLine) {
  RegisterDownloadForms();
  {
    // Without a site the banner stays empty.
    TDownLoadStatusFrm bare(&screen_);
    EXPECT_EQ(bare.Banner().LocationURL(), "");
  }
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "https://site.test");
  TDownLoadStatusFrm status(&screen_);
  EXPECT_EQ(status.Banner().LocationURL(), std::string("https://site.test") + kBannerPage);
  status.Show();
  AppendDownloadStatus("第一行");
  // Less than the closing time, so the window is still open for the second line, which must start
  // the wait anew.
  loop_.AdvanceClock(2500);
  AppendDownloadStatus("第二行");
  EXPECT_EQ(status.RichEdit1().Lines(), (std::vector<std::string>{"第一行", "第二行"}));
  const int64_t last_line = clock_.SteadyMs();
  int64_t closed = -1;
  // Steps of half a second, ten at most, find the closing time to within 500 ms. If the window
  // stays open, closed keeps -1 and the lower bound fails.
  for (int i = 0; i < 10 && closed < 0; ++i) {
    loop_.AdvanceClock(500);
    if (!status.Visible()) closed = clock_.SteadyMs() - last_line;
  }
  EXPECT_GE(closed, 3000);
  EXPECT_LE(closed, 4000);
  EXPECT_FALSE(status.Timer1().Enabled());
  UnregisterDownloadForms();
  // After unregistering, a line no longer reaches the window, so the count stays at 2.
  AppendDownloadStatus("不再显示");
  EXPECT_EQ(status.RichEdit1().LineCount(), 2);
  // The disclaimer label opens the disclaimer.
  DialogScript script;
  script.AnswerForm([](TCustomForm& f) { f.Close(); });
  status.DisclaimerClicked();
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(script.Log()[0].caption, "澜岳公司免责声明");
}

TEST_F(DownloadFrmsTest, HistoryDatePickerStartsToday) {
  DialogScript script;
  script.AnswerForm([](TCustomForm& f) { f.SetModalResult(kMrOk); });
  int32_t date = 0;
  ASSERT_TRUE(AskHistoryDate(date));
  EXPECT_EQ(date, 20260310);
}

TEST_F(DownloadFrmsTest, ManualBarGoesToTheStockWithPriorityThree) {
  // The stock is stored under 80430047, the Beijing form of 430047.
  TStock* known = GetStockManager().AddStockByCode(80430047, "诺思兰德", 0);
  TSetStockDataFrm form(&screen_);
  form.Show();
  form.yStockCode().SetText("430047");
  // Without the Beijing market the code stays 430047 and finds no stock, so the name is empty
  // until the market is switched and the code is looked up again.
  EXPECT_EQ(form.yStockName().Text(), "");
  form.cbbMarket().SetItemIndex(1);
  form.CodeChanged();
  EXPECT_EQ(form.yStockName().Text(), "诺思兰德");
  form.yDate().SetText("20260310");
  const char* prices[] = {"10", "10.5", "11.0005", "9.9", "10.8"};
  TEdit* edits[] = {&form.yLastClose(), &form.yOpenPrice(), &form.yHighPrice(), &form.yLowPrice(), &form.yClosePrice()};
  for (int i = 0; i < 5; ++i) edits[i]->SetText(prices[i]);
  EXPECT_TRUE(form.AddClicked());
  ASSERT_EQ(known->DayCount(), 1);
  const RDataRecord_STK_DAY& day = *known->DayList().back();
  EXPECT_EQ(day.key_date, 20260310);
  EXPECT_EQ(day.base.high, 11000);  // 11000.5 rounds half to even
  // Prices are stored in thousandths: 10.8 becomes 10800.
  EXPECT_EQ(day.base.close, 10800);
  // The test enters neither volume nor amount, so both come from what the form already holds.
  EXPECT_EQ(day.base.volume, 1000);
  EXPECT_EQ(day.base.amount, 1000);

  // A new code becomes a new stock; a bar of zeros is refused silently.
  form.cbbMarket().SetItemIndex(0);
  form.yStockCode().SetText("000777");
  // Uses the prices still in the form; only the code and market have changed.
  EXPECT_TRUE(form.AddClicked());
  EXPECT_NE(GetStockManager().FindStockByIntCode(777), nullptr);
  form.yStockCode().SetText("000778");
  form.yClosePrice().SetText("0");
  form.yBargainNumber().SetText("0");
  form.yBargainMoney().SetText("0");
  EXPECT_FALSE(form.AddClicked());
}

TEST_F(DownloadFrmsTest, ManualBarRefusesBadPricesAndDates) {
  struct Case {
    const char* date;
    const char* close;
    std::string error;
  } cases[] = {
      {"20260310", ".", "'.' is not a valid floating point value"},
      {"20260310", "", "'' is not a valid floating point value"},
      {"", "10", "'' is not a valid date"},
      {"20261340", "10", "'20261340' is not a valid date"},
  };
  TSetStockDataFrm form(&screen_);
  for (const Case& c : cases) {
    form.Show();
    form.yStockCode().SetText("000001");
    form.yDate().SetText(c.date);
    // The other prices are valid, so the close or the date is the only thing wrong in each case.
    for (TEdit* e : {&form.yLastClose(), &form.yOpenPrice(), &form.yHighPrice(), &form.yLowPrice()}) e->SetText("1");
    form.yClosePrice().SetText(c.close);
    DialogScript script;
    script.AnswerBox(kIdOk);
    EXPECT_FALSE(form.AddClicked());
    ASSERT_EQ(script.Log().size(), 1u);
    EXPECT_EQ(script.Log()[0].caption, "数据错误");
    EXPECT_EQ(script.Log()[0].text, "数据错误，请检查数据的正确性！ 错误信息:" + c.error);
  }
  // A refused bar must not leave an empty stock behind.
  EXPECT_EQ(GetStockManager().Count(), 0);
}

TEST_F(DownloadFrmsTest, BeijingRuleOfTheManualCode) {
  struct Case {
    std::string text;
    bool beijing;
    int32_t code;
  } cases[] = {{" 430047 ", true, 80430047}, {"430047", false, 430047}, {"abc", true, 0},
               {"80430047", true, 80430047}, {"0", true, 0}};
  // Beijing adds 80000000 to a plain code, so 430047 becomes 80430047. A code that already has it
  // is unchanged, and text that is no number gives 0, as does 0 itself.
  for (const Case& c : cases) EXPECT_EQ(ManualEntryCode(c.text, c.beijing), c.code) << c.text;
}

}  // namespace
}  // namespace qa::app

namespace qa::app {
namespace {

// Searches depth first in child order, so of several combo boxes it returns the earliest; null if
// there is none.
TComboBox* FirstCombo(TControl& c) {
  if (auto* combo = dynamic_cast<TComboBox*>(&c)) return combo;
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TComboBox* found = FirstCombo(*w->Controls(i))) return found;
    }
  }
  return nullptr;
}

// In the modal dialog, as the user does it: a click on the arrow opens the
// data-kind list, a click on an entry picks it and closes the list.
TEST_F(DownloadFrmsTest, ClickOnADataKindEntryPicksItAndClosesTheList) {
  for (int entry : {2, 0, 4}) {
    DialogScript script;
    // Starts at -2 because -1 already means that nothing is chosen; a handler that did not run
    // then shows up.
    int picked = -2;
    bool dropped = false, closed = false;
    script.AnswerForm([&](TCustomForm& f) {
      TComboBox* combo = FirstCombo(f);
      ASSERT_NE(combo, nullptr);
      // Eight pixels in from the right edge, at half height, lies on the arrow.
      const TPoint arrow = combo->ClientToScreen({combo->Width() - 8, combo->Height() / 2});
      (void)screen_.Click(arrow.x, arrow.y);
      dropped = combo->DroppedDown();
      if (dropped) {
        TListBox& list = *combo->DropList();
        // Aims at the middle of the row, below a 2 pixel border. With rows 16 high, entry 2 is at
        // 2 + 32 + 8 = 42. This holds while the list is not scrolled.
        const TPoint at = list.ClientToScreen({20, 2 + entry * list.ItemHeight() + list.ItemHeight() / 2});
        (void)screen_.Click(at.x, at.y);
      }
      picked = combo->ItemIndex();
      // Checks both the combo box and the screen, so a popup left open by either is noticed.
      closed = !combo->DroppedDown() && screen_.Popups().empty();
      // Ends ShowModal below. Cancelling does not undo the choice, so the kind can still be read
      // afterwards.
      f.SetModalResult(kMrCancel);
    });
    TFrmGPSJXZRQ dialog(&screen_);
    (void)dialog.ShowModal();
    EXPECT_TRUE(dropped) << entry;
    EXPECT_EQ(picked, entry);
    EXPECT_TRUE(closed) << entry;
    EXPECT_EQ(dialog.DataKind(), kDownloadDataKinds[entry].code);
  }
}

}  // namespace
}  // namespace qa::app
