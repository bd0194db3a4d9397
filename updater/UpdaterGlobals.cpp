/*
 * Gives the updater its start decision, its settings and the rules for where each server file
 * lands. StartUpdater decides whether the run goes on at all: a copy under the temporary name
 * swaps itself in and ends, any other claims the folder first. TUpdaterGlobals opens the settings
 * files on construction, but its lists and versions stay at their defaults until Load reads them.
 * Names from outside have to pass SafeRelativeName before StagedPath and InstalledName map them,
 * because those two only rewrite and join text. The log listener, guarded by one mutex, is the
 * only changeable state shared by the whole process.
 */
#include "updater/UpdaterGlobals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "core/UpdateFileRules.h"
#include "core/CanonicalFile.h"
#include "core/UpdateNames.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Signature.h"
#include "platform/Text.h"

namespace qa::updater {
namespace {

// A function-local static is built on first use, so logging works even from code that runs before
// this file's globals would be set up.
std::mutex& ListenerMutex() {
  static std::mutex mu;
  return mu;
}
// Read and replaced only while ListenerMutex() is held; an empty function means nobody listens.
std::function<void(const std::string&)>& Listener() {
  static std::function<void(const std::string&)> listener;
  return listener;
}

// The size test comes first because it keeps the subtraction from wrapping when s is shorter than
// tail.
bool EndsWithText(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

// A port text as the settings reader gives it: -1 when it is no number.
int32_t PortOf(const TIniFile& ini, const std::string& key) {
  return ini.ReadInteger(kServersSection, key, -1);
}

}  // namespace

void WriteLogNotify(std::string_view text) {
  // A string_view need not end in NUL, so the length is passed as the precision.
  std::fprintf(stderr, "QaUpdate: %.*s\n", static_cast<int>(text.size()), text.data());
  std::lock_guard<std::mutex> lock(ListenerMutex());
  // The listener runs with the mutex held, and std::mutex is not recursive: a listener must not
  // log through here or replace itself.
  if (Listener()) Listener()(std::string(text));
}

void SetLogNotifyListener(std::function<void(const std::string&)> listener) {
  std::lock_guard<std::mutex> lock(ListenerMutex());
  Listener() = std::move(listener);
}

// Cuts at the first NUL before trimming, so bytes left behind a terminator in the fixed field
// never reach the name.
std::string TFileVersionRecord::TrimmedName() const {
  std::string_view n = name;
  const size_t zero = n.find('\0');
  if (zero != std::string_view::npos) n = n.substr(0, zero);
  return std::string(Trim(n));
}

void TFileVersionRecord::EncodeTo(uint8_t* out) const {
  // Blanks go in first, then the name over them: a 3-byte name leaves 252 blanks, and one longer
  // than 255 bytes is cut without notice. The version then starts at offset 255.
  std::memset(out, ' ', kNameBytes);
  std::memcpy(out, name.data(), std::min(name.size(), kNameBytes));
  EncodeFixed32(out + kNameBytes, static_cast<uint32_t>(version));
}

TFileVersionRecord TFileVersionRecord::DecodeFrom(const uint8_t* in) {
  TFileVersionRecord r;
  // Takes the whole 255-byte field, then lets TrimmedName cut it down; in must point at kSize
  // readable bytes.
  r.name.assign(reinterpret_cast<const char*>(in), kNameBytes);
  r.name = r.TrimmedName();
  r.version = static_cast<int32_t>(DecodeFixed32(in + kNameBytes));
  return r;
}

std::optional<std::string> SafeRelativeName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string path(name);
  // Backslashes are turned before the checks below, so "..\x" is refused just like "../x".
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.front() == '/') return std::nullopt;
  // Walks the parts between slashes. "a/b" passes with the parts "a" and "b"; "a//b" and "a/" fail
  // because one part is empty. On the last part slash is npos, and substr limits the oversized
  // count to the end of the text.
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view part = std::string_view(path).substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return path;
}

