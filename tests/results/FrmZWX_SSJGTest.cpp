// The custom meridian queue search's dialog checks (names, the day list it
// stores, the parameter dialog) and its result window "子午线搜索结果".
#include "results/FrmZWX_SSJG.h"

#include <gtest/gtest.h>

#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "search/ZwxCustomQueue.h"
#include "tests/results/ResultTestKit.h"
#include "views/StockGrid.h"

namespace qa::results::test {
namespace {

using search::TZwxResult;

class FrmZWX_SSJGTest : public ResultWindowTest {
 protected:
  // The shower is registered for the whole process and would outlive this test, so it is cleared
  // along with the window before the base fixture takes down what they were built on.
  void TearDown() override {
    FreeFrmZWX_SSJG();
    search::SetZwxResultsShower({});
    ResultWindowTest::TearDown();
  }
};

// A valid name is "Z" and a number above 0, with outer blanks ignored, so " Z3 " repeats "Z3". The
// counts are filled even when an error is returned, with 0 for a name that does not parse; a
// caller must look at the error text before using them.
TEST_F(FrmZWX_SSJGTest, LineNamesAreCheckedBeforeAnything) {
  struct Case {
    std::vector<std::string> names;
    std::string error;
    std::vector<int32_t> counts;
  };
  const Case cases[] = {
      {{}, "请设置指标名称!", {}},
      {{"Z0"}, "指标名称命名格式错误!", {0}},
      {{"Z1", "Z"}, "指标名称命名格式错误!", {1, 0}},
      {{"A5"}, "指标名称命名格式错误!", {0}},
      {{"Z3", " Z3 "}, "指标名称不能重复!", {3, 3}},
      {{"Z3", " Z5 ", "Z12"}, "", {3, 5, 12}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> counts;
    EXPECT_EQ(search::CheckCustomLineNames(c.names, counts), c.error);
    EXPECT_EQ(counts, c.counts);
  }
}

TEST_F(FrmZWX_SSJGTest, RenamedRowStoresTheNewDayListAndEmptyOptionsAreRefused) {
  search::TFrmZWX_ZDY_DLYSS frm(&screen_);
  ASSERT_EQ(frm.Editor().RowCount(), 30);
  EXPECT_EQ(frm.Editor().NameEdit(4)->Text(), "Z5");
  EXPECT_EQ(frm.Editor().NameEdit(4)->Name(), "edtZB5");
  // Editor rows count from 0, so row 4 is "Z5". Naming it "Z8" would clash with row 7, which holds
  // that name by default, and so row 7 is moved to "Z31".
  frm.Editor().NameEdit(4)->SetText("Z8");
  frm.Editor().NameEdit(7)->SetText("Z31");
  script_.AnswerBox(kIdOk);
  // The names pass and the day list is stored before the empty options are refused, so the new
  // days are kept although the search does not start.
  EXPECT_FALSE(frm.SearchClicked());
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "请设置搜索选项!");
  const std::vector<int32_t> days = GetSysConfig().GetZWX_ZDY_DLYSS().GetDays();
  ASSERT_EQ(days.size(), 30u);
  EXPECT_EQ(days[4], 8);
  EXPECT_EQ(days[7], 31);

  // Row 1 now repeats row 4. The names are checked before storing, so the stored day for row 1 is
  // still its default 2.
  frm.Editor().NameEdit(1)->SetText("Z8");
  script_.AnswerBox(kIdOk);
  EXPECT_FALSE(frm.SearchClicked());
  EXPECT_EQ(script_.Log().back().text, "指标名称不能重复!");
  EXPECT_EQ(GetSysConfig().GetZWX_ZDY_DLYSS().GetDays()[1], 2) << "a refused list is not stored";
}

TEST_F(FrmZWX_SSJGTest, ParameterDialogParsesTheMemo) {
  search::TFrmZWX_ZDY_CS dialog({1, 2, 3}, &screen_);
  EXPECT_EQ(dialog.Memo().Text(), "1,2,3");
  dialog.Count().SetValue(5);
  dialog.Generate();
  EXPECT_EQ(dialog.Memo().Text(), "1,2,3,4,5");
  // Blank and unreadable parts are dropped, repeats are merged and the rest is sorted, so this
  // text gives 3 and 5.
  dialog.Memo().SetText("5,3,,x,3");
  EXPECT_TRUE(dialog.Confirm());
  EXPECT_EQ(dialog.Result(), (std::vector<int32_t>{3, 5}));
  // The 0 is dropped too, which leaves no number at all, and only then is the dialog refused.
  dialog.Memo().SetText("x,,0");
  script_.AnswerBox(kIdOk);
  EXPECT_FALSE(dialog.Confirm());
  EXPECT_EQ(script_.Log().back().text, "请设置正确的子午线参数!");
}

TEST_F(FrmZWX_SSJGTest, ResultWindowShowsTheRowsWhateverTheDate) {
  // Registering installs the function that ZwxResultsShower returns; the search side reaches the
  // window through it alone.
  RegisterZwxResultsWindow();
  ASSERT_TRUE(search::ZwxResultsShower());
  // The four values are code, period, day count and date. Period 3 with count 5 reads "5日", while
  // periods 0 and 1 read "日" and "周". The three dates differ, and all rows must still appear.
  std::vector<RDataRecords_ZWX_SSJG> rows = {search::EncodeZwxResult({600000, 0, 1, 20240620}),
                                             search::EncodeZwxResult({600000, 3, 5, 20240621}),
                                             search::EncodeZwxResult({1, 1, 1, 20240103})};
  EXPECT_EQ(search::DecodeZwxResult(rows[1]), (TZwxResult{600000, 3, 5, 20240621}));
  search::ZwxResultsShower()(rows);
  TFrmZWX_SSJG* frm = FrmZWX_SSJGIfMade();
  ASSERT_NE(frm, nullptr);
  EXPECT_TRUE(frm->Visible());
  EXPECT_EQ(frm->Caption(), "子午线搜索结果");
  EXPECT_EQ(frm->GetGridStyleName(), "StockGrid_ZWX_SSJG");
  TStockGrid& g = *frm->Grid();
  ASSERT_EQ(g.GetRowCount(), 4);
  EXPECT_EQ(g.GetDataCellText(0, 1), "代码");
  EXPECT_EQ(g.GetDataCellText(0, 4), "周期");
  EXPECT_EQ(g.GetColWidth(3), 120);
  EXPECT_EQ(g.GetDataCellText(1, 3), "20240620");
  EXPECT_EQ(g.GetDataCellText(1, 4), "日");
  EXPECT_EQ(g.GetDataCellText(2, 4), "5日");
  EXPECT_EQ(g.GetDataCellText(3, 4), "周");
  EXPECT_EQ(g.GetRowCode(1), "600000");
  // Shown again while visible: refilled, the same window.
  rows.pop_back();
  // Two rows are left, so the grid counts 3 with its captions. The pointer check makes sure the
  // visible window was refilled and not replaced.
  search::ZwxResultsShower()(rows);
  EXPECT_EQ(FrmZWX_SSJGIfMade(), frm);
  EXPECT_EQ(frm->Grid()->GetRowCount(), 3);
}

}  // namespace
}  // namespace qa::results::test
