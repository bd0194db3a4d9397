// Protected form of stored secrets (passwords kept in settings files).
//
// A secret is sealed with AES-256-GCM under a per-install random 32-byte key
// kept in the key file "QaStock.key" of the program folder (mode 0600, made on
// first use). The stored text is "enc1:" followed by base64 of
// nonce (12 bytes) + ciphertext + tag (16 bytes). This keeps passwords out of
// settings files that are copied, backed up or shown; it does not protect
// against someone who can read the key file too.
//
// Never log or show a secret, sealed or not. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qa {

// Prefix of a sealed secret.
inline constexpr std::string_view kSealedSecretPrefix = "enc1:";

// True when the stored text is in the sealed form (it may still fail to open).
bool IsSealedSecret(std::string_view stored);

// Seals a secret with the key of key_dir (the program folder when empty).
// An empty secret stays empty. nullopt when the key cannot be made or read.
std::optional<std::string> SealSecret(std::string_view plain, const std::string& key_dir = {});

// Opens a sealed secret. nullopt when the text is damaged, was sealed with
// another key, or the key file is missing or cannot be read (opening never
// makes a key). A text without the prefix is
// not sealed: the caller decides whether to accept it as plain.
std::optional<std::string> OpenSealedSecret(std::string_view stored, const std::string& key_dir = {});

// Name of the key file in its folder.
inline constexpr std::string_view kSecretKeyFileName = "QaStock.key";

}  // namespace qa
