// Where the web services are and how they are asked: section "Web" of
// "QaStock.ini". No site is built in: every host is empty until a
// deployment sets it, and a request to an empty host fails at once.
//
//   PoolApiHost     the stock-pool web API ("http://host"), port PoolApiPort
//                   (8290; 0: the host value alone, which may carry a port)
//   AdvisorApiHost  the advisor web API, port AdvisorApiPort (8490; 0 as above)
//   HolidayHost     the holiday file server ("/data/holiday.json" below it)
//   PasswordKey     the 16-character key of the password cipher
//   ConnectTimeout, ReadTimeout   seconds (60 each; the read time-out is a
//                   silence once connected)
//   RequestLimit    seconds (180): the longest a whole request may take,
//                   however steadily its answer comes
//
// Thread-safe: readers get copies.
#pragma once

#include <cstdint>
#include <string>

namespace qa::web {

struct TWebConfig {
  std::string pool_host;
  int32_t pool_port = 8290;
  std::string advisor_host;
  int32_t advisor_port = 8490;
  std::string holiday_host;
  std::string password_key;
  int32_t connect_timeout_s = 60;
  int32_t read_timeout_s = 60;
  int32_t request_limit_s = 180;
};

// The [Web] keys of "QaStock.ini" of the program folder (defaults without
// the file). Hosts go through ReadWebSite.
TWebConfig ReadWebConfig();

// The configuration in force (ReadWebConfig at installation; tests set
// their own).
TWebConfig WebConfig();
void SetWebConfig(const TWebConfig& config);

// host + ":" + port, or the host alone for port 0; "" without a host.
std::string ServerUrl(const std::string& host, int32_t port);
std::string GetPoolServerUrl();
std::string GetAdvisorServerUrl();

}  // namespace qa::web
