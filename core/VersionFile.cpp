/*
 * Keeps file names and their versions in memory under one mutex and carries them to and from an
 * INI file. Load empties the list and refills it through Add; Save takes a snapshot and sends each
 * name through WriteEntry, which looks the version up again. The mutex is taken per call and not
 * held during file access, so a sequence of calls is not atomic. The last part holds one shared
 * list, created on first request.
 */
#include "core/VersionFile.h"

#include <filesystem>

#include "core/Log.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace qa {
namespace {

constexpr std::string_view kSetting = "Setting";
constexpr std::string_view kVersionFile = "VersionFile";

// The first max_chars characters of a UTF-8 text.
std::string CutChars(std::string_view s, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted and the cut
    // falls between characters. With max_chars 1, the bytes C3 A9 31 are cut at index 2, which
    // keeps both bytes of the first character.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == max_chars) return std::string(s.substr(0, i));
      ++chars;
    }
  }
  return std::string(s);
}

// In an INI file these would change the meaning of the line: '=' ends the key early, a line break
// splits the line, and a leading '[' or ';' makes it a section header or a comment.
bool UsableAsKey(std::string_view name) {
  return !name.empty() && name.find_first_of("=\r\n") == std::string_view::npos &&
         name.front() != '[' && name.front() != ';';
}

}  // namespace

TVersionFileListBase::TVersionFileListBase(std::string name, int32_t kind)
    : name_(std::move(name)), kind_(kind) {}

TVersionFileListBase::~TVersionFileListBase() = default;

void TVersionFileListBase::Add(TFileVersionContent entry) {
  entry.file_name = CutChars(entry.file_name, TFileVersionContent::kMaxNameChars);
  entry.text = CutChars(entry.text, TFileVersionContent::kMaxNameChars);
  std::lock_guard<std::mutex> lock(mu_);
  // Names are not checked for duplicates; lookups return the earliest entry, so a later one with
  // the same name is reached only by index or snapshot.
  entries_.push_back(std::move(entry));
}

void TVersionFileListBase::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  entries_.clear();
}

int TVersionFileListBase::Count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(entries_.size());
}

std::optional<TFileVersionContent> TVersionFileListBase::Items(int i) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (i < 0 || static_cast<size_t>(i) >= entries_.size()) return std::nullopt;
  return entries_[static_cast<size_t>(i)];
}

int TVersionFileListBase::FindIndexLocked(std::string_view name) const {
  const std::string_view wanted = Trim(name);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (SameText(Trim(entries_[i].file_name), wanted)) return static_cast<int>(i);
  }
  return -1;
}

std::optional<TFileVersionContent> TVersionFileListBase::Find(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mu_);
  const int i = FindIndexLocked(name);
  if (i < 0) return std::nullopt;
  return entries_[static_cast<size_t>(i)];
}

void TVersionFileListBase::SetEntryVersion(std::string_view name, int32_t version) {
  std::lock_guard<std::mutex> lock(mu_);
  // Search and insertion share one lock, so two threads setting the same new name cannot both add
  // it. Find would lock mu_ a second time, which a std::mutex does not allow.
  const int i = FindIndexLocked(name);
  if (i >= 0) {
    entries_[static_cast<size_t>(i)].version = version;
    return;
  }
  TFileVersionContent entry;
  entry.file_name = CutChars(name, TFileVersionContent::kMaxNameChars);
  entry.version = version;
  entries_.push_back(std::move(entry));
}

std::vector<TFileVersionContent> TVersionFileListBase::Snapshot() const {
  std::lock_guard<std::mutex> lock(mu_);
  return entries_;
}

std::string TVersionFileListBase::GetName() const {
  std::lock_guard<std::mutex> lock(mu_);
  return name_;
}

int32_t TVersionFileListBase::GetVersion() const {
  std::lock_guard<std::mutex> lock(mu_);
  return version_;
}

void TVersionFileListBase::SetVersion(int32_t v) {
  std::lock_guard<std::mutex> lock(mu_);
  version_ = v;
}

TVersionFileList::TVersionFileList(const std::string& folder)
    : TVersionFileListBase(std::string(kFileName), kKind) {
  std::error_code ec;
  // The error_code form yields an empty path on failure instead of throwing.
  const std::string dir = folder.empty() ? std::filesystem::current_path(ec).string() : folder;
  ini_ = std::make_unique<TIniFile>(JoinPath(dir, kFileName));
}

TVersionFileList::~TVersionFileList() {
  ini_.reset();  // the INI file goes first, then the entries
}

// Each step locks separately, so until this returns another thread may see the list empty or
// partly filled.
void TVersionFileList::Load() {
  Clear();
  const int32_t version = ini_->ReadInteger(kSetting, "Version", -1);
  std::string sound = ini_->ReadString(kSetting, "SoundFileName", "");
  std::string logo = ini_->ReadString(kSetting, "LogPicFileName", "");
  {
    std::lock_guard<std::mutex> lock(mu_);
    sound_file_name_ = std::move(sound);
    log_pic_file_name_ = std::move(logo);
  }
  SetVersion(version);
  for (const auto& [key, value] : ini_->ReadSectionValues(kVersionFile)) {
    TFileVersionContent entry;
    entry.file_name = key;
    entry.version = conv::StrToIntDef(value, -1);
    Add(std::move(entry));
  }
}

void TVersionFileList::Save() {
  // The version comes from the lookup in WriteEntry, not from the snapshot: with "a.wav" 1
  // followed by "A.wav" 2, both passes write 1. An entry removed meanwhile is skipped.
  for (const TFileVersionContent& entry : Snapshot()) WriteEntry(Trim(entry.file_name));
  ini_->WriteInteger(kSetting, "Version", GetVersion());
  ini_->WriteString(kSetting, "SoundFileName", GetSoundFileName());
  ini_->WriteString(kSetting, "LogPicFileName", GetLogPicFileName());
}

void TVersionFileList::WriteEntry(std::string_view name) {
  const std::optional<TFileVersionContent> entry = Find(name);
  if (!entry) return;
  if (!UsableAsKey(name)) {
    // Logged and passed over, so one bad name does not stop Save from writing the rest.
    WriteLogNotify("VersionFile.Ini: file name unusable as a key, not saved: " + std::string(name), true);
    return;
  }
  ini_->WriteInteger(kVersionFile, name, entry->version);
}

std::string TVersionFileList::GetSoundFileName() const {
  std::lock_guard<std::mutex> lock(mu_);
  return sound_file_name_;
}

void TVersionFileList::SetSoundFileName(std::string_view v) {
  std::lock_guard<std::mutex> lock(mu_);
  sound_file_name_ = v;
}

std::string TVersionFileList::GetLogPicFileName() const {
  std::lock_guard<std::mutex> lock(mu_);
  return log_pic_file_name_;
}

void TVersionFileList::SetLogPicFileName(std::string_view v) {
  std::lock_guard<std::mutex> lock(mu_);
  log_pic_file_name_ = v;
}

namespace {

// Guards only the pointer below, while the list's contents have their own mutex.
std::mutex g_server_list_mu;
std::unique_ptr<TVersionFileList> g_server_list;

}  // namespace

TVersionFileList& GetServerVersionFileList() {
  std::lock_guard<std::mutex> lock(g_server_list_mu);
  if (!g_server_list) g_server_list = std::make_unique<TVersionFileList>(ProgramDir());
  return *g_server_list;
}

void FreeServerVersionFileList() {
  std::lock_guard<std::mutex> lock(g_server_list_mu);
  // References handed out earlier dangle after this, so no thread may still be using the list.
  g_server_list.reset();
}

}  // namespace qa
