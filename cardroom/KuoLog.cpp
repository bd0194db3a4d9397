/*
 * Appends to the two log files under one mutex, opening the file anew for each entry, so no handle
 * is kept between calls.
 */
#include "cardroom/KuoLog.h"

#include <cstdio>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace qa::cardroom {
namespace {

std::mutex g_log_mu;

std::string Stamp() { return conv::FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()); }

}  // namespace

std::string ClientLogPath() { return JoinPath(ProgramDir(), "KuoClient.log"); }
std::string ErrorLogPath() { return JoinPath(ProgramDir(), "KuoClient.Log"); }

void AppendClientLog(std::string_view text) {
  std::lock_guard<std::mutex> l(g_log_mu);
  // Binary append keeps earlier entries and writes the newline as given; a file that cannot be
  // opened drops the entry silently, so callers have no failure to handle.
  FILE* f = std::fopen(ClientLogPath().c_str(), "ab");
  if (!f) return;
  const std::string line = Stamp() + " 【" + std::string(text) + "】\n";
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

void LogError(std::string_view text) {
  std::lock_guard<std::mutex> l(g_log_mu);
  try {
    TIniFile ini(ErrorLogPath());
    ini.WriteString("error", Stamp(), text);
  } catch (const EIniFileException&) {
    // nowhere else to report it
  }
}

}  // namespace qa::cardroom
