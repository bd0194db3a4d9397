// The trading-day calendar: the date questions over a calendar table, the
// holiday file's parse, and the download against the loopback peer (two
// failures then success, a failed download, redirects kept to the holiday
// host, the read time-out, a calendar freed while its download hangs).
#include "web/Holidays.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "tests/support/WebApiTestPeer.h"

namespace qa::web {
namespace {

TDateTime Day(int ymd, int hh = 12, int nn = 0, int ss = 0) {
  return *conv::YmdToDate(ymd) + *conv::TryEncodeTime(hh, nn, ss, 0);
}

class HolidaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StopHolidays();
    // 2024-06-10 (a Monday) closed by Flag 1, then listed again open (the
    // first entry decides); 06-17 listed open; 06-18 closed by Flag 2;
    // 06-01 (a Saturday) listed open.
    Holidays().AddEntries({{20240610, 1}, {20240617, 0}, {20240618, 2}, {20240610, 0}, {20240601, 0}});
  }
  void TearDown() override { StopHolidays(); }
};

TEST_F(HolidaysTest, DateQuestions) {
  struct Case {
    int ymd;
    bool trade;
  };
  for (const Case& c : {Case{20240601, false}, Case{20240602, false}, Case{20240603, true}, Case{20240610, false},
                        Case{20240617, true}, Case{20240618, false}, Case{20240619, true}}) {
    EXPECT_EQ(IsTradeDay(Day(c.ymd)), c.trade) << c.ymd;
  }
  struct Step {
    int n, from, to;
  };
  for (const Step& s : {Step{-1, 20240603, 20240531}, Step{2, 20240607, 20240612}, Step{2, 20240531, 20240604},
                        Step{0, 20240603, 20240602}, Step{1, 20240617, 20240619}, Step{-1, 20240611, 20240607}}) {
    const TDateTime got = IncTradeDay(s.n, Day(s.from, 10, 30));
    EXPECT_EQ(conv::DateToYmd(got), s.to) << s.n << " from " << s.from;
    EXPECT_EQ(conv::TimeToHns(got), 103000);
  }
  struct Latest {
    TDateTime now;
    int want;
  };
  for (const Latest& l : {Latest{Day(20240604, 9, 0, 59), 20240603}, Latest{Day(20240604, 9, 1, 0), 20240604},
                          Latest{Day(20240609, 15, 0, 0), 20240607}, Latest{Day(20240611, 8, 0, 0), 20240607},
                          Latest{Day(20240619, 9, 0, 0), 20240617}}) {
    EXPECT_EQ(conv::DateToYmd(LatestTradeDay(l.now)), l.want) << l.want;
  }
}

TEST_F(HolidaysTest, CalendarThatClosesEveryDayFallsBack) {
  std::vector<TQaHolidayEntry> all;
  for (TDateTime d = Day(20231201); d <= Day(20240620); d = conv::IncDay(d, 1)) {
    all.push_back({conv::DateToYmd(d), 1});
  }
  Holidays().AddEntries(all);
  EXPECT_EQ(conv::DateToYmd(LatestTradeDay(Day(20240605, 15))), 20240605);
}

TEST(HolidayFileTest, ParseAndDates) {
  struct Case {
    std::string json;
    bool ok;
    size_t entries;
  };
  const Case cases[] = {
      {R"({"Data":[{"Year":"2024","Date":[{"Date":"0101","Flag":1},{"Date":"0210","Flag":2}]}]})", true, 2},
      {R"({"Data":[]})", true, 0},
      {R"({})", true, 0},
      {R"(not json)", false, 0},
      {R"({"Data":[{"Year":"2024","Date":[{"Date":"0101","Flag":1},{"Date":"1301","Flag":1},{"Date":"0102"}]}]})", false, 1},
      {R"({"Data":[{"Year":"24","Date":[{"Date":"0101","Flag":1}]}]})", false, 0},
      {R"({"Data":[{"Year":"2024","Date":[{"Date":"101","Flag":1}]}]})", false, 0},
      {R"({"Data":[{"Year":"2023","Date":[{"Date":"0229","Flag":1}]}]})", false, 0},
      // Nested deeper than any reply may be: refused before the parse.
      {R"({"Data":[{"Year":"2024","Date":[{"Date":"0101","Flag":1}]}],"More":)" + std::string(40, '[') +
           std::string(40, ']') + "}",
       false, 0},
  };
  for (const Case& c : cases) {
    std::vector<TQaHolidayEntry> out;
    EXPECT_EQ(TQaHolidays::ParseHolidays(c.json, out), c.ok) << c.json;
    EXPECT_EQ(out.size(), c.entries) << c.json;
  }
  TQaHolidays cal;
  EXPECT_TRUE(cal.AddDate("2024", "0229", 1));
  EXPECT_FALSE(cal.AddDate("2024", "02299", 1));
  EXPECT_FALSE(cal.AddDate("20x4", "0101", 1));
  EXPECT_EQ(cal.Count(), 1u);
  EXPECT_FALSE(cal.IsOpenDay(20240229));
}

