// What the updater knows before its window exists: the program folder and
// its staging folder "Update/", the three settings files ("QaStock.ini" for
// [Servers] and [Update] "PublicKey", "QaUpdate.ini" of the program folder
// with the installed versions, "QaUpdate.ini" of the staging folder with the
// staged ones; the two of the program folder are found under any letter
// case, as the main program finds them), the server list, the local file versions, the packed version
// of the main program, and the hand-over when the updater runs under its
// temporary name "QaUpdate$.exe".
//
// TUpdaterGlobals is one object per run (the program makes it at start;
// tests make their own over a temporary folder). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/UpdateNames.h"
#include "core/UpdaterSwap.h"
#include "core/VersionNote.h"

namespace qa {
class TIniFile;
}

namespace qa::updater {

inline constexpr const char* kStagingFolderName = "Update";
inline constexpr const char* kMainIniFile = "QaStock.ini";
inline constexpr const char* kServersSection = "Servers";
inline constexpr const char* kSettingSection = "Setting";
inline constexpr const char* kFilesSection = "Files";
inline constexpr const char* kDownloadedKey = "IsDownLoadFile";
inline constexpr const char* kBuiltInServerName = "澜岳主站";
// [Update] "Host" of "QaStock.ini": the built-in server's host.
inline constexpr const char* kBuiltInHostKey = "UpdateHost";
inline constexpr const char* kBuiltInHostDefault = "update.lanyue.example";
inline constexpr int32_t kBuiltInServerPort = 23;
// One updater per program folder holds this lock file while it runs (the
// staging folder and "QaUpdate$.exe" are its alone).
inline constexpr const char* kUpdaterLockFile = kUpdaterLockFileName;
inline constexpr const char* kHandOverFailed = "升级失败，请重启计算机后重新升级或直接从网上升级。";
inline constexpr const char* kHandOverFailedCaption = "升级错误";
// A second updater started in the folder says so and ends.
inline constexpr const char* kAlreadyRunning = "升级程序已经在运行，请在已打开的升级窗口中等待升级完成。";
inline constexpr const char* kRunningCaption = "澜岳软件在线升级";
// The folder's updater lock cannot be used (followed by the cause): the
// run ends, since it could not keep a second updater out.
inline constexpr const char* kLockUnusable = "升级程序的锁文件不能使用，无法升级：";

// The updater's log lines: a debug sink (standard error), no log file.
void WriteLogNotify(std::string_view text);
// Tests see the lines here as well (nullptr: none).
void SetLogNotifyListener(std::function<void(const std::string&)> listener);

struct TServer {
  std::string name;
  std::string host;
  int32_t port = 0;
  bool operator==(const TServer&) const = default;
};

// One entry of a file list: 255 bytes of name padded with blanks, then the
// int32 version.
struct TFileVersionRecord {
  static constexpr size_t kNameBytes = 255;
  static constexpr size_t kSize = kNameBytes + 4;
  std::string name;  // as sent (padding removed: see TrimmedName)
  int32_t version = -1;
  std::string TrimmedName() const;
  void EncodeTo(uint8_t* out) const;  // kSize bytes
  static TFileVersionRecord DecodeFrom(const uint8_t* in);
};
static_assert(TFileVersionRecord::kSize == 259);

// A file name from the server or the staging [Files], as a path relative to
// the folder ('\' → '/'); nullopt when it is empty, holds NUL, a ':' (drive
// letters), is absolute, or has an empty, "." or ".." part.
std::optional<std::string> SafeRelativeName(std::string_view name);

// The server list from the key triples of [Servers] (name, host, port) taken
// by position in file order; triples with an empty name or host or a port
// that is no number are skipped, keys after the last whole triple ignored.
// No key at all: the built-in server (host from [Update] "UpdateHost").
std::vector<TServer> LoadServers(const TIniFile& main_ini);
// The name of the first server whose host equals host; "" when none.
std::string FindServerName(const std::vector<TServer>& servers, std::string_view host);

// The version the server list or a settings file gives: -1 means none, and
// none is older than every version; otherwise compared unsigned.
bool VersionAtLeast(int32_t have, int32_t wanted);

// Where a staged file goes: "QaStock2.exe" → "<staging>/QaStock.exe",
// "QaUpdate.Exe" → "<program>/QaUpdate$.exe", "<X>.sig" beside the target of
// X, anything else → "<staging>/<name>". Names compare ASCII case-blind.
// REQUIRES: name passed SafeRelativeName.
std::string StagedPath(const std::string& program_dir, const std::string& staging_dir, const std::string& name);
// Where an installed file goes: "QaStock2.exe" → "QaStock.exe", a signature
// beside its program's target, anything else its own name. Empty for the
// updater and its signature (they are started, not copied).
std::string InstalledName(const std::string& name);
// A file needs a signature to be installed when its name is a program's, a
// library's of any version ("libx.so.1") or a script's, or when its bytes
// (when given) are something the system runs: an ELF image or a "#!" script
// (core/UpdateFileRules.h). Case-blind.
bool NeedsSignature(const std::string& installed_name, std::string_view bytes = {});
bool IsSignatureName(const std::string& name);
bool IsUpdaterName(const std::string& name);      // "QaUpdate.Exe"
bool IsMainProgramName(const std::string& name);  // "QaStock2.exe"
// The name the window shows for a server file ("QaStock2.exe" → "QaStock.exe").
std::string ShownName(const std::string& name);

class TUpdaterGlobals {
 public:
  // folder: the program folder (absolute). Makes the staging folder and
  // opens the settings files.
  explicit TUpdaterGlobals(std::string folder);
  ~TUpdaterGlobals();

