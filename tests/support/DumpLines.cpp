/*
 * Parses printed dump text by line prefix and keeps nothing between calls. Two parsers each take a
 * single line; the searches run them over a list of lines or a whole output and drop what they
 * refuse. Both parsers fill a local result and hand it over on success, so a caller's variables
 * stay as they were when a line is refused.
 */
#include "tests/support/DumpLines.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace qa::test {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    if (l.rfind(prefix, 0) == 0) return l;
  }
  return std::string();
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + '\n';
  return out;
}

bool ParsePlaceLine(const std::string& line, std::string& what, DumpRect& r) {
  constexpr size_t kHead = 6;  // "place "
  if (line.rfind("place ", 0) != 0) return false;
  size_t at = line.size();
  // Steps back over four blanks from the end, so WHAT may hold blanks itself: in "place a b 1 2 3
  // 4" the steps land on 15, 13, 11 and 9, and WHAT is the three characters from 6, "a b". In
  // "place a 1 2 3" the walk ends on the blank at 5, below kHead, and the line is refused.
  for (int fields = 0; fields < 4 && at > kHead; ++fields) at = line.rfind(' ', at - 1);
  if (at == std::string::npos || at < kHead) return false;
  DumpRect got;
  if (std::sscanf(line.c_str() + at, "%d %d %d %d", &got.left, &got.top, &got.right, &got.bottom) != 4) return false;
  what = line.substr(kHead, at - kHead);
  r = got;
  return true;
}

bool ParseTextLine(const std::string& line, DumpText& t) {
  if (line.rfind("text ", 0) != 0) return false;
  DumpText got;
  int used = 0;
  // %n stores the count of characters read and is not part of sscanf's result, hence the test
  // against 2: "text 10 20 abc" gives 11 and the string "abc". The blank before %n also swallows
  // blanks that lead the string.
  if (std::sscanf(line.c_str(), "text %d %d %n", &got.left, &got.top, &used) < 2 || used == 0) return false;
  got.text = line.substr(static_cast<size_t>(used));
  t = std::move(got);
  return true;
}

bool PlaceOf(const std::vector<std::string>& lines, const std::string& what, DumpRect& r) {
  for (const std::string& l : lines) {
    std::string name;
    DumpRect got;
    if (ParsePlaceLine(l, name, got) && name == what) {
      r = got;
      return true;
    }
  }
  return false;
}

std::map<std::string, DumpRect> ParsePlaces(const std::string& out) {
  std::map<std::string, DumpRect> places;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::string what;
    DumpRect r;
    if (ParsePlaceLine(line, what, r)) places[what] = r;
  }
  return places;
}

std::vector<DumpText> ParseTexts(const std::string& out) {
  std::vector<DumpText> texts;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    DumpText t;
    if (ParseTextLine(line, t)) texts.push_back(std::move(t));
  }
  return texts;
}

std::vector<std::string> TextStrings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    DumpText t;
    if (ParseTextLine(l, t)) out.push_back(std::move(t.text));
  }
  return out;
}

std::string TrimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  const size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace qa::test
