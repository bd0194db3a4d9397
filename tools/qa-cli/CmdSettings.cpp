// settings export XTSZ|JSZB
//   Prints the settings-exchange records of the group, one per line:
//   section TAB key TAB value, in exchange order.
// settings import XTSZ|JSZB FILE
//   Reads such lines from FILE and imports them into "QaStock.ini" as a
//   download of the user's synchronised settings does; after an import of
//   "JSZB" the parameter blocks are filled again.
// indicator-params [--signal]
//   Prints the indicator parameter block the charts get at start-up (or the
//   signal parameter block), one field per line: name TAB value.
#include <fstream>
#include <ostream>
#include <string>

#include "chart/GlobalParamsLoad.h"
#include "chart/IndicatorParams.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SettingsGroups.h"
#include "quote/GlobalAccessors.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr const char* kSettingsUsage = "usage: qa-cli [--home DIR] settings export XTSZ|JSZB\n"
                                       "       qa-cli [--home DIR] settings import XTSZ|JSZB FILE\n";

bool ParseGroup(std::string_view text, int& group) {
  if (text == "XTSZ" || text == "3") {
    group = kSyncGroupXTSZ;
  } else if (text == "JSZB" || text == "4") {
    group = kSyncGroupJSZB;
  } else {
    return false;
  }
  return true;
}

int Export(CliContext& ctx, int group) {
  TSyncRecords records;
  if (!ExportSettingsGroup(GetSysConfig(), group, records)) return kExitFailure;
  std::string text;
  for (const auto& r : records) {
    text += SyncRecordSection(r) + '\t' + SyncRecordKey(r) + '\t' + SyncRecordValue(r) + '\n';
  }
  ctx.out << text;
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

int Import(CliContext& ctx, int group, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ctx.err << "qa-cli: cannot read " << path << '\n';
    return kExitFailure;
  }
  TSyncRecords records;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      ctx.err << "qa-cli: " << path << ':' << number << ": not SECTION<TAB>KEY<TAB>VALUE\n";
      return kExitFailure;
    }
    records.push_back(
        MakeSyncRecord(line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)));
  }
  TConfigFile_Sys& settings = GetSysConfig();
  if (!ImportSettingsGroup(settings, group, records)) return kExitFailure;
  if (group == kSyncGroupJSZB && !records.empty()) LoadGlobalParams(settings);
  ctx.out << "imported " << records.size() << " records\n";
  return kExitOk;
}

void PrintFields(CliContext& ctx, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string text;
  for (const auto& [name, value] : fields) text += name + '\t' + value + '\n';
  ctx.out << text;
}

}  // namespace

int CmdSettings(CliContext& ctx, CliArgs args) {
  int group = 0;
  if (args.size() == 2 && args[0] == "export" && ParseGroup(args[1], group)) return Export(ctx, group);
  if (args.size() == 3 && args[0] == "import" && ParseGroup(args[1], group)) return Import(ctx, group, args[2]);
  ctx.err << kSettingsUsage;
  return kExitUsage;
}

int CmdIndicatorParams(CliContext& ctx, CliArgs args) {
  const bool signal = args.size() == 1 && args[0] == "--signal";
  if (!args.empty() && !signal) {
    ctx.err << "usage: qa-cli [--home DIR] indicator-params [--signal]\n";
    return kExitUsage;
  }
  PrintFields(ctx, signal ? DescribeSignalParams(GlobalSignalParams())
                          : DescribeIndicatorParams(GlobalIndicatorParams()));
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
