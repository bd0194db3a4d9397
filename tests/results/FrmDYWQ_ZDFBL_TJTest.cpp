/*
 * Drives the statistics dialog with a calculator that records its arguments instead of computing.
 * The fixture hands that calculator to the signal subsystem and keeps a plain pointer to it;
 * Calculate posts a task to the GUI thread and then clicks. The run waits for that task, so it
 * finishes early only if the GUI thread is still serving its queue. The tests then compare the
 * recorded arguments, the modal result and the thread count in the settings.
 */
#include "results/FrmDYWQ_ZDFBL_TJ.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "chart/SignalSubsystem.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Edits.h"
#include "quote/GlobalAccessors.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results::test {
namespace {

// Records what the dialog hands over; each run waits until the GUI thread
// has served a task posted before the click (the window stays live).
class RecordingCalc final : public TQaCalc_DYWQ_GLTJ {
 public:
  bool CalcStatistics(std::string_view key, int flags, const std::string& low, const std::string& high,
                      TDywqStatProgress* progress) override {
    // The mutex guards the fields shared with the GUI thread. The wait below releases it, which
    // lets the posted task take it.
    std::unique_lock lock(mu);
    runs.push_back({std::string(key), flags, low, high, ThreadCount()});
    // The predicate covers a task that ran before the wait began. If the GUI thread is blocked,
    // the wait ends after 30 seconds with false instead of hanging the test.
    live = cv.wait_for(lock, std::chrono::seconds(30), [this] { return served; });
    if (progress != nullptr) progress->done = progress->total = 5;
    return ok;
  }
  struct Run {
    std::string key;
    int flags;
    std::string low, high;
    int threads;
  };
  std::mutex mu;
  std::condition_variable cv;
  bool served = false;
  bool live = false;
  bool ok = true;
  std::vector<Run> runs;
};

class DywqStatDialogTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    auto calc = std::make_unique<RecordingCalc>();
    // Taken before the move, because ownership then passes to the subsystem.
    calc_ = calc.get();
    TSignalSubsystem s;
    s.StatCalc = std::move(calc);
    InstallSignalSubsystem(std::move(s));
  }
  void TearDown() override {
    TSignalSubsystem s;
    // Puts a plain calculator back, so the recorder does not stay installed for later tests.
    s.StatCalc = std::make_unique<TQaCalc_DYWQ_GLTJ>();
    InstallSignalSubsystem(std::move(s));
    ResultWindowTest::TearDown();
  }
  // Clicks "计  算" with a task posted first that the run waits for.
  void Calculate(TFrmDYWQ_ZDFBL_TJ& frm) {
    (void)PostThreadTask([this] {
      std::lock_guard lock(calc_->mu);
      calc_->served = true;
      calc_->cv.notify_all();
    });
    frm.btnCalcClick();
  }
  RecordingCalc* calc_ = nullptr;
};

TEST_F(DywqStatDialogTest, ARunGoesOffTheGuiThreadAndStoresTheClampedThreadCount) {
  TFrmDYWQ_ZDFBL_TJ frm(&screen_);
  frm.CalcThread().SetText("many");  // not a number: 2 workers
  frm.DataKind().SetItemIndex(1);    // scrambled files
  Calculate(frm);
  ASSERT_EQ(calc_->runs.size(), 1u);
  EXPECT_TRUE(calc_->live);  // the loop served the posted task while the run went on
  EXPECT_EQ(calc_->runs[0].threads, 2);
  EXPECT_EQ(calc_->runs[0].flags, 6);
  EXPECT_EQ(calc_->runs[0].key, std::string(kDywqStatKeyText));
  EXPECT_EQ(calc_->runs[0].high, dir_.Sub("HighSignalData.sld"));
  EXPECT_EQ(frm.ModalResult(), kMrOk);
  EXPECT_EQ(GetSysConfig().GetDYWQ_GLTJ().GetCalcThread(), 2);

  // Without this the second run would find the flag still set and prove nothing about the GUI
  // thread.
  calc_->served = false;
  // Above the upper limit, so the run gets 50.
  frm.CalcThread().SetText("80");
  frm.TextFiles().SetChecked(false);
  frm.DataKind().SetItemIndex(0);
  frm.FilePlace().SetItemIndex(1);
  frm.FilePath().SetText(dir_.Sub("out") + "/");
  Calculate(frm);
  ASSERT_EQ(calc_->runs.size(), 2u);
  EXPECT_EQ(calc_->runs[1].threads, 50);
  EXPECT_EQ(calc_->runs[1].flags, 2);
  EXPECT_EQ(calc_->runs[1].key, "");
  // The folder was typed with a trailing slash, and the path must not double it.
  EXPECT_EQ(calc_->runs[1].low, dir_.Sub("out") + "/LowSignalData.sld");
}

TEST_F(DywqStatDialogTest, NoFileKindComputesNothingAndAFailedRunStoresNothing) {
  TFrmDYWQ_ZDFBL_TJ frm(&screen_);
  frm.BinaryFiles().SetChecked(false);
  frm.TextFiles().SetChecked(false);
  // A valid count other than the default, so storing it by mistake would show.
  frm.CalcThread().SetText("7");
  frm.btnCalcClick();
  EXPECT_TRUE(calc_->runs.empty());
  EXPECT_EQ(frm.ModalResult(), kMrOk);
  EXPECT_EQ(GetSysConfig().GetDYWQ_GLTJ().GetCalcThread(), 2);  // the default, nothing stored

  frm.BinaryFiles().SetChecked(true);
  frm.FilePlace().SetItemIndex(1);  // "指定位置" with an empty folder: the default places
  calc_->ok = false;
  Calculate(frm);
  ASSERT_EQ(calc_->runs.size(), 1u);
  EXPECT_EQ(calc_->runs[0].high, dir_.Sub("HighSignalData.sld"));
  EXPECT_FALSE(frm.LastRunOk());
  EXPECT_EQ(GetSysConfig().GetDYWQ_GLTJ().GetCalcThread(), 2);
}

}  // namespace
}  // namespace qa::results::test
