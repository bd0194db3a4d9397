// The my-stock and user-block dialogs over a fake block store.
#include "app/MyStockFrms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MyStocks.h"
#include "app/UserBlocks.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Keeps the entries as the plate would and counts the saves.
class FakeBlockStore final : public TUserBlockStore {
 public:
  TStockKindInfos entries;
  int saves = 0;
  bool fail = false;
  TStockKindInfos Entries() const override { return entries; }
  // A refused replace returns before entries or saves is touched, so the earlier content stays as
  // it was.
  bool ReplaceEntries(const TStockKindInfos& e) override {
    if (fail) return false;
    entries = e;
    ++saves;
    return true;
  }
  // A block has no record of its own here: it exists through the entries whose first level carries
  // its name, so erasing those removes it. The save is counted even when nothing matched.
  bool DeleteBlock(std::string_view name) override {
    std::erase_if(entries, [&](const TStockKindInfo& e) { return e.levels[0] == name; });
    ++saves;
    return true;
  }
  // Codes are appended as they come, with no check for ones already in the block, so a repeated
  // code would show up twice in Pairs().
  bool AddCodes(std::string_view name, std::span<const std::string> codes) override {
    for (const std::string& c : codes) entries.push_back(Entry(std::string(name), c));
    ++saves;
    return true;
  }
  // Block and code must both match, so the same code filed under another block stays.
  bool RemoveCodes(std::string_view name, std::span<const std::string> codes) override {
    std::erase_if(entries, [&](const TStockKindInfo& e) {
      return e.levels[0] == name && std::find(codes.begin(), codes.end(), e.code) != codes.end();
    });
    ++saves;
    return true;
  }
  // Fills the first level and the code and leaves the other fields at their defaults.
  static TStockKindInfo Entry(std::string name, std::string code) {
    TStockKindInfo e;
    e.levels[0] = std::move(name);
    e.code = std::move(code);
    return e;
  }
  // "block:code" of every entry, in entry order.
  std::vector<std::string> Pairs() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.levels[0] + ":" + e.code);
    return out;
  }
};

// The members are built before the constructor body and destroyed after the destructor body, so
// store_ is alive for the whole time its address is registered as the global block store.
class MyStockFrmsTest : public test::GuiTest {
 protected:
  MyStockFrmsTest() {
    GetStockManager().ClearStocks();
    // Gives the indexes the tests rely on: stocks_[0] is 000001, stocks_[1] is 000002 and
    // stocks_[2] is 600000.
    for (int code : {1, 2, 600000}) stocks_.push_back(GetStockManager().AddStockByCode(code, "股" + std::to_string(code), 0));
    SetUserBlockStore(&store_);
  }
  ~MyStockFrmsTest() override {
    // The global pointer to store_ is withdrawn first, because store_ goes away right after this
    // body.
    SetUserBlockStore(nullptr);
    // The my-stock list holds plain TStock pointers, so it is emptied before the manager clears
    // the stocks behind them.
    MyStocks().clear();
    TFrmPLCZ::Free();
    GetStockManager().ClearStocks();
  }
  // Picks stock i in the left list ("全部股票") and presses "添加".
  static void AddStock(TStockPickFrm& form, int i) {
    // Index i counts lines of the full stock list, so the form has to be in mode 1. The mode is
    // set only when it differs, which spares a needless switch on repeated calls.
    if (form.rgKind().ItemIndex() != 1) form.SetMode(1);
    form.yAllStockList().SetItemIndex(i);
    form.AddSelected();
  }
  test::TempDir dir_{true};
  FakeBlockStore store_;
  std::vector<TStock*> stocks_;
};

