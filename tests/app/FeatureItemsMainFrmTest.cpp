// The main window's side of the feature items, headless without a server:
// the items are initialised on the loop's first idle turn (after every part
// of the window has built its menus), registered popups are searched by
// name, and the window's messages 1526, 1637, 1692 and 1142 reach the items.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/FeatureItems.h"
#include "app/FeatureItemsMenus.h"
#include "app/FeatureItemsUpdate.h"
#include "app/MainFrm.h"
#include "app/Shutdown.h"
#include "core/Globals.h"
#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/StockServiceThread.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

class FeatureItemsMainFrmTest : public ::testing::Test {
 protected:
  FeatureItemsMainFrmTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    // A close the items ask for is refused at the exit question, so the
    // window stays for the next steps.
    ShutdownHooks().confirm_exit = [] { return false; };
  }
  ~FeatureItemsMainFrmTest() override {
    ShutdownHooks().confirm_exit = nullptr;
    frm_.reset();
    ProgramStopEvent().Reset();
    SetSoftwareUpdateHooks({});
    FreeGlobalConfigs();
  }

  test::TempDir dir_{true};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  DialogScript script_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(FeatureItemsMainFrmTest, ItemsStartOnTheFirstIdleTurnAndFindRegisteredPopups) {
  // The main menu is built after the items were made; its run-time
  // submenu is filled on the first idle turn.
  TMenuItem* bzt_entry = frm_->MainMenuItem("mStockList_BZT_2");
  ASSERT_NE(bzt_entry, nullptr);
  TMenuItem& bzt = *bzt_entry;
  TPopupMenu popup;
  TMenuItem& regions = popup.Items().Add("短线强势区域股票搜索");
  frm_->RegisterItemMenu(&popup);
  EXPECT_EQ(bzt.Count(), 0);
  (void)loop_.PumpUntilIdle();
  EXPECT_EQ(bzt.Count(), static_cast<int>(kBztArrays.size()));
  EXPECT_EQ(regions.Count(), 2);
  (void)loop_.PumpUntilIdle();  // initialised once
  EXPECT_EQ(bzt.Count(), static_cast<int>(kBztArrays.size()));
  frm_->UnregisterItemMenu(&popup);
}

// 子午线's idle rule shows and hides the menu entries; the tool buttons of
// tlbZWX and tlbGPTJ stay, so 子午线实时选股 keeps a way in.
TEST_F(FeatureItemsMainFrmTest, ZwxIdleRuleHidesTheEntriesAndKeepsTheButtons) {
  (void)loop_.PumpUntilIdle();
  const struct {
    const char* action;
    const char* entry;
    bool visible;
  } cases[] = {
      {"actZWX_YSS", "mniZWX_YSS", true},       {"actZWX_JCTG", "mniZWX_JCTG", true},
      {"actZWX_DLYSS", "mniZWX_DLYSS", true},   {"actZWX_JZZ", "mniZWX_JZZ", false},
      {"actZWX_SSXG", "mniZWX_SSXG", false},    {"actZWX_ZDY_DLYSS", "mniZWX_ZDY_DLYSS", false},
      {"actZWX_SJSC", "mniZWX_SJSC", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    TMenuItem* entry = frm_->MainMenuItem(c.entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Visible(), c.visible);
  }
  for (const char* button : {"tbtn_actZWX_JZZ", "tbtn_actZWX_SSXG", "tbtn_actZWX_YSS"}) {
    SCOPED_TRACE(button);
    ASSERT_NE(frm_->ToolButtonByName(button), nullptr);
    EXPECT_TRUE(frm_->ToolButtonByName(button)->Visible());
  }
  // An entry shown by hand hides again on the next idle turn.
  frm_->MainMenuItem("mniZWX_JZZ")->SetVisible(true);
  frm_->IdlePass();
  (void)loop_.PumpUntilIdle();
  EXPECT_FALSE(frm_->MainMenuItem("mniZWX_JZZ")->Visible());
}

TEST_F(FeatureItemsMainFrmTest, WindowMessagesReachTheItems) {
  bool file_check = false;
  SetSoftwareUpdateHooks({[] { return std::optional(FileVersion{1, 0, 0, 0}); }, nullptr, [&] { file_check = true; },
                          nullptr});
  // 1526 without a version: the automatic check; no updater here, so the
  // version-file check starts.
  (void)SendMessage(frm_->Handle(), kMsgSoftwareVersion, 0, -1);
  EXPECT_TRUE(file_check);

  // 1692 with newer data: the question; No finishes the exit check.
  script_.AnswerBox(kIdNo);
  (void)SendMessage(frm_->Handle(), kMsgDataStateReply, 1, 0);
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, "退出前，您是否要下载最新数据？");
  EXPECT_TRUE(frm_->FormManager().ExitDownload().StateAsked());

  // 1142 code 36 is the item's only while a close waits for the download.
  Message other{};
  other.msg = kMsgDownloadStatus;
  other.wparam = 5;
  EXPECT_FALSE(frm_->HandleFeatureItemMessage(other));
  Message done{};
  done.msg = kMsgDownloadStatus;
  done.wparam = 36;
  EXPECT_FALSE(frm_->HandleFeatureItemMessage(done));
  (void)frm_->FormManager().ExitDownload().MayClose();  // offline: yes, and the close is requested
  EXPECT_TRUE(frm_->HandleFeatureItemMessage(done));
}

}  // namespace
}  // namespace qa::app
