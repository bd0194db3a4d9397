/*
 * Keeps two in-memory tables of show flags, high and low, which start with each flag at 1. Loading
 * overwrites both from the settings file; saving writes one side back. Callers edit a table by
 * reference, so a change stays in memory until that side is saved.
 */
#include "core/settings/LevelSignalShow.h"

#include <memory>

#include "core/settings/ConfigFile.h"

namespace qa {
namespace {

TLevelSignalFlags& LevelSignalShowHigh() {
  static TLevelSignalFlags flags = [] {
    TLevelSignalFlags f;
    f.fill(1);
    return f;
  }();
  return flags;
}

TLevelSignalFlags& LevelSignalShowLow() {
  static TLevelSignalFlags flags = [] {
    TLevelSignalFlags f;
    f.fill(1);
    return f;
  }();
  return flags;
}

static_assert(TConfigFile_HL::kHLFlagCount == kLevelSignalFlagCount);

}  // namespace

// Side 1 picks the high table; any other value, 0 as well as 2, picks the low one.
TLevelSignalFlags& LevelSignalShowFlags(int side) { return side == 1 ? LevelSignalShowHigh() : LevelSignalShowLow(); }

void ShowAllLevelSignals() {
  LevelSignalShowHigh().fill(1);
  LevelSignalShowLow().fill(1);
}

void LoadLevelSignalShowFlags(const TConfigFile_HL& file) {
  auto flags = std::make_unique<bool[]>(kLevelSignalFlagCount);
  for (int side : {1, 2}) {
    file.LoadFlags(side == 1 ? "SignalShow_High" : "SignalShow_Low", flags.get(), kLevelSignalFlagCount);
    TLevelSignalFlags& out = LevelSignalShowFlags(side);
    for (int i = 0; i < kLevelSignalFlagCount; ++i) out[i] = flags[i] ? 1 : 0;
  }
}

void SaveLevelSignalShowFlags(TConfigFile_HL& file, int side) {
  auto flags = std::make_unique<bool[]>(kLevelSignalFlagCount);
  const TLevelSignalFlags& in = LevelSignalShowFlags(side);
  // Any nonzero entry is saved as true, so 5 and 1 are stored alike.
  for (int i = 0; i < kLevelSignalFlagCount; ++i) flags[i] = in[i] != 0;
  file.SaveShowFlags(side == 1 ? 1 : 2, flags.get(), kLevelSignalFlagCount);
}

}  // namespace qa
