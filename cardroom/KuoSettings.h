// The card room's two settings files beside the program: the login
// settings and the game's indicator parameters.
//
// The two files carry the names "config.ini" and "Config.ini", which on
// the system the client comes from are one file. Here too both resolve,
// ignoring letter case, to the one file of the program folder (written as
// "config.ini" when none exists), so the two sets of sections live side by
// side as they always did. The file holds a password and is kept 0600; the
// saved password is sealed (platform/Secret.h), and a plain value found in
// an old file is read once and rewritten sealed.
//
// GUI thread only (the settings are read and written by the dialogs).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qa::cardroom {

inline constexpr const char* kLoginSettingsFile = "config.ini";
inline constexpr const char* kGameSettingsFile = "Config.ini";
inline constexpr const char* kDefaultProxyPort = "1080";

// The settings file of the folder, whatever the letter case of its name.
std::string SettingsPath(const std::string& folder);

struct TLoginSettings {
  std::string server;           // [Server] IP
  std::string proxy_host;       // [Proxy] ProxyHost
  std::string proxy_port = kDefaultProxyPort;
  std::string user;             // [User] ID
  std::string password;         // [User] PW, opened (empty unless saved)
  bool save_password = false;   // [User] CK
  bool guest = true;            // [User] GuestLogin

  // Reads the file of folder (defaults for what is missing). A plain saved
  // password is rewritten sealed; one that cannot be opened is dropped
  // (logged without its value).
  static TLoginSettings Load(const std::string& folder);
  // Writes the values as the login button does: the proxy only when
  // use_proxy; the password (sealed) only with save_password. False when
  // the file cannot be written or the password cannot be sealed.
  [[nodiscard]] bool Save(const std::string& folder, bool use_proxy) const;
};

// ---- the game's indicator parameters -----------------------------------------------------

struct TGameSettingKey {
  const char* section;
  const char* key;
  const char* def;
};
// Every key of the parameter file with its default, in dialog order.
const std::vector<TGameSettingKey>& GameSettingKeys();

class TGameSettings {
 public:
  TGameSettings();  // every key at its default
  static TGameSettings Load(const std::string& folder);
  [[nodiscard]] bool Save(const std::string& folder) const;
  // Key names compare without regard to case.
  std::string Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string value);

 private:
  std::map<std::string, std::string> values_;  // "SECTION\nKEY" upper case -> value
};

// The name a colour is stored under in the settings file: its name from
// NamedColors() ("clBlack"), else "$" and eight hex digits of 0x00BBGGRR.
std::string ColorToName(uint32_t color);
// The colour of a name or "$hex" text; false for anything else.
bool NameToColor(std::string_view name, uint32_t* color);
// The named colours offered by the colour boxes, in order.
const std::vector<std::pair<const char*, uint32_t>>& NamedColors();

}  // namespace qa::cardroom
