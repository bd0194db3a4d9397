// The room test server checked on its own, against the golden bytes, so
// that the client's tests rest on a peer that is right by itself.
#include "tests/support/KuoRoomServer.h"

#include <gtest/gtest.h>

#include "platform/Net.h"
#include "tests/support/KuoRoomGolden.h"

namespace qa::test {
namespace {

TEST(CardroomRoomServerTest, TheEncoderMatchesTheGoldenBytes) {
  EXPECT_EQ(KuoRoomServer::Encode('!', '7', KuoRoomServer::Int(4)), GoldenTableFree4());
  EXPECT_EQ(KuoRoomServer::Encode('%', 'r', KuoRoomServer::Text("你好")), GoldenChatNiHao());
  EXPECT_EQ(KuoRoomServer::Encode('!', 20, ""), GoldenHeartbeat());
  TKuoRoomUser u;
  u.user = "abc";
  EXPECT_EQ(KuoRoomServer::UserRecord(u).size(), 132u);
  EXPECT_EQ(KuoRoomServer::UserRecord(u).substr(4, 4), std::string("abc\0", 4));
}

TEST(CardroomRoomServerTest, TheDecoderTakesGoldenClientFramesThroughFaults) {
  KuoRoomServer server;
  server.SetAddend(kGoldenRoomAddend);
  server.SetAutoAnswer(false);
  ASSERT_TRUE(server.Start());
  TcpClient c;
  std::string error;
  ASSERT_TRUE(c.Connect("127.0.0.1", server.Port(), 5000, &error)) << error;
  std::string bad = GoldenSeatRequest();
  bad.back() = 1;
  const std::string record = GoldenPlayerRecordAbc();
  // A record split in two writes, garbage, a bad sum, then two frames in one write.
  const std::vector<std::string> writes = {record.substr(0, 9), record.substr(9), "zz" + bad,
                                           GoldenSeatRequest() + GoldenHeartbeat()};
  for (const std::string& w : writes) {
    ASSERT_TRUE(c.SendAll(w.data(), w.size(), 2000, &error));
  }
  ASSERT_TRUE(server.WaitFor([&] { return server.Frames().size() == 3; }));
  EXPECT_EQ(server.GoodRecords(), 1);
  EXPECT_EQ(server.ClientUser(), "abc");
  EXPECT_EQ(server.ClientNick(), "");
  EXPECT_EQ(server.BadSums(), 1);
  EXPECT_EQ(server.Frames()[1].subtype, '1');
  EXPECT_EQ(server.Frames()[2].subtype, 20);

  // The same record under another addend is refused.
  server.SetAddend(kGoldenRoomAddend + 1);
  ASSERT_TRUE(c.SendAll(record.data(), record.size(), 2000, &error));
  ASSERT_TRUE(server.WaitFor([&] { return server.BadRecords() == 1; }));
  server.Stop();
}

}  // namespace
}  // namespace qa::test
