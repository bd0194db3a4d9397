/*
 * Follows request commands from arming to the bytes they send. A test arms a command with an
 * argument, advances the clock so that its timer ticks, then reads the frames the fake host has
 * gathered. The fixture is itself the host that the commands are built with, so it also receives
 * their worker items and GUI calls. Sent frames pile up until a test clears them, which is why
 * counts often cover several armings. The tests pin down when a request is held back as a repeat,
 * which types go to a worker instead of the server, and who owns the shared commands.
 */
#include "quote/RequestCommands.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "quote/DataManager.h"
#include "quote/AllProtocols.h"
#include "quote/RequestCommandSet.h"
#include "quote/ReplyCaches.h"
#include "quote/StockPools.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

// 2024-01-10 10:00:00.
TDateTime Start() { return conv::EncodeDate(2024, 1, 10) + 10.0 / 24; }

// Holds fixed values, so two arguments that differ in just one of them show whether that one makes
// a new request.
class Arg : public IRequestArgument {
 public:
  Arg(std::string code, uint8_t period = 0, int32_t days = 0) : code_(std::move(code)), period_(period), days_(days) {}
  std::string CodeText() const override { return code_; }
  uint8_t PeriodCode() const override { return period_; }
  int32_t CustomDays() const override { return days_; }

 private:
  std::string code_;
  uint8_t period_;
  int32_t days_;
};

class RequestCommandsTest : public test::ReplyFixture, public IRequestCommandHost {
 protected:
  // clock_ is declared before scoped_ because scoped_ refers to it.
  RequestCommandsTest() : clock_(Start()), scoped_(clock_) { host_.connected = true; }
  // The hook is process-wide and would otherwise carry over into the next test.
  ~RequestCommandsTest() override { SetLatestDataDateHook(nullptr); }

  bool IsConnected() override { return host_.connected; }
  TStockProtocols_V1& Protocols() override { return Registry(); }
  // Items are kept but not run, so a test can count what would have gone to the worker.
  void AddWorkerItem(std::unique_ptr<TThreadItem> item) override { worker_items.push_back(std::move(item)); }
  // Runs the call at once on the test's own thread, so its effects are visible as soon as the
  // caller returns.
  void RunOnGui(const std::function<void()>& call) override { call(); }

  // Frames sent so far with the command byte, after running the queue.
  std::vector<std::string> Sent(uint8_t command) {
    host_.RunQueue();
    std::vector<std::string> out;
    const std::string& s = host_.sent;
    size_t at = 0;
    // A frame has ten bytes around its body: the command at 1, the length at 2 to 5, the body from
    // 6 and four bytes after it. A 20-byte body thus moves the position on by 30.
    while (at + 10 <= s.size()) {
      uint32_t len = 0;
      // The length is little-endian, so it is built from the highest byte down. The cast keeps
      // bytes of 128 and above from being sign-extended.
      for (int i = 3; i >= 0; --i) len = (len << 8) | static_cast<uint8_t>(s[at + 2 + static_cast<size_t>(i)]);
      if (static_cast<uint8_t>(s[at + 1]) == command) out.push_back(s.substr(at + 6, len));
      at += 10 + len;
    }
    return out;
  }
  // A failed assertion here leaves only this helper, not the test that called it.
  void Advance(int64_t ms) { ASSERT_TRUE(loop_.AdvanceClock(ms)); }
  void TouchToday(const std::string& path) {
    // dir_ takes paths relative to itself, so its own path and the separator are cut off. The
    // given path must lie inside dir_.
    std::string rel = path.substr(dir_.path().size() + 1);
    dir_.Write(rel, "20240102|150000|1|1\n");
  }

  FakeClock clock_;
  ScopedClock scoped_;
  std::vector<std::unique_ptr<TThreadItem>> worker_items;
};

