// The meridian search's result window "子午线搜索结果" on a virtual X
// server: handed rows as the custom queue search hands them, it shows as a
// window of its own whose picture is its form's (the grid's headers and rows
// drawn, no flat unpainted band).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "quote/GlobalAccessors.h"
#include "results/FrmZWX_SSJG.h"
#include "search/ZwxCustomQueue.h"
#include "tests/live/LiveTools.h"
#include "tests/support/FlatBand.h"
#include "tests/support/TempDir.h"
#include "views/StockGrid.h"

namespace qa {
namespace {

TEST(LiveZwxResultsTest, TheResultWindowShowsItsRows) {
  for (const char* tool : {"xdotool", "import"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string display = test::SharedDisplay();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  test::TempDir dir{true};
  dir.Write("QaStock.ini", "[Setting]\n");
  FreeGlobalConfigs();
  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> live = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(live) << why;
  TScreen screen;
  live->Attach(screen);
  std::vector<TCustomForm*> presented;
  // The list is filled from here on, so this must be set before the rows are handed over, or the
  // form's presentation could go unrecorded.
  live->SetOnPresented([&](TCustomForm& f) { presented.push_back(&f); });
  results::RegisterZwxResultsWindow();
  std::vector<RDataRecords_ZWX_SSJG> rows;
  // Six rows that differ in the first and last values: 600000 with 20240620 up to 600005 with
  // 20240625.
  for (int i = 0; i < 6; ++i) rows.push_back(search::EncodeZwxResult({600000 + i, 0, 1, 20240620 + i}));
  search::ZwxResultsShower()(rows);
  results::TFrmZWX_SSJG* form = results::FrmZWX_SSJGIfMade();
  // Null here means that handing over the rows made no form.
  ASSERT_NE(form, nullptr);
  {
    // The deadline wakes the loop so that the condition is asked again even when no event arrives.
    // The second check of Expired() tells a time-out from a real showing, as either one ends the
    // wait.
    test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [&loop] { loop.Wake(); });
    ASSERT_TRUE(loop.RunUntil([&] {
      return std::find(presented.begin(), presented.end(), form) != presented.end() || deadline.Expired();
    }) && !deadline.Expired())
        << "子午线搜索结果 never showed";
  }
  // Looks the window up by its title on the X server, apart from the live display's own record of
  // it.
  EXPECT_FALSE(test::WaitWindowId("子午线搜索结果", display).empty());
  const std::string png = dir.Sub("results.png");
  ASSERT_EQ(test::RunTool({"import", "-window", std::to_string(live->WindowId(*form)), png}, display), 0);
  TBitmap shot;
  ASSERT_TRUE(shot.LoadFromFile(png));
  EXPECT_EQ(shot.Width(), form->Width());
  EXPECT_EQ(shot.Height(), form->Height());
  EXPECT_LE(test::FlatBandShare(shot, ResolveColor(form->Color())), 0.5);
  // Six result rows and the header row make 7.
  EXPECT_EQ(form->Grid()->GetRowCount(), 7);
  // The form is freed while the display and the loop still exist. The shower is then emptied so
  // that later tests in this process do not inherit it, and the loop is pumped for whatever the
  // freeing left queued.
  results::FreeFrmZWX_SSJG();
  search::SetZwxResultsShower({});
  loop.PumpUntilIdle();
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa
