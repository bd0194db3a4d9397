// Text helpers: GBK <-> UTF-8 at the program's edges, fixed-width GBK fields,
// Trimming of control characters and blanks, and ASCII case-insensitive
// comparison.
//
// Inside the program every string is UTF-8. GBK appears only in fixed-width
// fields of files and wire records and in texts exchanged with the servers;
// every conversion goes through this module. Thread-safe: the code tables
// are built once from the system's iconv on first use and only read after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qa {

// GBK (CP936, with the GB18030 two-byte extensions iconv knows) to UTF-8.
// Tolerant: an invalid or truncated sequence becomes U+FFFD, never an error;
// a lead byte followed by no trail byte gives that byte back (one U+FFFD).
// The single byte 0x80 is the euro sign, as code page 936 has it.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. A character GBK cannot hold becomes '?'; invalid UTF-8 bytes
// become '?' as well.
std::string Utf8ToGbk(std::string_view utf8);

// Number of bytes the UTF-8 text takes in GBK, as Utf8ToGbk writes it
// (ASCII 1, Chinese 2; a character GBK lacks becomes one '?').
size_t GbkByteWidth(std::string_view utf8);

// Cuts GBK bytes to at most max_bytes without splitting a two-byte character.
std::string_view CutGbk(std::string_view gbk, size_t max_bytes);

// Length of the GBK text up to the first NUL (or the whole span).
size_t FixedFieldLength(std::span<const uint8_t> field);

// Reads a fixed-width GBK field: bytes up to the first NUL, decoded to UTF-8,
// then trimmed as Trim does.
std::string ReadFixedField(std::span<const uint8_t> field);

// Writes UTF-8 text as GBK into a fixed-width field: cut on a character
// boundary, the rest zero-filled. Returns the number of text bytes written.
size_t WriteFixedField(std::string_view utf8, std::span<uint8_t> field);

// Trim/TrimLeft/TrimRight: remove characters <= ' ' (control
// characters and blanks) from the ends.
std::string_view Trim(std::string_view s);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);

// ASCII case-insensitive comparison (other bytes compare as they are).
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view s, std::string_view prefix);  // case-insensitive
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);  // ASCII letters only

// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(std::string_view utf8);

}  // namespace qa
