// The signal option and parameter dialogs: what each writes, the limit
// check that still closes, the day fields and the forecast results.
#include "app/SignalOptionFrms.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Settings.h"
#include "chart/GlobalParamsLoad.h"
#include "chart/IndicatorParams.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

class SignalOptionFrmsTest : public test::GuiTest {
 protected:
  // The order matters: old configs are dropped, the file is written, and only then are the global
  // parameters loaded from it. One test also calls this by hand for each of its cases, so it has
  // to work repeatedly.
  void SetUp() override {
    FreeGlobalConfigs();
    dir_.Write("QaStock.ini", "[DYWQ_XHYS]\nTextColor=255\n[Signal]\nMACDAverageDays=25\n");
    LoadGlobalParams(GetSysConfig());
  }
  void TearDown() override { FreeGlobalConfigs(); }
  // Each call opens the file anew, so a check made after a dialog closes reads what that dialog
  // stored.
  TIniFile Ini() const { return TIniFile(dir_.Sub("QaStock.ini")); }

  test::TempDir dir_{true};
};

TEST_F(SignalOptionFrmsTest, OptionSetupWritesItsGroupsAndOnlyChangedSymbolColours) {
  TQaOptionSetupFrm f(&screen_);
  f.Show();
  EXPECT_EQ(f.Panel("pnlDYWQ_WB")->Color(), 255u);
  // The text colour is the 24-bit inverse of the panel: 255 is 0x0000FF, which gives 0xFFFF00.
  EXPECT_EQ(f.Panel("pnlDYWQ_WB")->GetFont().color, 0xFFFF00u);  // all bits inverted
  EXPECT_FALSE(f.Panel("pnlDYWQ_JYTS")->Visible());
  // The file has no TSMG key, so the box is ticked by default and the 0 found later must come from
  // this dialog.
  EXPECT_TRUE(f.Tsmg().Checked());
  f.Panel("pnlDYWQ_GD")->SetColor(0x112233);
  f.Panel("yBuyColor")->SetColor(0x445566);
  f.NoFlash().SetChecked(true);
  f.Tsmg().SetChecked(false);
  f.Confirm();
  EXPECT_EQ(f.ModalResult(), kMrOk);
  TIniFile ini = Ini();
  // The symbol colours are written one by one: HighColor was changed and appears, LowColor was not
  // and stays absent. The K-line colours are written as a group, even though only BuyColor was
  // changed.
  EXPECT_EQ(ini.ReadInteger("DYWQ_XHYS", "HighColor", 0), 0x112233);
  EXPECT_EQ(ini.ReadInteger("DYWQ_XHYS", "TextColor", 0), 255);
  EXPECT_FALSE(ini.ValueExists("DYWQ_XHYS", "LowColor"));  // unchanged: not written
  EXPECT_EQ(ini.ReadInteger("Color", "BuyColor", 0), 0x445566);
  EXPECT_TRUE(ini.ValueExists("Color", "NotRegionColor"));  // all eleven K-line colours
  EXPECT_EQ(ini.ReadInteger("Signal", "Flash", 9), 0);
  EXPECT_EQ(ini.ReadInteger("Setting", "TSMG", 9), 0);
  // Confirm updates the parameters in memory as well as the file, so the new colour applies
  // without a reload.
  EXPECT_EQ(GlobalIndicatorParams().DywqHighColor, 0x112233u);
}

TEST_F(SignalOptionFrmsTest, SignalAverageDays) {
  TSignalAverageDaysFrm f(&screen_);
  f.Show();
  EXPECT_EQ(f.MacdDays().Text(), "25");
  // Only the MACD value is in the file, so 20 is the default for KDJ.
  EXPECT_EQ(f.KdjDays().Text(), "20");
  // Text that is no number leaves the stored 25 as it was, and it does not stop the valid 7 beside
  // it from being saved.
  f.MacdDays().SetText("abc");
  f.KdjDays().SetText("7");
  f.Confirm();
  EXPECT_EQ(Ini().ReadInteger("Signal", "MACDAverageDays", 0), 25);
  EXPECT_EQ(Ini().ReadInteger("Signal", "KDJAverageDays", 0), 7);
  EXPECT_EQ(GlobalIndicatorParams().KdjSignalDays, 7);
}