TEST_F(RequestCommandsTest, TenArmingsGiveOneRequestASecondAfterTheLast) {
  TRequestCommand_DYWQ_ZB_A command(*this, 47);
  const Arg arg("600000");
  // The armings fall at 0, 90 and so on up to 810 ms, and the loop ends at 900 ms. The two later
  // advances reach 1900 and 2900 ms, and only the second brings the frame.
  for (int i = 0; i < 10; ++i) {
    command.Arm(&arg, false);
    Advance(90);
  }
  EXPECT_TRUE(Sent(212).empty());
  Advance(1000);  // first tick since the last arming falls short of a second
  EXPECT_TRUE(Sent(212).empty());
  Advance(1000);
  ASSERT_EQ(Sent(212).size(), 1u);
  // Once the request is out the timer stops; the next arming has to start it again.
  EXPECT_FALSE(command.TimerEnabled());
}

TEST_F(RequestCommandsTest, SameRequestRepeatsAfter120Seconds) {
  struct Case {
    const char* name;
    bool by_code;
    Arg second;
    size_t frames_at_once;
  };
  // A count of 1 means the second arming was taken for a repeat. Arming by code leaves the period
  // out of that comparison, so the same change of period gives 2 frames without it and 1 with it.
  const std::vector<Case> cases = {
      {"SameCodeAndPeriod", false, Arg("600000", 0), 1},
      {"OtherPeriod", false, Arg("600000", 1), 2},
      {"OtherPeriodByCode", true, Arg("600000", 1), 1},
      {"OtherCode", false, Arg("600001", 0), 2},
  };
  for (const auto& c : cases) {
    host_.sent.clear();
    // A new command for each case, so no case is measured against the last request of another.
    TRequestCommand_DYWQ_ZB_A command(*this, 47);
    const Arg first("600000", 0);
    command.Arm(&first, c.by_code);
    Advance(2000);
    command.Arm(&c.second, c.by_code);
    Advance(2000);
    EXPECT_EQ(Sent(212).size(), c.frames_at_once) << c.name;
    if (c.frames_at_once == 1) {
      // The first frame left by 2 s and the repeat was dropped by 4 s. Another 118 s puts the
      // third arming at 122 s, at least 120 s after the first frame, so it goes through.
      Advance(118 * 1000);
      command.Arm(&c.second, c.by_code);
      Advance(2000);
      EXPECT_EQ(Sent(212).size(), 2u) << c.name;
    }
  }
}

TEST_F(RequestCommandsTest, FileWrittenTodayAsksFromLatestDate) {
  // The hook offers today as the latest date, yet the first request below must still carry 0,
  // because the stock has no file written today.
  SetLatestDataDateHook([](int32_t today) { return today; });
  TRequestCommand_DYWQ_ZB_A command(*this, 47);
  const Arg arg("600000");
  command.Arm(&arg, false);
  Advance(2000);
  auto frames = Sent(212);
  ASSERT_EQ(frames.size(), 1u);
  // from and to of the extension: 0 without a file of today.
  EXPECT_EQ(frames[0].substr(22, 8), std::string(8, '\0'));
  // The clock of the files is the real one; a file written now is "today" only
  // when the fake date is today, so move the fake clock to the real date
  // (at noon: the seconds advanced below never cross midnight).
  clock_.SetMarketNow(std::floor(SystemClock().MarketNow()) + 0.5);
  TouchToday(GetZnjgFileNameOfCode(600000, 0, 0, false, false, 47));
  host_.sent.clear();
  const Arg other("600001");
  // Two armings before a tick give one frame, for the later argument. That is 600000, whose file
  // was just written, so the request starts from today's date.
  command.Arm(&other, false);
  command.Arm(&arg, false);
  Advance(2000);
  frames = Sent(212);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].substr(22, 4), test::LeI32(TodayYmd()));
}

TEST_F(RequestCommandsTest, StockPoolTypesNeverReachTheServer) {
  for (uint8_t type : {141, 149, 150}) {
    TRequestCommand_DYWQ_ZB_A command(*this, type);
    const Arg arg("600000");
    command.Arm(&arg, false);
    Advance(2000);
  }
  EXPECT_TRUE(Sent(212).empty());
  // Each of the three types leaves one worker item in place of a frame.
  EXPECT_EQ(worker_items.size(), 3u);
}

