/*
 * Loads and saves two sets of values kept in one settings file of a folder, the login fields and
 * the indicator parameters, and converts colours to and from their stored text. Both sets find the
 * file through SettingsPath, and each Save writes its own keys and leaves the other set's alone.
 * The login Load may also write, because it tidies the stored password; the login Save seals the
 * password before the first key is written. The indicator parameters follow one key table that the
 * constructor, Load and Save all loop over. A failed write is caught and logged here, and the Save
 * methods then return false.
 */
#include "cardroom/KuoSettings.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "cardroom/KuoLog.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Secret.h"

namespace qa::cardroom {
namespace {

// Bytes go through unsigned char because toupper is undefined for negative values, which bytes
// above 0x7F would give where char is signed.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string SettingsPath(const std::string& folder) { return FindCaseInsensitive(folder, kLoginSettingsFile); }

// CK and PW together decide the password: with CK off a leftover value is blanked in the file,
// with CK on a sealed value is opened and a plain one is taken and sealed. In the other cases
// password stays empty.
TLoginSettings TLoginSettings::Load(const std::string& folder) {
  TLoginSettings s;
  const std::string path = SettingsPath(folder);
  TIniFile ini(path);
  ini.SetPrivate();
  s.server = ini.ReadString("Server", "IP", "");
  s.proxy_host = ini.ReadString("Proxy", "ProxyHost", "");
  s.proxy_port = ini.ReadString("Proxy", "ProxyPort", kDefaultProxyPort);
  s.user = ini.ReadString("User", "ID", "");
  s.save_password = ini.ReadBool("User", "CK", false);
  // With no file yet the defaults give a guest login and no saved password.
  s.guest = ini.ReadBool("User", "GuestLogin", true);
  const std::string stored = ini.ReadString("User", "PW", "");
  if (!s.save_password && !stored.empty()) {
    // A password left behind while it is not to be kept is removed.
    try {
      ini.WriteString("User", "PW", "");
    } catch (const EIniFileException&) {
      AppendClientLog("config.ini: a password that is not to be kept could not be removed");
    }
  } else if (s.save_password && !stored.empty()) {
    if (IsSealedSecret(stored)) {
      // If opening fails, password stays empty while save_password stays true, and the old text
      // remains in the file until the next Save.
      if (auto plain = OpenSealedSecret(stored, folder)) {
        s.password = *plain;
      } else {
        AppendClientLog("config.ini: the saved password cannot be opened (key changed); it is dropped");
      }
    } else {
      // Taken before sealing is tried, so a failure to seal or rewrite does not lose the password
      // for this login.
      s.password = stored;
      if (auto sealed = SealSecret(stored, folder)) {
        try {
          ini.WriteString("User", "PW", *sealed);
        } catch (const EIniFileException&) {
          AppendClientLog("config.ini: the saved password could not be rewritten sealed");
        }
      }
    }
  }
  return s;
}

bool TLoginSettings::Save(const std::string& folder, bool use_proxy) const {
  TIniFile ini(SettingsPath(folder));
  ini.SetPrivate();
  std::string pw;
  if (save_password && !password.empty()) {
    // Sealing comes before BeginUpdate, so a failure returns before any key has been written.
    auto sealed = SealSecret(password, folder);
    if (!sealed) return false;
    pw = *sealed;
  }
  try {
    ini.BeginUpdate();
    ini.WriteString("Server", "IP", server);
    // Without the proxy its two keys are not written, so a host and port saved earlier are still
    // there for the next Load.
    if (use_proxy) {
      ini.WriteString("Proxy", "ProxyHost", proxy_host);
      ini.WriteString("Proxy", "ProxyPort", proxy_port);
    }
    ini.WriteString("User", "ID", user);
    // With saving off the empty text overwrites a password stored earlier.
    ini.WriteString("User", "PW", save_password ? pw : "");
    ini.WriteString("User", "CK", save_password ? "1" : "0");
    ini.WriteBool("User", "GuestLogin", guest);
    // Kept inside the try, so an EIniFileException from this closing step also ends in false.
    ini.EndUpdate();
  } catch (const EIniFileException& e) {
    AppendClientLog(std::string("config.ini: ") + e.what());
    return false;
  }
  return true;
}

// ---- the game's parameters --------------------------------------------------------------

const std::vector<TGameSettingKey>& GameSettingKeys() {
  // This table decides what Load and Save touch: a key missing here can be Set and read back in
  // memory but does not reach the file.
  static const std::vector<TGameSettingKey> keys = {
      {"JLine1", "Days", "0"},     {"JLine1", "Color", "clBlack"}, {"JLine2", "Days", "0"},
      {"JLine2", "Color", "clBlack"}, {"JLine3", "Days", "0"},     {"JLine3", "Color", "clBlack"},
      {"JLine4", "Days", "0"},     {"JLine4", "Color", "clBlack"}, {"MACD", "N1", "12"},
      {"MACD", "N2", "26"},        {"MACD", "N3", "9"},            {"KDJ", "N1", "9"},
      {"KDJ", "N2", "3"},          {"KDJ", "N3", "3"},             {"RSI", "N1", "6"},
      {"RSI", "N2", "12"},         {"RSI", "N3", "24"},            {"BRAR", "N", "26"},
      {"WR", "N", "14"},           {"DMI", "Dmi_ma", "6"},         {"DMI", "Dmi_sen", "14"},
      {"BIAS", "Bias_ma", "6"},    {"BIAS", "Bias_sen", "12"},     {"BIAS", "Bias_thr", "24"},
      {"CR", "CR_ma", "26"},       {"CR", "CR_ma1", "10"},         {"CR", "CR_ma2", "20"},
      {"CR", "CR_ma3", "40"},      {"CR", "CR_ma4", "62"},         {"Roc", "Roc_ma", "12"},
      {"Roc", "Roc_ma1", "6"},     {"Media", "Sound", "1"},        {"Media", "Note", "1"},
  };
  return keys;
}

TGameSettings::TGameSettings() {
  for (const TGameSettingKey& k : GameSettingKeys()) Set(k.section, k.key, k.def);
}

std::string TGameSettings::Get(std::string_view section, std::string_view key) const {
  // The newline keeps section and key apart, so "AB" with "C" and "A" with "BC" stay different
  // entries. On a fresh object Get("macd", "n1") looks up "MACD\nN1" and finds "12". An unknown
  // key gives an empty string, not a default.
  auto it = values_.find(Upper(section) + "\n" + Upper(key));
  return it == values_.end() ? std::string() : it->second;
}

void TGameSettings::Set(std::string_view section, std::string_view key, std::string value) {
  values_[Upper(section) + "\n" + Upper(key)] = std::move(value);
}

TGameSettings TGameSettings::Load(const std::string& folder) {
  TGameSettings s;
  TIniFile ini(SettingsPath(folder));
  for (const TGameSettingKey& k : GameSettingKeys()) s.Set(k.section, k.key, ini.ReadString(k.section, k.key, k.def));
  return s;
}

bool TGameSettings::Save(const std::string& folder) const {
  TIniFile ini(SettingsPath(folder));
  ini.SetPrivate();  // the login settings share the file
  try {
    ini.BeginUpdate();
    // Values still at their default are written too, so a saved file holds the whole table.
    for (const TGameSettingKey& k : GameSettingKeys()) ini.WriteString(k.section, k.key, Get(k.section, k.key));
    ini.EndUpdate();
  } catch (const EIniFileException& e) {
    AppendClientLog(std::string("Config.ini: ") + e.what());
    return false;
  }
  return true;
}

// ---- colours ---------------------------------------------------------------------------

const std::vector<std::pair<const char*, uint32_t>>& NamedColors() {
  // The low byte is red and the high one blue: clRed is 0x0000FF and clBlue is 0xFF0000.
  static const std::vector<std::pair<const char*, uint32_t>> colors = {
      {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
      {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
  };
  return colors;
}

std::string ColorToName(uint32_t color) {
  for (const auto& [name, value] : NamedColors()) {
    if (value == color) return name;
  }
  char buf[16];
  // For example 0x00A05A1E, which has no name here, becomes "$00A05A1E": nine characters and the
  // closing zero, which fit in buf.
  std::snprintf(buf, sizeof buf, "$%08X", color);
  return buf;
}

// Names are tried first, in any letter case, then "$" with one to eight hex digits. The length
// limit keeps the value within 32 bits. *color is written on success alone, so a caller can preset
// a fallback.
bool NameToColor(std::string_view name, uint32_t* color) {
  for (const auto& [n, value] : NamedColors()) {
    if (Upper(n) == Upper(name)) {
      *color = value;
      return true;
    }
  }
  if (name.size() < 2 || name.size() > 9 || name[0] != '$') return false;
  uint32_t v = 0;
  for (char c : name.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // For "$1F" v goes from 0 to 1 and then to 1 * 16 + 15 = 31.
    v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  *color = v;
  return true;
}

}  // namespace qa::cardroom
