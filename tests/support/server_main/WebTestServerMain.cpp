// web-test-server: the stock-pool, advisor and holiday web servers of the
// tests as a program, for the demo and manual runs. Serves the standard
// fixture on 127.0.0.1 until it is killed and prints its port, the password
// key the token check uses and the fixture account.
//
//   web-test-server [--today YYYYMMDD] [--silent PATH]...
//
// --silent PATH makes the service of PATH ("/Token", "/RegionStock/Base",
// "/data/holiday.json", ...) accept its requests and never answer, as a
// hanging web service does (the client's read time-out ends the wait).
//
// Beside the standard fixture (dated 2024) it serves picks of the last ten
// weekdays up to today (the market's date unless given), on stocks the
// quote test server's market (seed 7) lists, so that the pool windows of a
// demo show rows with names and prices under their default date choice.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/WebApiTestPeer.h"

namespace {

int32_t YmdOf(std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd{d};
  return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(ymd.day()));
}

std::chrono::sys_days DayOf(int32_t ymd) {
  return std::chrono::sys_days{std::chrono::year{ymd / 10000} / std::chrono::month{static_cast<unsigned>(ymd / 100 % 100)} /
                               std::chrono::day{static_cast<unsigned>(ymd % 100)}};
}

// The picks of the last ten weekdays up to today: two per pool and day, an
// AI hint a day, and an open and a sold advisor trade.
void AddRecentPicks(qa::test::WebFixture& f, int32_t today) {
  static const char* const kCodes[] = {"600000", "600016", "600147", "000022", "000062",
                                       "300001", "601006", "002096", "600194", "601112"};
  std::vector<int32_t> days;
  for (std::chrono::sys_days d = DayOf(today); days.size() < 10; d -= std::chrono::days{1}) {
    const unsigned wd = std::chrono::weekday{d}.c_encoding();
    if (wd != 0 && wd != 6) days.push_back(YmdOf(d));
  }
  for (size_t i = 0; i < days.size(); ++i) {
    const std::string a = kCodes[i % 10], b = kCodes[(i + 3) % 10], c = kCodes[(i + 6) % 10];
    const double price = 8.0 + static_cast<double>(i);
    f.regions.push_back({1, a, days[i], price, static_cast<int32_t>(3 + i % 3), 1, true});
    f.regions.push_back({1, b, days[i], price + 2.5, 4, 2, i % 2 == 0});
    f.regions.push_back({2, c, days[i], price + 1.2, 5, 3, true});
    f.regions.push_back({2, a, days[i], price + 0.6, 2, 1, false});
    f.signals.push_back({b, days[i], "QAAI", "放量突破平台。", static_cast<int32_t>(1 + i % 5), "D", true});
  }
  f.trades.push_back({"600000", days[2], false, 10000, 5, 5, 0, 0, 10600, 1000, 10.6});
  f.trades.push_back({"600016", days[6], true, 8000, 4, 4, 8400, 0, 0, 0, 8.4});
}

}  // namespace

int main(int argc, char** argv) {
  // The market's date (Beijing time), as the quote test server dates its
  // market: the host's own zone would name the day before from 16:00 UTC.
  int32_t today = qa::TodayYmd();
  std::vector<std::string> silent;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--today") == 0 && i + 1 < argc) {
      today = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--silent") == 0 && i + 1 < argc && argv[i + 1][0] == '/') {
      silent.emplace_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: web-test-server [--today YYYYMMDD] [--silent PATH]...\n");
      return 2;
    }
  }
  if (today < 19900101 || today > 29991231) {
    std::fprintf(stderr, "web-test-server: --today wants a date as YYYYMMDD\n");
    return 2;
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  qa::test::WebFixture fixture = qa::test::WebFixture::Standard();
  AddRecentPicks(fixture, today);
  qa::test::WebApiTestPeer peer(fixture);
  for (const std::string& path : silent) peer.SetFault(path, qa::test::WebFaultSpec(qa::test::WebFault::kSilence));
  if (!peer.Start()) {
    std::fprintf(stderr, "web-test-server: cannot listen\n");
    return 1;
  }
  std::printf("web port %u\nkey %s\nuser %s\n", static_cast<unsigned>(peer.Server().port()),
              peer.Fixture().key.c_str(), peer.Fixture().user_id.c_str());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  peer.Stop();
  return 0;
}
