#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/Conventions.h"
#include "platform/IniDamage.h"
#include "platform/Files.h"
#include "platform/Text.h"

// SimpleIni is used header-only on char strings: our texts are UTF-8 already,
// so no conversion layer is wanted.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace qa {
namespace {

// Identity of the file as last read or written: a replace by another program
// changes the inode, and an in-place edit the size or times.
struct FileId {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  bool operator==(const FileId&) const = default;
};

FileId StatFile(const std::string& path) {
  FileId id;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      return false;
    }
    i += len;
  }
  return true;
}

// The first max_chars code points of a UTF-8 text.
std::string_view CutChars(std::string_view s, size_t max_chars) {
  if (s.size() <= max_chars) return s;  // fewer bytes than allowed characters
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == max_chars) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

// SimpleIni wants NUL-terminated names.
std::string Z(std::string_view s) { return std::string(s); }

std::string OneLine(std::string_view value) {
  std::string v(value);
  for (char& c : v) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return v;
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return path;
  std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
  return ec ? p.lexically_normal().string() : c.string();
}

std::mutex& DamageMu() {
  static std::mutex mu;
  return mu;
}
TIniDamageReporter& DamageReporter() {
  static TIniDamageReporter reporter;
  return reporter;
}

bool IsDamageByte(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n'; }

// What can be read of a damaged line: the text after its last damaged byte
// (and after any non-ASCII bytes right before it, when they are no UTF-8),
// when that is a section header or a "key=value" line; else nothing.
std::string_view RescueDamagedLine(std::string_view line) {
  size_t at = line.size();
  while (at > 0 && !IsDamageByte(line[at - 1])) --at;
  std::string_view rest = line.substr(at);
  if (!IsValidUtf8(rest)) {
    size_t cut = rest.size();
    while (cut > 0 && static_cast<unsigned char>(rest[cut - 1]) < 0x80) --cut;
    rest.remove_prefix(cut);
  }
  std::string_view t = rest;
  while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.remove_suffix(1);
  const bool section = t.size() > 2 && t.front() == '[' && t.back() == ']';
  const size_t eq = t.find('=');
  const bool value = eq != std::string_view::npos && eq > 0;
  return section || value ? rest : std::string_view();
}

// The body without its damaged lines (a NUL or another control byte, as a
// flipped byte or a binary prefix leaves): the parser would stop at the
// first NUL and lose every line after it. Each damaged line is reported,
// the readable rest of it kept. The body as it is when nothing is damaged.
std::string_view SkipDamagedLines(std::string_view body, const std::string& path, std::string& cleaned) {
  if (std::none_of(body.begin(), body.end(), IsDamageByte)) return body;
  TIniDamageReporter report;
  {
    std::lock_guard<std::mutex> lock(DamageMu());
    report = DamageReporter();
  }
  cleaned.clear();
  cleaned.reserve(body.size());
  int line_no = 0;
  for (size_t pos = 0; pos < body.size();) {
    size_t end = body.find('\n', pos);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view line = body.substr(pos, end - pos);
    ++line_no;
    if (std::none_of(line.begin(), line.end(), IsDamageByte)) {
      cleaned.append(line);
    } else {
      const std::string_view kept = RescueDamagedLine(line);
      cleaned.append(kept);
      if (report) report(path, line_no, std::string(kept));
    }
    cleaned.push_back('\n');
    pos = end + 1;
  }
  return cleaned;
}

}  // namespace

void SetIniDamageReporter(TIniDamageReporter reporter) {
  std::lock_guard<std::mutex> lock(DamageMu());
  DamageReporter() = std::move(reporter);
}

// One document per file, shared by every TIniFile on it.
struct TIniFile::Document {
  explicit Document(std::string p) : path(std::move(p)), ini(/*utf8*/ false, /*multikey*/ false,
                                                              /*multiline*/ false) {
    ini.SetSpaces(false);
  }

  // Reloads when the file changed behind our back. REQUIRES: mu held.
  void Refresh() {
    if (batch > 0 && loaded) return;  // the document is the truth inside a bracket
    const FileId now = StatFile(path);
    if (loaded && now == id) return;
    if (!now.exists) {
      ini.Reset();
      loaded = true;
      id = now;
      return;
    }
    std::string text;
    if (!ReadWholeFile(path, text)) {
      // Unreadable for now: keep what we have and try again next time.
      if (!loaded) ini.Reset();
      loaded = true;
      id = FileId{};
      return;
    }
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    std::string cleaned;
    body = SkipDamagedLines(body, path, cleaned);
    std::string converted;
    if (!IsValidUtf8(body)) {
      converted = GbkToUtf8(body);
      body = converted;
    }
    ini.Reset();
    ini.LoadData(body.data(), body.size());
    loaded = true;
    id = now;
  }

