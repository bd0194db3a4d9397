// The hook census counts every empty slot that its owner must fill: the
// part named as filling it excuses nothing, the main window's count only
// with the main window, a seam with a built-in behaviour never.
#include "core/HookCensus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qa {
namespace {

bool CensusSlotSet() { return true; }
bool CensusSlotEmpty() { return false; }

TEST(HookCensusTest, EveryEmptySlotOfItsOwnerCounts) {
  struct Case {
    const char* name;
    THookOwner owner;
    bool (*is_set)();
    const char* filled_by;
    bool unfilled_at_start;  // UnfilledHookSlots(false)
    bool unfilled_with_main;  // UnfilledHookSlots(true)
  } cases[] = {
      {"CensusTest.start_set", THookOwner::kStartUp, &CensusSlotSet, "", false, false},
      {"CensusTest.start_empty", THookOwner::kStartUp, &CensusSlotEmpty, "", true, true},
      {"CensusTest.start_empty_named", THookOwner::kStartUp, &CensusSlotEmpty, "the searches", true, true},
      {"CensusTest.start_no_test", THookOwner::kStartUp, nullptr, "", true, true},
      {"CensusTest.window_empty", THookOwner::kMainWindow, &CensusSlotEmpty, "", false, true},
      {"CensusTest.window_set", THookOwner::kMainWindow, &CensusSlotSet, "", false, false},
      {"CensusTest.override_empty", THookOwner::kOverride, &CensusSlotEmpty, "", false, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(RegisterHookSlots({{c.name, c.owner, c.is_set, c.filled_by}}));
  }
  const std::vector<std::string> at_start = UnfilledHookSlots(false);
  const std::vector<std::string> with_main = UnfilledHookSlots(true);
  const std::string table = HookTableText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::count(at_start.begin(), at_start.end(), c.name), c.unfilled_at_start ? 1 : 0);
    EXPECT_EQ(std::count(with_main.begin(), with_main.end(), c.name), c.unfilled_with_main ? 1 : 0);
  }
  EXPECT_NE(table.find("CensusTest.start_empty_named\tempty\tstart-up\tby: the searches\n"), std::string::npos)
      << table;
  EXPECT_NE(table.find("CensusTest.window_set\tset\tmain window\n"), std::string::npos) << table;
  // A name registered again replaces its slot: now set, it no longer counts.
  ASSERT_TRUE(RegisterHookSlots({{"CensusTest.start_empty", THookOwner::kStartUp, &CensusSlotSet, ""}}));
  const std::vector<std::string> after = UnfilledHookSlots(true);
  EXPECT_EQ(std::count(after.begin(), after.end(), "CensusTest.start_empty"), 0);
}

}  // namespace
}  // namespace qa
