// The system settings dialog: caption colours, the page switch, OK writing
// every group, Cancel and the per-page defaults, the common-indicator list
// and the rendered pages.
#include "app/SysSettingFrm.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Forms.h"
#include "app/Settings.h"
#include "chart/IndicatorParams.h"
#include "core/settings/ConfigFile.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/TreeView.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Tests the settings dialog from its colour and list helpers up to whole runs ended by OK or
// Cancel. A dialog test starts from a freshly written QaStock.ini loaded into the globals; a run's
// handler edits controls inside the modal call, and the test then reads the globals and the file
// back. Resets come in two kinds: page 7 changes controls only, while pages 1 and 6 change the
// file at once and keep that after Cancel. The last test makes the dialog by its registered name
// and compares rendered pixels with the panels' colours.
TEST(SysSettingCaptionColorTest, ChannelsShiftAndSwap) {
  // The rows fit (channel + 80) modulo 255, with red and blue exchanged. 255 gives 335 - 255 = 80,
  // and 175 gives 255, which wraps to 0. In the last row blue 0x10 becomes red 0x60 and red 0x30
  // becomes blue 0x80.
  struct Case {
    TColor background, caption;
  } cases[] = {
      {0xFFFFFF, 0x505050},  // white gives (80, 80, 80)
      {0xAFAFAF, 0x000000},  // 175 wraps to 0
      {0x0000AF, 0x005050},  // red 175: the caption's blue channel is 0
      {0x000000, 0x505050},
      {0x102030, 0x807060},  // R 0x30, G 0x20, B 0x10: red 0x60, green 0x70, blue 0x80
  };
  for (const Case& c : cases) EXPECT_EQ(SysSettingCaptionColor(c.background), c.caption) << std::hex << c.background;
}

