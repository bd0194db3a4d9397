// Fonts: the program's face names ("宋体", "楷体_GB2312", "微软雅黑", "黑体",
// "MS Sans Serif", "Arial", "Tahoma", "Courier New"...) mapped to fonts that
// are installed here (AR PL UMing for the Song faces, AR PL UKai for the Kai
// faces, WenQuanYi Micro Hei for the other Chinese faces, DejaVu for the Latin
// ones), and the stable-metrics mode of unit tests. Both display backends
// draw through this one map.
//
// Stable metrics: a process-wide switch that makes every CairoCanvas measure
// text with a fixed advance per character instead of a real font, so tests of
// layout geometry do not depend on the installed fonts. Characters below
// U+1100 advance height / 2, wider ones (Chinese, full-width forms) advance
// height; a line is height * 1.2 high (rounded). Text is then drawn as one
// block per character. Thread-safe; switch it before drawing starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace qa {

// The installed family that stands in for a face name: "宋体" gives
// "AR PL UMing CN", "楷体_GB2312" "AR PL UKai CN", and any other Chinese face
// (or any name with non-ASCII characters) "WenQuanYi Micro Hei", which also
// stands in when an AR PL face is missing; Latin faces give a DejaVu family. Falls back to fontconfig's
// choice for "sans-serif". Cached; thread-safe.
std::string ResolveFontFamily(std::string_view face);

// The family list handed to the text shaper for a face: the resolved family,
// then the Chinese fallback, so Chinese characters inside Latin-face text
// still render.
std::string FontFamilyList(std::string_view face);

void SetStableFontMetrics(bool on);
bool StableFontMetrics();

// Stable-metrics measures (height = the font's em height in pixels).
int StableCharWidth(char32_t c, int height);
int StableLineHeight(int height);
// One line: newlines count as characters. Width is the sum of the advances
// in half-pixels, truncated.
TSize StableTextExtent(std::string_view utf8, int height);

// Stable-metrics lines of a text block drawn width pixels wide: split at
// newlines unless single_line, broken greedily (after blanks, around wide
// characters, else anywhere) with word_break, and cut with "..." where a line
// is too wide with end_ellipsis.
std::vector<std::string> StableTextLines(std::string_view utf8, bool single_line, bool word_break,
                                         bool end_ellipsis, int width, int height);

// Decodes one UTF-8 character at text[i] and advances i; an invalid byte
// yields U+FFFD and advances by one.
char32_t NextUtf8Char(std::string_view text, size_t& i);

// Turns stable metrics on for a scope (tests).
class ScopedStableFontMetrics {
 public:
  explicit ScopedStableFontMetrics(bool on = true) : old_(StableFontMetrics()) { SetStableFontMetrics(on); }
  ~ScopedStableFontMetrics() { SetStableFontMetrics(old_); }
  ScopedStableFontMetrics(const ScopedStableFontMetrics&) = delete;
  ScopedStableFontMetrics& operator=(const ScopedStableFontMetrics&) = delete;

 private:
  bool old_;
};

}  // namespace qa
