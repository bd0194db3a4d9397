// The send queue and its duplicate guard: same text for a stock is a
// duplicate (also past 250 characters, in outer blanks, multi-line), two
// texts are both sent, a new queue (a restart) forgets the guard; the
// import's first line; the upload body lengths in GBK.
#include "views/StockMessageListEx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "quote/DataProcessing.h"
#include "quote/MessageManage.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

std::unique_ptr<RDataRecord_STK_XX> Rec(int32_t id, int32_t code, std::string content) {
  auto r = std::make_unique<RDataRecord_STK_XX>();
  r->Id = id;
  r->StockCode = code;
  r->Content = std::move(content);
  return r;
}

std::string Wide(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "中";
  return s;
}

class SendQueueTest : public ::testing::Test {
 protected:
  std::string GuardPath() const { return dir.Sub("Data/StockMessage.dat"); }
  // Sends the texts for code 600000 through a new queue or `list`; returns
  // the ids reported as duplicates.
  std::vector<int32_t> Send(TStockMessageListEx& list, const std::vector<std::string>& texts) {
    std::vector<int32_t> dups;
    list.SetOnResult([&](TStockMessageListEx&, int32_t id, int result) {
      if (result == kSendResultDuplicate) dups.push_back(id);
    });
    for (const std::string& t : texts) list.Add(Rec(next_id++, 600000, t));
    list.SendAll(thread, 0);
    EXPECT_EQ(list.Count(), 0);
    return dups;
  }
  test::TempDir dir{true};
  MessageLoop loop;
  TStockServiceThread thread{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
  int32_t next_id = 1;
};

TEST_F(SendQueueTest, SameTextForAStockIsADuplicateUntilTheNextRun) {
  const std::string long_a = std::string(250, 'x') + "tail one";
  const std::string long_b = std::string(250, 'x') + "tail two";
  struct Case {
    const char* name;
    std::string first, second;
    bool duplicate;
  };
  const Case cases[] = {
      {"same", "利好消息", "利好消息", true},
      {"outer blanks", "利好消息", "  利好消息\r\n", true},
      {"after 250 characters", long_a, long_b, true},
      {"multi-line", "第一行\r\n第二行", "第一行\r\n第二行", true},
      {"different", "利好消息", "利空消息", false},
      {"250 wide characters", Wide(260), Wide(250) + "国", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStockMessageListEx list(GuardPath());
    EXPECT_TRUE(Send(list, {c.first}).empty());
    const std::vector<int32_t> dups = Send(list, {c.second});
    EXPECT_EQ(dups.size(), c.duplicate ? 1u : 0u);
  }
  // Two texts in one send are both sent; the guard then holds the second.
  {
    TStockMessageListEx list(GuardPath());
    EXPECT_TRUE(Send(list, {"甲", "乙"}).empty());
    EXPECT_TRUE(list.Guard().IsNewContent(600000, "甲"));
    EXPECT_FALSE(list.Guard().IsNewContent(600000, "乙"));
    EXPECT_TRUE(list.Guard().IsNewContent(600001, "乙"));
  }
  // A new queue (the next run) deletes the guard: sent again.
  TStockMessageListEx restarted(GuardPath());
  EXPECT_TRUE(Send(restarted, {"乙"}).empty());
  // The multi-line text keeps the file one line per key.
  TStockMessageListEx lines(GuardPath());
  EXPECT_TRUE(Send(lines, {"a\r\nb"}).empty());
  EXPECT_EQ(dir.Read("Data/StockMessage.dat").find("a\r\nb"), std::string::npos);
}

TEST_F(SendQueueTest, QueueFindsAndRemovesById) {
  TStockMessageListEx list(GuardPath());
  list.Add(Rec(5, 1, "a"));
  list.Add(Rec(7, 2, "b"));
  EXPECT_EQ(list.IndexOfId(7), 1);
  EXPECT_EQ(list.IndexOfId(6), -1);
  EXPECT_TRUE(list.RemoveId(5));
  EXPECT_FALSE(list.RemoveId(5));
  EXPECT_EQ(list.Items(0).Id, 7);
}

TEST(SendImportTest, FirstLineIsADateTimeInEitherForm) {
  const TDateTime day = *conv::YmdToDate(20240102);
  struct Case {
    const char* line;
    std::optional<TDateTime> when;
  };
  const Case cases[] = {{"2024-01-02 09:30:15", day + (9 * 3600 + 30 * 60 + 15) / 86400.0},
                        {"2024/01/02 09:30", day + (9 * 3600 + 30 * 60) / 86400.0},
                        {" 2024-01-02 09:30 ", day + (9 * 3600 + 30 * 60) / 86400.0},
                        {"2024-01/02 09:30", std::nullopt},
                        {"600000 news", std::nullopt},
                        {"2024-13-02 09:30", std::nullopt},
                        {"", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto got = ParseImportDateTime(c.line);
    ASSERT_EQ(got.has_value(), c.when.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.when, 1e-9);
    }
  }
  int32_t next = 10;
  std::vector<RDataRecord_STK_XX> out;
  EXPECT_FALSE(ImportMessageLines({"not a time", "[600000] x"}, next, day, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ImportMessageLines({"2024-01-02 09:30", "[600000] 利好", "no code line", "[000001]"}, next, day, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].Id, 10);
  EXPECT_EQ(out[0].StockCode, 600000);
  EXPECT_EQ(out[0].Kind, 2);
  EXPECT_EQ(out[0].Content, "[600000] 利好");
  EXPECT_EQ(out[1].StockCode, 1);
  EXPECT_EQ(next, 12);
}

TEST(SendUploadTest, BodyIsThirtyTwoBytesAndTheGbkTexts) {
  TMessageUpload up;
  up.Title = "标题";
  up.Content = "内容ab";
  up.Source = "s";
  const std::string body = TStockServiceThread::EncodeMessageUpload(up);
  EXPECT_EQ(body.size(), 32u + 4 + 6 + 1);
  EXPECT_EQ(Utf8Left("一二三四五", 2), "一二");
  EXPECT_EQ(Utf8Left(std::string(50, 'a'), kMessageTitleChars).size(), 41u);
}

}  // namespace
}  // namespace qa