// Answers each query with the same list of codes and notes which pool or user was asked for. It
// reports success even when the list is empty, so "no stocks" is not mixed up with a failed query.
class FakePools : public IStockPoolQueries {
 public:
  bool RequestRegionBaseStock(int32_t pool, TDateTime, TDateTime, std::string&, TQaPoolObjects& result,
                              const std::string&) override {
    pools.push_back(pool);
    Fill(result);
    return true;
  }
  bool RequestRegionPlusStock(int32_t pool, TDateTime, TDateTime, std::string&, TQaPoolObjects& result,
                              const std::string&) override {
    pools.push_back(pool);
    Fill(result);
    return true;
  }
  bool RequestUserStockPoolStock(const std::string& user, const std::string&, const std::string&, std::string&,
                                 TQaPoolObjects& result, bool, int, TDateTime, TDateTime) override {
    users.push_back(user);
    Fill(result);
    return true;
  }
  void Fill(TQaPoolObjects& result) {
    for (const auto& code : codes) {
      // Each call makes new objects and hands their ownership to the result.
      auto r = std::make_unique<TQaRegionBase>();
      r->StockCode = code;
      // The added half day is noon, which comes out below as a ReportTime of 120000.
      r->BuyDate = conv::EncodeDate(2024, 1, 5) + 0.5;
      r->SignalValue = 2;
      result.push_back(std::move(r));
    }
  }
  std::vector<std::string> codes;
  std::vector<int32_t> pools;
  std::vector<std::string> users;
};

TEST_F(RequestCommandsTest, StockPoolWorkerItemStoresOnlyItsStock) {
  FakePools pools;
  // The pointer is process-wide while pools lives only in this test, so it is set back to null at
  // the end.
  SetStockPoolQueries(&pools);
  pools.codes = {"600001"};
  TRequestCommand_YJJB_GPC other(*this, 150, 0, 0, 600000);
  // Run is called directly, without a worker thread, so its results can be checked on the next
  // line. The answer holds only 600001, so nothing is kept for 600000 and no file is written.
  other.Run();
  EXPECT_TRUE(other.Items().empty());
  const std::string path = GetZnjgFileNameOfCode(600000, 0, 1, true, false, 150);
  std::vector<RDataRecord_DYWQ_ZB_A> back;
  EXPECT_FALSE(ReadZnjgFile(path, 150, 0, back, 1));

  pools.codes = {"600000", "600001"};
  TRequestCommand_YJJB_GPC mine(*this, 141, 0, 0, 600000);
  mine.Run();
  ASSERT_EQ(mine.Items().size(), 1u);
  // The list gathers the calls of both runs: pool 1 and pool 2, asked once each.
  EXPECT_EQ(pools.pools, (std::vector<int32_t>{1, 2}));
  const auto& list = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->SignalValue, 2);
  EXPECT_EQ(list.Items(0)->ReportTime, 120000);
  EXPECT_TRUE(ReadZnjgFile(GetZnjgFileNameOfCode(600000, 0, 1, true, false, 141), 141, 0, back, 1));
  // Two runs so far have posted one message between them.
  EXPECT_EQ(MessagesOf(kMsgStockDataUpdated).size(), 1u);

  // Type 149 asks nothing until a user identifier is set.
  TRequestCommand_YJJB_GPC advisor(*this, 149, 0, 0, 600000);
  advisor.Run();
  EXPECT_TRUE(pools.users.empty());
  // The same object is run again after this, so the identifier is read during Run and not when the
  // item is made.
  GetSysConfig().IniFile().WriteString("YJJB_GPC", "UserID", "u1");
  advisor.Run();
  EXPECT_EQ(pools.users, std::vector<std::string>{"u1"});
  SetStockPoolQueries(nullptr);
}

TEST_F(RequestCommandsTest, CallAuctionSilentWhileTodaysFileExists) {
  TRequestCommand_JHJJ command(*this);
  const Arg arg("600000");
  command.Arm(&arg, false);
  Advance(2000);
  EXPECT_EQ(Sent(81).size(), 1u);
  host_.sent.clear();
  // Files are dated by the real clock: the fake one moves to noon of the
  // real market date, so the minutes advanced below never cross midnight.
  clock_.SetMarketNow(std::floor(SystemClock().MarketNow()) + 0.5);
  TouchToday(GetStkKindFileName(79, "600000", false, ""));
  // Each round waits 61 s, longer than this command's 60-second repeat interval, so only today's
  // file can keep it silent.
  for (int i = 0; i < 5; ++i) {
    Advance(61 * 1000);
    command.Arm(&arg, false);
    Advance(2000);
  }
  EXPECT_TRUE(Sent(81).empty());
}

