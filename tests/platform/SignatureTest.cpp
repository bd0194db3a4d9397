// Detached Ed25519 signatures: a good one passes, and a changed file, a
// changed or missing signature, a wrong key or no key at all fail.
#include "platform/Signature.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Both private keys are 32 raw bytes of one repeated value, and Ed25519 signing is deterministic,
// so each run works with the same signatures.
const std::string kSignatureTestKey(32, '\x11');
const std::string kSignatureOtherKey(32, '\x22');

TEST(SignatureTest, FileChecks) {
  test::TempDir dir;
  const std::string path = JoinPath(dir.path(), "QaStock$.exe");
  const std::string bytes = "program bytes";
  const std::string key = Ed25519PublicKeyHex(kSignatureTestKey);
  struct Case {
    const char* name;
    std::string file;
    std::string sig;  // "" : no signature file
    std::string key;
    TSignatureCheck want;
  };
  const std::string good = SignEd25519(kSignatureTestKey, bytes);
  std::string flipped = good;
  // Flipping one bit of byte 5 leaves the length unchanged, so this case fails on the signature's
  // content and not on its size.
  flipped[5] ^= 1;
  // The two short cases end differently. Dropping two hex digits leaves a 31-byte key, which
  // counts as no key at all, while a signature of 63 bytes instead of 64 is reported as a bad
  // signature.
  const Case cases[] = {
      {"good", bytes, good, key, TSignatureCheck::kGood},
      {"no signature file", bytes, "", key, TSignatureCheck::kNoSignature},
      {"changed file", bytes + "x", good, key, TSignatureCheck::kBadSignature},
      {"changed signature", bytes, flipped, key, TSignatureCheck::kBadSignature},
      {"other key", bytes, SignEd25519(kSignatureOtherKey, bytes), key, TSignatureCheck::kBadSignature},
      {"no key", bytes, good, "", TSignatureCheck::kNoKey},
      {"short key", bytes, good, key.substr(2), TSignatureCheck::kNoKey},
      {"short signature", bytes, good.substr(1), key, TSignatureCheck::kBadSignature},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ReplaceFileAtomic(path, std::string_view(c.file)));
    (void)DeleteFileAt(path + ".sig");
    // The signature left by the previous case has just been deleted, so an empty sig really tests
    // a file without one.
    if (!c.sig.empty()) {
      ASSERT_TRUE(ReplaceFileAtomic(path + ".sig", std::string_view(c.sig)));
    }
    EXPECT_EQ(CheckFileSignature(path, c.key), c.want) << c.name;
  }
  // The signature may also be written as hex digits.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char b : good) {
    // The cast to unsigned comes first because char may be signed, and a negative value would
    // index outside kHex. Byte 0xA7 becomes "a7".
    hex += kHex[static_cast<uint8_t>(b) >> 4];
    hex += kHex[static_cast<uint8_t>(b) & 15];
  }
  ASSERT_TRUE(ReplaceFileAtomic(path, std::string_view(bytes)));
  ASSERT_TRUE(ReplaceFileAtomic(path + ".sig", std::string_view(hex + "\n")));
  // The line break after the hex signature and the blanks around the key must not matter.
  EXPECT_EQ(CheckFileSignature(path, " " + key + "\n"), TSignatureCheck::kGood);
  EXPECT_EQ(CheckFileSignature(JoinPath(dir.path(), "missing"), key), TSignatureCheck::kNoFile);
}

}  // namespace
}  // namespace qa
