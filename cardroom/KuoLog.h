// The card room's two logs beside the program: the exception log
// ("KuoClient.log", one line per entry) and the error log ("KuoClient.Log",
// an INI file with one key per entry in section "error"). The two names
// differ only in the letter case of the extension; here they stay two files.
// Never log a password, a login line or an address carrying either.
// Any thread (appends are serialised).
#pragma once

#include <string>
#include <string_view>

namespace qa::cardroom {

inline constexpr const char* kKuoProgramFile = "KuoClient.exe";

std::string ClientLogPath();  // "<program folder>/KuoClient.log"
std::string ErrorLogPath();   // "<program folder>/KuoClient.Log"
// "yyyy-mm-dd hh:nn:ss 【text】" as one line of the exception log.
void AppendClientLog(std::string_view text);
// key = the current time, value = text, in section "error" of the error log.
void LogError(std::string_view text);

}  // namespace qa::cardroom