TEST_F(RequestCommandsTest, CodeCommandsAndTheirIntervals) {
  const Arg arg("600000");
  struct Case {
    const char* name;
    std::unique_ptr<TRequestCommand_ZB> command;
    uint8_t frame;
    int64_t repeat_seconds;
  };
  // A repeat time of 0 marks a command without an interval: both early armings go out.
  std::vector<Case> cases;
  cases.push_back({"HLD", std::make_unique<TRequestCommand_HLD>(*this), 218, 120});
  cases.push_back({"ZQTS", std::make_unique<TRequestCommand_DYWQ_ZQTS>(*this, 47), 81, 120});
  cases.push_back({"JHJJ", std::make_unique<TRequestCommand_JHJJ>(*this), 81, 60});
  cases.push_back({"YJJB_CALC", std::make_unique<TRequestCommand_YJJB_CALC>(*this), 218, 0});
  for (auto& c : cases) {
    // Two of the commands share frame byte 81, so the frames of one case must not be counted in
    // the next.
    host_.sent.clear();
    c.command->Arm(&arg, false);
    Advance(2000);
    c.command->Arm(&arg, false);
    Advance(2000);
    // The calculation is asked again while no answer is held.
    EXPECT_EQ(Sent(c.frame).size(), c.repeat_seconds == 0 ? 2u : 1u) << c.name;
    if (c.repeat_seconds > 0) {
      // Two armings have used up 4 s. For an interval of 120 the wait is 116 s, so the third
      // arming falls 120 s after the first and its frame follows within the next 2 s.
      Advance((c.repeat_seconds - 4) * 1000);
      c.command->Arm(&arg, false);
      Advance(2000);
      EXPECT_EQ(Sent(c.frame).size(), 2u) << c.name;
    }
  }
  // A text that is no stock code must not lead to a request.
  const Arg none("abc");
  TRequestCommand_HLD hld(*this);
  host_.sent.clear();
  hld.Arm(&none, false);
  Advance(2000);
  EXPECT_TRUE(host_.sent.empty());
}

TEST_F(RequestCommandsTest, JsonRequestBodies) {
  Registry().HLD().Request(0, "600000", 0, 20240110, 20240110);
  Registry().YJJB_CALC().Request(0, "600000");
  Registry().YJJB_CALC().Cancel();
  Registry().YJJB_CALC().Cancel();  // nothing held: nothing sent
  const auto frames = Sent(218);
  ASSERT_EQ(frames.size(), 3u);
  // This text has 26 characters, and that number is the 32-bit length in the header. The header
  // takes 2 + 2 + 4 + 2 + 2 + 4 + 4 = 20 bytes, so the whole body is 46.
  const std::string hld_text = "600000,0,20240110,20240110";
  EXPECT_EQ(frames[0], test::Le16(1) + test::Le16(1) + test::Le32(static_cast<uint32_t>(hld_text.size())) +
                           test::Le16(1) + test::Le16(8) + test::LeI32(12) + test::LeI32(1) + hld_text);
  EXPECT_EQ(frames[1], test::Le16(1) + test::Le16(0) + test::Le32(6) + test::Le16(1) + test::Le16(8) +
                           test::LeI32(5) + test::LeI32(1) + "600000");
  // A cancel is the 20-byte header alone, without text.
  EXPECT_EQ(frames[2].size(), 20u);
}

