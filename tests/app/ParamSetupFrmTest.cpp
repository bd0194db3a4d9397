// The indicator parameter dialog: the page of an indicator id, the day
// fields' checks, saving through the settings store, the restore buttons
// and the rendered pages.
#include "app/ParamSetupFrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "app/SysSettingFrm.h"
#include "chart/GlobalParamsLoad.h"
#include "chart/IndicatorParams.h"
#include "core/settings/ConfigFile.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Image.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Several ids may share one page: 0, 13 and 97 all lead to the price averages, and 55 and 57 to
// the same money flow page.
TEST(ParamSetupPageTest, PageOfAnIndicatorId) {
  struct Case {
    int id;
    const char* caption;
  } cases[] = {{0, "价格均线"},  {13, "价格均线"}, {2, "成交量均线"}, {60, "成交量均线"}, {3, "ＭＡＣＤ"},
               {7, "ＫＤＪ"},    {9, "ＲＳＩ"},    {30, "WR（威廉指标）"}, {55, "资金流向"}, {57, "资金流向"},
               {59, "子午线"},   {61, "乾坤线"},   {89, "集合竞价成交量"}, {90, "ATR"},   {97, "价格均线"}};
  for (const Case& c : cases) EXPECT_EQ(TParamSetupFrm::PageCaptionOfId(c.id), c.caption) << c.id;
}

