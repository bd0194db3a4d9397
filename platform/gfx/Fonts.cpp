/*
 * Turns face names into installed font families through fontconfig, and measures and breaks text
 * with fixed advances that need no font. A lookup enters at ResolveFontFamily, which holds one
 * lock over the cache and, on a miss, over the alias table and the fontconfig match;
 * FontFamilyList builds on its answer. The stable measuring functions are pure: they decode
 * through NextUtf8Char and never read the g_stable switch, so the caller decides when they apply.
 */
#include "platform/gfx/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <map>
#include <mutex>

namespace qa {
namespace {

constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";
constexpr const char* kSongFamily = "AR PL UMing CN";  // the Song (Ming) face
constexpr const char* kKaiFamily = "AR PL UKai CN";    // the Kai (brush) face

std::atomic<bool> g_stable{false};

// Faces of the program that have a known stand-in.
struct FaceAlias {
  const char* face;
  const char* family;
};
constexpr FaceAlias kAliases[] = {
    {"MS Sans Serif", "DejaVu Sans"},        {"Microsoft Sans Serif", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},               {"Arial", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},              {"Segoe UI", "DejaVu Sans"},
    {"System", "DejaVu Sans"},               {"MS Shell Dlg", "DejaVu Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},       {"Courier New", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"},         {"Fixedsys", "DejaVu Sans Mono"},
    {"Consolas", "DejaVu Sans Mono"},        {"Lucida Console", "DejaVu Sans Mono"},
    {"Times New Roman", "DejaVu Serif"},     {"SimSun", kSongFamily},
    {"NSimSun", kSongFamily},                {"SimHei", kCjkFamily},
    {"KaiTi", kKaiFamily},                   {"KaiTi_GB2312", kKaiFamily},
    {"宋体", kSongFamily},                   {"新宋体", kSongFamily},
    {"楷体", kKaiFamily},                    {"楷体_GB2312", kKaiFamily},
    {"微软雅黑", kCjkFamily},                {"黑体", kCjkFamily},
    {"FangSong", kCjkFamily},                {"FangSong_GB2312", kCjkFamily},
    {"Microsoft YaHei", kCjkFamily},         {"Microsoft YaHei UI", kCjkFamily},
};

// Folds only A to Z and compares other bytes exactly, so Chinese names must match byte for byte
// and the locale plays no part.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The family fontconfig picks for a name, and whether it is that very family
// (not a substitute).
std::string MatchFamily(const std::string& name, bool* exact) {
  std::string result;
  *exact = false;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!pat) return result;
  // Both substitutions have to run before FcFontMatch, which expects a pattern with the
  // configuration's rules and the defaults filled in.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  // The matcher returns the nearest font even when the family is not installed, so success alone
  // proves nothing and the names are compared below.
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  if (match) {
    FcChar8* fam = nullptr;
    // A font may list several family names (translations); any of them counts.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
      // Copied because fam points into match, which is destroyed before the return.
      std::string f(reinterpret_cast<const char*>(fam));
      if (i == 0) result = f;
      if (SameAscii(f, name)) {
        *exact = true;
        result = f;
        break;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return result;
}

std::string Resolve(std::string_view face) {
  bool ascii = true;
  for (char c : face) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  const char* wanted = nullptr;
  // Only a default: an alias found below replaces it, so "宋体" still gets the Song face.
  if (!ascii) wanted = kCjkFamily;
  for (const FaceAlias& a : kAliases) {
    if (SameAscii(face, a.face)) wanted = a.family;
  }
  bool exact = false;
  if (wanted) {
    std::string f = MatchFamily(wanted, &exact);
    if (exact) return f;
    // A Chinese face whose own stand-in is not installed: the common one.
    if (!ascii || wanted == kSongFamily || wanted == kKaiFamily) {
      f = MatchFamily(kCjkFamily, &exact);
      if (exact) return f;
    }
  } else if (!face.empty()) {
    std::string f = MatchFamily(std::string(face), &exact);
    if (exact) return f;
  }
  // Last resort, so a substitute is accepted and exact is ignored.
  std::string f = MatchFamily("sans-serif", &exact);
  return f.empty() ? std::string("sans-serif") : f;
}

std::mutex g_mu;
// Call with g_mu held. The map is never freed, so it stays usable while static objects are
// destroyed, and std::less<> lets a string_view be looked up without building a string.
std::map<std::string, std::string, std::less<>>& Cache() {
  static auto* cache = new std::map<std::string, std::string, std::less<>>();
  return *cache;
}

}  // namespace

// Leak checking (sanitizer builds): fontconfig keeps process-wide caches of
// its configuration and matched fonts (filled for Pango too) that it never
// frees. Only allocations made inside fontconfig are exempt, so a layout or
// surface that we leak is still reported. Weak, so a program may still give
// its own list.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

std::string ResolveFontFamily(std::string_view face) {
  std::lock_guard lock(g_mu);
  auto& cache = Cache();
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  std::string family = Resolve(face);
  cache.emplace(std::string(face), family);
  return family;
}

std::string FontFamilyList(std::string_view face) {
  std::string family = ResolveFontFamily(face);
  if (family != kCjkFamily) family += std::string(",") + kCjkFamily;
  return family;
}

void SetStableFontMetrics(bool on) { g_stable.store(on, std::memory_order_relaxed); }
bool StableFontMetrics() { return g_stable.load(std::memory_order_relaxed); }

// The caller must ensure i < s.size(), since the first byte is read unchecked.
char32_t NextUtf8Char(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  // The lead byte's high bits give the length, 0 for a stray continuation byte. Example: E5 AE 8B
  // starts with 0xE5, and 0xE5 >> 4 is 14, so 3 bytes; 5, 0x2E and 0x0B then join to U+5B8B.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char t = byte(i + k);
    if ((t & 0xC0) != 0x80) {
      // Steps over the lead byte only, so the byte that broke the sequence is decoded again as a
      // possible start.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (t & 0x3F);
  }
  i += len;
  return c;
}

int StableCharWidth(char32_t c, int height) { return c < 0x1100 ? height / 2 : height; }

// Adding 2 before dividing by 5 rounds to nearest: height 12 gives 74 / 5 = 14, height 13 gives 80
// / 5 = 16.
int StableLineHeight(int height) { return (height * 6 + 2) / 5; }

TSize StableTextExtent(std::string_view utf8, int height) {
  // Summing half-pixels halves only once: at height 13 "ab" is 13 wide, while two StableCharWidth
  // results add up to 12.
  long half_pixels = 0;
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextUtf8Char(utf8, i);
    half_pixels += c < 0x1100 ? height : 2L * height;
  }
  return {static_cast<int>(half_pixels / 2), StableLineHeight(height)};
}

std::vector<std::string> StableTextLines(std::string_view text, bool single, bool word_break, bool end_ellipsis,
                                         int width, int height) {
  std::vector<std::string> lines;
  const bool wrap = word_break && !single;
  auto advance = [height](char32_t c) { return c < 0x1100 ? long{height} : 2L * height; };
  size_t start = 0;
  // Runs at least once, so empty text gives one empty line, and a final newline gives an empty
  // line after it.
  while (true) {
    size_t nl = single ? std::string_view::npos : text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    size_t line_start = 0;
    auto push = [&](size_t end) {
      std::string_view l = para.substr(line_start, end - line_start);
      if (wrap) {
        while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
      }
      lines.emplace_back(l);
    };
    if (wrap) {
      size_t brk = std::string_view::npos;
      long half = 0;  // width of para[line_start, i) in half-pixels
      for (size_t i = 0; i < para.size();) {
        size_t at = i;
        char32_t c = NextUtf8Char(para, i);
        if (c >= 0x1100 && at > line_start) brk = at;  // a break may come before a wide char
        // Height 10, width 20, "ab cd": at d the sum is (40 + 10) / 2 = 25, so the cut falls after
        // the blank, giving "ab" and "cd". Requiring at > line_start keeps at least one character
        // on a line, so the loop advances even at width 0.
        if (c != ' ' && (half + advance(c)) / 2 > width && at > line_start) {  // blanks may overhang
          size_t cut = brk != std::string_view::npos ? brk : at;
          push(cut);
          line_start = cut;
          while (line_start < para.size() && para[line_start] == ' ') ++line_start;
          i = line_start;  // measure the new line from its start
          half = 0;
          brk = std::string_view::npos;
          continue;
        }
        half += advance(c);
        if (c == ' ' || c >= 0x1100) brk = i;  // or after a blank or a wide char
      }
    }
    push(para.size());
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  if (end_ellipsis) {
    const int dots = StableTextExtent("...", height).cx;
    for (std::string& line : lines) {
      if (StableTextExtent(line, height).cx <= width) continue;
      // Grows by whole characters while prefix and dots fit. Height 10, width 30, "abcdefgh": the
      // dots take 15, three letters 15, a fourth would make 35, so "abc..." results. If not even
      // one character fits, the line becomes "..." alone, which may exceed the width.
      size_t keep = 0;
      for (size_t i = 0; i < line.size();) {
        NextUtf8Char(line, i);
        if (StableTextExtent(std::string_view(line).substr(0, i), height).cx + dots > width) break;
        keep = i;
      }
      line = line.substr(0, keep) + "...";
    }
  }
  return lines;
}

}  // namespace qa
