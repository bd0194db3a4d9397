/*
 * Checks that the layout of a bar of bands survives a trip through the INI file. Saving writes one
 * numbered section per band position, such as CoolBar1, with the band's name, index, width, break
 * and visibility. Loading finds bands by control name, moves them to the stored index and sets
 * their properties. The first tests use an in-memory bar whose state can be compared directly, and
 * the last one repeats the round trip on the real control through its adapter.
 */
#include "core/settings/CoolBarLayout.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// A bar of bands in memory.
class FakeBar : public ICoolBandList {
 public:
  struct Band {
    std::string name;
    bool brk = true;
    int width = 0;
    bool visible = true;
    // Compares all four fields, so comparing two vectors of bands checks order and properties at
    // once.
    bool operator==(const Band&) const = default;
  };
  explicit FakeBar(std::vector<Band> bands) : bands_(std::move(bands)) {}
  int BandCount() const override { return static_cast<int>(bands_.size()); }
  std::string ControlName(int b) const override { return bands_[b].name; }
  bool Break(int b) const override { return bands_[b].brk; }
  void SetBreak(int b, bool on) override { bands_[b].brk = on; }
  int Width(int b) const override { return bands_[b].width; }
  void SetWidth(int b, int px) override { bands_[b].width = px; }
  bool Visible(int b) const override { return bands_[b].visible; }
  void SetVisible(int b, bool on) override { bands_[b].visible = on; }
  // The target is an index into the list after the band has been taken out. Moving 0 to 2 in A, B,
  // C first leaves B, C, then inserts A at 2 and gives B, C, A. A bad index records a failure and
  // returns before the list is touched.
  void MoveBand(int from, int to) override {
    ASSERT_TRUE(from >= 0 && from < BandCount() && to >= 0 && to < BandCount());
    Band b = bands_[from];
    bands_.erase(bands_.begin() + from);
    bands_.insert(bands_.begin() + to, b);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const Band& b : bands_) n.push_back(b.name);
    return n;
  }
  std::vector<Band> bands_;
};

class CoolBarLayoutTest : public ::testing::Test {
 protected:
  test::TempDir dir_{/*as_program_dir=*/true};
  // Built from dir_, so it must stay declared after it; it is also destroyed first, while the
  // folder still exists.
  TConfigFile cfg_{dir_.Sub("QaStock.ini")};
};

TEST_F(CoolBarLayoutTest, SaveThenLoadRestoresOrderBreaksWidthsAndVisibility) {
  FakeBar saved({{"A", true, 100, true}, {"B", false, 50, false}, {"C", true, 70, true}});
  SaveCoolBarLayout(cfg_, "CoolBar", saved);
  EXPECT_EQ(cfg_.IniFile().ReadSectionValues("CoolBar1"),
            (std::vector<std::pair<std::string, std::string>>{
                {"Name", "B"}, {"Index", "1"}, {"Width", "50"}, {"Break", "0"}, {"Visible", "0"}}));
  // These bands start in another order with width 0, break on and visible, so the loaded bar can
  // equal the saved one only through the stored values.
  FakeBar loaded({{"C"}, {"A"}, {"B"}});
  LoadCoolBarLayout(cfg_, "CoolBar", loaded);
  EXPECT_EQ(loaded.bands_, saved.bands_);
  EXPECT_EQ(FindCoolBandByControl("B", loaded), 1);
  // Control names are matched with their case, so "b" does not find "B".
  EXPECT_EQ(FindCoolBandByControl("b", loaded), -1);
}

