/*
 * Translates signal types, board names and download status numbers through small tables and
 * ranges. The functions that fill a set or list passed in by the caller clear it first, so nothing
 * from an earlier call survives. The two byte converters take n as the last index, not as a count.
 * A download title is found in two steps, from status to kind and from kind to title.
 */
#include "core/SignalTypeSets.h"

#include <algorithm>

#include "core/Stock.h"
#include "platform/Text.h"

namespace qa {

std::string_view GetSignalName(int type, bool plain) {
  if (!plain) {
    if (type == stNLTX_V) return "davu";
    if (type == stBWSS) return "ziza";
  }
  return SignalTypeName(type);
}

bool FindSignalByName(std::string_view text, THLSignalType& type, bool plain) {
  // Compares with the names GetSignalName gives for the same flag, so a shown name can be looked
  // up again. The lowest matching number wins, and on a miss type keeps its value.
  for (int t = 0; t < kSignalTypeCount; ++t) {
    if (SameText(GetSignalName(t, plain), text)) {
      type = static_cast<THLSignalType>(t);
      return true;
    }
  }
  return false;
}

bool FindSignalByCode(std::string_view text, THLSignalType& type) {
  auto t = SignalTypeOfCode(text);
  if (!t) return false;
  type = *t;
  return true;
}

namespace {

void IncludeRange(SignalTypeSet& s, int first, int last) {
  for (int t = first; t <= last; ++t) s.Include(t);
}

// 54-60, 62-71: the start both groups share.
void IncludeCommon(SignalTypeSet& s) {
  IncludeRange(s, 54, 60);
  IncludeRange(s, 62, 71);
}

}  // namespace

void GetSignalTypeSet(int flags, SignalTypeSet& out) {
  out.Clear();
  // Bit 4 outranks bit 16, so flags 20 gives the first group; with neither bit the set stays
  // empty. Bit 1 only takes one type out: flags 5 is the first group without stJJDB.
  if (flags & 4) {
    IncludeCommon(out);
    IncludeRange(out, 73, 75);
    for (int t : {77, 79, 114, 128, 129}) out.Include(t);
    if (flags & 1) out.Exclude(stJJDB);
  } else if (flags & 16) {
    IncludeCommon(out);
    IncludeRange(out, 73, 130);
    out.Include(132);
    IncludeRange(out, 135, 140);
    IncludeRange(out, 146, 148);
    IncludeRange(out, 151, 155);
    if (flags & 1) out.Exclude(stBWSS_LZ);
  }
}

TSignalTypes_DYWQ_ZB BytesToSignalTypes(std::span<const uint8_t> bytes, int n) {
  TSignalTypes_DYWQ_ZB out;
  if (n < 0) return out;
  // With 5 bytes, n = 2 takes 3 and n = 9 takes all 5. Widening before adding 1 keeps the largest
  // int from overflowing.
  const size_t count = std::min(bytes.size(), static_cast<size_t>(n) + 1);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<THLSignalType>(bytes[i]));
  return out;
}

void FilterSignalTypes(std::span<const uint8_t> bytes, int n, const SignalTypeSet& excluded,
                       TSignalTypes_DYWQ_ZB& out) {
  out.clear();
  if (n < 0) return;
  const size_t count = std::min(bytes.size(), static_cast<size_t>(n) + 1);
  for (size_t i = 0; i < count; ++i) {
    // Kept bytes stay in their input order, duplicates included.
    if (!excluded.Contains(bytes[i])) out.push_back(static_cast<THLSignalType>(bytes[i]));
  }
}

int StrategyPoolOfSignalType(int type) {
  struct Row {
    uint8_t type;
    uint8_t pool;
  };
  static constexpr Row kPools[] = {{54, 1},  {55, 3},  {56, 10}, {57, 4},  {58, 12}, {59, 9},
                                   {60, 7},  {62, 2},  {63, 13}, {64, 8},  {65, 5},  {66, 11},
                                   {67, 21}, {68, 14}, {69, 15}, {70, 16}, {71, 17}, {73, 20},
                                   {74, 19}, {75, 18}, {77, 22}, {79, 23}, {128, 24}, {129, 25}};
  // Types in the gaps, such as 61 or 72, fall through to 0, and so does 114, although
  // GetSignalTypeSet puts it in its first group.
  for (const Row& r : kPools) {
    if (r.type == type) return r.pool;
  }
  return 0;
}

void BoardKindSetOfNames(std::span<const std::string> names, BoardKindSet& out) {
  out.Clear();
  for (const std::string& name : names) {
    const int kind = BoardKindOfName(Trim(name));
    // Names without a positive kind are skipped, so a list of unknown names gives an empty set.
    if (kind > 0) out.Include(kind);
  }
}

bool StockInBoardKinds(const BoardKindSet& kinds, const TStock& stock) {
  return IsCodeInBoardKinds(kinds, stock.Code());
}

int DownloadStatusKind(int status) {
  struct Range {
    int first;
    int kind;
  };
  static constexpr Range kRanges[] = {{6, 1},  {11, 2}, {16, 3},  {21, 4}, {26, 5},
                                      {31, 6}, {39, 8}, {44, 10}, {49, 11}};
  // Drops bit 7 and above, so 134 is treated as 6 and gives kind 1. Each range spans three values:
  // 6 to 8 match, while 9 and 10 give -1.
  const int s = status & 0x7F;
  for (const Range& r : kRanges) {
    if (s >= r.first && s <= r.first + 2) return r.kind;
  }
  return -1;
}

std::string_view DataKindTitle(int kind) {
  if (kind == 1) return "基本";
  // 255 is -1 stored in an unsigned byte, so both forms of "no kind" give an empty title.
  if (kind == -1 || kind == 255) return "";
  return DataKindName(kind);
}

std::string_view DownloadStatusTitle(int status) { return DataKindTitle(DownloadStatusKind(status)); }

}  // namespace qa