// Traces the right list through the edits: it starts as {600000}, becomes {600000, 000001} by
// picking, gets 000002 from the search and ends as {000002, 600000, 000001} after the moves.
TEST_F(MyStockFrmsTest, MyStockDialogKeepsOneLinePerCodeAndWritesTheShownOrder) {
  MyStocks() = {stocks_[2]};
  TSetMyStockFrm form(&screen_);
  form.Show();
  ASSERT_EQ(form.yMyStockList().Items().Count(), 1);
  EXPECT_EQ(form.yMyStockList().Items()[0], "600000  股600000");
  AddStock(form, 0);
  AddStock(form, 0);  // already there: nothing
  AddStock(form, 2);  // already there: nothing
  EXPECT_EQ(form.RightStocks(), (std::vector<TStock*>{stocks_[2], stocks_[0]}));
  // The typed search lists stocks only and selects the first line.
  form.SetMode(0);
  // Typing alone has to select a line, because AddSelected below runs without a SetItemIndex.
  form.yStock().SetText("000002");
  ASSERT_GE(form.yAllStockList().Items().Count(), 1);
  EXPECT_EQ(form.yAllStockList().ItemIndex(), 0);
  form.AddSelected();
  form.yMyStockList().SetItemIndex(2);
  form.MoveSelected(-1);
  form.MoveSelected(-1);
  form.MoveSelected(-1);  // at the top: nothing
  EXPECT_EQ(form.yMyStockList().ItemIndex(), 0);
  form.OkClicked();
  EXPECT_EQ(form.ModalResult(), kMrOk);
  // The file has one code per line in the order of the right list, with CRLF after the last line
  // too.
  EXPECT_EQ(dir_.Read("MyStock.dat"), "000002\r\n600000\r\n000001\r\n");
  EXPECT_EQ(MyStocks(), (std::vector<TStock*>{stocks_[1], stocks_[2], stocks_[0]}));
}

TEST_F(MyStockFrmsTest, MyStockWriteFailureIsShownAndLosesNothing) {
  MyStocks() = {stocks_[0]};
  // Saving once puts a real file in place, which the DeleteFileAt below needs in order to succeed.
  ASSERT_TRUE(SaveMyStocks(MyStocks()));
  TSetMyStockFrm form(&screen_);
  form.Show();
  AddStock(form, 1);
  // The file's place is taken by a folder: the write fails.
  ASSERT_TRUE(DeleteFileAt(dir_.Sub("MyStock.dat")));
  ASSERT_TRUE(ForceDirectories(dir_.Sub("MyStock.dat")));
  DialogScript script;
  // The answer is queued beforehand, because the box opens and closes inside OkClicked.
  script.AnswerBox(kIdOk);
  form.OkClicked();
  EXPECT_EQ(script.Log().size(), 1u);
  // The dialog does not end with OK and the global list keeps its single stock, while the right
  // list still holds both, so the user's edit is not lost.
  EXPECT_NE(form.ModalResult(), kMrOk);
  EXPECT_EQ(MyStocks(), (std::vector<TStock*>{stocks_[0]}));
  EXPECT_EQ(form.RightStocks().size(), 2u);
}

TEST_F(MyStockFrmsTest, BlockEditorEdgeCases) {
  // The entries of A and B are interleaved on purpose, and 999999 was never added to the stock
  // manager, so it has a code but no stock.
  store_.entries = {FakeBlockStore::Entry("A", "000001"), FakeBlockStore::Entry("B", "000002"),
                    FakeBlockStore::Entry("A", "600000"), FakeBlockStore::Entry("A", "999999")};
  DialogScript script;
  TMyStockKindFrm form(&store_, &screen_);
  form.Show();
  ASSERT_EQ(form.yMyStockKind().Items().Count(), 2);
  EXPECT_EQ(form.ChosenBlock(), "A");
  // An entry naming no stock is not shown but stays.
  EXPECT_EQ(form.RightStocks(), (std::vector<TStock*>{stocks_[0], stocks_[2]}));
  // Up/down reorder only what is shown.
  form.yMyStockList().SetItemIndex(1);
  form.MoveSelected(-1);
  EXPECT_EQ(form.RightStocks(), (std::vector<TStock*>{stocks_[2], stocks_[0]}));
  // A new block left empty is not stored.
  script.AnswerForm([](TCustomForm& f) {
    // The cast is to a reference, so it throws if some other form opens here.
    auto& ask = dynamic_cast<TAddStockKindFrm&>(f);
    ask.yStockKindName().SetText("C");
    ask.OkClicked();
  });
  // Opens the name dialog and runs the handler queued above before it returns, so the result can
  // be checked at once.
  form.AddKindClicked();
  EXPECT_EQ(form.ChosenBlock(), "C");
  EXPECT_EQ(form.yMyStockList().Items().Count(), 0);
  // Renaming A to B merges them under B.
  form.ChooseBlock("A");
  script.AnswerForm([](TCustomForm& f) {
    auto& ask = dynamic_cast<TModifyKindNameFrm&>(f);
    EXPECT_EQ(ask.yOldStockKindName().Text(), "A");
    ask.yNewStockKindName().SetText("B");
    ask.OkClicked();
  });
  form.ModifyKindClicked();
  EXPECT_EQ(form.ChosenBlock(), "B");
  // A brings 000001 and 600000 and B has 000002, which makes three lines. 999999 has moved to B as
  // well but stays hidden.
  EXPECT_EQ(form.yMyStockList().Items().Count(), 3);
  form.OkClicked();
  EXPECT_EQ(form.ModalResult(), kMrOk);
  // The stored entries are expected as 000001, 000002, 600000, 999999, even though 600000 had been
  // moved above 000001 while both were in A.
  EXPECT_EQ(store_.Pairs(), (std::vector<std::string>{"B:000001", "B:000002", "B:600000", "B:999999"}));
  // A has no entries left after the rename and C never had one, so B is the one name that can be
  // derived from the store.
  EXPECT_EQ(UserBlockNames(store_.entries), (std::vector<std::string>{"B"}));
}

