/*
 * Moves lines of text between GBK files on disk and UTF-8 strings in memory. Reading takes the
 * whole file, tests the bytes as UTF-8 and converts from GBK only when that test fails, then
 * splits. Writing joins all lines first, so conversion and file replacement each happen once.
 */
#include "core/TextLines.h"

#include <cstdint>

#include "platform/Files.h"
#include "platform/Text.h"

namespace qa {

bool IsValidUtf8Text(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // i + n is the last byte of the sequence; the loop below reads up to it without another check.
    if (i + n >= s.size()) return false;  // truncated sequence
    for (size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      // Each byte adds six bits: E4 B8 AD gives 0x4, 0x138, then 0x4E2D.
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

void SplitTextLines(std::string_view text, std::vector<std::string>& lines) {
  lines.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // One CR at most is removed, so a line ending in two keeps the first.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (last) break;
    start = end + 1;
  }
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  if (!FileExists(path)) return false;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  // Plain ASCII and an empty file pass and are split unconverted.
  if (IsValidUtf8Text(bytes)) {
    SplitTextLines(bytes, lines);
  } else {
    SplitTextLines(GbkToUtf8(bytes), lines);
  }
  return true;
}

bool WriteTextLines(const std::string& path, std::span<const std::string> lines) {
  std::string text;
  size_t total = 0;
  for (const std::string& l : lines) total += l.size() + 2;
  text.reserve(total);
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return ReplaceFileAtomic(path, Utf8ToGbk(text));
}

// The fields are views into text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text, char delimiter) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) {
      // After a final delimiter start equals the size and substr gives an empty field: "a,b,"
      // splits into three.
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace qa
