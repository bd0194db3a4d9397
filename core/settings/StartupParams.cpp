/*
 * Fills the signal block from one INI section, with a fallback for keys that are absent, and joins
 * it to the indicator block at start-up. LoadStartupParams runs the three loaders in turn on the
 * same file and then copies two day counts from the indicator block, so that block has to be
 * filled before the copy.
 */
#include "core/settings/StartupParams.h"

#include <string>

#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/IndicatorSections.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

constexpr std::string_view kSection = "StockParamCondition";

}  // namespace

void LoadSignalParams(TConfigFile_XM& file, RDataRecord_XHCS& p) {
  const TIniFile& ini = file.IniFile();
  auto num = [&](std::string_view key, int32_t def) { return ini.ReadInteger(kSection, key, def); };
  auto flag = [&](std::string_view key) { return ini.ReadBool(kSection, key, false); };
  p.MaxWMS = num("MaxWMS", 100);
  p.MinWMS = num("MinWMS", 0);
  p.MaxRSI = num("MaxRSI", 100);
  p.MinRSI = num("MinRSI", 0);
  p.MaxWMSChecked = flag("MaxWMSChecked");
  p.MinWMSChecked = flag("MinWMSChecked");
  p.MaxRSIChecked = flag("MaxRSIChecked");
  p.MinRSIChecked = flag("MinRSIChecked");
  // Keys count from 1 and the array from 0: DeviationRSI[4] comes from "DeviationRSI5".
  for (int i = 0; i < 5; ++i) {
    p.DeviationRSI[i] = num("DeviationRSI" + std::to_string(i + 1), 0);
    p.DeviationWMS[i] = num("DeviationWMS" + std::to_string(i + 1), 0);
  }
  p.ConditionRelation = num("ConditionRelation", 0);
  constexpr int32_t kAverage[3] = {15, 20, 30};
  // The fallback depends on the position: without "QaAverageDays2", AverageDays[1] becomes 20.
  for (int i = 0; i < 3; ++i) p.AverageDays[i] = num("QaAverageDays" + std::to_string(i + 1), kAverage[i]);
  constexpr int32_t kQaRsi[7] = {3, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < 7; ++i) p.QaRsiDays[i] = num("QaRsiDays" + std::to_string(i + 1), kQaRsi[i]);
  p.MacdFastDays = num("FastDays", 15);
  p.MacdSlowDays = num("SlowDays", 20);
  p.MacdAverageDays = num("AverageDays", 3);
  p.KdjDays = num("KDJDays", 11);
  p.KdjKDays = num("KDays", 7);
  p.KdjDDays = num("DDays", 2);
  p.UpLimit = ini.ReadFloat(kSection, "QaUpLimit", 0.08);
  p.DownLimit = ini.ReadFloat(kSection, "QaDownLimit", 0.1045);
}

void LoadStartupParams(TConfigFile_XM& file, RDataRecord_ZBCS& zbcs, RDataRecord_XHCS& xhcs) {
  LoadIndicatorParams(file, zbcs);
  LoadColors(file, zbcs, xhcs);
  LoadSignalParams(file, xhcs);
  // LoadSignalParams leaves these two alone. Copied before LoadIndicatorParams has run, they would
  // take whatever the caller's zbcs held.
  xhcs.RsiDays = zbcs.RsiLines.Days[0];
  xhcs.WmsDays = zbcs.WmsDays;
}

}  // namespace qa
