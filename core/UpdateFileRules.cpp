#include "core/UpdateFileRules.h"

#include <cctype>
#include <string>

#include "core/UpdateNames.h"
#include "platform/Secret.h"
#include "platform/Text.h"

namespace qa {
namespace {

bool EndsWithText(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

}  // namespace

bool IsProtectedSettingsName(std::string_view name) {
  std::string key(Trim(name));
  for (char& c : key) {
    if (c == '\\') c = '/';
  }
  for (std::string_view settings :
       {std::string_view("QaStock.ini"), std::string_view("QaStockDefault.ini"), std::string_view(kUpdaterIniFile),
        kSecretKeyFileName}) {
    if (SameText(key, settings)) return true;
  }
  // How the programs know each other: the single-run locks, the sockets a
  // second start or the updater talks to, and the hand-over copies of a
  // downloaded program or updater (with their signatures).
  for (std::string_view own :
       {kInstanceLockFileName, kCloseRequestSocketName, kUpdaterLockFileName, kCardRoomLockFileName,
        kCardRoomActivateSocketName, kStagedMainProgramFile, kStagedUpdaterProgramFile}) {
    if (SameText(key, own)) return true;
    if (key.size() > own.size() && SameText(std::string_view(key).substr(0, own.size()), own) &&
        SameText(std::string_view(key).substr(own.size()), kSignatureSuffix)) {
      return true;
    }
  }
  return false;
}

bool IsProgramFileName(std::string_view name) {
  name = Trim(name);
  for (std::string_view ext : {".exe", ".dll", ".so", ".sh"}) {
    if (EndsWithText(name, ext)) return true;
  }
  // A versioned library: ".so" followed by dotted numbers ("libx.so.1.2").
  size_t end = name.size();
  while (end > 0) {
    size_t digits = end;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    if (digits == end || digits == 0 || name[digits - 1] != '.') return false;
    end = digits - 1;
    if (EndsWithText(name.substr(0, end), ".so")) return true;
  }
  return false;
}

bool IsExecutableContent(std::string_view bytes) {
  return bytes.starts_with("\x7f" "ELF") || bytes.starts_with("#!");
}

}  // namespace qa