TEST_F(RequestCommandsTest, ProcessWideSetMakesEachCommandOnce) {
  // There is no set until a host is known.
  EXPECT_EQ(GetRequestCommands(), nullptr);
  SetRequestCommandHost(this);
  TRequestCommandSet* set = GetRequestCommands();
  ASSERT_NE(set, nullptr);
  // Compared by address: the same type gives the same object, another type gives a different one.
  EXPECT_EQ(&set->DYWQ_ZB_A(47), &set->DYWQ_ZB_A(47));
  EXPECT_NE(&set->DYWQ_ZB_A(47), &set->DYWQ_ZB_A(48));
  EXPECT_EQ(&set->HLD(), &set->HLD());
  EXPECT_EQ(set->RQTJ(73)->Kind(), 73);
  // Kinds 72 to 74 exist; 75 has no command and gives null.
  EXPECT_EQ(set->RQTJ(75), nullptr);
  const Arg arg("600000");
  set->DYWQ_ZB_A(47).Arm(&arg, false);
  Advance(2000);
  EXPECT_EQ(Sent(212).size(), 1u);

  // The data manager hands out the same commands.
  TDataManager& manager = DataManager();
  EXPECT_EQ(manager.GetRequestCommandDywqZbA(47), &set->DYWQ_ZB_A(47));
  // Through the manager, a type without a command gives null instead of a reference.
  EXPECT_EQ(manager.GetRequestCommandDywqZbA(156), nullptr);
  EXPECT_EQ(manager.GetRequestCommand_DYWQ_ZQTS(3), &set->DYWQ_ZQTS(3));
  EXPECT_EQ(manager.GetRequestCommand_DYWQ_ZQTS(-1), nullptr);
  EXPECT_EQ(manager.GetRequestCommand_HLD(), &set->HLD());
  EXPECT_EQ(manager.GetRequestCommand_JHJJ(), &set->JHJJ());
  EXPECT_EQ(manager.GetRequestCommand_YJJB_CALC(), &set->YJJB_CALC());
  EXPECT_EQ(manager.GetDataCommand_RQTJ_ZXRQ()->Kind(), 72);
  EXPECT_EQ(manager.GetDataCommand_RQTJ_YJRQ()->Kind(), 73);
  EXPECT_EQ(manager.GetDataCommand_RQTJ_GDDRQ()->Kind(), 74);
  EXPECT_EQ(manager.GetDataCommand_FYTJ(), &set->FYTJ());
  // Its end frees them; the host stays and makes them afresh.
  FreeDataManager();
  // set and everything taken from it were freed just above, so the set has to be fetched again.
  ASSERT_NE(GetRequestCommands(), nullptr);
  host_.sent.clear();
  GetRequestCommands()->DYWQ_ZB_A(47).Arm(&arg, false);  // no last request: sent at once
  Advance(2000);
  EXPECT_EQ(Sent(212).size(), 1u);

  // This also forgets the host, so no set is made again on demand. The host is this fixture, which
  // ends with the test.
  FreeRequestCommands();
  EXPECT_EQ(GetRequestCommands(), nullptr);
  EXPECT_EQ(DataManager().GetRequestCommand_HLD(), nullptr);
}

TEST_F(RequestCommandsTest, DateStatisticsEveryFiveMinutes) {
  struct Case {
    int64_t gap_seconds;
    size_t runs;
  };
  for (const Case c : {Case{200, 1}, Case{301, 2}}) {
    host_.sent.clear();
    // A new command in each case starts without an earlier run, so its first call sends.
    TDataCommand_RQTJ command(72, GetZxrqFileName());
    RunDateStatCommand(*this, command);
    // These functions are called directly and need no timer tick, so moving the clock alone is
    // enough. 200 s stay under the five minutes, 301 s pass them.
    clock_.Advance(c.gap_seconds * 1000);
    RunDateStatCommand(*this, command);
    EXPECT_EQ(Sent(81).size(), c.runs) << c.gap_seconds;
  }
  host_.sent.clear();
  TDataCommand_FYTJ fy;
  RequestFyStatistics(*this, fy);
  clock_.Advance(200 * 1000);
  RequestFyStatistics(*this, fy);
  EXPECT_EQ(Sent(112).size(), 1u);
  TDateTime stamp = 0;
  // A stamp of 0 is due at once, and the true answer writes the current time into it. The second
  // call at the same moment is therefore not due.
  EXPECT_TRUE(IsDueAfter(stamp, 300));
  EXPECT_FALSE(IsDueAfter(stamp, 300));
}

}  // namespace
}  // namespace qa
