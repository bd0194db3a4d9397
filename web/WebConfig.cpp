/*
 * Reads the web settings from the ini file, holds the set in force behind a mutex and builds the
 * server URLs from it. ReadWebConfig only returns what it read; the values take effect once a
 * caller passes them to SetWebConfig. Until then the struct's defaults apply, and their empty
 * hosts make both URL getters return "".
 */
#include "web/WebConfig.h"

#include <algorithm>
#include <mutex>

#include "core/settings/WebSites.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace qa::web {
namespace {

std::mutex g_config_mu;
TWebConfig g_config;

}  // namespace

TWebConfig ReadWebConfig() {
  TWebConfig c;
  const std::string path = ProgramPath("QaStock.ini");
  if (!FileExists(path)) return c;
  TIniFile ini(path);
  c.pool_host = ReadWebSite(ini, "PoolApiHost");
  // The fallback is the field's own default, so the default ports and times are set in the struct
  // alone.
  c.pool_port = ini.ReadInteger("Web", "PoolApiPort", c.pool_port);
  c.advisor_host = ReadWebSite(ini, "AdvisorApiHost");
  c.advisor_port = ini.ReadInteger("Web", "AdvisorApiPort", c.advisor_port);
  c.holiday_host = ReadWebSite(ini, "HolidayHost");
  c.password_key = ini.ReadString("Web", "PasswordKey", "");
  // At least one second: an entry of 0 or below becomes 1.
  c.connect_timeout_s = std::max(1, ini.ReadInteger("Web", "ConnectTimeout", c.connect_timeout_s));
  c.read_timeout_s = std::max(1, ini.ReadInteger("Web", "ReadTimeout", c.read_timeout_s));
  c.request_limit_s = std::max(1, ini.ReadInteger("Web", "RequestLimit", c.request_limit_s));
  return c;
}

TWebConfig WebConfig() {
  std::lock_guard<std::mutex> hold(g_config_mu);
  return g_config;
}

void SetWebConfig(const TWebConfig& config) {
  std::lock_guard<std::mutex> hold(g_config_mu);
  g_config = config;
}

std::string ServerUrl(const std::string& host, int32_t port) {
  if (host.empty()) return {};
  if (port == 0) return host;
  return host + ":" + std::to_string(port);
}

std::string GetPoolServerUrl() {
  // Host and port come from one copy, so they belong together even when another thread sets a new
  // configuration in between.
  const TWebConfig c = WebConfig();
  return ServerUrl(c.pool_host, c.pool_port);
}

std::string GetAdvisorServerUrl() {
  const TWebConfig c = WebConfig();
  return ServerUrl(c.advisor_host, c.advisor_port);
}

}  // namespace qa::web