TEST_F(CoolBarLayoutTest, SwappedIndexValuesSwapTwoBands) {
  cfg_.IniFile().WriteString("CoolBar0", "Name", "A");
  cfg_.IniFile().WriteInteger("CoolBar0", "Index", 1);
  cfg_.IniFile().WriteString("CoolBar1", "Name", "B");
  cfg_.IniFile().WriteInteger("CoolBar1", "Index", 0);
  FakeBar bar({{"A"}, {"B"}, {"C"}});
  // Moving A to 1 gives B, A, C, which already puts B at 0, so the result does not depend on which
  // section is applied first.
  LoadCoolBarLayout(cfg_, "CoolBar", bar);
  EXPECT_EQ(bar.Names(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(CoolBarLayoutTest, UnknownNamesAndFarIndexes) {
  struct Case {
    const char* name;
    int index;
    std::vector<std::string> order;
  } cases[] = {
      {"Missing", 0, {"A", "B", "C"}},  // a control the bar lacks changes nothing
      {"A", 7, {"B", "C", "A"}},        // an index past the bar is held to its end
      {"C", -4, {"C", "A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cfg_.IniFile().EraseSection("CoolBar0");
    cfg_.IniFile().WriteString("CoolBar0", "Name", c.name);
    cfg_.IniFile().WriteInteger("CoolBar0", "Index", c.index);
    FakeBar bar({{"A", false, 9}, {"B", false, 9}, {"C", false, 9}});
    // Index 7 is held to 2, so A goes last and the others shift left. Index -4 is held to 0, so C
    // goes from last to first.
    LoadCoolBarLayout(cfg_, "CoolBar", bar);
    EXPECT_EQ(bar.Names(), c.order);
  }
}

// Saving three bands after five leaves sections 3 and 4 in the file.
TEST_F(CoolBarLayoutTest, SmallerLayoutLeavesHigherSections) {
  SaveCoolBarLayout(cfg_, "CoolBar", FakeBar({{"A"}, {"B"}, {"C"}, {"D"}, {"E"}}));
  SaveCoolBarLayout(cfg_, "CoolBar", FakeBar({{"C"}, {"B"}, {"A"}}));
  // A section belongs to a position, not to a band: the second save replaces A by C in CoolBar0,
  // while CoolBar3 and CoolBar4 keep the names from the first save.
  EXPECT_EQ(cfg_.IniFile().ReadString("CoolBar0", "Name", ""), "C");
  EXPECT_EQ(cfg_.IniFile().ReadString("CoolBar3", "Name", ""), "D");
  EXPECT_EQ(cfg_.IniFile().ReadString("CoolBar4", "Name", ""), "E");
}

}  // namespace
}  // namespace qa

#include "platform/gfx/StdControls.h"
#include "platform/gfx/ToolBars.h"

namespace qa {
namespace {

// The layout over the real cool bar control, through its adapter.
TEST_F(CoolBarLayoutTest, RestoresTheBandsOfACoolBar) {
  auto make_bar = [](TCoolBar& bar, std::vector<std::string> names) {
    bar.SetBounds(0, 0, 600, 60);
    for (const std::string& n : names) {
      TPanel& p = bar.Add<TPanel>();
      p.SetName(n);
      // The same width for each band at the start makes the 180 given to band 0 below stand out
      // after loading.
      bar.AddBand(&p).SetWidth(100);
    }
  };
  TCoolBar saved;
  make_bar(saved, {"Main", "Period", "Search"});
  saved.Band(1)->SetBreak(false);
  saved.Band(2)->SetVisible(false);
  saved.Band(0)->SetWidth(180);
  // The adapter lets the same save and load calls that take the in-memory bar work on the real
  // control.
  TCoolBandsOf<TCoolBar> saved_bands(saved);
  SaveCoolBarLayout(cfg_, "CoolBar", saved_bands);

  TCoolBar loaded;
  // No band starts at its saved position, so the load has to correct all three places.
  make_bar(loaded, {"Search", "Main", "Period"});
  TCoolBandsOf<TCoolBar> bands(loaded);
  LoadCoolBarLayout(cfg_, "CoolBar", bands);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bands.ControlName(i), saved_bands.ControlName(i));
    EXPECT_EQ(bands.Break(i), saved_bands.Break(i));
    EXPECT_EQ(bands.Visible(i), saved_bands.Visible(i));
  }
  // Width is compared for band 0 alone, the one set to 180; the loop above covers name, break and
  // visibility.
  EXPECT_EQ(bands.Width(0), saved_bands.Width(0));
  EXPECT_EQ(FindCoolBandByControl("Period", bands), 1);
  EXPECT_EQ(FindCoolBandByControl("Nothing", bands), -1);
}

}  // namespace
}  // namespace qa
