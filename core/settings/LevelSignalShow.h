// The level-signal visibility flags: one byte per 碧波通宝 level (index =
// level - 1), 1 shown and 0 hidden, one array for the high points and one for
// the low points. The high/low overlays read them; the level dialog writes
// them and stores them in the signal-search file ("SkyLedger.dat") as the
// rows "SignalShow_High" and "SignalShow_Low".
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>

namespace qa {

class TConfigFile_HL;

inline constexpr int kLevelSignalFlagCount = 24000;
using TLevelSignalFlags = std::array<uint8_t, kLevelSignalFlagCount>;

// Side 1: the high points; any other side: the low points.
TLevelSignalFlags& LevelSignalShowFlags(int side);
// Every level of both sides shown.
void ShowAllLevelSignals();
// Both arrays from the stored rows; a missing row (or the part of a row the
// file lacks) leaves those levels shown.
void LoadLevelSignalShowFlags(const TConfigFile_HL& file);
// The side's array into its stored row.
void SaveLevelSignalShowFlags(TConfigFile_HL& file, int side);

}  // namespace qa
