// The version-file list: which version of each support file (sounds,
// pictures, data files of the in-program update) the program holds, kept in
// "VersionFile.Ini" ([Setting] Version, SoundFileName, LogPicFileName;
// [VersionFile] one integer per file name, -1 when unknown).
//
// Two lists live for the whole run: the local one, loaded from the file, and
// the server's, filled by the version-list reply and never loaded or saved.
//
// Thread-safe: the update thread and the GUI thread may both use a list. The
// entries are guarded by the list's lock and handed out as copies, so a Clear
// on one thread never frees an entry another thread is reading; a caller that
// walks the list by index sees additions and removals on its next access.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

class TIniFile;

// One support file and its version. The data buffer (filled by the update)
// is shared read-only, so copying an entry never copies the file's bytes.
struct TFileVersionContent {
  static constexpr size_t kMaxNameChars = 255;
  std::string file_name;  // at most 255 characters
  int32_t version = -1;
  std::string text;       // the second text, at most 255 characters
  std::shared_ptr<const std::string> data;
  size_t DataLength() const { return data ? data->size() : 0; }
};

class TVersionFileListBase {
 public:
  virtual ~TVersionFileListBase();
  TVersionFileListBase(const TVersionFileListBase&) = delete;
  TVersionFileListBase& operator=(const TVersionFileListBase&) = delete;

  virtual void Load() = 0;

  void Add(TFileVersionContent entry);
  void Clear();
  int Count() const;
  // A copy of the entry at i; nullopt when i is out of range (the list may
  // have shrunk since Count was read).
  std::optional<TFileVersionContent> Items(int i) const;
  // A copy of the first entry whose trimmed file name equals name (trimmed),
  // ASCII case ignored; nullopt when none.
  std::optional<TFileVersionContent> Find(std::string_view name) const;
  // Sets the version of the entry Find(name) finds, or adds an entry.
  void SetEntryVersion(std::string_view name, int32_t version);
  // Copies of all entries, in order.
  std::vector<TFileVersionContent> Snapshot() const;

  std::string GetName() const;
  int32_t GetVersion() const;
  void SetVersion(int32_t v);
  int32_t GetKind() const { return kind_; }

 protected:
  TVersionFileListBase(std::string name, int32_t kind);
  mutable std::mutex mu_;  // guards everything below

 private:
  // REQUIRES: mu_ held.
  int FindIndexLocked(std::string_view name) const;

  std::string name_;
  int32_t version_ = -1;
  const int32_t kind_;
  std::vector<TFileVersionContent> entries_;
};

// The list on "VersionFile.Ini" of the current folder (the program folder
// at run time).
class TVersionFileList : public TVersionFileListBase {
 public:
  static constexpr int32_t kKind = 2;
  static constexpr std::string_view kFileName = "VersionFile.Ini";

  // Opens the INI file in the current folder (folder empty) or in folder.
  explicit TVersionFileList(const std::string& folder = {});
  ~TVersionFileList() override;

  // Clears the entries, then reads [Setting] and every key of [VersionFile]
  // in file order (a value that is not a number gives -1).
  void Load() override;
  // WriteEntry for every entry's trimmed name, then [Setting]. Raises
  // EIniFileException when the file cannot be written.
  virtual void Save();
  // Writes [VersionFile] name = the version of Find(name); nothing when the
  // name has no entry or cannot be a key (holds '=' or a line break, or
  // starts with '[' or ';').
  virtual void WriteEntry(std::string_view name);

  std::string GetSoundFileName() const;
  void SetSoundFileName(std::string_view v);
  std::string GetLogPicFileName() const;
  void SetLogPicFileName(std::string_view v);

 private:
  std::unique_ptr<TIniFile> ini_;
  std::string sound_file_name_;
  std::string log_pic_file_name_;
};

// The server's list of the run, made on first use in the program folder and
// never loaded or saved: the version-list reply of the quote service clears
// and fills it (its two texts become the sound and logo picture file names).
// Any thread (the list has its own lock).
TVersionFileList& GetServerVersionFileList();
// Frees it (program end; tests). The next call makes a new, empty one.
void FreeServerVersionFileList();

}  // namespace qa