// In the two name dialogs Enter presses "确定" (with the name typed, focus
// still in the edit) and Esc "取消".
TEST_F(MyStockFrmsTest, NameDialogsTakeEnterAsOkAndEscAsCancel) {
  struct Case {
    uint16_t key;
    bool rename;
    // The block chosen in the editor afterwards: the new name after Enter, and still "A" after
    // Esc.
    const char* chosen;
  } cases[] = {{kVkReturn, false, "C"}, {kVkEscape, false, "A"}, {kVkReturn, true, "D"}, {kVkEscape, true, "A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rename ? "修改板块名称 " : "添加自定义板块 ") + (c.key == kVkReturn ? "Enter" : "Esc"));
    store_.entries = {FakeBlockStore::Entry("A", "000001")};
    DialogScript script;
    TMyStockKindFrm form(&store_, &screen_);
    form.Show();
    script.AnswerForm([&](TCustomForm& f) {
      EXPECT_EQ(f.Caption(), c.rename ? "修改板块名称" : "添加自定义板块");
      TEdit& name = c.rename ? dynamic_cast<TModifyKindNameFrm&>(f).yNewStockKindName()
                             : dynamic_cast<TAddStockKindFrm&>(f).yStockKindName();
      // The focus is checked before the key is sent, since the case to prove is a key pressed
      // while the edit has it.
      EXPECT_TRUE(name.Focused());
      name.SetText(c.rename ? "D" : "C");
      // The key goes through the screen instead of calling OkClicked, so the dialog's own handling
      // of Enter and Esc is what closes it.
      EXPECT_TRUE(screen_.PressKey(c.key));
    });
    if (c.rename) {
      form.ModifyKindClicked();
    } else {
      form.AddKindClicked();
    }
    // One logged dialog means the name form opened and no message box followed it.
    EXPECT_EQ(script.Log().size(), 1u);
    EXPECT_EQ(form.ChosenBlock(), c.chosen);
  }
}

TEST_F(MyStockFrmsTest, BlockEditorAddsRemovesDeletesAndRefusesEmptyNames) {
  store_.entries = {FakeBlockStore::Entry("A", "000001"), FakeBlockStore::Entry("B", "000002")};
  DialogScript script;
  TMyStockKindFrm form(&store_, &screen_);
  form.Show();
  AddStock(form, 2);
  form.yMyStockList().SetItemIndex(0);
  form.DeleteSelected();
  // An empty name is refused with its box; the dialog stays open.
  TAddStockKindFrm ask(&screen_);
  script.AnswerBox(kIdOk);
  ask.OkClicked();
  // The result is still kMrNone after the refusal, so nothing has ended the dialog.
  EXPECT_EQ(ask.ModalResult(), kMrNone);
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(script.Log()[0].text, "请输入股票板块名称！");
  // "删除板块" on Yes: B (last) goes and A, now last, is chosen.
  form.ChooseBlock("B");
  script.AnswerBox(kIdYes);
  form.DeleteKindClicked();
  EXPECT_EQ(script.Log().back().text, "你确实要删除“B”板块吗？");
  EXPECT_EQ(form.ChosenBlock(), "A");
  EXPECT_EQ(store_.saves, 0);  // nothing before OK
  form.OkClicked();
  // OK writes all the edits together: 000001 is gone from A, 600000 is in it and B has
  // disappeared.
  EXPECT_EQ(store_.Pairs(), (std::vector<std::string>{"A:600000"}));
  // With no block the block controls are off.
  store_.entries.clear();
  TMyStockKindFrm empty(&store_, &screen_);
  empty.Show();
  EXPECT_FALSE(empty.yMyStockList().Enabled());
  EXPECT_FALSE(empty.DeleteKindButton().Enabled());
  // Adding a block stays possible, since it is the way out of an empty store.
  EXPECT_TRUE(empty.AddKindButton().Enabled());
}

TEST_F(MyStockFrmsTest, BlockChooserDeletesAtOnceAndAnswersTheDoubleClickedName) {
  store_.entries = {FakeBlockStore::Entry("A", "000001"), FakeBlockStore::Entry("B", "000002"),
                    FakeBlockStore::Entry("C", "600000")};
  DialogScript script;
  TAddStockToMyKindFrm chooser(&store_, &screen_);
  chooser.Show();
  ASSERT_EQ(chooser.yMyStockKind().Items().Count(), 3);
  // With two lines selected the question speaks of "these blocks" and names none, unlike the
  // editor's question about a single block.
  chooser.yMyStockKind().SetSelected(0, true);
  chooser.yMyStockKind().SetSelected(1, true);
  script.AnswerBox(kIdYes);
  chooser.DeleteKindClicked();
  EXPECT_EQ(script.Log().back().text, "你确实要删除这些板块吗？");
  // Gone from the store although the dialog is then cancelled.
  chooser.Close();
  EXPECT_EQ(store_.Pairs(), (std::vector<std::string>{"C:600000"}));
  ASSERT_EQ(chooser.yMyStockKind().Items().Count(), 1);
  // The remaining line is selected after the deletion, which gives the double click below a name
  // to answer with.
  EXPECT_EQ(chooser.yMyStockKind().ItemIndex(), 0);
  chooser.ListDblClick();
  EXPECT_EQ(chooser.Result(), "C");
  EXPECT_EQ(chooser.ModalResult(), kMrOk);
}

TEST_F(MyStockFrmsTest, BatchDialogRemovesTickedCodesFromTheShownList) {
  MyStocks() = {stocks_[0], stocks_[1], stocks_[2]};
  DialogScript script;
  TFrmPLCZ& form = TFrmPLCZ::Instance();
  EXPECT_EQ(&TFrmPLCZ::Instance(), &form);
  // Four codes go in, but "nothing" names no stock and is dropped, so the caption counts 3 and row
  // 1 is 000002.
  form.SetStocks({"000001", "nothing", "000002", "600000"}, TFrmPLCZ::kKindMyStocks);
  EXPECT_EQ(form.Caption(), "批量操作本屏股票[3只]");
  // Nothing ticked: the hint box, nothing removed.
  script.AnswerBox(kIdOk);
  form.DeleteClicked();
  EXPECT_EQ(script.Log().back().text, "请选择要删除的股票！");
  form.CheckAll(1);
  // After these two calls no row is ticked, so the tick set next is the only one. A leftover tick
  // would make 000001 or 600000 vanish from the result.
  form.CheckAll(-1);
  form.lvStock().Item(1)->SetChecked(true);
  std::vector<std::string> shown;
  // The callback writes to a local of this test and has to be set before DeleteClicked, which
  // reports the remaining codes through it.
  form.SetOnListReplaced([&](const std::vector<std::string>& codes) { shown = codes; });
  // A successful removal shows a box as well, so an answer is needed here too.
  script.AnswerBox(kIdOk);
  form.DeleteClicked();
  EXPECT_EQ(form.ModalResult(), kMrOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"000001", "600000"}));
  EXPECT_EQ(MyStocks(), (std::vector<TStock*>{stocks_[0], stocks_[2]}));
  EXPECT_EQ(dir_.Read("MyStock.dat"), "000001\r\n600000\r\n");
  // Freeing the single instance also drops the callback that refers to shown, so the second half
  // starts with a fresh form.
  TFrmPLCZ::Free();
  // Existing() only looks and does not create, so it can show that the instance is gone.
  EXPECT_EQ(TFrmPLCZ::Existing(), nullptr);
  // Kind 2: out of the shown block.
  store_.entries = {FakeBlockStore::Entry("A", "000001"), FakeBlockStore::Entry("A", "000002")};
  TFrmPLCZ& blocks = TFrmPLCZ::Instance();
  // The form is handed no store. It works on the one the fixture registered with
  // SetUserBlockStore, in the block named by the last argument.
  blocks.SetStocks({"000001", "000002"}, TFrmPLCZ::kKindUserBlock, "A");
  blocks.lvStock().Item(0)->SetChecked(true);
  script.AnswerBox(kIdOk);
  blocks.DeleteClicked();
  EXPECT_EQ(store_.Pairs(), (std::vector<std::string>{"A:000002"}));
}

}  // namespace
}  // namespace qa::app
