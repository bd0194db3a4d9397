// TIniFile: a settings file of sections and "key=value" lines with the
// behaviour of the Windows profile functions that the settings code expects.
//
// - Section and key names compare without regard to ASCII case; a key keeps
//   the spelling it was first written with, and keys and sections keep their
//   order in the file (new ones are appended).
// - Every write changes the file at once (atomic replace of the whole file),
//   except inside a write bracket (BeginUpdate/EndUpdate), which stores the
//   file once at its end. A write the system
//   refuses throws EIniFileException "Unable to write to <path>".
// - A read never fails: a missing file, section or key gives the default.
//   A text value is read back with at most 2047 characters. An empty value
//   is not a missing one: ReadString gives "" for "key=".
// - Integers accept decimal and hexadecimal ("$1F", "0x1F"); other text gives
//   the default. Booleans are integers ("1"/"0", true when not 0). Floats are
//   written in their shortest form with '.', and read back with '.'.
// - Files are UTF-8. A file that is not valid UTF-8 is taken as GBK and
//   converted when read; the next write stores it as UTF-8.
//
// Sharing: every TIniFile on the same file (same canonical path) in this
// process works on one shared document guarded by a mutex, so two objects
// never lose each other's writes and each sees the other's writes at once.
// Before every operation the document compares the file's identity (inode,
// size, modification time) with the one it last read or wrote, and reloads
// when another program has replaced the file meanwhile.
//
// Thread-safe: any thread may use any TIniFile; each operation is atomic.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qa {

// Raised when the file cannot be written; the message is
// "Unable to write to <path>".
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniFile {
 public:
  // Opens the settings file at path; the file need not exist (it is created
  // by the first write, with any missing folders).
  explicit TIniFile(std::string path);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The path given at creation.
  const std::string& FileName() const { return path_; }

  // Keeps the file private to its owner: created (and kept) with mode 0600.
  // Sticky for the file: every object on the same file keeps it private.
  void SetPrivate();

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  // Writes replace the value in place (or append the key to its section, or
  // the section to the file). CR and LF in a value become blanks, since a
  // value is one line. Throw EIniFileException when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value);

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Key names of a section, in file order (empty when the section is missing).
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Section names, in file order.
  std::vector<std::string> ReadSections() const;
  // (key, value) pairs of a section, in file order; values cut as ReadString.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

  // Removes a section and all its keys; nothing when it is missing.
  void EraseSection(std::string_view section);
  // Removes one key line; nothing when it is missing. The section stays.
  void DeleteKey(std::string_view section, std::string_view key);
  // Writes are immediate; kept for callers written against buffered files.
  void UpdateFile() {}

  // A write bracket: between BeginUpdate and the matching EndUpdate, writes
  // of this process to the file change the shared document only, and
  // EndUpdate stores the file once (one atomic replace for hundreds of
  // keys). Brackets nest; the outermost EndUpdate writes. Inside a bracket
  // the document is not reloaded from the file. EndUpdate throws
  // EIniFileException when the file cannot be written (the document is
  // then reloaded from the file on the next operation).
  void BeginUpdate();
  void EndUpdate();

  // Maximum number of characters a value is read back with.
  static constexpr size_t kMaxValueChars = 2047;

 private:
  struct Document;
  std::string path_;
  std::shared_ptr<Document> doc_;
};

}  // namespace qa
