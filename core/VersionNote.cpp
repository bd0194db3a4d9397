/*
 * Finds a small version record inside an ELF program file, reads or rewrites its four numbers, and
 * converts such numbers to and from text or one integer. ReadVersionNote and StampVersionNote each
 * open the file themselves and ask FindNote for the record's offset, where 0 means not found.
 * FindNote goes from the ELF header to the section table, then to the section names, and checks
 * each offset against the file size before it reads there.
 */
#include "core/VersionNote.h"

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace qa {
namespace {

constexpr size_t kElfHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;

// Builds the value byte by byte, so the result does not depend on the host's byte order or on
// alignment: 34 12 gives 0x1234. n must not exceed 8, or the shift would pass the width of v.
uint64_t Get(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// Clears the stream state first, because an earlier short read leaves fail bits that would make
// the seek and the read do nothing. A short read counts as failure.
bool ReadAt(std::fstream& f, uint64_t offset, void* out, size_t n) {
  f.clear();
  f.seekg(static_cast<std::streamoff>(offset));
  f.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
  return static_cast<size_t>(f.gcount()) == n;
}

// The file offset of the note's 16 bytes, or 0.
uint64_t FindNote(std::fstream& f) {
  f.seekg(0, std::ios::end);
  const uint64_t file_size = static_cast<uint64_t>(f.tellg());
  uint8_t h[kElfHeaderSize];
  if (file_size < kElfHeaderSize || !ReadAt(f, 0, h, sizeof h)) return 0;
  // ELF, 64-bit, little-endian.
  if (std::memcmp(h, "\x7f" "ELF", 4) != 0 || h[4] != 2 || h[5] != 1) return 0;
  const uint64_t shoff = Get(h + 0x28, 8);
  const uint64_t shentsize = Get(h + 0x3A, 2);
  const uint64_t shnum = Get(h + 0x3C, 2);
  const uint64_t shstrndx = Get(h + 0x3E, 2);
  if (shentsize != kSectionHeaderSize || shnum == 0 || shstrndx >= shnum) return 0;
  // Subtracting from file_size avoids the wrap that shoff plus the table size could have. shnum
  // comes from two bytes, so the table stays below 4 MiB.
  if (shoff > file_size || shnum * kSectionHeaderSize > file_size - shoff) return 0;
  std::vector<uint8_t> sections(shnum * kSectionHeaderSize);
  if (!ReadAt(f, shoff, sections.data(), sections.size())) return 0;
  const uint8_t* names_header = sections.data() + shstrndx * kSectionHeaderSize;
  const uint64_t names_off = Get(names_header + 0x18, 8);
  const uint64_t names_size = Get(names_header + 0x20, 8);
  // The cap of 16 MiB bounds the allocation below when the header holds a wild size.
  if (names_off > file_size || names_size > file_size - names_off || names_size > (1u << 24)) return 0;
  // The extra zero byte ends the last name, so strcmp stops inside the buffer even when the table
  // lacks its terminator.
  std::vector<char> names(names_size + 1, 0);
  if (!ReadAt(f, names_off, names.data(), names_size)) return 0;
  for (uint64_t i = 0; i < shnum; ++i) {
    const uint8_t* s = sections.data() + i * kSectionHeaderSize;
    const uint64_t name = Get(s, 4);
    if (name >= names_size || std::strcmp(names.data() + name, kVersionNoteSection) != 0) continue;
    const uint64_t off = Get(s + 0x18, 8);
    const uint64_t size = Get(s + 0x20, 8);
    // The first section with the right name decides: if it is too short or cut off, the search
    // ends here.
    if (size < kVersionNoteSize || off > file_size || kVersionNoteSize > file_size - off) return 0;
    char magic[8];
    if (!ReadAt(f, off, magic, sizeof magic) || std::memcmp(magic, kVersionNoteMagic, 8) != 0) return 0;
    return off;
  }
  return 0;
}

}  // namespace

bool ReadVersionNote(const std::string& path, TVersionParts& parts) {
  parts = {0, 0, 0, 0};
  std::fstream f(path, std::ios::in | std::ios::binary);
  if (!f) return false;
  const uint64_t off = FindNote(f);
  uint8_t b[8];
  if (off == 0 || !ReadAt(f, off + 8, b, sizeof b)) return false;
  for (size_t i = 0; i < 4; ++i) parts[i] = static_cast<uint16_t>(Get(b + 2 * i, 2));
  return true;
}

bool StampVersionNote(const std::string& path, const TVersionParts& parts) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return false;
  const uint64_t off = FindNote(f);
  if (off == 0) return false;
  char b[8];
  for (size_t i = 0; i < 4; ++i) {
    b[2 * i] = static_cast<char>(parts[i] & 0xFF);
    b[2 * i + 1] = static_cast<char>(parts[i] >> 8);
  }
  // The seek is also what a file stream needs between reading and writing. It skips the 8 magic
  // bytes, which stay as they are.
  f.clear();
  f.seekp(static_cast<std::streamoff>(off + 8));
  f.write(b, sizeof b);
  // Pushes the bytes out now, so that a failed write shows in the state returned below.
  f.flush();
  return static_cast<bool>(f);
}

uint32_t PackVersion(const TVersionParts& parts) {
  uint32_t v = parts[0];
  // {1, 2, 3, 4} gives 0x01020304, while {1, 0, 0, 256} gives the same number as {1, 0, 1, 0}.
  for (size_t i = 1; i < 4; ++i) v = v * 256u + parts[i];
  return v;
}

std::string DottedVersion(const TVersionParts& parts) {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
         std::to_string(parts[3]);
}

bool ParseDottedVersion(const std::string& text, TVersionParts& parts) {
  TVersionParts p{};
  size_t i = 0;
  std::string_view rest = text;
  for (; i < 4; ++i) {
    const size_t dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    // Five digits reach at most 99999, so v cannot overflow before the check against 0xFFFF
    // rejects values such as 65536.
    if (part.empty() || part.size() > 5) return false;
    uint32_t v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 0xFFFF) return false;
    p[i] = static_cast<uint16_t>(v);
    if (i < 3 && dot == std::string_view::npos) return false;
    if (i == 3 && dot != std::string_view::npos) return false;
    if (dot != std::string_view::npos) rest = rest.substr(dot + 1);
  }
  parts = p;
  return true;
}

}  // namespace qa