  const std::string& ProgramFolder() const { return folder_; }
  const std::string& StagingFolder() const { return staging_; }
  std::string ProgramPath(std::string_view name) const;
  TIniFile& MainIni() { return *main_ini_; }
  TIniFile& VersionIni() { return *version_ini_; }
  // Reopened after the staging folder was removed.
  TIniFile& StagingIni();

  // Reads the server list, the local versions and the main program's
  // version; the staging flag.
  void Load();

  std::vector<TServer> servers;
  std::vector<TFileVersionRecord> local_files;
  std::vector<TFileVersionRecord> server_files;
  std::vector<std::string> wanted;
  int32_t local_version = -1;
  int32_t server_version = -1;
  int32_t main_version = -1;       // packed version of "QaStock.exe"
  std::string main_version_text;   // dotted
  bool downloaded = false;         // [Setting] IsDownLoadFile of the staging file

  // [Update] "PublicKey" of "QaStock.ini" (empty: none).
  std::string PublicKey() const;

  // Fills local_files from [Files] of the version file, local_version from
  // [Setting] "Version".
  void LoadFileVersions();
  // The packed version of path's note (0 without one) and its dotted text.
  static int32_t GetPackedFileVersion(const std::string& path, std::string* dotted = nullptr);

 private:
  std::string folder_;
  std::string staging_;
  std::unique_ptr<TIniFile> main_ini_;
  std::unique_ptr<TIniFile> version_ini_;
  std::unique_ptr<TIniFile> staging_ini_;
};

// Whether a file can be made in dir (made and removed again); why gets the
// system's cause when not.
bool FolderWritable(const std::string& dir, std::string* why = nullptr);

// Removes the folder tree (read-only entries too); the file-system root is
// emptied, never removed. False with the system's text in error on the first
// failing call.
bool DeleteUpdateFolder(const std::string& folder, std::string* error = nullptr);

// The check of a program against its signature "<path>.sig" and the
// public key [Update] "PublicKey" of folder's "QaStock.ini" (read once, now).
TProgramFileCheck SignedProgramCheck(const std::string& folder);

// What the start check needs of the system (tests pass fakes).
struct TStartEnv {
  std::string folder;    // the program folder
  std::string own_path;  // the running executable
  std::function<void(int64_t ms)> wait;
  std::function<void(const std::string& text, const std::string& caption)> error_box;
  // Checks the running copy before it is put in place; unset: nothing passes.
  TProgramFileCheck check;
  // Takes the folder's updater lock for the run; false when another updater
  // holds it (why stays empty) or the lock cannot be used (why: the text
  // that says so).
  // Unset: no lock.
  std::function<bool(std::string* why)> claim_folder;
};
// False: the program ends without a window. Under the temporary name
// (any letter case) it waits 2 s, then puts itself and its signature in
// place of "QaUpdate.exe" when it passes the check (SwapStagedUpdater of
// core/UpdaterSwap.h) and ends. The main program, started by the same
// update, may have swapped it first: then nothing is left to do and nothing
// is reported. Otherwise it claims the folder (another updater there, or a
// lock that cannot be used: it says so in a box and ends) and removes a
// leftover "QaUpdate$.exe": one that a staged update lists is kept for
// that update's install.
bool StartUpdater(const TStartEnv& env);

// The staging folder holds an update waiting to be installed
// ([Setting] "IsDownLoadFile") whose [Files] lists the updater.
bool StagedUpdateListsUpdater(const std::string& folder);

}  // namespace qa::updater