std::vector<TServer> LoadServers(const TIniFile& ini) {
  std::vector<TServer> out;
  const std::vector<std::string> keys = ini.ReadSection(kServersSection);
  if (keys.empty()) {
    out.push_back({kBuiltInServerName, ini.ReadString("Update", kBuiltInHostKey, kBuiltInHostDefault),
                   kBuiltInServerPort});
    return out;
  }
  // Only whole triples are visited: with 7 keys i takes 0 and 3, and the seventh key is left out.
  // One missing line in the middle shifts each later triple, since position alone decides a key's
  // role.
  for (size_t i = 0; i + 2 < keys.size(); i += 3) {
    TServer s;
    s.name = ini.ReadString(kServersSection, keys[i], "");
    s.host = ini.ReadString(kServersSection, keys[i + 1], "");
    s.port = PortOf(ini, keys[i + 2]);
    // -1 is PortOf's mark for an unreadable port, so a port written as -1 is skipped too. Other
    // values are not range-checked here.
    if (s.name.empty() || s.host.empty() || s.port == -1) continue;
    out.push_back(std::move(s));
  }
  return out;
}

std::string FindServerName(const std::vector<TServer>& servers, std::string_view host) {
  for (const TServer& s : servers) {
    // The host is compared byte for byte, letter case included, unlike the file names below.
    if (s.host == host) return s.name;
  }
  return {};
}

bool VersionAtLeast(int32_t have, int32_t wanted) {
  // -1 has to be settled before the cast, since as unsigned it would be the highest version
  // instead of none. After that, negative values rank above positive ones: 0x80000000 counts as
  // newer than 0x7FFFFFFF.
  if (have == -1) return wanted == -1;
  if (wanted == -1) return true;
  return static_cast<uint32_t>(have) >= static_cast<uint32_t>(wanted);
}

bool IsSignatureName(const std::string& name) { return EndsWithText(name, kSignatureSuffix); }
bool IsUpdaterName(const std::string& name) { return SameText(name, "QaUpdate.Exe"); }
bool IsMainProgramName(const std::string& name) { return SameText(name, "QaStock2.exe"); }

std::string ShownName(const std::string& name) {
  std::string trimmed(Trim(name));
  return IsMainProgramName(trimmed) ? std::string(kMainProgramFile) : trimmed;
}

std::string StagedPath(const std::string& program_dir, const std::string& staging_dir, const std::string& name) {
  // The suffix is taken off, the program's own target is found, and the suffix goes back on, so a
  // signature follows its program through the renames: "QaStock2.exe.sig" ends as
  // "<staging>/QaStock.exe.sig". This test has to come before the name tests, which compare the
  // whole name.
  if (IsSignatureName(name)) {
    const std::string base = name.substr(0, name.size() - std::strlen(kSignatureSuffix));
    return StagedPath(program_dir, staging_dir, base) + kSignatureSuffix;
  }
  if (IsMainProgramName(name)) return JoinPath(staging_dir, kMainProgramFile);
  if (IsUpdaterName(name)) return JoinPath(program_dir, kStagedUpdaterProgramFile);
  return JoinPath(staging_dir, name);
}

std::string InstalledName(const std::string& name) {
  if (IsSignatureName(name)) {
    const std::string base = InstalledName(name.substr(0, name.size() - std::strlen(kSignatureSuffix)));
    // An empty base means the signed file is the updater, and the empty result must be passed on;
    // adding the suffix would yield a file called just ".sig".
    return base.empty() ? std::string() : base + kSignatureSuffix;
  }
  if (IsUpdaterName(name)) return {};
  if (IsMainProgramName(name)) return kMainProgramFile;
  return name;
}

bool NeedsSignature(const std::string& installed_name, std::string_view bytes) {
  // Either test is enough, so a script under a plain data name still needs a signature once its
  // bytes are given. Without bytes only the name decides.
  return IsProgramFileName(installed_name) || IsExecutableContent(bytes);
}

// ---- TUpdaterGlobals ----------------------------------------------------------------------

