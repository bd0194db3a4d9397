/*
 * Prepares a program folder with day bars for tests and runs the Python reference scripts whose
 * output tests can compare with. The folder writer reports a failed step as a test failure and
 * returns false, leaving the files already written in place.
 */
#include "tests/support/DayBarFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"

#ifndef QA_SOURCE_DIR
#error "QA_SOURCE_DIR names the source tree"
#endif

namespace qa::test {

bool WriteDayBarFolder(const TempDir& dir, const SyntheticMarket& market, const std::vector<int32_t>& dates,
                       const DayBarHistory& history) {
  if (dates.empty() || market.WriteStockCodeFile(dir.path()).empty()) {
    ADD_FAILURE() << "no stock list in " << dir.path();
    return false;
  }
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nDisplayLicense=0\n");
  std::vector<RDataRecords_STK_ORG_K> last_day;
  for (const auto& s : market.Stocks()) {
    const std::vector<RDataRecords_STK_ORG_K> bars = history(s.code, dates);
    // The path comes from the data path functions, not from dir, so they must already point at the
    // same folder.
    if (!WriteStkKFile<RDataRecords_STK_ORG_K>(GetStkFileNameOfCode(1, s.code), bars, false)) {
      ADD_FAILURE() << "the day file of " << s.code << " was not written";
      return false;
    }
    // A stock whose bars end before the last date is left out of the newest-day file.
    if (!bars.empty() && bars.back().date == dates.back()) last_day.push_back(bars.back());
  }
  if (!WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), last_day, false)) {
    ADD_FAILURE() << "the newest history file was not written";
    return false;
  }
  return true;
}

std::vector<std::string> ReferenceScriptLines(const std::string& script, const std::vector<std::string>& args) {
  std::string cmd = "python3 '" + std::string(QA_SOURCE_DIR) + "/tests/tools/" + script + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  // The pipe is closed on every return, but the script's exit status is dropped; a script that
  // prints nothing gives an empty list.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::vector<std::string> lines;
  if (!pipe) return lines;
  std::string line;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe.get()) != nullptr) {
    line += buf;
    // fgets returns at most 511 characters, so longer lines are joined over several reads.
    if (line.back() != '\n') continue;  // a line longer than the buffer
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    line.clear();
  }
  while (!line.empty() && line.back() == '\r') line.pop_back();
  // Keeps a last line that ended without a newline.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace qa::test