class ParamSetupFrmTest : public test::GuiTest {
 protected:
  // The files are written between freeing the configurations and loading the parameters, because
  // loading reads them from the folder.
  void SetUp() override {
    FreeGlobalConfigs();
    dir_.Write("QaStock.ini",
               "[BOLL]\nUpMultiple=2\n[RSI]\nDays1=9\nDays2=14\n[MACD]\nFastDays=11\n[JHJJ]\nLineCount=7\n");
    // MACD has 13 here and 11 in the user's file, so a test can tell which of the two a value came
    // from.
    dir_.Write("QaStockDefault.ini", "[MACD]\nFastDays=13\n");
    LoadGlobalParams(GetSysConfig());
  }
  void TearDown() override {
    UnregisterSettingDialogs();  // some cases register the form list's dialogs
    FreeGlobalConfigs();
  }
  // The raw bytes let a test show that nothing at all was written, not merely that some values are
  // equal.
  std::string IniBytes() const {
    std::string s;
    (void)ReadWholeFile(dir_.Sub("QaStock.ini"), s);
    return s;
  }
  template <class T>
  T& Named(TParamSetupFrm& f, const char* name) {
    // Finds a control by its name and checks its type. The name must exist on the form with type
    // T, since the result is dereferenced after the check.
    auto* c = dynamic_cast<T*>(f.FindNamed(name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  // Imitates the next program start: what is not in the file is lost.
  void Reload() {
    FreeGlobalConfigs();
    LoadGlobalParams(GetSysConfig());
  }

  test::TempDir dir_{true};
};

TEST_F(ParamSetupFrmTest, OpensOnThePageOfTheIdAndFallsBackFromHiddenPages) {
  struct Case {
    // Id 55 has a caption of its own in the test above but opens on tsCJJ, the page that the price
    // averages of id 13 open on. This is the fallback from a hidden page.
    int id;
    const char* page;
  } cases[] = {{13, "tsCJJ"}, {55, "tsCJJ"}, {10, "tsBOLL"}, {59, "tsZWX"}, {61, "tsQKX"}, {8, "tsRSI"}};
  for (const Case& c : cases) {
    TParamSetupFrm f(&screen_);
    f.SetIndicatorId(c.id);
    f.Show();
    ASSERT_NE(f.Pages().ActivePage(), nullptr);
    EXPECT_EQ(f.Pages().ActivePage()->Name(), c.page) << c.id;
  }
  TParamSetupFrm f(&screen_);
  for (const char* hidden : {"tsBS", "tsZWX_TEST", "tsRSI_TEST", "tsDYWQ_GD_LZ", "tsDYWQ_DD_LZ"}) {
    // Hidden pages still exist and can be found by name; just their tabs are not shown.
    EXPECT_FALSE(Named<TTabSheet>(f, hidden).TabVisible()) << hidden;
  }
  EXPECT_EQ(f.Items().Count(), 33);
}

TEST_F(ParamSetupFrmTest, DayFieldsOnExitAndOnSave) {
  TParamSetupFrm f(&screen_);
  f.SetIndicatorId(0);
  f.Show();
  TEdit& first = Named<TEdit>(f, "yLineLen1");
  TEdit& second = Named<TEdit>(f, "yLineLen2");
  // Empty becomes "0".
  first.SetFocus();
  first.SetText("");
  // Moving the focus is what triggers the exit check, and true means that the field let go of it.
  EXPECT_TRUE(second.SetFocus());
  EXPECT_EQ(first.Text(), "0");
  // A pasted non-number (or a value past 999) is refused and keeps the focus.
  for (const char* bad : {"12a", "1000"}) {
    // Made anew for each bad value, so the log count of 1 covers this value alone.
    DialogScript script;
    script.AnswerBox(kIdOk);
    second.SetText(bad);
    // The refusal shows as a failed focus change on the other field, while the second one keeps
    // the focus.
    EXPECT_FALSE(first.SetFocus()) << bad;
    EXPECT_TRUE(second.Focused());
    ASSERT_EQ(script.Log().size(), 1u);
    EXPECT_EQ(script.Log()[0].caption, "数值错误");
    EXPECT_EQ(script.Log()[0].text, "天数须为1-999之间,0表示不画．");
  }
  // Typed letters do not go in; the limit is three characters.
  second.SetText("");
  // The second field still has the focus here. The x is rejected and the 1 would be a fourth
  // character, so 789 remains.
  for (const char32_t ch : {U'7', U'x', U'8', U'9', U'1'}) screen_.KeyPress(ch);
  EXPECT_EQ(second.Text(), "789");

  // On save a field that is no number keeps the old value (MACD is not
  // checked on exit).
  Named<TEdit>(f, "yMACD_FastDays").SetText("x");
  Named<TEdit>(f, "yMACD_SlowDays").SetText("31");
  f.Confirm();
  // The x typed into the field is no number, so the 11 loaded from the file stays, while the valid
  // 31 beside it is taken.
  EXPECT_EQ(GlobalIndicatorParams().MacdFastDays, 11);
  EXPECT_EQ(GlobalIndicatorParams().MacdSlowDays, 31);
  EXPECT_EQ(GlobalIndicatorParams().MALines.Days[0], 0);  // the emptied field: line not drawn
  // Opens the file directly, so the checks see what was written and not what the settings hold in
  // memory.
  TIniFile ini(dir_.Sub("QaStock.ini"));
  EXPECT_EQ(ini.ReadInteger("MACD", "FastDays", 0), 11);
  EXPECT_EQ(ini.ReadInteger("MACD", "SlowDays", 0), 31);
  // The fallback -1 tells a stored 0 from a missing key.
  EXPECT_EQ(ini.ReadInteger("AverageLine", "Days1", -1), 0);
  EXPECT_EQ(ini.ReadInteger("AverageLine", "Days2", -1), 789);
}

TEST_F(ParamSetupFrmTest, BollMultipleAndWidthBox) {
  TParamSetupFrm f(&screen_);
  // The file holds a plain 2, and the field shows it with three decimals.
  EXPECT_EQ(Named<TEdit>(f, "yBoll_UpMultiple").Text(), "2.000");
  EXPECT_EQ(Named<TComboBox>(f, "cbbMA_Width_1").Text(), "1");
  // A lone point is not a number, so the old multiple is kept on saving.
  Named<TEdit>(f, "yBoll_DownMultiple").SetText(".");
  Named<TEdit>(f, "yBoll_UpMultiple").SetText("2.5");
  Named<TComboBox>(f, "cbbMA_Width_2").SetItemIndex(2);
  f.Confirm();
  EXPECT_EQ(GlobalIndicatorParams().BollUpMultiple, 2.5);
  EXPECT_EQ(GlobalIndicatorParams().BollDownMultiple, 2.0);  // no number: kept
  EXPECT_EQ(GlobalIndicatorParams().MALines.LineWidths[1], 3);
}

TEST_F(ParamSetupFrmTest, RestoreButtonsOnlyFillControls) {
  const std::string before = IniBytes();
  {
    TParamSetupFrm f(&screen_);
    f.SetIndicatorId(3);
    f.Show();
    f.RestoreCurrentDefaults();  // ＭＡＣＤ from the defaults file
    // The field showed 11 from the user's file before, so 13 proves that the defaults file was
    // read.
    EXPECT_EQ(Named<TEdit>(f, "yMACD_FastDays").Text(), "13");
    EXPECT_EQ(Named<TEdit>(f, "yRSI_Days1").Text(), "9");  // other pages keep theirs
    f.Pages().SetActivePage(&Named<TTabSheet>(f, "tsRSI"));
    f.RestoreCurrentDefaults();
    // The defaults file has no RSI section, so the 6 is the built-in value and replaces the 9 from
    // the user's file.
    EXPECT_EQ(Named<TEdit>(f, "yRSI_Days1").Text(), "6");
    f.RestoreAllDefaults();
    // The user's file has 7 here, so restoring all pages must also reach those that were never
    // opened.
    EXPECT_EQ(Named<TEdit>(f, "edtJHJJ_Days").Text(), "1");  // JHJJ reads the defaults too
    EXPECT_EQ(Named<TEdit>(f, "yBoll_UpMultiple").Text(), "2.000");
  }  // closed without OK
  // The form was destroyed without Confirm, so restoring has changed controls and nothing on disk.
  EXPECT_EQ(IniBytes(), before);
}

TEST_F(ParamSetupFrmTest, RsiEditsSurviveAReload) {
  {
    TParamSetupFrm f(&screen_);
    Named<TEdit>(f, "yRSI_Days1").SetText("21");
    Named<TPanel>(f, "yRSI_Color2").SetColor(0x010203);
    f.Confirm();
  }
  Reload();
  EXPECT_EQ(GlobalIndicatorParams().RsiLines.Days[0], 21);
  // This field was not edited, so it still has the 14 written by the fixture.
  EXPECT_EQ(GlobalIndicatorParams().RsiLines.Days[1], 14);
  EXPECT_EQ(GlobalIndicatorParams().RsiLines.Colors[1], 0x010203u);
  TParamSetupFrm again(&screen_);
  // A new form must fill its fields from the reloaded parameters.
  EXPECT_EQ(Named<TEdit>(again, "yRSI_Days1").Text(), "21");
}

TEST_F(ParamSetupFrmTest, CheckBoxPagesAndOverlayItemsSave) {
  {
    TParamSetupFrm f(&screen_);
    Named<TCheckBox>(f, "chkHNT_LZ").SetChecked(true);
    Named<TCheckBox>(f, "chkZNJG_LZ").SetChecked(true);
    Named<TEdit>(f, "edtJHJJ_Days").SetText("25");
    Named<TPanel>(f, "pnlNotRegionColor").SetColor(0x0A0B0C);
    Named<TRadioGroup>(f, "rgLineBold_ZWX").SetItemIndex(2);
    f.Confirm();
  }
  TIniFile ini(dir_.Sub("QaStock.ini"));
  // The ticked boxes of the page are stored together under one key, joined by commas.
  EXPECT_EQ(ini.ReadString("DYWQ_ZB_LZ", "CalcTypes_HIGH", ""), "HNT,ZNJG");
  // The 25 typed above is stored as 20, so the value is limited on saving.
  EXPECT_EQ(ini.ReadInteger("JHJJ", "LineCount", 0), 20);
  EXPECT_EQ(ini.ReadInteger("Color", "NotRegionColor", 0), 0x0A0B0C);
  // The radio group's index is stored as it is, without the shift by one of the width boxes.
  EXPECT_EQ(ini.ReadInteger("ZWX", "LineBold", 0), 2);
  EXPECT_EQ(GlobalIndicatorParams().NotRegionColor, 0x0A0B0Cu);
}

TEST_F(ParamSetupFrmTest, EveryPageRendersWithItsPanelColours) {
  // MakeForm finds the dialog by its class name, so the registration has to come first. TearDown
  // takes it back.
  RegisterSettingDialogs();
  // The second argument is the indicator id as text, and 10 opens the BOLL page.
  auto form = MakeForm("TParamSetupFrm", "10");
  ASSERT_NE(form, nullptr);
  auto& f = dynamic_cast<TParamSetupFrm&>(*form);
  f.Show();
  EXPECT_EQ(f.Pages().ActivePage()->Name(), "tsBOLL");
  // Changed after the form was built, so the picture must show the current colour and not the one
  // loaded at the start.
  Named<TPanel>(f, "yBoll_UpColor").SetColor(0x123456);
  for (int i = 0; i < f.Pages().PageCount(); ++i) {
    TTabSheet* page = f.Pages().Pages(i);
    f.Pages().SetActivePage(page);
    TBitmap picture;
    RenderControl(f, picture);
    ASSERT_GT(picture.Width(), 0);
    // For the other pages it is enough that they render to a picture that is not empty.
    if (page->Name() != "tsBOLL") continue;
    for (const char* name : {"yBoll_MBColor", "yBoll_UpColor", "yBoll_DownColor"}) {
      TPanel& p = Named<TPanel>(f, name);
      // The picture covers the whole form, so a point just inside the panel's corner is converted
      // from panel to form coordinates.
      const TPoint at = p.ClientToParent({3, 3}, &f);
      EXPECT_EQ(picture.Pixel(at.x, at.y), p.Color()) << name;
    }
  }
}

}  // namespace
}  // namespace qa::app

namespace qa::app {
namespace {

// More tabs than one row holds: the mouse reaches every shown tab through
// the strip's scroll arrows, the last one included; a hidden page's tab
// never shows.
TEST_F(ParamSetupFrmTest, ScrollArrowsReachEveryShownTab) {
  TParamSetupFrm f(&screen_);
  f.Show();
  TPageControl& pages = f.Pages();
  const TRect arrows = pages.ScrollArrowsRect();
  // The arrows have an area only when the tabs overflow the row. Without them the rest of the test
  // would have nothing to prove.
  ASSERT_FALSE(arrows.IsEmpty()) << "all tabs fit in one row";
  auto to_screen = [&](TPoint p) { return pages.ClientToScreen(p); };
  // One rectangle holds both arrows, so a point 4 pixels in from its right end hits the right
  // arrow and one 4 pixels in from its left end the left arrow.
  const TPoint right = to_screen({arrows.right - 4, (arrows.top + arrows.bottom) / 2});
  const TPoint left = to_screen({arrows.left + 4, (arrows.top + arrows.bottom) / 2});
  std::vector<std::string> reached;
  // Runs one round more than there are pages, so the last tab comes into view even if a click
  // scrolls by a single tab.
  for (int clicks = 0; clicks <= pages.PageCount(); ++clicks) {
    // Every tab that shows whole is clicked and becomes the active page.
    for (int i = 0; i < pages.PageCount(); ++i) {
      const TRect t = pages.TabRect(i);
      // An empty rectangle means that the tab is not on show now, and one reaching past the
      // arrows' left edge is partly covered. Both are left for a later scroll position.
      if (t.IsEmpty() || t.right > arrows.left) continue;
      const TPoint at = to_screen({(t.left + t.right) / 2, (t.top + t.bottom) / 2});
      ASSERT_TRUE(screen_.Click(at.x, at.y));
      ASSERT_EQ(pages.ActivePageIndex(), i) << pages.Pages(i)->Caption();
      // A tab can be in view at several scroll positions, so its name is recorded the first time
      // only.
      if (std::find(reached.begin(), reached.end(), pages.Pages(i)->Name()) == reached.end()) {
        reached.push_back(pages.Pages(i)->Name());
      }
    }
    ASSERT_TRUE(screen_.Click(right.x, right.y));
  }
  int shown = 0;
  for (int i = 0; i < pages.PageCount(); ++i) {
    if (!pages.Pages(i)->TabVisible()) {
      EXPECT_TRUE(pages.TabRect(i).IsEmpty()) << pages.Pages(i)->Name();
      EXPECT_EQ(std::count(reached.begin(), reached.end(), pages.Pages(i)->Name()), 0);
      continue;
    }
    ++shown;
    EXPECT_EQ(std::count(reached.begin(), reached.end(), pages.Pages(i)->Name()), 1) << pages.Pages(i)->Name();
  }
  // Together with the counts above this shows that the clicked tabs and the shown tabs are the
  // same set.
  EXPECT_EQ(static_cast<int>(reached.size()), shown);
  EXPECT_GT(shown, 20);
  // The left arrow goes back to the first tab; choosing a page by key
  // scrolls its tab into view again.
  for (int i = 0; i < pages.PageCount(); ++i) ASSERT_TRUE(screen_.Click(left.x, left.y));
  // The first page may be hidden, so the index of the first page with a tab is searched for
  // instead of assuming 0.
  int first = 0;
  while (!pages.Pages(first)->TabVisible()) ++first;
  EXPECT_EQ(pages.FirstShownTab(), first);
  EXPECT_FALSE(pages.TabRect(first).IsEmpty());
  int last = pages.PageCount() - 1;
  while (!pages.Pages(last)->TabVisible()) --last;
  pages.SetActivePageIndex(0);
  // The strip stands at its left end at this point, so the last tab can come into view only if
  // choosing the page scrolls to it.
  pages.SetActivePageIndex(last);
  const TRect t = pages.TabRect(last);
  EXPECT_FALSE(t.IsEmpty());
  // The tab must be in view as a whole, ending before the arrows begin.
  EXPECT_LE(t.right, arrows.left);
}

}  // namespace
}  // namespace qa::app
