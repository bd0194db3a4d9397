// The program's end while stock-pool requests wait on a silent web server:
// StopPoolRequests cuts the transfers short and joins the threads long
// before the read time-out, no outcome reaches a window afterwards, and the
// HTTP pool refuses every later request. The abort is for the whole
// process, so this test runs in a program of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Loop.h"
#include "results/PoolRequest.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebApiTestPeer.h"
#include "web/HttpPool.h"
#include "web/PoolApi.h"
#include "web/WebConfig.h"

namespace qa::results {
namespace {

TEST(PoolRequestExitTest, StopAbortsWaitingTransfersAndLaterRequestsFail) {
  qa::test::TempDir dir(true);
  MessageLoop loop;
  qa::test::WebApiTestPeer peer;
  ASSERT_TRUE(peer.Start());
  peer.SetFault("/RegionStock/Base", qa::test::WebFaultSpec(qa::test::WebFault::kSilence));
  web::TWebConfig c;
  c.pool_host = peer.BaseUrl();
  c.pool_port = 0;
  c.password_key = peer.Fixture().key;
  web::SetWebConfig(c);
  web::SetWebToken(peer.Fixture().token);
  // Time-outs far beyond the test's limit: only the abort ends the waits.
  web::TQaHttpPoolOptions options;
  options.connect_timeout_ms = 600000;
  options.read_timeout_ms = 600000;
  web::SetHttpPoolOptions(options);

  int delivered = 0;
  constexpr int kRequests = 3;
  for (int i = 0; i < kRequests; ++i) {
    (void)StartPoolRequest(
        [](TQaPoolObjects& list, std::string& error) {
          return web::RequestRegionBasePool(1, 20240101, 20241231, list, error);
        },
        -1,
        [&](TQaPoolRequest& r) {
          r.SetOnData([&](TQaPoolRequest&, TQaPoolObjects&) { ++delivered; });
          r.SetOnError([&](TQaPoolRequest&, const std::string&) { ++delivered; });
        });
  }
  // Every request is in the server's hands before the end comes.
  const auto wait_limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (peer.Hits("/RegionStock/Base") < kRequests && std::chrono::steady_clock::now() < wait_limit) {
    std::this_thread::yield();
  }
  ASSERT_EQ(peer.Hits("/RegionStock/Base"), kRequests);

  const auto stop_began = std::chrono::steady_clock::now();
  StopPoolRequests(true);
  const auto stop_took = std::chrono::steady_clock::now() - stop_began;
  EXPECT_LT(stop_took, std::chrono::seconds(30)) << "the transfers were not cut short";
  EXPECT_EQ(PendingPoolRequests(), 0);
  loop.PumpUntilIdle();
  EXPECT_EQ(delivered, 0) << "an outcome reached a window after the end";

  // The pool stays shut: a later request fails at once, without a hit.
  peer.SetFault("/RegionStock/Base", {});
  TQaPoolObjects list;
  std::string error;
  EXPECT_FALSE(web::RequestRegionBasePool(1, 20240101, 20241231, list, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(peer.Hits("/RegionStock/Base"), kRequests);

  web::SetWebConfig({});
  web::SetWebToken("");
  peer.Stop();
}

}  // namespace
}  // namespace qa::results
