// The computation-state alarm dialogs: rows and items both ways (the kind by
// display name, "全部" for all, numbers that hold commas), the item dialog's
// defaults and its refusal of ';', and the list dialog's add, delete, save
// and state switch on the settings file.
#include "app/AlarmFrms.h"

#include <gtest/gtest.h>

#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "core/RecordTypes.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Checks the alarm item dialog, the alarm list dialog and the hooks through which the alarm reads
// state times. Each test starts from a settings file with two items, and the global configuration
// is dropped so that the next access reads that file. Items travel from the file into list rows,
// through the dialogs and back into the file on saving. The dialogs, the data manager and the
// configuration are shared global objects, so the teardown frees them, dialogs first, to keep one
// test's state out of the next.
class AlarmFrmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A semicolon parts the items and commas part the fields: time, kind, minutes, and then the
    // numbers, which keep their own commas.
    dir_.Write("QaStock.ini", "[QAJSZT]\nItems=12:10:00,5,30,138,139;09:30:00,-1,15,137\n");
    FreeGlobalConfigs();
  }
  void TearDown() override {
    FreeAlarmForms();
    FreeDataManager();
    FreeGlobalConfigs();
  }
  test::TempDir dir_{true};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
};

TEST_F(AlarmFrmsTest, RowsAndItemsBothWays) {
  // Times are fractions of a day: 12:10 is 43800 of 86400 seconds, about 0.507.
  const double t1210 = (12 * 3600.0 + 10 * 60) / 86400;
  struct Case {
    RDataRecords_JSZT_BJ item;
    std::vector<std::string> cells;
    RDataRecords_JSZT_BJ back;
  };
  const std::string name5(CalcStateKindName(5));
  const Case cases[] = {
      {{t1210, 5, 30, "138,139"}, {"12:10:00", name5, "30", "138,139"}, {t1210, 5, 30, "138,139"}},
      {{t1210, -1, 1, "138"}, {"12:10:00", "全部", "1", "138"}, {t1210, -1, 1, "138"}},
      {{t1210, 200, 240, ""}, {"12:10:00", "全部", "240", ""}, {t1210, -1, 240, ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlarmRowCells(c.item), c.cells) << c.cells[1];
    // The way back can differ from the start: kind 200 has no name of its own, shows as "全部" and
    // returns as -1.
    const RDataRecords_JSZT_BJ back = AlarmItemOfRow(c.cells);
    EXPECT_NEAR(back.time, c.back.time, 1e-9);
    EXPECT_EQ(back.kind, c.back.kind);
    EXPECT_EQ(back.minutes, c.back.minutes);
    EXPECT_EQ(back.text, c.back.text);
  }
  // Unreadable cells fall back one by one: the time to 0, the kind to -1 and the minutes to 0.
  const RDataRecords_JSZT_BJ odd = AlarmItemOfRow({"25:00", "不是项目", "abc", "1"});
  EXPECT_EQ(odd.time, 0);
  EXPECT_EQ(odd.kind, -1);
  EXPECT_EQ(odd.minutes, 0);
}

TEST_F(AlarmFrmsTest, ItemDialogDefaultsAndNumbersWithoutSemicolons) {
  TFrmJSZT_BJXM& dialog = GetFrmJSZT_BJXM();
  EXPECT_EQ(&dialog, &GetFrmJSZT_BJXM());
  EXPECT_EQ(dialog.Caption(), "报警项目");
  EXPECT_EQ(dialog.KindBox().Items().Count(), 1 + kCalcStateKindCount);
  EXPECT_EQ(dialog.KindBox().ItemIndex(), 0);
  EXPECT_EQ(dialog.MinutesEdit().Value(), 30);
  // The semicolon is dropped, not replaced, since it would split the item in the settings file;
  // the comma stays.
  dialog.NumbersEdit().SetText("138;139,140");
  EXPECT_EQ(dialog.NumbersEdit().Text(), "138139,140");
  // The kind is the entry's index less one, because the first entry stands for all kinds: 6 gives
  // 5, and 0 gives -1.
  dialog.KindBox().SetItemIndex(6);
  // The picker holds a full date, but the item must keep only the time of day, here 0.5 for noon.
  dialog.TimePicker().SetDateTime(conv::EncodeDate(2024, 6, 28) + 0.5);
  const RDataRecords_JSZT_BJ item = dialog.Item();
  EXPECT_EQ(item.kind, 5);
  EXPECT_NEAR(item.time, 0.5, 1e-9);
  EXPECT_EQ(item.minutes, 30);
  EXPECT_EQ(item.text, "138139,140");
  // Freeing must leave the accessor usable: the next call makes a new dialog.
  FreeAlarmForms();
  EXPECT_NE(&GetFrmJSZT_BJXM(), nullptr);
}

TEST_F(AlarmFrmsTest, ListDialogAddsDeletesSavesAndSwitches) {
  TFrmJSZT_BJ& frm = GetFrmJSZT_BJ();
  frm.Show();
  ASSERT_EQ(frm.List().ItemCount(), 2);
  EXPECT_EQ(frm.List().Item(0)->SubItems().back(), "138,139");
  EXPECT_EQ(frm.List().Item(1)->SubItems().front(), "全部");

  // The answer is queued before AddItem, which opens the item dialog and waits for its result. The
  // kind and the minutes are left at their defaults, -1 and 30.
  script_.AnswerForm([](TCustomForm& f) {
    auto& d = dynamic_cast<TFrmJSZT_BJXM&>(f);
    d.TimePicker().SetDateTime(10.0 / 24);
    d.NumbersEdit().SetText("150,151");
    d.SetModalResult(kMrOk);
  });
  frm.AddItem();
  ASSERT_EQ(frm.List().ItemCount(), 3);
  // Nothing is stored before "保  存".
  EXPECT_EQ(GetSysConfig().GetJSZT().GetItems().size(), 2u);

  // Row 1 is the 09:30 item. Answering No must keep both the row and its selection, as the second
  // call deletes without selecting again.
  frm.List().Item(1)->SetSelected(true);
  script_.AnswerBox(kIdNo);
  frm.DeleteSelected();
  EXPECT_EQ(frm.List().ItemCount(), 3);
  script_.AnswerBox(kIdYes);
  frm.DeleteSelected();
  ASSERT_EQ(frm.List().ItemCount(), 2);

  frm.SaveItems();
  // Dialogs and configuration are dropped so that what follows rests on the file and not on
  // objects in memory.
  FreeAlarmForms();
  FreeGlobalConfigs();
  TIniFile ini(dir_.Sub("QaStock.ini"));
  // The new item goes to the end, and the deleted 09:30 item is gone from between the two.
  EXPECT_EQ(ini.ReadString("QAJSZT", "Items", ""), "12:10:00,5,30,138,139;10:00:00,-1,30,150,151");

  TFrmJSZT_BJ& again = GetFrmJSZT_BJ();
  again.Show();
  // The settings hold no state entry here, so the alarm starts switched off.
  EXPECT_FALSE(again.StateBox().Checked());
  again.StateBox().SetChecked(true);
  again.StateClicked();
  EXPECT_TRUE(GetSysConfig().GetJSZT().GetState());
  EXPECT_NE(DataManager().GetTaskJSZTAlarm(), nullptr);
}

TEST_F(AlarmFrmsTest, TheAlarmReadsTheStateTimesOfTheFirstStateCache) {
  RegisterAlarmForms();
  RDataRecords_JSZT state{};
  state.kind = 5;
  state.value3 = 80000;   // the state time
  state.value5 = 123456;  // the state value
  DataManager().GetStockData_JSZT()->Update(std::span(&state, 1), true, 0);
  int32_t status = 0;
  // Registering the forms fills this hook; it finds the record by kind and hands out value3, not
  // value5.
  ASSERT_TRUE(GetStatusTaskHooks().state_of);
  EXPECT_TRUE(GetStatusTaskHooks().state_of(5, status));
  EXPECT_EQ(status, 80000);
  // No record of kind 6 was stored, so the hook reports failure.
  EXPECT_FALSE(GetStatusTaskHooks().state_of(6, status));
  EXPECT_FALSE(GetStatusTaskHooks().is_connected());  // no service thread
  UnregisterAlarmForms();
  EXPECT_FALSE(GetStatusTaskHooks().state_of);
}

}  // namespace
}  // namespace qa::app
