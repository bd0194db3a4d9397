// One running copy per folder: the lock file and the close-request socket.
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

int Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST(SingleInstanceTest, TheLockIsHeldWhileItsOwnerLives) {
  test::TempDir dir;
  const std::string path = dir.Sub("QA_STOCKCLIENT_EXE");
  {
    TSingleInstanceLock first(path);
    ASSERT_TRUE(first.Owned()) << first.Error();
    EXPECT_EQ(Mode(path), 0600);
    TSingleInstanceLock second(path);
    EXPECT_FALSE(second.Owned());
    EXPECT_EQ(second.Error(), "");  // held by another, not a failure
  }
  TSingleInstanceLock again(path);
  EXPECT_TRUE(again.Owned());

  TSingleInstanceLock nowhere(dir.Sub("missing/QA_STOCKCLIENT_EXE"));
  EXPECT_FALSE(nowhere.Owned());
  EXPECT_NE(nowhere.Error(), "");
}

TEST(SingleInstanceTest, CloseRequestsReachTheOwnerThroughAPrivateSocket) {
  test::TempDir dir;
  const std::string path = dir.Sub("QA_STOCKCLIENT_EXE.sock");
  std::atomic<int> requests{0};
  EXPECT_FALSE(SendCloseRequest(path));  // nobody listens
  {
    TCloseRequestEndpoint endpoint;
    ASSERT_TRUE(endpoint.Listen(path, [&] { ++requests; })) << endpoint.Error();
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_TRUE(SendCloseRequest(path));
    EXPECT_TRUE(SendCloseRequest(path));
    EXPECT_EQ(requests.load(), 2);
    EXPECT_EQ(endpoint.RefusedPeers(), 0);
  }
  EXPECT_FALSE(FileExists(path));
  EXPECT_FALSE(SendCloseRequest(path));
  EXPECT_EQ(requests.load(), 2);

  // A folder too deep for a socket address: no endpoint, a reason.
  TCloseRequestEndpoint deep;
  EXPECT_FALSE(deep.Listen(dir.Sub(std::string(120, 'd') + "/x.sock"), [] {}));
  EXPECT_NE(deep.Error(), "");
}

}  // namespace
}  // namespace qa