TEST(HolidayDownloadTest, TwoFailuresThenSuccessFillTheCalendar) {
  FakeClock clock(0, 1000);  // the pauses between tries advance it
  ScopedClock scoped(clock);
  test::WebApiTestPeer peer;
  peer.SetFault("/data/holiday.json", {test::WebFault::kFailThenServe, 0, 2});
  ASSERT_TRUE(peer.Start());
  TQaHolidays cal;
  auto sync = cal.StartSync(peer.BaseUrl());
  ASSERT_NE(sync, nullptr);
  sync->WaitDone();
  EXPECT_EQ(peer.Hits("/data/holiday.json"), 3);
  EXPECT_EQ(cal.Count(), peer.Fixture().holidays.size());
  EXPECT_FALSE(cal.IsOpenDay(20240610));
  EXPECT_FALSE(cal.IsOpenDay(20240618));
  EXPECT_TRUE(cal.IsOpenDay(20240617));
  EXPECT_EQ(clock.SteadyMs(), 1000 + 2 * 100);
}

TEST(HolidayDownloadTest, FailuresLeaveWeekdaysOpen) {
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  test::WebApiTestPeer peer;
  ASSERT_TRUE(peer.Start());
  struct Case {
    test::WebFaultSpec fault;
    int hits;
  };
  for (const Case& c : {Case{{test::WebFault::kStatus500}, 3}, Case{{test::WebFault::kNotJson}, 1},
                        Case{{test::WebFault::kRedirect, 0, 0, "ftp://127.0.0.1/x"}, 3}}) {
    peer.SetFault("/data/holiday.json", c.fault);
    const int before = peer.Hits("/data/holiday.json");
    TQaHolidays cal;
    auto sync = cal.StartSync(peer.BaseUrl());
    sync->WaitDone();
    EXPECT_EQ(peer.Hits("/data/holiday.json") - before, c.hits);
    EXPECT_EQ(cal.Count(), 0u);
    EXPECT_TRUE(cal.IsOpenDay(20240610));
  }
  // A redirect to another http path is followed.
  peer.Server().SetRedirect("/old/data/holiday.json", "/data/holiday.json");
  peer.SetFault("/data/holiday.json", {});
  TQaHolidays cal;
  cal.StartSync(peer.BaseUrl() + "/old")->WaitDone();
  EXPECT_FALSE(cal.IsOpenDay(20240610));
  // Without a host nothing starts.
  EXPECT_EQ(cal.StartSync(""), nullptr);
}

// The download keeps to the holiday host as the pool requests do: a
// redirect to another port or another host name is refused (each try ends
// there, nothing is asked elsewhere), one within the host is followed.
TEST(HolidayDownloadTest, RedirectsLeaveNotTheHolidayHost) {
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  test::WebApiTestPeer peer;
  ASSERT_TRUE(peer.Start());
  test::WebApiTestPeer elsewhere;
  ASSERT_TRUE(elsewhere.Start());
  const std::string port = std::to_string(peer.Server().port());
  struct Case {
    std::string location;
    bool followed;
  };
  const Case cases[] = {
      {elsewhere.BaseUrl() + "/data/holiday.json", false},
      {"http://localhost:" + port + "/data/holiday.json", false},
      {"https://127.0.0.1:" + port + "/data/holiday.json", false},
      {"http://127.0.0.1:" + port + "/data/holiday.json", true},
      {"/data/holiday.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    peer.Server().SetRedirect("/old/data/holiday.json", c.location);
    const int before = peer.Hits("/data/holiday.json");
    TQaHolidays cal;
    auto sync = cal.StartSync(peer.BaseUrl() + "/old");
    ASSERT_NE(sync, nullptr);
    sync->WaitDone();
    EXPECT_EQ(sync->Tries(), c.followed ? 1 : 3);
    EXPECT_EQ(peer.Hits("/data/holiday.json") - before, c.followed ? 1 : 0);
    EXPECT_EQ(cal.IsOpenDay(20240610), !c.followed);
  }
  EXPECT_EQ(elsewhere.Hits("/data/holiday.json"), 0);
}

// The download has the web requests' time-outs: against a silent server
// each of the three tries ends after the read time-out.
TEST(HolidayDownloadTest, SilentServerEndsEachTryAtTheReadTimeOut) {
  test::WebApiTestPeer peer;
  peer.SetFault("/data/holiday.json", {test::WebFault::kSilence});
  ASSERT_TRUE(peer.Start());
  auto sync = StartHolidays(peer.BaseUrl(), 60000, 300);
  ASSERT_NE(sync, nullptr);
  sync->WaitDone();
  EXPECT_EQ(sync->Tries(), 3);
  EXPECT_EQ(peer.Hits("/data/holiday.json"), 3);
  EXPECT_TRUE(IsOpenDate(20240610));
  peer.Server().ReleaseHeld();
  StopHolidays();
}

TEST(HolidayDownloadTest, CalendarFreedWhileItsDownloadHangs) {
  test::WebApiTestPeer peer;
  peer.SetFault("/data/holiday.json", {test::WebFault::kSilence});
  ASSERT_TRUE(peer.Start());
  std::shared_ptr<TQaSyncData> sync;
  {
    auto cal = std::make_unique<TQaHolidays>();
    sync = cal->StartSync(peer.BaseUrl());
    peer.Server().WaitForActive(1);
  }  // freed mid-download: the download is cancelled and detached
  sync->WaitDone();
  EXPECT_EQ(sync->Tries(), 1);
  peer.Server().ReleaseHeld();
}

}  // namespace
}  // namespace qa::web
