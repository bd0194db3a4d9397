/*
 * Reads and writes signal settings kept as numbers, switches, colours and short texts in the
 * settings file. The version, the display switches, the calculation set and the count colours are
 * loaded by constructors and then served from fields, so a later change made directly in the file
 * is not seen by an existing object. The switch row and the named lists are not cached and are
 * parsed again on each call. Sets and lists are stored as comma-separated text, with paired
 * routines for each direction.
 */
#include "core/settings/SignalSections.h"

#include <algorithm>

#include "core/settings/SectionKeys.h"
#include "core/Period.h"
#include "core/Vocabulary.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace qa {
namespace {

using section_keys::AsInt;
using section_keys::AsColor;

// The position is the switch index used by GetSwitch, SetSwitch and DywqShowFlags; reordering the
// names would attach stored values to other switches.
constexpr const char* kShowSwitchKeys[kDywqShowFlagCount] = {"ZBFH", "ZBXH", "ZBWB",     "LSAN",     "ZQTS",
                                                             "JYTS", "FDTS", "FDTSZBWB", "BFDTSZBXH"};
// The position is the bit number of the kCalc values: "HNT" at 2 matches kCalcHNT = 4. Both must
// change together.
constexpr const char* kCalcTypeNames[5] = {"GD", "DD", "HNT", "FYSS", "ZNJG"};
constexpr const char* kGddrqPeriods[kGddrqPeriodCount] = {"DAY", "DAY2", "DAY3", "MIN120"};
constexpr TConfigItem_DYWQ_GDDRQ::Pair kGddrqDefaults[kGddrqPeriodCount] = {
    {0xFFFF80, 0x8080FF}, {0x00FFFF, 0x008080}, {0xFF00FF, 0xFFFFFF}, {0x00FF00, 0x0000FF}};


// Empty text gives no entries, but empty parts inside a text are kept: "a,,b" gives three entries
// and "a," gives two.
std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    out.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

// ---- TConfigItem_DYWQ_XX -------------------------------------------------------------------

TConfigItem_DYWQ_XX::TConfigItem_DYWQ_XX(TConfigFile_XM& owner, std::string section)
    : TConfigItem(owner), section_(std::move(section)) {
  version_ = IniFile().ReadInteger(section_, "Version", 0);
  for (int i = 0; i < kDywqShowFlagCount; ++i) switches_[i] = IniFile().ReadBool(section_, kShowSwitchKeys[i], true);
}

void TConfigItem_DYWQ_XX::SetVersion(int32_t v) {
  if (v == version_) return;
  version_ = v;
  IniFile().WriteInteger(section_, "Version", v);
}

bool TConfigItem_DYWQ_XX::GetSwitch(int index) const {
  // The bounds are tested before the array is touched, and && stops at the first failure.
  return index >= 0 && index < kDywqShowFlagCount && switches_[index];
}

void TConfigItem_DYWQ_XX::SetSwitch(int index, bool v) {
  if (index < 0 || index >= kDywqShowFlagCount || switches_[index] == v) return;
  switches_[index] = v;
  IniFile().WriteBool(section_, kShowSwitchKeys[index], v);
}

void TConfigItem_DYWQ_XX::LoadIntoZBCS(RDataRecord_ZBCS& out) const {
  std::copy(std::begin(switches_), std::end(switches_), out.DywqShowFlags);
}

void TConfigItem_DYWQ_XX::SaveFromZBCS(const RDataRecord_ZBCS& in) {
  // Going through SetSwitch means only switches that differ from the cached state are written.
  for (int i = 0; i < kDywqShowFlagCount; ++i) SetSwitch(i, in.DywqShowFlags[i]);
}

// ---- TConfigItem_DYWQ_ZB_LZ -------------------------------------------------------------------

TConfigItem_DYWQ_ZB_LZ::TConfigItem_DYWQ_ZB_LZ(TConfigFile_XM& owner, uint8_t signal_kind)
    : TConfigItem(owner), kind_(signal_kind) {
  const std::string_view code = SignalTypeCode(kind_);
  // A signal kind without a code has no key, so its set stays 0.
  if (!code.empty()) set_ = ParseCalcTypes(IniFile().ReadString("DYWQ_ZB_LZ", "CalcTypes_" + std::string(code), ""));
}

void TConfigItem_DYWQ_ZB_LZ::SetCalcTypes(uint8_t set) {
  // Keeps the five defined bits: 0xFF becomes 0x1F.
  set_ = set & 0x1F;
  const std::string_view code = SignalTypeCode(kind_);
  if (!code.empty()) IniFile().WriteString("DYWQ_ZB_LZ", "CalcTypes_" + std::string(code), FormatCalcTypes(set_));
}

// Turns names into bits: "GD, hnt" gives 1 + 4 = 5. Unknown names are ignored, and repeated ones
// set the same bit again.
uint8_t TConfigItem_DYWQ_ZB_LZ::ParseCalcTypes(std::string_view text) {
  uint8_t set = 0;
  size_t start = 0;
  while (start <= text.size()) {
    // Either a comma or a blank ends a part, so ", " yields an empty part in between, which the
    // test below skips.
    size_t end = text.find_first_of(", ", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    for (int bit = 0; bit < 5; ++bit) {
      if (!part.empty() && SameText(part, kCalcTypeNames[bit])) set |= static_cast<uint8_t>(1u << bit);
    }
    // After the last part, end is the text size, so start passes it and the loop stops.
    start = end + 1;
  }
  return set;
}

// The reverse of ParseCalcTypes: 5 gives "GD,HNT", and 0 gives an empty text.
std::string TConfigItem_DYWQ_ZB_LZ::FormatCalcTypes(uint8_t set) {
  std::string out;
  for (int bit = 0; bit < 5; ++bit) {
    if ((set & (1u << bit)) == 0) continue;
    if (!out.empty()) out += ',';
    out += kCalcTypeNames[bit];
  }
  return out;
}

// ---- TConfigItem_DYWQ_GDDRQ -------------------------------------------------------------------

TConfigItem_DYWQ_GDDRQ::TConfigItem_DYWQ_GDDRQ(TConfigFile_XM& owner) : TConfigItem(owner) {
  for (int p = 0; p < kGddrqPeriodCount; ++p) {
    const std::string period = kGddrqPeriods[p];
    // Each period has its own pair of defaults, so a missing key falls back to the colour of that
    // period and side.
    colors_[p].high = AsColor(IniFile().ReadInteger("DYWQ_GDDRQ", "HighCount_" + period, AsInt(kGddrqDefaults[p].high)));
    colors_[p].low = AsColor(IniFile().ReadInteger("DYWQ_GDDRQ", "LowCount_" + period, AsInt(kGddrqDefaults[p].low)));
  }
}

void TConfigItem_DYWQ_GDDRQ::SetColors(const Pair (&colors)[kGddrqPeriodCount]) {
  for (int p = 0; p < kGddrqPeriodCount; ++p) {
    colors_[p] = colors[p];
    const std::string period = kGddrqPeriods[p];
    IniFile().WriteInteger("DYWQ_GDDRQ", "HighCount_" + period, AsInt(colors[p].high));
    IniFile().WriteInteger("DYWQ_GDDRQ", "LowCount_" + period, AsInt(colors[p].low));
  }
}

// ---- TConfigItem_SSXH_JG -------------------------------------------------------------------

std::vector<bool> TConfigItem_SSXH_JG::GetFlags(int count) const {
  const std::string text = IniFile().ReadString("Setting", "SSXHBGZT", "1111111111");
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
  // With the default text of ten ones, a count of 12 gives ten switches on and two off.
  std::vector<bool> out(static_cast<size_t>(std::max(count, 0)), false);
  for (size_t i = 0; i < out.size() && i < text.size(); ++i) out[i] = text[i] == '1';
  return out;
}

// The stored row is exactly as long as flags, so saving a shorter list makes the positions beyond
// it read as off.
void TConfigItem_SSXH_JG::SetFlags(const std::vector<bool>& flags) {
  std::string text;
  text.reserve(flags.size());
  for (bool f : flags) text += f ? '1' : '0';
  IniFile().WriteString("Setting", "SSXHBGZT", text);
}

// ---- TConfigItem_XYJG -------------------------------------------------------------------

TConfigItem_XYJG::TConfigItem_XYJG(TConfigFile_XM& owner, std::string name)
    : TConfigItem(owner), name_(std::move(name)) {}

std::vector<std::string> TConfigItem_XYJG::LoadList() const {
  if (name_.empty()) return {};  // a signal kind without a code has no key
  return SplitCommas(IniFile().ReadString("Setting", name_, ""));
}

// Entries must not contain commas themselves, since LoadList would split such an entry in two.
void TConfigItem_XYJG::SaveList(const std::vector<std::string>& list) {
  if (name_.empty()) return;
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ',';
    text += list[i];
  }
  IniFile().WriteString("Setting", name_, text);
}

std::string TConfigItem_XYJG::GetPeriodName(uint8_t period, int32_t custom_days) {
  return PeriodName(period, custom_days);
}

}  // namespace qa
