// The fang-yuan statistics table "dozu图统计表" on a virtual X server: with
// the day table of a synthetic market it shows as a window of its own whose
// picture is its form's (headers and rows drawn, no flat unpainted band),
// the newest record in the first row.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/FyStats.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "quote/GlobalAccessors.h"
#include "results/FyStatFrm.h"
#include "tests/live/LiveTools.h"
#include "tests/support/FlatBand.h"
#include "tests/support/SyntheticStatFiles.h"
#include "tests/support/TempDir.h"
#include "views/StockGrid.h"

namespace qa {
namespace {

TEST(LiveFyStatTest, TheTableShowsTheDayRows) {
  for (const char* tool : {"xdotool", "import"}) {
    if (!test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string display = test::SharedDisplay();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  test::TempDir dir{true};
  dir.Write("QaStock.ini", "[Setting]\n");
  FreeGlobalConfigs();
  test::SyntheticQuotes::Options o;
  o.seed = 7;
  o.stock_count = 20;
  o.last_date = 20240628;
  o.day_count = 40;
  const std::array<TFyStats, 3> tables = test::FyStatTables(test::SyntheticQuotes(o));
  ASSERT_FALSE(tables[0].empty());
  GetFyStatistic(0)->MergeRecords(tables[0], true);
  MessageLoop loop;
  std::string why;
  std::unique_ptr<LiveDisplay> live = LiveDisplay::Open(loop, &why);
  ASSERT_TRUE(live) << why;
  TScreen screen;
  live->Attach(screen);
  std::vector<TCustomForm*> presented;
  live->SetOnPresented([&](TCustomForm& f) { presented.push_back(&f); });
  results::TFyStatFrm& form = results::GetFyStatFrm();
  form.ApplyStyle();
  // The test display is 800 pixels wide: the grid scrolls to its last
  // columns.
  form.SetClientSize(760, 420);
  form.Show();
  {
    test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [&loop] { loop.Wake(); });
    ASSERT_TRUE(loop.RunUntil([&] {
      return std::find(presented.begin(), presented.end(), &form) != presented.end() || deadline.Expired();
    }) && !deadline.Expired())
        << "dozu图统计表 never showed";
  }
  EXPECT_FALSE(test::WaitWindowId("dozu图统计表", display).empty());
  const std::string png = dir.Sub("fystat.png");
  ASSERT_EQ(test::RunTool({"import", "-window", std::to_string(live->WindowId(form)), png}, display), 0);
  TBitmap shot;
  ASSERT_TRUE(shot.LoadFromFile(png));
  EXPECT_EQ(shot.Width(), form.Width());
  EXPECT_EQ(shot.Height(), form.Height());
  EXPECT_LE(test::FlatBandShare(shot, ResolveColor(form.Color())), 0.5);
  ASSERT_EQ(form.Grid().GetRowCount(), 1 + static_cast<int>(tables[0].size()));
  EXPECT_EQ(form.Grid().GetDataCellText(1, 0), std::to_string(tables[0].back().date));
  results::FreeFyStatFrm();
  GetFyStatistic(0)->Clear();
  loop.PumpUntilIdle();
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa
