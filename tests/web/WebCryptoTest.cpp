// The account's identification toward the web APIs: the password cipher
// against a published DES vector and the test peer's own computation, and
// the Base64 user ID.
#include "web/WebCrypto.h"

#include <gtest/gtest.h>

#include "tests/support/WebApiTestPeer.h"

namespace qa::web {
namespace {

std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

TEST(WebCryptoTest, PasswordCipherIsDesEcbInHex) {
  // The classic worked example of DES.
  EXPECT_EQ(DesEcbHex(FromHex("133457799BBCDFF1"), FromHex("0123456789ABCDEF")), "85e813540f0ab405");
  const std::string key = "QaTestKey0123456";
  struct Case {
    std::string password;
    size_t hex_digits;
  };
  for (const Case& c : {Case{"", 0}, Case{"a", 16}, Case{"12345678", 16}, Case{"123456789", 32},
                        Case{"密码ab", 16}, Case{"p+w/d=&x", 16}}) {
    const std::string hex = EncryptWebPassword(key, c.password);
    EXPECT_EQ(hex.size(), c.hex_digits) << c.password;
    EXPECT_EQ(hex, test::WebApiTestPeer::ExpectedPassword(key, c.password)) << c.password;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // Only the key's first 8 bytes count; a short key is padded with NUL.
  EXPECT_EQ(EncryptWebPassword("QaTestKe", "secret"), EncryptWebPassword(key, "secret"));
  EXPECT_EQ(EncryptWebPassword("ab", "secret"), EncryptWebPassword(std::string("ab\0\0\0\0\0\0", 8), "secret"));
  // NUL padding: "abc" and "abc\0" are one block of the same bytes.
  EXPECT_EQ(DesEcbHex(key, "abc"), DesEcbHex(key, std::string("abc\0", 4)));
}

TEST(WebCryptoTest, UserIdIsBase64) {
  struct Case {
    std::string id;
    std::string encoded;
  };
  for (const Case& c : {Case{"", ""}, Case{"abc", "YWJj"}, Case{"abcd", "YWJjZA=="}, Case{"demo", "ZGVtbw=="},
                        Case{"\xFB\xFF", "+/8="}, Case{"\xFB\xEF\xBE", "++++"}}) {
    EXPECT_EQ(EncodeUserId(c.id), c.encoded) << c.id;
  }
}

}  // namespace
}  // namespace qa::web