TEST(FrmConfigZbTest, StrictCommasAndTheOfferTest) {
  // Names are matched without regard to case but returned as spelt, and a repeated name is kept:
  // "vol" and "VOL" both come through.
  struct Case {
    const char* list;
    std::vector<std::string> names;
  } cases[] = {
      {"KDJ(1),VOL", {"KDJ(1)", "VOL"}},
      {"KDJ(1), VOL", {"KDJ(1)"}},  // a blank belongs to the name
      {"vol,NOSUCH,VOL", {"vol", "VOL"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TFrmConfig_ZB::OfferedNames(c.list), c.names) << c.list;
  EXPECT_EQ(TFrmConfig_ZB::OfferedNames(TFrmConfig_ZB::DefaultList()).size(), 9u);
  // Eight bytes, not characters: the Chinese character takes three in UTF-8.
  EXPECT_EQ(TFrmConfig_ZB::DefaultList().substr(0, 8), "K线,VOL");
}

class SysSettingFrmTest : public test::GuiTest {
 protected:
  void SetUp() override {
    FreeGlobalConfigs();
    // The load comes last because it must find this file. 1193046 is 0x123456, and NOSUCH is there
    // to be dropped, which leaves two chosen indicators.
    dir_.Write("QaStock.ini",
               "[Color]\nDrawLineColor=1193046\nUpKline=255\nNotRegionColor=1\n[Server]\nAutoConnect=0\n"
               "[PARAM]\nCYZB=VOL,NOSUCH,KDJ(1)\n[StockParamCondition]\nQaRsiColor1=77\n");
    LoadSettings();
  }
  void TearDown() override {
    UnregisterSettingDialogs();  // some cases register the form list's dialogs
    FreeGlobalConfigs();
  }
  // Comparing the whole file also catches a key that was added or rewritten, which reading single
  // values would miss.
  std::string IniBytes() const {
    std::string s;
    (void)ReadWholeFile(dir_.Sub("QaStock.ini"), s);
    return s;
  }
  // The click goes through the screen at the control's centre, so the control's page must be
  // selected first.
  void ClickOn(TControl& c) {
    const TPoint p = c.ClientToScreen({c.Width() / 2, c.Height() / 2});
    screen_.Click(p.x, p.y);
  }
  // Runs the caller with the dialog handed to act, which ends it.
  bool RunWith(std::function<void(TSysSettingFrm&)> act) {
    DialogScript script;
    // The answer must be in place before the dialog runs, since that call returns only when the
    // handler has ended it. The cast to a reference throws if some other form opens.
    script.AnswerForm([&](TCustomForm& f) { act(dynamic_cast<TSysSettingFrm&>(f)); });
    return RunSysSettingDialog(&screen_);
  }

  test::TempDir dir_{true};
};

TEST_F(SysSettingFrmTest, TreeSwitchesPagesWithOnlyOneTabVisible) {
  TSysSettingFrm frm(&screen_);
  frm.SetStartPage(3);
  frm.Show();
  EXPECT_EQ(frm.Tree().Items().Count(), TSysSettingFrm::kPageCount);
  EXPECT_EQ(frm.ActivePage(), 3);
  for (const int page : {5, 0, 7}) {
    frm.Tree().SetSelected(frm.Tree().Items().Item(page));
    EXPECT_EQ(frm.ActivePage(), page);
    // Every tab is checked after each switch, so a page left visible from the step before is
    // caught.
    for (int p = 0; p < TSysSettingFrm::kPageCount; ++p) EXPECT_EQ(frm.Pages().Pages(p)->TabVisible(), p == page);
  }
}

TEST_F(SysSettingFrmTest, OkWritesEveryGroupAndKeepsUntouchedValues) {
  // Copied out inside the handler, so the check after the run does not need the dialog.
  TColor shown_draw_line = 0;
  ASSERT_TRUE(RunWith([&](TSysSettingFrm& f) {
    shown_draw_line = f.ColorPanel("pnlDrawLine")->Color();
    EXPECT_FALSE(f.CheckBox("chkIsAutoConnect")->Checked());
    f.CheckBox("chkIsAutoConnect")->SetChecked(true);
    f.CheckBox("chkLineBold")->SetChecked(true);
    f.CheckBox("chkFy2")->SetChecked(false);
    f.SelectPage(3);
    {
      // The click opens a colour dialog inside the running settings dialog, so it gets a script of
      // its own, which ends with this block.
      DialogScript colours;
      colours.AnswerColor(0x00AFAF);
      ClickOn(*f.ColorPanel("pnlGridLineColor"));
    }
    // Red and green are 175 and wrap to 0; blue 0 gives 80, which lands in the red channel:
    // 0x000050.
    EXPECT_EQ(f.ColorPanel("pnlGridLineColor")->GetFont().color, 0x000050u);
    f.IndicatorFrame().Chosen().SetItemIndex(0);
    f.IndicatorFrame().DeleteSelected();  // VOL
    f.DownloadFrame().Mode().SetItemIndex(2);
    f.Confirm();
  }));
  EXPECT_EQ(shown_draw_line, 0x123456u);
  EXPECT_EQ(GlobalIndicatorParams().GridLineColor, 0x00AFAFu);
  EXPECT_TRUE(GlobalSettings().auto_connect);
  // Each default passed below differs from the value expected, so a key that was never written
  // fails the check.
  TIniFile ini(dir_.Sub("QaStock.ini"));
  EXPECT_EQ(ini.ReadInteger("Server", "AutoConnect", 9), 1);                    // network
  EXPECT_EQ(ini.ReadInteger("Color", "UpKline", 0), 255);                       // K-line
  EXPECT_EQ(ini.ReadInteger("Color", "NotRegionColor", 0), 1);
  // Neither the starting file nor the handler sets this key: OK writes out untouched values as
  // well.
  EXPECT_EQ(ini.ReadInteger("Color", "MinGridLineColor", 0), 150);              // quote
  EXPECT_EQ(ini.ReadInteger("Color", "GridLineColor", 0), 0x00AFAF);            // grid
  EXPECT_EQ(ini.ReadInteger("Color", "LineBold", 0), 1);                        // appearance
  EXPECT_EQ(ini.ReadInteger("Color", "DrawLineColor", 0), 0x123456);
  EXPECT_EQ(ini.ReadInteger("StockParamCondition", "QaRsiVisible2", 9), 0);     // 方圆
  EXPECT_EQ(ini.ReadInteger("StockParamCondition", "QaRsiColor1", 0), 77);
  EXPECT_EQ(ini.ReadString("PARAM", "CYZB", "?"), "KDJ(1)");  // the unknown name is gone
  EXPECT_EQ(ini.ReadInteger("Setting", "GPSJXZ", 9), 2);
}

TEST_F(SysSettingFrmTest, CancelAndThePerPageDefaults) {
  const std::string before = IniBytes();
  // Edits then Cancel: nothing changes.
  EXPECT_FALSE(RunWith([&](TSysSettingFrm& f) {
    f.CheckBox("chkIsAutoConnect")->SetChecked(true);
    f.ColorPanel("pnlUpKlineColor")->SetColor(0x111111);
    f.IndicatorFrame().Chosen().Clear();
    f.SetModalResult(kMrCancel);
  }));
  EXPECT_EQ(IniBytes(), before);
  EXPECT_FALSE(GlobalSettings().auto_connect);

  // Page 7 defaults: controls only, nothing written before OK.
  EXPECT_FALSE(RunWith([&](TSysSettingFrm& f) {
    // Moved off the default first, so that the reset to index 1 can be seen.
    f.DownloadFrame().Mode().SetItemIndex(0);
    f.SelectPage(7);
    f.RestoreDefaults();
    EXPECT_EQ(f.DownloadFrame().Mode().ItemIndex(), 1);
    EXPECT_TRUE(f.DownloadFrame().Complete().Checked());
    f.SetModalResult(kMrCancel);
  }));
  EXPECT_EQ(IniBytes(), before);

  // Page 1 defaults delete the K-line keys at once (NotRegionColor too);
  // the other pages lose their unsaved edits; Cancel keeps the reset.
  EXPECT_FALSE(RunWith([&](TSysSettingFrm& f) {
    f.CheckBox("chkIsAutoConnect")->SetChecked(true);
    f.SelectPage(1);
    f.RestoreDefaults();
    EXPECT_EQ(f.ColorPanel("pnlNotRegionColor")->Color(), 0x404000u);
    EXPECT_EQ(f.ColorPanel("pnlUpKlineColor")->Color(), 0x0000FFu);
    // The edit belongs to another page and was not saved; the reset brings back the file's value,
    // 0.
    EXPECT_FALSE(f.CheckBox("chkIsAutoConnect")->Checked());
    f.SetModalResult(kMrCancel);
  }));
  TIniFile ini(dir_.Sub("QaStock.ini"));
  // The default colour equals the file's 255, so only the missing key proves that the reset
  // reached the file.
  EXPECT_FALSE(ini.ValueExists("Color", "UpKline"));
  EXPECT_FALSE(ini.ValueExists("Color", "NotRegionColor"));
  EXPECT_TRUE(ini.ValueExists("Color", "DrawLineColor"));
  EXPECT_EQ(GlobalIndicatorParams().NotRegionColor, 0x404000u);

  // Page 6 defaults write the default list at once; an emptied list saves empty.
  EXPECT_FALSE(RunWith([&](TSysSettingFrm& f) {
    f.SelectPage(6);
    f.RestoreDefaults();
    EXPECT_EQ(f.IndicatorFrame().Chosen().Items().Count(), 9);
    f.SetModalResult(kMrCancel);
  }));
  EXPECT_EQ(TIniFile(dir_.Sub("QaStock.ini")).ReadString("PARAM", "CYZB", ""), TFrmConfig_ZB::DefaultList());
  EXPECT_TRUE(RunWith([&](TSysSettingFrm& f) {
    f.IndicatorFrame().Chosen().Clear();
    f.Confirm();
  }));
  // The "?" default tells a key stored empty from one that is missing.
  EXPECT_EQ(TIniFile(dir_.Sub("QaStock.ini")).ReadString("PARAM", "CYZB", "?"), "");
}

TEST_F(SysSettingFrmTest, ChosenListButtons) {
  TSysSettingFrm frm(&screen_);
  TFrmConfig_ZB& zb = frm.IndicatorFrame();
  ASSERT_EQ(zb.Chosen().Items().Count(), 2);  // VOL, KDJ(1)
  const int vol = zb.Names().Items().IndexOf("VOL");
  // IndexOf gives a negative index for a name not found, and the steps below need a real
  // selection.
  ASSERT_GE(vol, 0);
  zb.Names().SetItemIndex(vol);
  zb.AddSelected();  // appended again
  auto items = [&] {
    std::string s;
    for (int i = 0; i < zb.Chosen().Items().Count(); ++i) s += zb.Chosen().Items()[i] + ";";
    return s;
  };
  EXPECT_EQ(items(), "VOL;KDJ(1);VOL;");
  zb.Chosen().SetItemIndex(0);
  zb.MoveUp();  // first: nothing
  EXPECT_EQ(items(), "VOL;KDJ(1);VOL;");
  zb.MoveDown();
  EXPECT_EQ(items(), "KDJ(1);VOL;VOL;");
  // The selection follows the moved entry, so repeated clicks carry the same one along.
  EXPECT_EQ(zb.Chosen().ItemIndex(), 1);
  zb.Chosen().SetItemIndex(2);
  zb.MoveDown();  // last: nothing
  EXPECT_EQ(zb.Chosen().ItemIndex(), 2);
  zb.MoveUp();
  // Swapping two equal names leaves the text unchanged, so only the index shows that the move took
  // place.
  EXPECT_EQ(zb.Chosen().ItemIndex(), 1);
  zb.DeleteSelected();
  // Deleting goes by position: the other VOL stays.
  EXPECT_EQ(items(), "KDJ(1);VOL;");
}

TEST_F(SysSettingFrmTest, EveryPageRendersWithItsPanelColours) {
  // Registration must come before MakeForm, which finds the dialog by its name; the "2" becomes
  // the start page.
  RegisterSettingDialogs();
  auto form = MakeForm("TSysSettingFrm", "2");
  ASSERT_NE(form, nullptr);
  auto& frm = dynamic_cast<TSysSettingFrm&>(*form);
  frm.Show();
  EXPECT_EQ(frm.ActivePage(), 2);
  for (int page = 0; page < TSysSettingFrm::kPageCount; ++page) {
    frm.SelectPage(page);
    TBitmap picture;
    RenderControl(frm, picture);
    ASSERT_GT(picture.Width(), 0);
    for (TPanel* p : frm.PagePanels(page)) {
      // The picture covers the whole form, so the point inside the panel is converted to the
      // form's coordinates.
      const TPoint at = p->ClientToParent({3, 3}, &frm);
      EXPECT_EQ(picture.Pixel(at.x, at.y), p->Color()) << p->Name();
    }
    ASSERT_TRUE(SaveControlToPng(frm, dir_.Sub("page" + std::to_string(page) + ".png")));
  }
  EXPECT_EQ(frm.ColorPanel("pnlFy1")->Color(), 77u);
}

}  // namespace
}  // namespace qa::app
