#include "core/Pinyin.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Text.h"

namespace qa {

namespace {

// Level-1 characters (lead bytes 0xB0 to 0xD7) are ordered by reading, so an
// inclusive code range per initial letter gives their initials.
struct InitialRange {
  char letter;
  uint16_t first;
  uint16_t last;
};
constexpr InitialRange kLevel1Ranges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

// Level-2 characters (lead bytes 0xD8 to 0xF7, trail bytes 0xA1 to 0xFE) are
// ordered by radical: one initial per code, in code order.
constexpr int kLevel2Lead = 0xD8;
constexpr int kTrailFirst = 0xA1;
constexpr int kTrailLast = 0xFE;
constexpr int kPerRow = kTrailLast - kTrailFirst + 1;
constexpr int kLevel2Count = 32 * kPerRow;
constexpr char kLevel2Initials[] =
#include "core/PinyinTable.inc"
    ;
static_assert(sizeof(kLevel2Initials) == kLevel2Count + 1, "one initial per level-2 code");

constexpr uint16_t kCodeXing = 0xD0D0;  // 行: "H" as in 银行 (bank), not its range's X
constexpr uint16_t kFullWidthA = 0xA3C1;
constexpr uint16_t kFullWidthZ = 0xA3DA;

// Characters with several readings, the preferred reading first.
struct Polyphone {
  const char* utf8;
  const char* initials;
};
constexpr Polyphone kPolyphones[] = {
    {"行", "HX"}, {"长", "ZC"}, {"传", "ZC"}, {"重", "CZ"}, {"纤", "QX"}, {"阿", "EA"},
    {"券", "XQ"}, {"藏", "ZC"}, {"莞", "WG"}, {"泊", "PB"}, {"氏", "SZ"}, {"甫", "PF"},
    {"省", "XS"}, {"锗", "DZ"}, {"涪", "PF"}, {"佰", "MB"}, {"姚", "TY"}, {"见", "XJ"},
    {"会", "KH"}, {"弹", "TD"}, {"宿", "SX"}, {"乾", "QG"}, {"倍", "PB"}, {"晟", "CS"},
    {"珈", "KJ"}, {"抗", "KG"}, {"调", "TD"}, {"巷", "XH"}, {"骑", "QJ"}, {"沱", "DT"},
    {"解", "XJ"}, {"郴", "LC"}, {"绳", "SMY"}, {"埔", "PB"}, {"慎", "ZS"}, {"卜", "BP"},
    {"系", "XJ"}, {"伽", "JGQ"}, {"半", "PB"}, {"屹", "YG"}, {"潼", "TCZ"},
};
constexpr size_t kPolyphoneCount = std::size(kPolyphones);

// The polyphones' GBK codes, in table order (made once, thread-safe).
const std::array<uint16_t, kPolyphoneCount>& PolyphoneCodes() {
  static const std::array<uint16_t, kPolyphoneCount> codes = [] {
    std::array<uint16_t, kPolyphoneCount> c{};
    for (size_t i = 0; i < kPolyphoneCount; ++i) {
      const std::string g = Utf8ToGbk(kPolyphones[i].utf8);
      c[i] = g.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(g[0]) << 8 |
                                                   static_cast<uint8_t>(g[1]))
                           : 0;
    }
    return c;
  }();
  return codes;
}

// The initial of a two-byte character, or 0. Only GB2312 codes have one: a
// trail byte outside 0xA1..0xFE (a GBK extension character) would otherwise
// land in a range or table row of some unrelated character.
char InitialOfCode(uint8_t lead, uint8_t trail) {
  if (trail < kTrailFirst || trail > kTrailLast) return 0;
  const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
  if (lead < kLevel2Lead) {
    if (code >= kFullWidthA && code <= kFullWidthZ) return static_cast<char>('A' + (code - kFullWidthA));
    if (code == kCodeXing) return 'H';
    if (code < kLevel1Ranges[0].first) return 0;
    for (const InitialRange& r : kLevel1Ranges) {
      if (code <= r.last) return code >= r.first ? r.letter : 0;
    }
    return 0;
  }
  const int index = (lead - kLevel2Lead) * kPerRow + (trail - kTrailFirst);
  return index < kLevel2Count ? kLevel2Initials[index] : 0;
}

// Every two-byte code (lead byte 0x80 and up) looked up once: its initial
// (InitialOfCode) and, for a polyphone, its place in kPolyphones plus one.
// Names are read by the thousand when the stock list loads; the range and
// polyphone scans per character would cost more than the rest of the load.
struct CodeTable {
  static constexpr size_t kSize = 0x80 * 0x100;
  static size_t IndexOf(uint8_t lead, uint8_t trail) { return size_t(lead - 0x80) << 8 | trail; }
  std::array<char, kSize> initial{};
  std::array<uint8_t, kSize> polyphone{};
};
static_assert(kPolyphoneCount < 0x100, "polyphone places fit a byte");

const CodeTable& Codes() {
  static const CodeTable table = [] {
    CodeTable t;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      for (int trail = 0; trail <= 0xFF; ++trail) {
        const size_t at = CodeTable::IndexOf(uint8_t(lead), uint8_t(trail));
        t.initial[at] = InitialOfCode(uint8_t(lead), uint8_t(trail));
      }
    }
    const auto& codes = PolyphoneCodes();
    for (size_t i = kPolyphoneCount; i-- > 0;) {  // the first of equal codes wins
      if (codes[i] < 0x8000) continue;
      t.polyphone[CodeTable::IndexOf(uint8_t(codes[i] >> 8), uint8_t(codes[i]))] = uint8_t(i + 1);
    }
    return t;
  }();
  return table;
}

