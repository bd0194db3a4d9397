// The account's identification toward the web APIs: the password as
// hexadecimal DES-ECB cipher text, the user ID as Base64.
#pragma once

#include <string>
#include <string_view>

namespace qa::web {

// DES (ECB) of `data` padded with NUL bytes to a multiple of 8, under the
// first 8 bytes of `key` (padded with NUL bytes when shorter), written as
// lower-case hexadecimal digits; "" for empty data.
std::string DesEcbHex(std::string_view key, std::string_view data);

// The password as the stock-pool API expects it: DesEcbHex of its GBK bytes
// under the password key.
std::string EncryptWebPassword(std::string_view key, std::string_view password_utf8);

// Base64 (RFC 4648, with "=" padding, no line breaks) of the user ID's
// bytes; "" for an empty ID.
std::string EncodeUserId(std::string_view user_id);

}  // namespace qa::web