  // Writes the whole document to the file. REQUIRES: mu held.
  // Throws EIniFileException naming display_path on failure.
  void Store(const std::string& display_path) {
    if (batch > 0) {
      dirty = true;
      return;
    }
    std::string text;
    bool ok = ini.Save(text, false) >= 0;
    // A private file's temporary copy is 0600 from its first byte: it may
    // hold the account.
    std::string error;
    ok = ok && ReplaceFileChecked(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                                 text.size()),
                                  error, private_mode);
    if (!ok) {
      loaded = false;  // the file is the truth: reload on the next operation
      throw EIniFileException("Unable to write to " + display_path);
    }
    id = StatFile(path);
  }

  std::mutex mu;
  const std::string path;
  CSimpleIniA ini;
  FileId id;
  bool loaded = false;
  bool private_mode = false;
  int batch = 0;       // open write brackets
  bool dirty = false;  // written inside a bracket, not stored yet
};

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
  // Documents by canonical path; an entry dies with the last object on it.
  // Never destroyed, so objects freed during exit find it intact.
  static auto* registry_mu = new std::mutex();
  static auto* registry_map = new std::unordered_map<std::string, std::weak_ptr<Document>>();
  std::string key = CanonicalPath(path_);
  std::lock_guard<std::mutex> lock(*registry_mu);
  auto& registry = *registry_map;
  if (auto it = registry.find(key); it != registry.end()) doc_ = it->second.lock();
  if (!doc_) {
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    doc_ = std::make_shared<Document>(key);
    registry[key] = doc_;
  }
}

TIniFile::~TIniFile() = default;

void TIniFile::SetPrivate() {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->private_mode = true;
  if (FileExists(doc_->path)) (void)SetPrivateMode(doc_->path);  // best effort; writes re-apply it
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  const char* v = doc_->ini.GetValue(Z(section).c_str(), Z(key).c_str(), nullptr);
  if (v == nullptr) return std::string(def);
  return std::string(CutChars(v, kMaxValueChars));
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  const std::string s = ReadString(section, key, "");
  if (s.empty()) return def;
  return conv::StrToIntDef(s, def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const std::string s = ReadString(section, key, "");
  if (s.empty()) return def;
  return conv::StrToFloatDef(s, def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  const std::string v = OneLine(value);
  if (doc_->ini.SetValue(Z(section).c_str(), Z(key).c_str(), v.c_str()) < 0) {
    throw EIniFileException("Unable to write to " + path_);
  }
  doc_->Store(path_);
}

void TIniFile::BeginUpdate() {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  ++doc_->batch;
}

void TIniFile::EndUpdate() {
  std::lock_guard<std::mutex> lock(doc_->mu);
  if (doc_->batch == 0) return;
  if (--doc_->batch > 0 || !doc_->dirty) return;
  doc_->dirty = false;
  doc_->Store(path_);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, conv::FloatToStr(value));
}

bool TIniFile::SectionExists(std::string_view section) const {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  return doc_->ini.GetSection(Z(section).c_str()) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  return doc_->ini.GetValue(Z(section).c_str(), Z(key).c_str(), nullptr) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  CSimpleIniA::TNamesDepend keys;
  doc_->ini.GetAllKeys(Z(section).c_str(), keys);
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const auto& k : keys) out.emplace_back(k.pItem);
  return out;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  CSimpleIniA::TNamesDepend sections;
  doc_->ini.GetAllSections(sections);
  sections.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> out;
  out.reserve(sections.size());
  for (const auto& s : sections) {
    if (s.pItem[0] != '\0') out.emplace_back(s.pItem);  // keys before any section
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSectionValues(
    std::string_view section) const {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  const std::string name = Z(section);
  CSimpleIniA::TNamesDepend keys;
  doc_->ini.GetAllKeys(name.c_str(), keys);
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(keys.size());
  for (const auto& k : keys) {
    const char* v = doc_->ini.GetValue(name.c_str(), k.pItem, "");
    out.emplace_back(k.pItem, std::string(CutChars(v, kMaxValueChars)));
  }
  return out;
}

void TIniFile::EraseSection(std::string_view section) {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  if (!doc_->ini.Delete(Z(section).c_str(), nullptr)) return;
  doc_->Store(path_);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::lock_guard<std::mutex> lock(doc_->mu);
  doc_->Refresh();
  if (!doc_->ini.Delete(Z(section).c_str(), Z(key).c_str(), /*remove empty section*/ false)) return;
  doc_->Store(path_);
}

}  // namespace qa
