/*
 * Verifies and makes Ed25519 signatures through nettle. A file check runs in a fixed order: parse
 * the key, read the file, read its ".sig", verify; the first step that fails decides the result.
 * CheckFileSignature takes the same path and drops the bytes. Keys and hex signatures go through
 * one strict hex decoder, and the functions keep no state between calls.
 */
#include "platform/Signature.h"

#include <nettle/eddsa.h>

#include "platform/Files.h"

namespace qa {
namespace {

int SignatureHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view SignatureTrimmed(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Hex digits to bytes; false unless exactly size bytes.
bool SignatureFromHex(std::string_view hex, uint8_t* out, size_t size) {
  // The length test comes first, so the loop can index two digits per byte: size 32 needs 64
  // digits, and 63 or 65 fail. A bad digit found later leaves out partly written.
  if (hex.size() != size * 2) return false;
  for (size_t i = 0; i < size; ++i) {
    const int hi = SignatureHexValue(hex[2 * i]);
    const int lo = SignatureHexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit is the high half: "a3" gives 10 * 16 + 3 = 163.
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

std::optional<TEd25519PublicKey> ParseEd25519PublicKey(std::string_view hex) {
  TEd25519PublicKey key{};
  if (!SignatureFromHex(SignatureTrimmed(hex), key.data(), key.size())) return std::nullopt;
  return key;
}

bool VerifyEd25519(const TEd25519PublicKey& key, std::string_view message, std::string_view signature) {
  uint8_t sig[kEd25519SignatureSize];
  // The size alone picks the form. Raw bytes are taken untrimmed, because a signature may begin or
  // end with a byte that equals a blank.
  if (signature.size() == kEd25519SignatureSize) {
    for (size_t i = 0; i < kEd25519SignatureSize; ++i) sig[i] = static_cast<uint8_t>(signature[i]);
  } else if (!SignatureFromHex(SignatureTrimmed(signature), sig, sizeof sig)) {
    return false;
  }
  return ed25519_sha512_verify(key.data(), message.size(), reinterpret_cast<const uint8_t*>(message.data()),
                               sig) != 0;
}

TSignatureCheck CheckFileSignature(const std::string& path, std::string_view public_key_hex) {
  std::string bytes;
  return ReadSignedFile(path, public_key_hex, bytes);
}

TSignatureCheck ReadSignedFile(const std::string& path, std::string_view public_key_hex, std::string& bytes) {
  bytes.clear();
  const std::optional<TEd25519PublicKey> key = ParseEd25519PublicKey(public_key_hex);
  if (!key) return TSignatureCheck::kNoKey;
  if (!ReadWholeFile(path, bytes)) return TSignatureCheck::kNoFile;
  std::string signature;
  TSignatureCheck result = TSignatureCheck::kGood;
  if (!ReadWholeFile(path + ".sig", signature)) {
    result = TSignatureCheck::kNoSignature;
  } else if (!VerifyEd25519(*key, bytes, signature)) {
    result = TSignatureCheck::kBadSignature;
  }
  // Empties the buffer after a missing or bad signature, so that a caller who ignores the result
  // holds no unverified bytes.
  if (result != TSignatureCheck::kGood) bytes.clear();
  return result;
}

std::string_view SignatureCheckText(TSignatureCheck check) {
  switch (check) {
    case TSignatureCheck::kGood: return "good signature";
    case TSignatureCheck::kNoKey: return "no valid public key set";
    case TSignatureCheck::kNoFile: return "file cannot be read";
    case TSignatureCheck::kNoSignature: return "signature file missing";
    case TSignatureCheck::kBadSignature: return "bad signature";
  }
  return "unknown";
}

std::string SignEd25519(std::string_view private_key, std::string_view message) {
  if (private_key.size() != kEd25519KeySize) return {};
  const auto* priv = reinterpret_cast<const uint8_t*>(private_key.data());
  uint8_t pub[kEd25519KeySize];
  // Signing takes both halves of the key, so the public one is derived here rather than asked of
  // the caller.
  ed25519_sha512_public_key(pub, priv);
  uint8_t sig[kEd25519SignatureSize];
  ed25519_sha512_sign(pub, priv, message.size(), reinterpret_cast<const uint8_t*>(message.data()), sig);
  return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

std::string Ed25519PublicKeyHex(std::string_view private_key) {
  if (private_key.size() != kEd25519KeySize) return {};
  uint8_t pub[kEd25519KeySize];
  ed25519_sha512_public_key(pub, reinterpret_cast<const uint8_t*>(private_key.data()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : pub) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace qa
