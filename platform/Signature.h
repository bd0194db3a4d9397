// Detached Ed25519 signatures of downloaded files: a file "NAME" is accepted
// only with a file "NAME.sig" beside it holding the 64-byte signature of its
// bytes (raw, or as 128 hex digits) made by the key whose public half the
// settings name. Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qa {

inline constexpr size_t kEd25519KeySize = 32;
inline constexpr size_t kEd25519SignatureSize = 64;
using TEd25519PublicKey = std::array<uint8_t, kEd25519KeySize>;

// A public key written as 64 hex digits (blanks around it ignored); nullopt
// for anything else.
std::optional<TEd25519PublicKey> ParseEd25519PublicKey(std::string_view hex);

// True when signature (64 raw bytes, or 128 hex digits with blanks around
// them) is key's signature of message.
bool VerifyEd25519(const TEd25519PublicKey& key, std::string_view message, std::string_view signature);

// The outcome of checking a file against "<path>.sig".
enum class TSignatureCheck : uint8_t { kGood, kNoKey, kNoFile, kNoSignature, kBadSignature };
TSignatureCheck CheckFileSignature(const std::string& path, std::string_view public_key_hex);
// Reads path once into bytes and checks those very bytes against
// "<path>.sig": what the caller then installs or starts is what was checked,
// whatever happens to the file afterwards. bytes is cleared unless kGood.
TSignatureCheck ReadSignedFile(const std::string& path, std::string_view public_key_hex, std::string& bytes);
// A short reason for the log ("good", "no public key set", ...).
std::string_view SignatureCheckText(TSignatureCheck check);

// Signs message with a 32-byte private key (tools and tests that make signed
// files); 64 raw bytes.
std::string SignEd25519(std::string_view private_key, std::string_view message);
// The public key of a 32-byte private key, as 64 hex digits.
std::string Ed25519PublicKeyHex(std::string_view private_key);

}  // namespace qa
