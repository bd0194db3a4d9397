/*
 * Turns the text of a site key into an address that pages can be built on, or "" when it does not
 * qualify. WebSiteOf only examines text; ReadWebSite adds the file read and the logging.
 */
#include "core/settings/WebSites.h"

#include "core/Log.h"
#include "platform/Http.h"
#include "platform/IniFile.h"

namespace qa {

std::string WebSiteOf(std::string_view value) {
  while (!value.empty() && static_cast<unsigned char>(value.front()) <= ' ') value.remove_prefix(1);
  while (!value.empty() && (static_cast<unsigned char>(value.back()) <= ' ' || value.back() == '/')) {
    value.remove_suffix(1);
  }
  size_t scheme = 0;
  if (StartsWithNoCase(value, "http://")) {
    scheme = 7;
  } else if (StartsWithNoCase(value, "https://")) {
    scheme = 8;
  } else {
    return {};
  }
  const std::string_view rest = value.substr(scheme);
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return {};
  for (char c : value) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return {};
  }
  return std::string(value);
}

std::string ReadWebSite(const TIniFile& ini, std::string_view key) {
  const std::string raw = ini.ReadString("Web", key, "");
  std::string site = WebSiteOf(raw);
  // An unset key stays silent; the log line names the key, not its value.
  if (site.empty() && !raw.empty()) {
    WriteLog("[Web] " + std::string(key) + " 不是网址，不打开");
  }
  return site;
}

}  // namespace qa
