/*
 * Composes the full names of folders and files below the program folder as plain strings. Small
 * helpers join a base and a name and settle the trailing '/', folder builders nest on these, and
 * most feature-file builders append code, suffix and extension straight to the folder text. A kind
 * without extension, a folder index out of range or a refused code text gives an empty string, so
 * callers must test for empty before they open the file. Two functions do more than compose: one
 * creates the top folders, the other matches a foreign name against existing entries.
 */
#include "core/files/DataPaths.h"

#include <cstdio>
#include <iterator>

#include "core/FyStats.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "core/Vocabulary.h"
#include "platform/Files.h"

namespace qa {
namespace {

// A code text that would leave its data folder ("/", "\\", "..", NUL) names
// no file.
bool DataPathsCodeTextLeavesFolder(std::string_view code_text) {
  // ".." is refused anywhere in the text, so "a..b" fails too, while a single dot passes. The
  // length 3 given to the view matters: without it the literal would end before its NUL, and NUL
  // would not be searched for.
  return code_text.find("..") != std::string_view::npos ||
         code_text.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
}

// Indexed by the kMarketData constants 0 to 5, so the order must follow them.
constexpr std::string_view kMarketDataFolders[] = {"RT", "HQ", "MIN", "MINSTK", kDataFolder, kDataFolder};
// Indexed by market number. GetDataFolder narrows the market before it reads here, so an index
// cannot run past the seven entries.
constexpr std::string_view kMarketFolders[] = {"SH_SZ", "KCB", "CYB", "BJ", "HK", "USA", "QQ"};
// Must stay equal to the position of "BJ" in kMarketFolders.
constexpr int kMarketBj = 3;

std::string Folder(std::string_view base, std::string_view name) {
  std::string s = JoinPath(base, name);
  // The empty test comes first because back() on an empty string is undefined.
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

std::string ProgramFolderPath(std::string_view relative) { return ProgramPath(relative); }

std::string Digits(int64_t value, int width) {
  char buf[32];
  // The precision is a minimum digit count: 42 with width 6 gives "000042", while 123 with width 2
  // stays "123".
  std::snprintf(buf, sizeof buf, "%.*lld", width, static_cast<long long>(value));
  return buf;
}

// The code of the data kind's folder under STK/ ("RX" for 1).
std::string_view KindFolder(int kind) { return DataKindCode(kind); }

}  // namespace

bool ForceTopFolders() {
  bool ok = true;
  for (std::string_view name : {kDataFolder, kHistoryFolder, kStkFolder, kDayFolder}) {
    const std::string dir = ProgramFolderPath(name);
    // The folder is handled before ok is consulted, so a failure on one folder does not keep the
    // later ones from being created.
    ok = (DirectoryExists(dir) || ForceDirectories(dir)) && ok;
  }
  return ok;
}

// Refuses absolute forms first, then looks up each component inside the path resolved so far. For
// "data/./x.day", "data" may resolve to "Data", "." is skipped, and "x.day" is then searched for
// in that folder.
std::string ResolveProgramFile(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return {};
  if (relative.size() >= 2 && relative[1] == ':') return {};
  if (relative.find('\0') != std::string_view::npos) return {};
  std::string path = ProgramDir();
  size_t pos = 0;
  // After the last component pos is size + 1, which ends the loop. A trailing separator leaves pos
  // equal to size, giving one more empty part that is skipped.
  while (pos <= relative.size()) {
    size_t end = relative.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    // Refused even where the path would come back inside, as in "a/../b", so no depth has to be
    // tracked.
    if (part == "..") return {};
    path = FindCaseInsensitive(path, part);
  }
  return path;
}

// ---- extensions -------------------------------------------------------------------

std::string_view GetHistoryExt(int kind) {
  switch (kind) {
    case 1: return ".org";
    case 2: return ".zx";
    case 3: return ".dx";
    case 4: return ".fy";
    case 5: return ".l01";
    case 6: return ".hl";
    case 8: return ".bs";
    case 10: return ".hlw";
    case 11: return ".hlm";
    // Kinds in the gaps, such as 7 and 9, end here; the file builders take the empty view as "no
    // name".
    default: return {};
  }
}

// Kind 79 is known here but not to GetHistoryExt, so GetStkFileName answers "" for it while
// GetStkKindFileName builds a name.
std::string_view GetStkKindExt(int kind) { return kind == 79 ? std::string_view(".jhjj") : GetHistoryExt(kind); }

// ---- folders ----------------------------------------------------------------------

std::string GetExeFolder() { return Folder(ProgramDir(), ""); }
std::string GetTempFolder() { return Folder(ProgramDir(), kTempFolder); }
std::string GetHisHqFolder() { return Folder(GetTempFolder(), "HISHQ"); }
std::string GetLsanFolder() { return Folder(GetTempFolder(), "LSAN"); }
std::string GetDywqFolder() { return Folder(GetTempFolder(), "DYWQ"); }
std::string GetGddFsFolder() { return Folder(GetTempFolder(), "GDDFS"); }
std::string GetStkFolder() { return Folder(ProgramDir(), kStkFolder); }
std::string GetKxbzFolder() { return Folder(GetStkFolder(), "KXBZ"); }
std::string GetOtherFolder() { return Folder(GetStkFolder(), "OTHER"); }

std::string GetRootSubFolder(std::string_view name, bool temporary) {
  return Folder(temporary ? GetTempFolder() : GetStkFolder(), name);
}

std::string GetZnjgFolder(bool temporary) { return GetRootSubFolder("ZNJG", temporary); }
std::string GetZqtsFolder(bool temporary) { return GetRootSubFolder("ZQTS", temporary); }
std::string GetHldFolder(bool temporary) { return GetRootSubFolder("HLD", temporary); }

std::string GetDataFolder(int market, int folder_index) {
  if (folder_index < 0 || folder_index >= static_cast<int>(std::size(kMarketDataFolders))) return {};
  std::string dir = Folder(ProgramDir(), kMarketDataFolders[folder_index]);
  // Examples: index 2 with market 3 gives MIN/BJ/, index 5 with market 0 gives Data/, and index 4
  // with market 1 gives Data/ as well. Markets out of range add no folder and are no error.
  const bool with_market = folder_index == kMarketDataDayF ? market == kMarketBj : (market >= 1 && market <= 6);
  if (with_market) dir = Folder(dir, kMarketFolders[market]);
  return dir;
}

// ---- history and per-stock files ---------------------------------------------------

std::string GetHistoryFileName(int kind, std::string_view name) {
  const std::string_view ext = GetHistoryExt(kind);
  if (ext.empty()) return {};
  std::string file(name);
  file += ext;
  return JoinPath(ProgramFolderPath(kHistoryFolder), file);
}

// Kind 1 with "600000" gives STK/RX/600000.org below the program folder.
std::string GetStkFileName(int kind, std::string_view code_text) {
  const std::string_view ext = GetHistoryExt(kind);
  if (ext.empty() || DataPathsCodeTextLeavesFolder(code_text)) return {};
  std::string file(code_text);
  file += ext;
  return JoinPath(Folder(GetStkFolder(), KindFolder(kind)), file);
}

std::string GetStkFileNameOfCode(int kind, int32_t code) { return GetStkFileName(kind, FormatCode6(code)); }

std::string GetNewestHistoryFileName(int kind) {
  const std::string_view ext = GetHistoryExt(kind);
  if (ext.empty()) return {};
  std::string file(kNewestHistoryStem);
  file += ext;
  return ProgramFolderPath(file);
}

std::string GetDownDateFileName() { return JoinPath(ProgramFolderPath(kHistoryFolder), kDownDateFileName); }

std::string GetStkKindFileName(int kind, std::string_view code_text, bool market_prefix,
                               std::string_view folder) {
  const std::string_view ext = GetStkKindExt(kind);
  if (ext.empty() || DataPathsCodeTextLeavesFolder(code_text)) return {};
  std::string file;
  // The prefix goes in before the code: "000001" becomes "sz000001" and "600000" becomes
  // "sh600000".
  if (market_prefix) file = CodeOfText(code_text) < 400000 ? "sz" : "sh";
  file += code_text;
  file += ext;
  // A folder passed in replaces the whole STK/<kind code>/ part, so the kind then shows in the
  // extension alone.
  if (folder.empty()) return JoinPath(Folder(GetStkFolder(), KindFolder(kind)), file);
  return JoinPath(folder, file);
}

// ---- feature files ----------------------------------------------------------------

std::string GetKxbzFileName(int32_t code) { return GetKxbzFolder() + FormatCode6(code) + ".kxbz"; }
// Code 0 is formatted as "000000", which gives these three files one fixed name not tied to a
// stock.
std::string GetYjrqFileName() { return GetOtherFolder() + FormatCode6(0) + ".yjrq"; }
std::string GetZxrqFileName() { return GetOtherFolder() + FormatCode6(0) + ".zxrq"; }
std::string GetGddrqFileName() { return GetOtherFolder() + FormatCode6(0) + ".gddrq"; }

std::string GetPeriodSuffix(uint8_t period, int32_t days) { return "_" + PeriodCode(period, days); }

std::string GetZnjgFileNameOfCode(int32_t code, uint8_t period, int32_t days, bool no_period, bool temporary,
                                  int signal_type) {
  std::string s = GetZnjgFolder(temporary);
  s += FormatCode6(code);
  s += '_';
  s += SignalTypeCode(signal_type);
  // The suffix brings its own '_', so none is added here.
  if (!no_period) s += GetPeriodSuffix(period, days);
  s += ".znjg";
  return s;
}

std::string GetDywqZnjgFileName(int signal_type, std::string_view code_text, uint8_t period, int32_t days) {
  std::string s = GetDywqFolder();
  s += code_text;
  s += '_';
  s += SignalTypeCode(signal_type);
  s += GetPeriodSuffix(period, days);
  s += ".znjg";
  return s;
}

std::string GetZqtsFileNameOfCode(int32_t code, int signal_type, bool temporary) {
  std::string s = GetZqtsFolder(temporary);
  s += FormatCode6(code);
  s += '_';
  s += SignalTypeCode(signal_type);
  // The fixed "_N" stands where the .znjg names carry their period suffix.
  s += "_N.zqts";
  return s;
}

std::string GetHldFileName(std::string_view name, bool temporary) {
  std::string s = GetHldFolder(temporary);
  s += name;
  s += ".hld";
  return s;
}

std::string GetGddFileName(int32_t code, int number) {
  return GetGddFsFolder() + FormatCode6(code) + "_" + std::to_string(number) + ".gdd";
}

std::string GetHisHqFileName(int32_t code, int number) {
  return GetHisHqFolder() + FormatCode6(code) + "_" + std::to_string(number) + ".hq";
}

// The number is folded into 0 to 999999: 1234567 becomes "234567" and -1 becomes "999999". Numbers
// that lie a multiple of 1000000 apart therefore share a name.
std::string GetLsanFileName(int32_t code, uint8_t period, int32_t days, int32_t time, int32_t number) {
  std::string s = GetLsanFolder();
  s += FormatCode6(code);
  s += GetPeriodSuffix(period, days);
  s += '_';
  // Kept at six digits for negative numbers too (no '-' in the name).
  s += Digits(((static_cast<int64_t>(number) % 1000000) + 1000000) % 1000000, 6);
  // Dividing by 100 drops the seconds: 93500 becomes "0935". No separator is needed because the
  // number before it has a fixed six digits.
  if (IsMinutePeriod(period) && time != 0) s += Digits(time / 100, 4);
  s += ".lsan";
  return s;
}

std::string GetDywqXxTextFileName() { return ProgramFolderPath("Qadywqxx.txt"); }
std::string GetDywqXxFileName() { return ProgramFolderPath("Qadywqxx.dat"); }
std::string GetDywqAlFileName() { return ProgramFolderPath("Qadywqal.dat"); }
std::string GetFyStatFileName() { return ProgramFolderPath(FyStatFileName(kFyPeriodDay)); }

// ---- market-data files -----------------------------------------------------------

std::string GetDataFileName(int market, int folder_index, std::string_view code_text, int bar_minutes) {
  std::string s = GetDataFolder(market, folder_index);
  if (s.empty() || DataPathsCodeTextLeavesFolder(code_text)) return {};
  s += code_text;
  switch (folder_index) {
    case kMarketDataRt: s += ".rt"; break;
    case kMarketDataHq: s += ".hq"; break;
    case kMarketDataMin:
    // A bar length of 5 gives ".05m" and 60 gives ".60m".
    case kMarketDataMinStk: s += "." + Digits(bar_minutes, 2) + "m"; break;
    case kMarketDataDayF: s += ".dayf"; break;
    // Just index 5 arrives here, since indexes out of range already ended at the empty folder
    // above.
    default: s += ".day"; break;
  }
  return s;
}

}  // namespace qa