TUpdaterGlobals::TUpdaterGlobals(std::string folder)
    : folder_(std::move(folder)), staging_(JoinPath(folder_, kStagingFolderName)) {
  (void)ForceDirectories(staging_);
  // Read only here: the main program gives it its spelling.
  main_ini_ = std::make_unique<TIniFile>(FindCaseInsensitive(folder_, kMainIniFile));
  // The main program reads the version the updater writes: one file under
  // one spelling, whichever spelling a copy of the folder brought.
  std::string note;
  version_ini_ = std::make_unique<TIniFile>(CanonicalFileOfFolder(folder_, kUpdaterIniFile, &note));
  if (!note.empty()) WriteLogNotify(note);
  // This path lies inside the staging folder, which the constructor has tried to create by now.
  staging_ini_ = std::make_unique<TIniFile>(JoinPath(staging_, kUpdaterIniFile));
}

TUpdaterGlobals::~TUpdaterGlobals() = default;

std::string TUpdaterGlobals::ProgramPath(std::string_view name) const { return JoinPath(folder_, name); }

TIniFile& TUpdaterGlobals::StagingIni() { return *staging_ini_; }

std::string TUpdaterGlobals::PublicKey() const { return main_ini_->ReadString("Update", "PublicKey", ""); }

void TUpdaterGlobals::Load() {
  // Both versions go back to none before reading; server_files and wanted are not touched, so a
  // second Load keeps them.
  local_version = -1;
  server_version = -1;
  main_version = GetPackedFileVersion(ProgramPath(kMainProgramFile), &main_version_text);
  servers = LoadServers(*main_ini_);
  LoadFileVersions();
  downloaded = staging_ini_->ReadBool(kSettingSection, kDownloadedKey, false);
}

void TUpdaterGlobals::LoadFileVersions() {
  local_files.clear();
  local_version = version_ini_->ReadInteger(kSettingSection, kUpdaterVersionKey, -1);
  for (const auto& [key, value] : version_ini_->ReadSectionValues(kFilesSection)) {
    TFileVersionRecord r;
    // Only the record's name is cut to the 255 bytes it can be sent with; the version is looked up
    // under the full key. An entry without a readable number gets -1 and so counts as older than
    // any real version.
    r.name = key.substr(0, TFileVersionRecord::kNameBytes);
    r.version = version_ini_->ReadInteger(kFilesSection, key, -1);
    local_files.push_back(std::move(r));
  }
}

int32_t TUpdaterGlobals::GetPackedFileVersion(const std::string& path, std::string* dotted) {
  // Starts from zeros because the result of the read is ignored: a file without a note then packs
  // to 0, not to -1.
  TVersionParts parts{};
  (void)ReadVersionNote(path, parts);
  if (dotted) *dotted = DottedVersion(parts);
  return static_cast<int32_t>(PackVersion(parts));
}

// ---- the staging folder -------------------------------------------------------------------

bool FolderWritable(const std::string& dir, std::string* why) {
  const std::string probe = JoinPath(dir, ".QaUpdate.probe." + std::to_string(::getpid()));
  // O_EXCL and O_NOFOLLOW make the open succeed only for a file created here, so the unlink below
  // cannot remove someone else's. The process id keeps the probes of two running updaters apart.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (why) *why = ErrnoText(dir.c_str(), errno);
    return false;
  }
  ::close(fd);
  (void)::unlink(probe.c_str());
  return true;
}

namespace {

bool DeleteTree(const std::string& folder, bool remove_self, std::string* error) {
  // Reads errno, so it must be called straight after the failing system call.
  auto fail = [error](const std::string& what) {
    if (error) *error = ErrnoText(what.c_str(), errno);
    return false;
  };
  DIR* dir = ::opendir(folder.c_str());
  // A folder that does not exist counts as deleted, which lets a repeated clean-up succeed.
  if (dir == nullptr) return errno == ENOENT ? true : fail(folder);
  // All names are collected and the handle closed before anything is deleted: the listing is not
  // disturbed by removals, and deep trees do not hold one open directory per level.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // A read-only folder keeps its entries: make it writable first.
  (void)::chmod(folder.c_str(), 0755);
  for (const std::string& name : names) {
    const std::string path = JoinPath(folder, name);
    struct stat st {};
    // lstat does not follow links, so a link to a folder is unlinked below as an entry and its
    // target is not entered.
    if (::lstat(path.c_str(), &st) != 0) return fail(path);
    if (S_ISDIR(st.st_mode)) {
      if (!DeleteTree(path, true, error)) return false;
    } else if (::unlink(path.c_str()) != 0) {
      return fail(path);
    }
  }
  if (remove_self && ::rmdir(folder.c_str()) != 0) return fail(folder);
  return true;
}

}  // namespace

