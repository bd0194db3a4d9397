#include "core/settings/ConfigFile.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "core/settings/SyncGroups.h"
#include "core/settings/SystemSections.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

constexpr std::array<int32_t, 10> kAverageLineSearchDefaults = {5, 10, 20, 30, 60, 0, 0, 0, 0, 0};

// The cache folders under "Temp/" that a settings file empties when it dies,
// in this order.
constexpr std::array<std::string_view, 7> kCacheFolders = {"HISHQ", "DYWQ", "LSAN", "GDDFS",
                                                           "ZNJG",  "ZQTS", "HLD"};

// Deletes the folder's own files (every name, as the mask "*.*" does), then
// the folder itself, which stays when it still holds a sub-folder. A missing
// folder is no error.
void DeleteFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_directory(entry_ec)) fs::remove(it->path(), entry_ec);
  }
  fs::remove(dir, ec);  // fails, as wanted, while a sub-folder remains
}

}  // namespace

TIniFile& TConfigItem::IniFile() const { return owner_.IniFile(); }

TConfigFile::TConfigFile(const std::string& path) : ini_(std::make_unique<TIniFile>(path)) {}

TConfigFile::~TConfigFile() = default;

int32_t TConfigFile::GetAverageLineSearchDays(int kind, int line) const {
  const int32_t def = line >= 1 && line <= 10 ? kAverageLineSearchDefaults[line - 1] : 0;
  return ini_->ReadInteger("AverageLineSearch" + std::to_string(kind), "DAY" + std::to_string(line),
                           def);
}

void TConfigFile::SetAverageLineSearchDays(int kind, int line, int32_t days) {
  ini_->WriteInteger("AverageLineSearch" + std::to_string(kind), "DAY" + std::to_string(line), days);
}

TConfigFile_XM::TConfigFile_XM(const std::string& path) : TConfigFile(path) {}

TConfigFile_XM::~TConfigFile_XM() {
  const std::string temp = ProgramPath("Temp");
  for (std::string_view folder : kCacheFolders) DeleteFolder(JoinPath(temp, folder));
  // Sections die while the INI file is still open: some write a value back.
  // Newest first, as an owning list frees its items.
  while (!items_.empty()) items_.pop_back();
}

TConfigItem_SJBB& TConfigFile_XM::GetSJBB() { return MakeSection(sjbb_); }
TConfigItem_XTZT& TConfigFile_XM::GetXTZT() { return MakeSection(xtzt_); }
TConfigItem_QT& TConfigFile_XM::GetQT() { return MakeSection(qt_); }
TConfigItem_ZDX& TConfigFile_XM::GetZDX() { return MakeSection(zdx_); }
TConfigItem_SJGXSZ& TConfigFile_XM::GetSJGXSZ() { return MakeSection(sjgxsz_); }
TConfigItem_ZH& TConfigFile_XM::GetZH() { return MakeSection(zh_); }
TConfigItem_WLSZ& TConfigFile_XM::GetWLSZ() { return MakeSection(wlsz_); }
TConfigItem_MNSJ& TConfigFile_XM::GetMNSJ() { return MakeSection(mnsj_); }
TConfigItem_DYWQ_GLTJ& TConfigFile_XM::GetDYWQ_GLTJ() { return MakeSection(dywq_gltj_); }
TConfigItem_GXHSJTB& TConfigFile_XM::GetGXHSJTB() { return MakeSection(gxhsjtb_); }
TConfigItem_JSZT& TConfigFile_XM::GetJSZT() { return MakeSection(jszt_); }

TConfigFile_Sys::TConfigFile_Sys(const std::string& path) : TConfigFile_XM(path) {
  IniFile().SetPrivate();
}

}  // namespace qa
