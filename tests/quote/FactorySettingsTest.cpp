// The defaults file ("QaStockDefault.ini") holds the same sections as the
// main settings file; the parameter dialogs read the factory values there.
#include <gtest/gtest.h>

#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/IndicatorSections.h"
#include "quote/GlobalAccessors.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

TEST(FactorySettings, TheDefaultsFileHasTheSameSections) {
  test::TempDir dir(/*as_program_dir=*/true);
  FreeGlobalConfigs();
  dir.Write("QaStock.ini", "[MACD]\nFastDays=5\n");
  dir.Write("QaStockDefault.ini", "[MACD]\nFastDays=8\n[Color]\nUpKline=$00FF00\n");
  EXPECT_EQ(GetSysConfig().GetZBX().GetMACD().fast_days, 5);
  EXPECT_EQ(GetDefaultConfig().GetZBX().GetMACD().fast_days, 8);
  EXPECT_EQ(GetDefaultConfig().GetKXSZ().GetUpKline(), 0x00FF00u);
  EXPECT_EQ(GetSysConfig().GetKXSZ().GetUpKline(), 0x0000FFu);
  EXPECT_NE(&GetSysConfig().GetZBX(), &GetDefaultConfig().GetZBX());
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa
