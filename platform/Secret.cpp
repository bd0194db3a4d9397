#include "platform/Secret.h"

#include <fcntl.h>
#include <nettle/base64.h>
#include <nettle/gcm.h>
#include <nettle/memops.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/Files.h"

namespace qa {
namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = GCM_IV_SIZE;
constexpr size_t kTagSize = GCM_DIGEST_SIZE;
using Key = std::array<uint8_t, kKeySize>;

bool FillRandom(uint8_t* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = getrandom(dst + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

bool ReadKeyFile(const std::string& path, Key& key) {
  // O_NONBLOCK: a FIFO in place of the key must not hang the program.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeySize);
  if (ok && (st.st_mode & 077) != 0) fchmod(fd, 0600);  // keep it private
  ok = ok && read(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
  close(fd);
  return ok;
}

// Writes a new key under a temporary name and links it into place, so that a
// reader never sees a half-written key and two processes agree on one key.
bool CreateKeyFile(const std::string& path, Key& key) {
  if (!FillRandom(key.data(), kKeySize)) return false;
  // A temporary name of the program's pattern: one left by a killed process
  // is removed at the next start.
  const std::string temp = JoinPath(ExtractFileDir(path), OwnTempFileName(ExtractFileName(path)));
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  const bool linked = ok && link(temp.c_str(), path.c_str()) == 0;
  unlink(temp.c_str());
  if (linked) return true;
  // Another process made the key first (or the write failed): use the file.
  return ReadKeyFile(path, key);
}

// The key of key_dir. Only sealing (create set) makes a missing key: a key
// made to open an old secret could never open it, and would stop the key
// file from being restored.
std::optional<Key> LoadKey(const std::string& key_dir, bool create) {
  // Read at every use (secrets are sealed and opened rarely), so a replaced
  // key file is never shadowed by a stale copy in memory.
  const std::string path = JoinPath(key_dir.empty() ? ProgramDir() : key_dir, kSecretKeyFileName);
  static std::mutex mu;  // one creator per process; link() settles it between processes
  std::lock_guard<std::mutex> lock(mu);
  Key key;
  if (ReadKeyFile(path, key)) return key;
  if (!create) return std::nullopt;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return std::nullopt;  // present but unusable: never overwrite
  if (!CreateKeyFile(path, key)) return std::nullopt;
  return key;
}

std::string Base64Encode(const uint8_t* data, size_t n) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(n), '\0');
  base64_encode_raw(out.data(), n, data);
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  size_t len = out.size();
  if (!base64_decode_update(&ctx, &len, reinterpret_cast<uint8_t*>(out.data()), text.size(),
                            text.data()) ||
      !base64_decode_final(&ctx)) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

}  // namespace

bool IsSealedSecret(std::string_view stored) { return stored.starts_with(kSealedSecretPrefix); }

std::optional<std::string> SealSecret(std::string_view plain, const std::string& key_dir) {
  if (plain.empty()) return std::string();
  const std::optional<Key> key = LoadKey(key_dir, true);
  if (!key) return std::nullopt;
  std::string box(kNonceSize + plain.size() + kTagSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(box.data());
  if (!FillRandom(bytes, kNonceSize)) return std::nullopt;
  gcm_aes256_ctx ctx;
  gcm_aes256_set_key(&ctx, key->data());
  gcm_aes256_set_iv(&ctx, kNonceSize, bytes);
  gcm_aes256_encrypt(&ctx, plain.size(), bytes + kNonceSize,
                     reinterpret_cast<const uint8_t*>(plain.data()));
  gcm_aes256_digest(&ctx, kTagSize, bytes + kNonceSize + plain.size());
  std::memset(&ctx, 0, sizeof ctx);
  return std::string(kSealedSecretPrefix) + Base64Encode(bytes, box.size());
}

std::optional<std::string> OpenSealedSecret(std::string_view stored, const std::string& key_dir) {
  if (!IsSealedSecret(stored)) return std::nullopt;
  const std::optional<std::string> box = Base64Decode(stored.substr(kSealedSecretPrefix.size()));
  if (!box || box->size() < kNonceSize + kTagSize) return std::nullopt;
  const std::optional<Key> key = LoadKey(key_dir, false);
  if (!key) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uint8_t*>(box->data());
  const size_t n = box->size() - kNonceSize - kTagSize;
  std::string plain(n, '\0');
  gcm_aes256_ctx ctx;
  gcm_aes256_set_key(&ctx, key->data());
  gcm_aes256_set_iv(&ctx, kNonceSize, bytes);
  gcm_aes256_decrypt(&ctx, n, reinterpret_cast<uint8_t*>(plain.data()), bytes + kNonceSize);
  uint8_t tag[kTagSize];
  gcm_aes256_digest(&ctx, kTagSize, tag);
  std::memset(&ctx, 0, sizeof ctx);
  if (!memeql_sec(tag, bytes + kNonceSize + n, kTagSize)) return std::nullopt;
  return plain;
}

}  // namespace qa