char TableInitial(uint8_t lead, uint8_t trail) { return Codes().initial[CodeTable::IndexOf(lead, trail)]; }

// Appends the initials of the GBK character at gbk[i..i+len) (len 1 or 2).
void AppendCharInitials(std::string_view gbk_char, std::string& out) {
  const uint8_t b0 = static_cast<uint8_t>(gbk_char[0]);
  if (b0 < 0x80) {
    if (b0 > 0x20) out.push_back(static_cast<char>(b0));
    return;
  }
  if (gbk_char.size() < 2) return;
  const CodeTable& t = Codes();
  const size_t at = CodeTable::IndexOf(b0, static_cast<uint8_t>(gbk_char[1]));
  if (const uint8_t poly = t.polyphone[at]) {
    out.append(kPolyphones[poly - 1].initials);
    return;
  }
  if (const char c = t.initial[at]) out.push_back(c);
}

// Calls f(character) for each GBK character: one byte below 0x80, else two;
// a lead byte without its trail byte ends the walk.
template <class F>
void ForEachGbkChar(std::string_view gbk, F f) {
  size_t i = 0;
  while (i < gbk.size()) {
    const size_t len = static_cast<uint8_t>(gbk[i]) < 0x80 ? 1 : 2;
    if (i + len > gbk.size()) break;
    f(gbk.substr(i, len));
    i += len;
  }
}

bool NeedsQuotes(const std::string& entry) {
  for (char c : entry) {
    if (c == ',' || c == '"' || static_cast<uint8_t>(c) <= 0x20) return true;
  }
  return false;
}

// Length of the entry as the joined text writes it.
size_t JoinedLength(const std::string& entry) {
  if (!NeedsQuotes(entry)) return entry.size();
  size_t n = entry.size() + 2;
  for (char c : entry) n += c == '"';
  return n;
}

void AppendQuoted(const std::string& entry, std::string& out) {
  out.push_back('"');
  for (char c : entry) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
}

constexpr size_t kMaxVariantText = 255;

}  // namespace

std::string GetPinyinInitialsGbk(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() + 4);
  ForEachGbkChar(gbk, [&out](std::string_view ch) {
    const uint8_t b0 = static_cast<uint8_t>(ch[0]);
    if (ch.size() == 1) {
      if (b0 > 0x20) out.push_back(ch[0]);
    } else if (const char c = TableInitial(b0, static_cast<uint8_t>(ch[1]))) {
      out.push_back(c);
    }
  });
  if (out.size() < 4) out.resize(4, ' ');
  return out;
}

std::string GetPinyinInitials(std::string_view name) { return GetPinyinInitialsGbk(Utf8ToGbk(name)); }

std::string GetCharInitialsGbk(std::string_view gbk_char) {
  std::string out;
  if (!gbk_char.empty()) AppendCharInitials(gbk_char, out);
  return out;
}

std::string GetCharInitials(std::string_view utf8_char) {
  const std::string gbk = Utf8ToGbk(utf8_char);
  std::string out;
  if (!gbk.empty()) {
    const size_t len = static_cast<uint8_t>(gbk[0]) < 0x80 ? 1 : 2;
    if (len <= gbk.size()) AppendCharInitials(std::string_view(gbk).substr(0, len), out);
  }
  return out;
}

std::string GetPinyinInitialVariantsGbk(std::string_view gbk) {
  gbk = CutGbk(gbk, kMaxVariantText);
  // Most names have no polyphone: their list is one entry, made without the
  // list of entries.
  std::string single;
  bool several = false;
  ForEachGbkChar(gbk, [&](std::string_view ch) {
    if (several || (ch.size() == 1 && ch[0] == ' ')) return;
    const size_t before = single.size();
    AppendCharInitials(ch, single);
    several = single.size() > before + 1;
  });
  if (!several) {
    if (!NeedsQuotes(single)) {
      if (single.size() > kMaxVariantText) single.resize(kMaxVariantText);
      return single;
    }
    std::string out;
    AppendQuoted(single, out);
    if (out.size() > kMaxVariantText) out.resize(kMaxVariantText);
    return out;
  }

  std::vector<std::string> entries;
  std::string letters;
  ForEachGbkChar(gbk, [&](std::string_view ch) {
    if (ch.size() == 1 && ch[0] == ' ') return;
    letters.clear();
    AppendCharInitials(ch, letters);
    if (letters.empty()) return;
    if (entries.empty()) {
      for (char c : letters) entries.emplace_back(1, c);
    } else {
      const size_t held = entries.size();
      for (size_t i = 0; i < held; ++i) {
        for (size_t k = 1; k < letters.size(); ++k) {
          entries.push_back(entries[i]);
          entries.back().push_back(letters[k]);
        }
        entries[i].push_back(letters[0]);
      }
    }
    // Entries keep their places and only grow, and new ones go to the end:
    // an entry that already starts beyond the text's limit, and everything
    // after it, can never reach the result. Dropping them keeps long
    // polyphone names from growing the list exponentially.
    size_t start = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (start >= kMaxVariantText) {
        entries.resize(i);
        break;
      }
      start += JoinedLength(entries[i]) + 1;
    }
  });

  std::string out;
  for (size_t i = 0; i < entries.size() && out.size() < kMaxVariantText; ++i) {
    if (i > 0) out.push_back(',');
    const std::string& e = entries[i];
    if (NeedsQuotes(e)) {
      AppendQuoted(e, out);
    } else {
      out.append(e);
    }
  }
  if (out.size() > kMaxVariantText) out.resize(kMaxVariantText);
  return out;
}

std::string GetPinyinInitialVariants(std::string_view name) {
  return GetPinyinInitialVariantsGbk(Utf8ToGbk(name));
}

}  // namespace qa
