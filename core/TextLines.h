// Line files shared with the server side and older installs: ANSI (GBK) text,
// lines ending in CR LF.
//
// Reading accepts CR LF or a bare LF, takes a file that is valid UTF-8 as
// UTF-8 (a hand-edited copy) and every other file as GBK, and gives UTF-8
// lines without their line ends. Writing converts to GBK, ends every line in
// CR LF and replaces the file atomically (a temporary file renamed over it),
// creating the folder chain; the result is the write's own, never a guess
// from the file's presence afterwards.
//
// Stateless; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

// False (lines empty) when the file is missing or cannot be read. A last line
// without a line end counts; the empty text after a final line end does not.
[[nodiscard]] bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);
// Splits text into lines as ReadTextLines does (no decoding).
void SplitTextLines(std::string_view text, std::vector<std::string>& lines);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8Text(std::string_view bytes);
// Replaces the file by the lines. False when it could not be written (the old
// file then stays whole).
[[nodiscard]] bool WriteTextLines(const std::string& path, std::span<const std::string> lines);

// Splits at every occurrence of the delimiter (blanks do not split); an empty
// text gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view text, char delimiter);

}  // namespace qa
