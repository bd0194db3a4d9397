// What the result-window tests share: a program folder with "QaStock.ini",
// a loop on a fake clock, a headless screen, a scripted dialog answerer, a
// fake quote line whose requests are counted, and a main-window side that
// records what the windows ask of it. The windows and caches are freed after
// each test, so every test starts from a fresh process state.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "results/PickWindows.h"
#include "results/ResultLaunchers.h"
#include "results/ResultMainSide.h"
#include "tests/support/FakeProtocolHost.h"
#include "tests/support/TempDir.h"

namespace qa::results::test {

// The day the tests' clock shows: Friday 2024-06-28, 10:00.
inline constexpr int32_t kToday = 20240628;

class FakeLine final : public IResultQuoteLine {
 public:
  bool IsConnected() override { return host.connected; }
  TStockProtocols_V1& Protocols() override { return host.registry(); }
  // Requests queued so far.
  size_t Requests() const { return host.QueuedCommandCount(); }
  qa::test::FakeProtocolHost<TStockProtocols_V1> host;
};

class RecordingMainSide final : public IResultMainSide {
 public:
  void ShowStockChart(const std::string& code) override { charts.push_back(code); }
  void SetChartPeriod(uint8_t period, int32_t days) override { periods.push_back({period, days}); }
  void ShowCodeList(const std::vector<std::string>& codes) override { lists.push_back(codes); }
  std::vector<std::string> charts;
  std::vector<std::pair<uint8_t, int32_t>> periods;
  std::vector<std::vector<std::string>> lists;
};

class ResultWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("QaStock.ini", "[Setting]\n");
    FreeGlobalConfigs();
    SetResultQuoteLine(&line_);
    SetResultMainSide(&main_);
  }
  void TearDown() override {
    FreePickWindows();
    FreeSignalResultForms();
    SetResultQuoteLine(nullptr);
    SetResultMainSide(nullptr);
    FreeDataManager();
    FreeGlobalConfigs();
    EXPECT_EQ(script_.Unscripted(), 0) << "a box nobody expected";
  }

  qa::test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(kToday) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  FakeLine line_;
  RecordingMainSide main_;
};

}  // namespace qa::results::test
