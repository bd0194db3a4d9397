// Small shared lookups over the vocabulary: DYWQ signal-type names and sets,
// the board-kind filter of the system plates and the titles of download
// progress. No state; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Vocabulary.h"

namespace qa {

class TStock;

// ---- signal types -------------------------------------------------------------------

// The display name of a type; unless `plain`, type 126 reads "davu" and type
// 127 reads "ziza". Empty outside 0..155.
std::string_view GetSignalName(int type, bool plain);
// The first type whose GetSignalName (same flag) equals the text, ASCII case
// ignored.
bool FindSignalByName(std::string_view text, THLSignalType& type, bool plain);
// The first type whose code equals the text, ASCII case ignored.
bool FindSignalByCode(std::string_view text, THLSignalType& type);

// Signal-type sets by flags: bit 2 (4) the strategy-pool group, bit 4 (16)
// the auto-show group; bit 0 (1) takes out the group's one odd member (114
// from group 4, 130 from group 16). The program asks for flags 5 and 17;
// flags without a known group give the empty set.
void GetSignalTypeSet(int flags, SignalTypeSet& out);
// The first n + 1 bytes as signal types (fewer when the bytes end first).
TSignalTypes_DYWQ_ZB BytesToSignalTypes(std::span<const uint8_t> bytes, int n);
// The first n + 1 bytes that are not in the set, in order (a byte of 160 or
// more is never in it).
void FilterSignalTypes(std::span<const uint8_t> bytes, int n, const SignalTypeSet& excluded,
                       TSignalTypes_DYWQ_ZB& out);
// The strategy-pool number of a signal type; 0 for types without a pool.
int StrategyPoolOfSignalType(int type);

// ---- board kinds --------------------------------------------------------------------------

// The kinds named by the lines (each trimmed); kind 0 and unknown names add
// nothing.
void BoardKindSetOfNames(std::span<const std::string> names, BoardKindSet& out);
// True when the stock belongs to a kind of the set.
bool StockInBoardKinds(const BoardKindSet& kinds, const TStock& stock);

// ---- download progress ----------------------------------------------------------------------

// The data kind of a download status code (its low 7 bits): 6-8 kind 1,
// 11-13 kind 2, 16-18 kind 3, 21-23 kind 4, 26-28 kind 5, 31-33 kind 6,
// 39-41 kind 8, 44-46 kind 10, 49-51 kind 11; -1 otherwise.
int DownloadStatusKind(int status);
// "基本" for kind 1, "" for -1 (and 255), else the kind's display name.
std::string_view DataKindTitle(int kind);
std::string_view DownloadStatusTitle(int status);

}  // namespace qa
