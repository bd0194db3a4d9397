// The information list window and the information window: categories per
// kind, the tree filled from the day store (newest on top, no doubles, the
// first message selected), the pane's entries and the copy texts, the
// view hook, and the day-list request end to end (the window fills and
// opens after the delivery has returned).
#include "views/StockMessageFrm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Sinks.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "views/BaseView.h"
#include "views/StockMessageManageFrm.h"
#include "views/TextListView.h"

namespace qa {
namespace {

// Times count in days, so the hours are added as a fraction: 9.5 gives 09:30 and 10.25 gives
// 10:15. ymd must be a real date, as the optional result is dereferenced without a check. The
// content is built from the id, so an expected text such as 内容2 tells which record was shown.
RDataRecord_STK_XX Msg(int32_t id, int32_t kind, int32_t ymd, double hours, std::string title) {
  RDataRecord_STK_XX r;
  r.Id = id;
  r.Kind = kind;
  r.DateTime = *conv::YmdToDate(ymd) + hours / 24;
  r.Title = std::move(title);
  r.Content = "内容" + std::to_string(id);
  r.Source = "来源";
  return r;
}

// The store takes ownership through a unique_ptr, so it is handed a copy of the record and the
// caller keeps its own.
void AddDay(int channel, const RDataRecord_STK_XX& r) {
  (void)GetDayMessages(channel).AddMessage(std::make_unique<RDataRecord_STK_XX>(r));
}

// Lists the direct children only, from top to bottom, so a comparison checks their order as well
// as their texts.
std::vector<std::string> Children(const TTreeNode* node) {
  std::vector<std::string> out;
  for (int i = 0; i < node->Count(); ++i) out.push_back(node->Item(i)->Text());
  return out;
}

// Each entry starts with its alignment number, so one comparison covers both: the title and source
// lines carry 1, the content 0.
std::vector<std::string> PaneTexts(TTextListView& pane) {
  std::vector<std::string> out;
  for (int i = 0; i < pane.Items().Count(); ++i) {
    const TTextListItem& it = pane.Items().Items(i);
    out.push_back(std::to_string(it.TextAlign) + " " + it.Text);
  }
  return out;
}

// The modal hook is static and the tests' hooks capture local variables by reference. It is
// cleared after each test so that a later window cannot call into a finished one; the day stores
// are shared too and are emptied with it.
class StockMessageWindowsTest : public ::testing::Test {
 protected:
  ~StockMessageWindowsTest() override {
    TCustomForm::SetModalHook(nullptr);
    ClearMessageStores();
  }
  MessageLoop loop;
  TScreen screen{1024, 768};
};

TEST_F(StockMessageWindowsTest, KindsGiveTheirCategoriesUnderAll) {
  TStockMessageManageFrm form;
  EXPECT_EQ(form.Caption(), "信息列表");
  struct Case {
    int kind;
    std::vector<std::string> categories;
  };
  const Case cases[] = {{1, {"操作提示"}},
                        {0, {"传闻", "实时解盘", "各股股评", "新闻", "公告"}},
                        {7, {"传闻", "实时解盘", "各股股评", "新闻", "公告"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    form.SetMessageKind(c.kind);
    const TTreeNode* root = form.Tree().Items().GetFirstNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text(), "全部");
    // The same form changes its kind three times. A second top node would mean that the earlier
    // tree was left in place.
    EXPECT_EQ(root->GetNextSibling(), nullptr);
    EXPECT_EQ(Children(root), c.categories);
    // Only kind 1 has its own store. Kind 7 uses store 0, just as it gets the categories of kind
    // 0.
    EXPECT_EQ(&form.Store(), &GetDayMessages(c.kind == 1 ? 1 : 0));
  }
}

TEST_F(StockMessageWindowsTest, FillPutsNewestOnTopOnceAndSelectsTheFirstMessage) {
  AddDay(0, Msg(1, 3, 20240102, 9.5, "新闻一"));
  AddDay(0, Msg(2, 3, 20240102, 10, "新闻二"));
  AddDay(0, Msg(4, 4, 20240102, 10.25, "公告一"));
  // No category has index 9, so this record must appear nowhere in the tree.
  AddDay(0, Msg(5, 9, 20240102, 10.5, "unknown kind"));
  TStockMessageManageFrm form;
  form.SetMessageKind(0);
  form.Fill(true);
  form.Fill(false);  // a second reply adds nothing twice
  const TTreeNode* root = form.Tree().Items().GetFirstNode();
  // A record's kind is the index of its category under the root: kind 3 goes to Item(3) and kind 4
  // to Item(4).
  EXPECT_EQ(Children(root->Item(3)), (std::vector<std::string>{"新闻二", "新闻一"}));
  EXPECT_EQ(Children(root->Item(4)), (std::vector<std::string>{"公告一"}));
  // The first category is empty, so the selection checked below has to pass over it to reach the
  // first message.
  EXPECT_EQ(root->Item(0)->Count(), 0);
  EXPECT_EQ(root->Item(3)->Item(0)->ImageIndex(), 2);
  EXPECT_EQ(root->Item(3)->Item(0)->SelectedIndex(), 3);
  EXPECT_TRUE(root->Item(4)->Expanded());  // the last record's category

  // The first message of the first category with messages.
  ASSERT_NE(form.Tree().Selected(), nullptr);
  EXPECT_EQ(form.Tree().Selected()->Text(), "新闻二");
  EXPECT_EQ(PaneTexts(form.TextPane()), (std::vector<std::string>{"1 新闻二", "1 10:00  来源", "0 内容2"}));
  EXPECT_EQ(form.CopyText(), "新闻二\r\n10:00  来源\r\n内容2\r\n");

  // Choosing another message shows it; "复制" copies it.
  form.Tree().SetSelected(root->Item(4)->Item(0));
  EXPECT_EQ(form.CopyText(), "公告一\r\n10:15  来源\r\n内容4\r\n");
  form.CopyButton().Press();
  EXPECT_EQ(Clipboard().GetText(), "公告一\r\n10:15  来源\r\n内容4\r\n");
}

TEST_F(StockMessageWindowsTest, InformationWindowListsEveryRecordAndCopies) {
  TStockMessageFrm form;
  EXPECT_EQ(form.Caption(), "信息");
  // The records fall on different days, and this window writes the full date before the time,
  // where the list window shows the time alone.
  const std::vector<RDataRecord_STK_XX> records = {Msg(1, 3, 20240102, 9.5, "甲"), Msg(2, 4, 20240103, 14, "乙")};
  form.Fill(records);
  EXPECT_EQ(PaneTexts(form.TextPane()),
            (std::vector<std::string>{"1 甲", "1 2024年01月02日 09:30  来源", "0 内容1", "1 乙",
                                      "1 2024年01月03日 14:00  来源", "0 内容2"}));
  // Each record ends with an additional empty line, the last one included.
  EXPECT_EQ(form.CopyText(),
            "甲\r\n2024年01月02日 09:30  来源\r\n内容1\r\n\r\n乙\r\n2024年01月03日 14:00  来源\r\n内容2\r\n\r\n");
  form.CopyButton().Press();
  EXPECT_EQ(Clipboard().GetText(), form.CopyText());
}

TEST_F(StockMessageWindowsTest, ViewHookShowsTheWindowModalAndEscapeClosesIt) {
  TForm main{&screen};
  main.SetBounds(0, 0, 800, 600);
  RegisterStockMessageWindow();
  std::vector<std::string> seen;
  TCustomForm::SetModalHook([&](TCustomForm& f) {
    auto* w = dynamic_cast<TStockMessageFrm*>(&f);
    // A failed ASSERT leaves only this lambda, not the test. seen then stays empty, and the size
    // check after the call reports it.
    ASSERT_NE(w, nullptr);
    seen.push_back(w->CopyText());
    EXPECT_TRUE(screen.PressKey(kVkEscape));
  });
  const std::vector<RDataRecord_STK_XX> records = {Msg(1, 3, 20240102, 9.5, "甲")};
  TBaseView view(&main);
  view.ShowStockMessage(records);
  EXPECT_FALSE(view.MessageWindowOpen());
  // Escape hides the window but does not destroy it, so its result and owner can still be read
  // until it is unregistered.
  ASSERT_NE(StockMessageWindowIfAny(), nullptr);
  EXPECT_EQ(StockMessageWindowIfAny()->ModalResult(), kMrCancel);
  EXPECT_FALSE(StockMessageWindowIfAny()->Visible());
  EXPECT_EQ(StockMessageWindowIfAny()->Owner(), &main);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "甲\r\n2024年01月02日 09:30  来源\r\n内容1\r\n\r\n");
  UnregisterStockMessageWindow();
  EXPECT_EQ(StockMessageWindowIfAny(), nullptr);
}

// The day-list reply arrives inside the service thread's delivery: the
// window fills and opens only once the loop runs again.
TEST_F(StockMessageWindowsTest, ReplyFillsAndOpensTheWindowAfterTheDelivery) {
  AddDay(0, Msg(12, 0, 20240102, 9.5, "传闻"));
  AddDay(1, Msg(21, 0, 20240102, 9.5, "提示"));
  TStockServiceThread thread{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
  // The kind is also the channel of the store here: the kind 0 window reads the message added to
  // channel 0, and the kind 1 window the one in channel 1.
  for (const auto& [kind, first] : {std::pair{0, "传闻"}, std::pair{1, "提示"}}) {
    SCOPED_TRACE(kind);
    TStockMessageManageFrm form;
    form.SetMessageKind(kind);
    std::vector<std::string> shown;
    TCustomForm::SetModalHook([&](TCustomForm& f) {
      const TTreeNode* sel = form.Tree().Selected();
      shown.push_back(sel != nullptr ? sel->Text() : "");
      // The hook ends the modal state itself, so the call that opens the window can return.
      f.SetModalResult(kMrCancel);
    });
    EXPECT_TRUE(form.RequestMessages(thread));
    EXPECT_FALSE(form.RequestMessages(thread));  // once until the reply came
    TStockProtocol_SJCL_GPXX& list = thread.DataProtocols().GPXX();
    ASSERT_TRUE(static_cast<bool>(list.OnList));
    // No server takes part: the handler that the request installed is called directly, as the
    // delivery would call it. The window must still be closed when it returns, and opens in
    // ProcessMessages.
    list.OnList(list, true);
    EXPECT_TRUE(shown.empty());
    loop.ProcessMessages();
    EXPECT_EQ(shown, std::vector<std::string>{first});
    // With the reply handled, the mark that refused the second request is cleared.
    EXPECT_FALSE(form.Requesting());
  }
}

}  // namespace
}  // namespace qa