bool DeleteUpdateFolder(const std::string& folder, std::string* error) {
  if (folder.empty()) return false;
  // A staging folder that is a link is removed as a link: the tree it
  // points at is never touched.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (::unlink(folder.c_str()) == 0) return true;
    if (error) *error = ErrnoText(folder.c_str(), errno);
    return false;
  }
  char* real = ::realpath(folder.c_str(), nullptr);
  // When realpath fails, the given path is used as it is, and DeleteTree reports the outcome.
  const std::string resolved = real ? real : folder;
  std::free(real);
  return DeleteTree(resolved, resolved != "/", error);
}

// ---- the start check ----------------------------------------------------------------------

bool StagedUpdateListsUpdater(const std::string& folder) {
  const std::string staging_ini = JoinPath(JoinPath(folder, kStagingFolderName), kUpdaterIniFile);
  if (!FileExists(staging_ini)) return false;
  const TIniFile ini(staging_ini);
  if (!ini.ReadBool(kSettingSection, kDownloadedKey, false)) return false;
  // The keys are server names, so the updater appears as "QaUpdate.Exe"; an entry for its
  // signature alone does not count.
  for (const std::string& key : ini.ReadSection(kFilesSection)) {
    if (IsUpdaterName(key)) return true;
  }
  return false;
}

TProgramFileCheck SignedProgramCheck(const std::string& folder) {
  const std::string key = TIniFile(FindCaseInsensitive(folder, kMainIniFile)).ReadString("Update", "PublicKey", "");
  // The key is captured by value, so the check stays usable after the settings reader is gone and
  // ignores later edits of the file.
  return [key](const std::string& path, std::string& bytes) {
    const TSignatureCheck check = ReadSignedFile(path, key, bytes);
    if (check == TSignatureCheck::kGood) return true;
    WriteLogNotify("升级失败:" + ExtractFileName(path) + " " + std::string(SignatureCheckText(check)));
    return false;
  };
}

bool StartUpdater(const TStartEnv& env) {
  try {
    const std::string own = ExtractFileName(env.own_path);
    if (SameText(own, kStagedUpdaterProgramFile)) {
      if (env.wait) env.wait(2000);
      std::string why;
      switch (SwapStagedUpdater(env.folder, env.check, &why)) {
        case TUpdaterSwap::kSwapped:
          break;
        case TUpdaterSwap::kNothingStaged:
          // The main program's start put this copy in place already.
          WriteLogNotify(std::string(kUpdaterProgramFile) + " 已经换上新版本");
          break;
        case TUpdaterSwap::kRefused:
        case TUpdaterSwap::kFailed:
          WriteLogNotify("升级失败:" + why);
          if (env.error_box) env.error_box(kHandOverFailed, kHandOverFailedCaption);
          break;
      }
      // Whatever the swap gave, a copy under the temporary name never goes on to a window.
      return false;
    }
    // The claim must come before the deletion below, since the staged copy may belong to an
    // updater still running in this folder.
    if (env.claim_folder) {
      std::string why;
      if (!env.claim_folder(&why)) {
        if (why.empty()) {
          WriteLogNotify("升级程序已经在此目录运行，本次不再启动：" + env.folder);
          if (env.error_box) env.error_box(kAlreadyRunning, kRunningCaption);
        } else {
          WriteLogNotify("升级失败:" + why);
          if (env.error_box) env.error_box(why, kRunningCaption);
        }
        return false;
      }
    }
    // A staged update that brought a new updater installs it at this start:
    // its copy stays. Any other is a leftover of an earlier run.
    if (!StagedUpdateListsUpdater(env.folder)) (void)DeleteFileAt(JoinPath(env.folder, kStagedUpdaterProgramFile));
    return true;
  } catch (const std::exception& e) {
    // An exception ends the start like a refusal, but is only logged, without a box.
    WriteLogNotify(std::string("升级失败:") + e.what());
    return false;
  }
}

}  // namespace qa::updater
