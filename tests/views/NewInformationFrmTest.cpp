// The compose window: the input checks, a record as queued (title cut to
// 41 characters, code 0 for a rumour without a stock), the status column
// through sending (a repeated text "重复", the server's "成功"), the import.
#include "views/NewInformationFrm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "quote/DataProcessing.h"
#include "quote/MessageManage.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/TempDir.h"
#include "views/StockMessageListEx.h"

namespace qa {
namespace {

// Fills in the compose window, queues messages, sends them and reads the outcome from the list's
// status column. This thread claims to be connected, so AddMessage and Send can run without a
// server, and the tests play the server's answer through ShowResult. The window is one global
// instance, so inputs, queue and rows carry over from step to step within a test, and the fixture
// frees it at the end.
class ConnectedThread : public TStockServiceThread {
 public:
  ConnectedThread() : TStockServiceThread(std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()) {}
  bool IsConnected() override { return true; }
};

class ComposeTest : public ::testing::Test {
 protected:
  // The hook answers each modal form with OK at once and counts it, so a refusal can be checked
  // without blocking the test. 600000 is the one stock added here, which makes 999999 an unknown
  // code.
  ComposeTest() {
    TCustomForm::SetModalHook([this](TCustomForm& f) {
      ++boxes;
      f.SetModalResult(kMrOk);
    });
    GetStockManager().AddStockByCode(600000, "浦发银行", 1);
  }
  // The hook captures this, so it has to go before the fixture does. Freeing the window here,
  // while loop and screen still exist, keeps its text and rows out of the next test.
  ~ComposeTest() override {
    TCustomForm::SetModalHook(nullptr);
    FreeNewInformationFrm();
    GetStockManager().ClearStocks();
  }
  // kind is an item index of the type box; -1 leaves no kind chosen.
  void Fill(const std::string& code, int kind, const std::string& content, const std::string& title = "t") {
    TNewInformationFrm& f = GetNewInformationFrm();
    f.StockCodeEdit().SetText(code);
    f.TypeBox().SetItemIndex(kind);
    f.ContentMemo().SetText(content);
    f.TitleEdit().SetText(title);
  }
  std::string Status(int row) { return GetNewInformationFrm().List().Item(row)->SubItems()[7]; }

  test::TempDir dir{true};
  // 10.0 / 24 is ten hours as a fraction of a day, so the clock stands at 10:00 on 2 January 2024.
  // It must be declared before scoped, which is built from it.
  FakeClock clock{*conv::YmdToDate(20240102) + 10.0 / 24};
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1024, 768};
  int boxes = 0;
};

TEST_F(ComposeTest, ChecksRefuseWithTheTextsOfTheWindow) {
  struct Case {
    const char* code;
    int kind;
    const char* content;
    std::string refusal;
  };
  // An empty refusal means the input is accepted. The first row lacks both kind and stock, and the
  // answer names the kind, so that check wins.
  const Case cases[] = {
      {"", -1, "x", "请选择信息类别！"},
      {"", 3, "x", "\"新闻\"类别的消息，其股票代码不可以为空!"},
      {"", 0, "x", ""},  // a rumour needs no stock
      {"600000", 3, "  ", "信息内容不可以为空，请输入信息内容！"},
      {"999999", 3, "x", "股票代码999999不存在，请输入正确的股票代码!"},
      {"600000", 5, "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::to_string(c.kind));
    Fill(c.code, c.kind, c.content);
    EXPECT_EQ(GetNewInformationFrm().CheckInput(), c.refusal);
  }
  EXPECT_EQ(GetNewInformationFrm().StockNameEdit().Text(), "浦发银行");
  // Without a connection nothing is queued.
  EXPECT_FALSE(GetNewInformationFrm().AddMessage());
  // CheckInput only returns its text: the six cases above raised no box, and the single one
  // counted comes from AddMessage.
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(GetNewInformationFrm().Queue().Count(), 0);
}

TEST_F(ComposeTest, QueuedMessagesShowTheirStatusThroughSending) {
  ConnectedThread thread;
  TNewInformationFrm& f = GetNewInformationFrm();
  f.SetServiceThread(&thread);
  Fill("", 0, "传闻内容", std::string(50, 'T'));
  ASSERT_TRUE(f.AddMessage());
  ASSERT_EQ(f.Queue().Count(), 1);
  EXPECT_EQ(f.Queue().Items(0).StockCode, 0);
  EXPECT_EQ(f.Queue().Items(0).Title, std::string(41, 'T'));
  EXPECT_EQ(f.Queue().Items(0).TitleLength, 41);
  EXPECT_EQ(f.StockCodeEdit().Text(), "");  // inputs cleared
  EXPECT_EQ(Status(0), "未发送");
  EXPECT_EQ(f.List().Item(0)->SubItems()[2], "传闻");
  ASSERT_TRUE(f.Send());
  // The first argument numbers messages from 1, so 1 is row 0 and 3 is row 2 below. The second is
  // the result: 0 shows success, 1 failure.
  f.ShowResult(1, 0);
  EXPECT_EQ(Status(0), "成功");

  // The same text again is a duplicate; the server's refusal shows too.
  Fill("", 0, "  传闻内容 ");
  // The blanks around the text do not make it a new message: after Send this row reads as a
  // duplicate.
  ASSERT_TRUE(f.AddMessage());
  Fill("600000", 3, "新闻内容");
  ASSERT_TRUE(f.AddMessage());
  f.TypeBox2().SetItemIndex(4);
  ASSERT_TRUE(f.ChangeKindAll());
  EXPECT_EQ(f.List().Item(0)->SubItems()[2], "传闻");  // sent rows keep theirs
  EXPECT_EQ(f.List().Item(2)->SubItems()[2], "公告");
  ASSERT_TRUE(f.Send());
  EXPECT_EQ(Status(1), "重复");
  // Sending alone does not settle a row; it keeps this status until the answer arrives through
  // ShowResult.
  EXPECT_EQ(Status(2), "未发送");
  f.ShowResult(3, 1);
  EXPECT_EQ(Status(2), "失败");
  EXPECT_EQ(f.Queue().Count(), 0);
}

TEST_F(ComposeTest, ImportNeedsADateTimeFirstLine) {
  TNewInformationFrm& f = GetNewInformationFrm();
  EXPECT_EQ(f.ImportFile(dir.Write("bad.txt", "yesterday\r\n[600000] 利好\r\n")), -1);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(f.List().ItemCount(), 0);
  // The result is the number of messages taken: the line without a bracketed code is skipped,
  // which leaves 1. A bad first line gives -1, one box and no rows.
  EXPECT_EQ(f.ImportFile(dir.Write("good.txt", "2024/01/02 09:30\r\n[600000] 利好\r\nno code\r\n")), 1);
  ASSERT_EQ(f.List().ItemCount(), 1);
  EXPECT_EQ(f.List().Item(0)->SubItems()[0], "600000");
  // The time comes from the file's first line, not from the clock, which stands at 10:00.
  EXPECT_EQ(f.List().Item(0)->SubItems()[5], "09:30:00");
  // Clearing drops the queued rows.
  f.ClearQueue();
  EXPECT_EQ(f.List().ItemCount(), 0);
}

}  // namespace
}  // namespace qa
