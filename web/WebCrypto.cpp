/*
 * Encrypts bytes with DES through Nettle, writing them as hexadecimal text, and encodes user IDs
 * as Base64. EncryptWebPassword converts to GBK before DesEcbHex, so the padding is counted in GBK
 * bytes, not UTF-8 ones. No state is kept, and equal inputs give equal texts.
 */
#include "web/WebCrypto.h"

#include <nettle/base64.h>
#include <nettle/des.h>

#include <cstdint>
#include <vector>

#include "platform/Text.h"

namespace qa::web {

std::string DesEcbHex(std::string_view key, std::string_view data) {
  if (data.empty()) return {};
  uint8_t key8[DES_KEY_SIZE] = {0};
  for (size_t i = 0; i < DES_KEY_SIZE && i < key.size(); ++i) key8[i] = static_cast<uint8_t>(key[i]);
  des_ctx ctx;
  // The parity bits of a key are not checked: every 8-byte key is used.
  (void)des_set_key(&ctx, key8);
  // Rounded up to whole blocks with the tail left NUL: 9 bytes become 16 and so 32 digits, while 8
  // bytes stay 8 with no block added.
  std::vector<uint8_t> plain((data.size() + 7) / 8 * 8, 0);
  for (size_t i = 0; i < data.size(); ++i) plain[i] = static_cast<uint8_t>(data[i]);
  std::vector<uint8_t> cipher(plain.size());
  for (size_t off = 0; off < plain.size(); off += DES_BLOCK_SIZE) {
    des_encrypt(&ctx, DES_BLOCK_SIZE, cipher.data() + off, plain.data() + off);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(cipher.size() * 2);
  for (uint8_t b : cipher) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string EncryptWebPassword(std::string_view key, std::string_view password_utf8) {
  return DesEcbHex(key, Utf8ToGbk(password_utf8));
}

std::string EncodeUserId(std::string_view user_id) {
  const std::string_view id = user_id;
  if (id.empty()) return {};
  // Sized exactly beforehand, because the raw encoder writes no terminating NUL: each started
  // group of three bytes takes four characters, so 4 bytes need 8.
  std::string out(BASE64_ENCODE_RAW_LENGTH(id.size()), '\0');
  base64_encode_raw(out.data(), id.size(), reinterpret_cast<const uint8_t*>(id.data()));
  return out;
}

}  // namespace qa::web
