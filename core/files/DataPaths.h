// Names of the program's data folders and files.
//
// Every local data file lives under the program folder (ProgramDir()). These
// builders only compose names; none of them creates a folder or touches a
// file (the writers of RecordFile.h create missing folders). Paths use '/'.
// Folder builders end in '/', so "folder + name" is a path, as the stored
// file lists and the callers compose them.
//
// Canonical spellings. Every name is written with one spelling, the one in
// the constants and tables below; in particular the block-store folder and
// the folder of the market-data files (".day", ".dayf") are one folder,
// spelled "Data". Names that come from outside (server file lists, user
// files) are matched against existing entries ignoring letter case through
// ResolveProgramFile.
//
// Pure functions of the program folder; any thread (the program folder is set
// once at start-up).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qa {

// ---- canonical names ------------------------------------------------------------

inline constexpr std::string_view kDataFolder = "Data";        // block stores, market-data files
inline constexpr std::string_view kHistoryFolder = "History";  // per-date history files
inline constexpr std::string_view kStkFolder = "STK";          // lasting per-stock and feature files
inline constexpr std::string_view kDayFolder = "DAY";
inline constexpr std::string_view kTempFolder = "Temp";        // caches emptied at exit
inline constexpr std::string_view kDownDateFileName = "DownDate.txt";
inline constexpr std::string_view kNewestHistoryStem = "qazxsj";

// Market-data folder indexes of GetDataFolder / GetDataFileName.
inline constexpr int kMarketDataRt = 0;
inline constexpr int kMarketDataHq = 1;
inline constexpr int kMarketDataMin = 2;
inline constexpr int kMarketDataMinStk = 3;
inline constexpr int kMarketDataDayF = 4;
inline constexpr int kMarketDataDay = 5;

// Creates the top folders "Data", "History", "STK" and "DAY" in the program
// folder when missing (start-up). True when all exist afterwards.
bool ForceTopFolders();

// The existing file or folder that a relative name from outside denotes:
// each component is matched ignoring ASCII letter case ('\\' counts as '/');
// a component that matches nothing is kept as given. Empty for a name that
// could leave the program folder (absolute, "..", a drive letter, NUL).
std::string ResolveProgramFile(std::string_view relative);

// ---- extensions -------------------------------------------------------------------

// History extension of a data kind: 1 ".org", 2 ".zx", 3 ".dx", 4 ".fy",
// 5 ".l01", 6 ".hl", 8 ".bs", 10 ".hlw", 11 ".hlm"; "" for other kinds.
std::string_view GetHistoryExt(int kind);
// As GetHistoryExt, and 79 ".jhjj".
std::string_view GetStkKindExt(int kind);

// ---- folders ----------------------------------------------------------------------

std::string GetExeFolder();    // the program folder
std::string GetTempFolder();   // Temp/
std::string GetHisHqFolder();  // Temp/HISHQ/
std::string GetLsanFolder();   // Temp/LSAN/
std::string GetDywqFolder();   // Temp/DYWQ/
std::string GetGddFsFolder();  // Temp/GDDFS/
std::string GetStkFolder();    // STK/
std::string GetKxbzFolder();   // STK/KXBZ/
std::string GetOtherFolder();  // STK/OTHER/
// (Temp folder when temporary, else STK folder) + name (given with or
// without its trailing separator).
std::string GetRootSubFolder(std::string_view name, bool temporary);
std::string GetZnjgFolder(bool temporary);  // ZNJG/ under Temp or STK
std::string GetZqtsFolder(bool temporary);  // ZQTS/ under Temp or STK
std::string GetHldFolder(bool temporary);   // HLD/ under Temp or STK
// Folder of market-data files: program folder + folder name of the index
// (0 "RT", 1 "HQ", 2 "MIN", 3 "MINSTK", 4 and 5 "Data") + "/", then the
// market folder (0 "SH_SZ", 1 "KCB", 2 "CYB", 3 "BJ", 4 "HK", 5 "USA",
// 6 "QQ") + "/" for index 4 only with market 3, for other indexes with
// markets 1 to 6. "" for an index outside 0..5.
std::string GetDataFolder(int market, int folder_index);

// ---- history and per-stock files ---------------------------------------------------

// History/<name><ext>; "" for a kind without extension.
std::string GetHistoryFileName(int kind, std::string_view name);
// STK/<kind code>/<code><ext>; "" for a kind without extension.
// The builders from a code text answer "" for one holding "/", "\\", ".."
// or NUL: such a name would leave its folder.
std::string GetStkFileName(int kind, std::string_view code_text);
std::string GetStkFileNameOfCode(int kind, int32_t code);  // six-digit code
// qazxsj<ext> in the program folder; "" for a kind without extension.
std::string GetNewestHistoryFileName(int kind);
std::string GetDownDateFileName();  // History/DownDate.txt
// folder (when empty: STK/<kind code>/) + prefix + code + GetStkKindExt(kind).
// The prefix is "" without market_prefix, else "sz" when the code's value is
// below 400000 (texts that are no number count as 0), else "sh".
// "" for a kind without extension.
std::string GetStkKindFileName(int kind, std::string_view code_text, bool market_prefix,
                               std::string_view folder);

// ---- feature files ----------------------------------------------------------------

std::string GetKxbzFileName(int32_t code);  // STK/KXBZ/<code6>.kxbz
std::string GetYjrqFileName();              // STK/OTHER/000000.yjrq
std::string GetZxrqFileName();              // STK/OTHER/000000.zxrq
std::string GetGddrqFileName();             // STK/OTHER/000000.gddrq
// "_" + the period's letter code ("D", "W", "M", "C<days>", "M5", ...).
std::string GetPeriodSuffix(uint8_t period, int32_t days);
// ZNJG folder + <code6>_<signal code>[<period suffix>].znjg; no period part
// when no_period is set.
std::string GetZnjgFileNameOfCode(int32_t code, uint8_t period, int32_t days, bool no_period, bool temporary,
                                  int signal_type);
// Temp/DYWQ/<code>_<signal code><period suffix>.znjg
std::string GetDywqZnjgFileName(int signal_type, std::string_view code_text, uint8_t period, int32_t days);
// ZQTS folder + <code6>_<signal code>_N.zqts
std::string GetZqtsFileNameOfCode(int32_t code, int signal_type, bool temporary);
// HLD folder + <name>.hld
std::string GetHldFileName(std::string_view name, bool temporary);
std::string GetGddFileName(int32_t code, int number);    // Temp/GDDFS/<code6>_<number>.gdd
std::string GetHisHqFileName(int32_t code, int number);  // Temp/HISHQ/<code6>_<number>.hq
// Temp/LSAN/<code6><period suffix>_<number mod 1000000, six digits>[hhnn].lsan;
// the hhnn of time (hhnnss) only for a minute period and a time other than 0.
std::string GetLsanFileName(int32_t code, uint8_t period, int32_t days, int32_t time, int32_t number);
std::string GetDywqXxTextFileName();  // Qadywqxx.txt
std::string GetDywqXxFileName();      // Qadywqxx.dat
std::string GetDywqAlFileName();      // Qadywqal.dat
std::string GetFyStatFileName();      // RodoStat.dat

// ---- market-data files -----------------------------------------------------------

// GetDataFolder(market, index) + code + the index's extension (0 ".rt",
// 1 ".hq", 2 and 3 ".NNm" with the bar length in two digits, 4 ".dayf",
// 5 ".day"). "" for an index outside 0..5.
std::string GetDataFileName(int market, int folder_index, std::string_view code_text, int bar_minutes);

}  // namespace qa
