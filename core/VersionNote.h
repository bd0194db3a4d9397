// The version note of our programs: CMake compiles a 16-byte record into
// each program's section ".qa_version" (the magic "QAVERSN" and a zero byte,
// then the four 16-bit parts major, minor, release and build, little-endian).
// The updater reads it from the ELF file without running the program, as it
// would read a version resource; StampVersionNote rewrites it in a copy
// (demo folders and tests that need an older or newer program).
// Any thread; no state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qa {

inline constexpr const char* kVersionNoteSection = ".qa_version";
inline constexpr char kVersionNoteMagic[8] = {'Q', 'A', 'V', 'E', 'R', 'S', 'N', 0};
inline constexpr size_t kVersionNoteSize = 8 + 4 * 2;  // magic, four 16-bit parts

using TVersionParts = std::array<uint16_t, 4>;

// The parts of the file's note; false (and all parts 0) when the file is
// missing, is no 64-bit little-endian ELF file, has no note or a damaged one.
bool ReadVersionNote(const std::string& path, TVersionParts& parts);
// Rewrites the note of the file in place; false when it has none.
bool StampVersionNote(const std::string& path, const TVersionParts& parts);

// ((a × 256 + b) × 256 + c) × 256 + d in unsigned 32-bit arithmetic: a part
// above 255 spills into the part before it, and the top bits wrap.
uint32_t PackVersion(const TVersionParts& parts);
// The parts in decimal joined by full stops.
std::string DottedVersion(const TVersionParts& parts);
// "1.2.3.4" → parts; false for anything else.
bool ParseDottedVersion(const std::string& text, TVersionParts& parts);

}  // namespace qa
