// Fuzzes the signal-search settings file: arbitrary bytes as "SkyLedger.dat"
// of the program folder, read by everything that reads it: the level-signal
// visibility rows (as the main window and the level dialog load them), and
// the search side's reliability, day switches and values and its base row.
// The first input byte also gives a switch count for a row read into a
// buffer of exactly that many switches (a reader must not write past the
// count it is given). Crashes and sanitizer reports are findings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/settings/ConfigFile.h"
#include "core/settings/LevelSignalShow.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int count = data[0] * 97;  // 0 .. 24735: past the row too
  qa::fuzz::ClearProgramFolder();
  const std::string path = qa::fuzz::WriteProgramFile("SkyLedger.dat", data + 1, size - 1);
  qa::TConfigFile_HL file(path);

  qa::LoadLevelSignalShowFlags(file);

  const int kept = count < qa::TConfigFile_HL::kHLFlagCount ? count : qa::TConfigFile_HL::kHLFlagCount;
  auto row = std::make_unique<bool[]>(static_cast<size_t>(kept) + 1);  // never empty
  file.LoadFlags("SignalShow_High", row.get(), count);

  auto base = std::make_unique<bool[]>(qa::TConfigFile_HL::kHLFlagCount);
  for (uint8_t side : {uint8_t{1}, uint8_t{2}}) {
    file.SelectSide(side);
    (void)file.GetReliability(0);
    for (int day = 0; day < 8; ++day) {
      (void)file.GetDayChecked(day);
      for (int index = 0; index < 4; ++index) (void)file.GetDayValue(day, index, -1);
    }
    file.LoadBaseFlags(base.get(), qa::TConfigFile_HL::kHLFlagCount);
  }
  return 0;
}