TEST_F(SignalOptionFrmsTest, SignalParamsAndTheLimitCheck) {
  struct Case {
    const char* up;
    const char* down;
    bool box;
    // The up limit is taken before the down limit is checked. With "abc" memory keeps 0.08; with
    // "0.05" and "x" it already holds 0.05 when the check fails.
    double up_in_memory;
  } cases[] = {
      {"abc", "0.2", true, 0.08},
      {"0.05", "x", true, 0.05},  // only the down limit failed: the up limit is kept
      {"0.06", "0.07", false, 0.06},
  };
  for (const Case& c : cases) {
    // Confirm changes both the file and the global parameters, so each case starts again from the
    // fixture's state. Otherwise the 0.0800 expected below would be the limit from the case
    // before.
    SetUp();
    TQaSignalParamFrm f(&screen_);
    f.Show();
    EXPECT_EQ(f.Field("yUpLimit")->Text(), "0.0800");
    EXPECT_EQ(f.Field("yDownLimit")->Text(), "0.1045");
    f.Field("yMACD_FastDays")->SetText("17");
    // "q" is no number, and the file gets 2 for this field.
    f.Field("yKDJ_DDays")->SetText("q");
    f.Field("yLineLen3")->SetText("40");
    f.Field("yUpLimit")->SetText(c.up);
    f.Field("yDownLimit")->SetText(c.down);
    DialogScript script;
    if (c.box) script.AnswerBox(kIdOk);
    f.Confirm();
    // A failed limit check shows the box but still closes the dialog with OK.
    EXPECT_EQ(f.ModalResult(), kMrOk) << c.up;
    ASSERT_EQ(script.Log().size(), c.box ? 1u : 0u) << c.up;
    if (c.box) {
      EXPECT_EQ(script.Log()[0].text, "涨跌幅限制条件输入错误!");
      EXPECT_EQ(script.Log()[0].caption, "错误");
    }
    TIniFile ini = Ini();
    // The other fields are written whether or not the limits pass.
    EXPECT_EQ(ini.ReadInteger("StockParamCondition", "FastDays", 0), 17);
    EXPECT_EQ(ini.ReadInteger("StockParamCondition", "DDays", 0), 2);
    EXPECT_EQ(ini.ReadInteger("StockParamCondition", "QaAverageDays3", 0), 40);
    // The limit reaches the file only if both limits are valid, so in the second case 0.05 is in
    // memory but not in the file.
    EXPECT_EQ(ini.ValueExists("StockParamCondition", "QaUpLimit"), !c.box) << c.up;
    EXPECT_DOUBLE_EQ(GlobalSignalParams().UpLimit, c.up_in_memory);
    TearDown();
  }
}

TEST_F(SignalOptionFrmsTest, AverageLinesAndLevels) {
  {
    // The block ends this script before the next dialog sets up its own.
    DialogScript script;
    script.AnswerForm([](TCustomForm& form) {
      auto& f = dynamic_cast<TAverageLineSetFrm&>(form);
      EXPECT_EQ(f.Days(1).Text(), "30");
      // The empty text is turned into 0 when the field loses the focus, so the test has to enter
      // the field first and then move to another.
      f.Days(0).SetFocus();
      f.Days(0).SetText("");
      EXPECT_TRUE(f.Days(1).SetFocus());
      EXPECT_EQ(f.Days(0).Text(), "0");  // emptied: 0, the line not drawn
      f.Days(2).SetText("x");               // no number: the default of line 3
      f.Color(4).SetColor(0x0A0B0C);
      f.SetModalResult(kMrOk);
    });
    ASSERT_TRUE(RunAverageLineSetDialog(&screen_));
  }
  const TMALineSet& lines = GlobalIndicatorParams().MALines;
  EXPECT_EQ(lines.Days[0], 0);
  EXPECT_EQ(lines.Days[2], 20);
  EXPECT_EQ(lines.Colors[4], 0x0A0B0Cu);
  // The array counts from 0 and the keys from 1, so Days[2] is stored as Days3.
  EXPECT_EQ(Ini().ReadInteger("AverageLine", "Days3", -1), 20);

  {
    DialogScript script;
    script.AnswerForm([](TCustomForm& form) {
      auto& f = dynamic_cast<TSetDisplayRsiFrm&>(form);
      // The same shift holds here: box 2 is stored as QaRsiVisible3 and colour 0 as QaRsiColor1.
      f.Visible(2).SetChecked(false);
      f.Color(0).SetColor(0x123456);
      f.SetModalResult(kMrOk);
    });
    ASSERT_TRUE(RunSetDisplayRsiDialog(&screen_));
  }
  EXPECT_EQ(Ini().ReadInteger("StockParamCondition", "QaRsiVisible3", 9), 0);
  EXPECT_EQ(Ini().ReadInteger("StockParamCondition", "QaRsiColor1", 0), 0x123456);
}

TEST_F(SignalOptionFrmsTest, ForecastResults) {
  TForecastBuySignalFrm buy(&screen_);
  TForecastSaleSignalFrm sale(&screen_);
  sale.Show();
  // The markup field can be used only while the last button, number 3, is chosen.
  EXPECT_FALSE(sale.Markup().Enabled());
  sale.Button(3).SetChecked(true);
  EXPECT_TRUE(sale.Markup().Enabled());
  sale.Markup().SetFocus();
  // The letter is refused, 7 is taken, and 8 no longer fits because the field holds one character.
  for (const char32_t ch : {U'a', U'7', U'8'}) screen_.KeyPress(ch);
  EXPECT_EQ(sale.Markup().Text(), "7");  // letters refused, one character
  sale.Confirm();
  EXPECT_EQ(sale.Result(), 7);

  // Buttons 0, 1 and 2 give the fixed results 1, 3 and 5 and ignore the markup, as the "9" with
  // button 2 shows. Button 3 returns the markup's number, or 0 when it is empty.
  struct Case {
    int button;
    const char* markup;
    int result;
  } cases[] = {{0, "", 1}, {1, "", 3}, {2, "9", 5}, {3, "", 0}, {3, "4", 4}};
  for (const Case& c : cases) {
    // One form serves all the cases without being shown, so choosing a button must replace the
    // earlier choice.
    buy.Button(c.button).SetChecked(true);
    buy.Markup().SetText(c.markup);
    buy.Confirm();
    EXPECT_EQ(buy.Result(), c.result) << c.button << c.markup;
  }
  EXPECT_EQ(buy.Caption(), "澜岳趋势买入信号预览条件");

  TDisplayMsgFrm msg(&screen_);
  // The texts are set before the window is shown: the first becomes its caption, the second the
  // message inside.
  msg.SetTexts("标题", "内容");
  msg.Show();
  EXPECT_EQ(msg.Caption(), "标题");
  EXPECT_EQ(msg.Message().Caption(), "内容");
}

}  // namespace
}  // namespace qa::app
