// Reading what qa-cli printed with --dump: the output's lines, the places of
// a window's parts ("place WHAT L T R B"; WHAT may hold blanks, the four
// numbers are the last fields) and the texts of its paint ("text L T
// STRING"). A line of another kind is passed over. No state; any thread.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qa::test {

// A place's rectangle, in the picture's coordinates.
struct DumpRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// A text of the paint: where its line starts, and the string.
struct DumpText {
  int left = 0, top = 0;
  std::string text;
};

// The text's lines, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// Whether one of the lines is `line`, to the letter.
bool HasLine(const std::vector<std::string>& lines, const std::string& line);
// The first line that starts with `prefix`, or "".
std::string LineStarting(const std::vector<std::string>& lines, const std::string& prefix);
// The lines joined again, each ended by '\n' (for a failure's message).
std::string JoinLines(const std::vector<std::string>& lines);

// One "place WHAT L T R B" line; false for any other line.
bool ParsePlaceLine(const std::string& line, std::string& what, DumpRect& r);
// One "text L T STRING" line; false for any other line.
bool ParseTextLine(const std::string& line, DumpText& t);
// The first place of that WHAT among `lines`; false when there is none.
bool PlaceOf(const std::vector<std::string>& lines, const std::string& what, DumpRect& r);
// The places of a dump by WHAT (a later line of the same WHAT wins).
std::map<std::string, DumpRect> ParsePlaces(const std::string& out);
// The texts of a dump, in their order.
std::vector<DumpText> ParseTexts(const std::string& out);
// The strings of the "text" lines among `lines`, in their order.
std::vector<std::string> TextStrings(const std::vector<std::string>& lines);
// The string without the blanks at either end (grid cells are drawn with
// their padding blanks).
std::string TrimBlanks(const std::string& s);

}  // namespace qa::test
