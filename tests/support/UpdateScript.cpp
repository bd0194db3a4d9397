/*
 * Answers update requests by reading the folder afresh each time and packing the bytes into
 * fixed-width name fields, little-endian sizes and contents. The handlers share the fault
 * settings, the signing key and the logs of requests with the test's own thread, all under one
 * mutex. File reading is done outside that mutex. A request that cannot be served gets no reply at
 * all.
 */
#include "tests/support/UpdateScript.h"

#include <fstream>
#include <sstream>

#include "platform/IniFile.h"
#include "platform/Signature.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

constexpr uint8_t kUpdateFrameProgramFile = 50;
constexpr uint8_t kUpdateFrameAck = 51;
constexpr uint8_t kUpdateFrameFile = 242;
constexpr uint8_t kUpdateFrameDataFile = 243;
constexpr uint8_t kUpdateFrameListVersion = 245;
constexpr uint8_t kUpdateFrameList = 246;
constexpr size_t kUpdateShortName = 20;
constexpr size_t kUpdateLongName = 255;
constexpr const char* kUpdateDataFileName = "QaUpdate.exe";

// Reads a name from the start of a payload, which may be shorter than the field. The text ends at
// the first NUL and then loses trailing spaces, so "a.exe", a NUL and leftover bytes give "a.exe".
std::string UpdateFieldText(std::string_view payload, size_t size) {
  std::string s(payload.substr(0, std::min(size, payload.size())));
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Pads with NULs to exactly the field's width. A longer text is cut, and one that fills the field
// has no terminator, so the reader must go by the width.
std::string UpdateField(std::string_view text, size_t size) {
  std::string out(text.substr(0, size));
  out.resize(size, '\0');
  return out;
}

bool UpdateReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

std::string UpdateScript::TestSigningKey() { return std::string(32, '\x5A'); }
std::string UpdateScript::TestPublicKeyHex() { return Ed25519PublicKeyHex(TestSigningKey()); }

// The handlers capture this object, and all five are installed here, before any client should
// connect.
UpdateScript::UpdateScript(QuoteTestServer& server, std::string folder)
    : folder_(std::move(folder)), key_(TestSigningKey()) {
  server.SetHandler(kUpdateFrameProgramFile, [this](Session&, const ReceivedFrame& f) { return OnProgramFile(f); });
  server.SetHandler(kUpdateFrameAck, [this](Session&, const ReceivedFrame& f) {
    std::lock_guard<std::mutex> hold(mu_);
    // An acknowledgement is the 20-byte name followed by a 4-byte result; it is only recorded and
    // gets no reply.
    acks_.push_back({UpdateFieldText(f.payload, kUpdateShortName), LeI32At(f.payload, kUpdateShortName)});
    return std::vector<std::string>{};
  });
  server.SetHandler(kUpdateFrameFile, [this](Session&, const ReceivedFrame& f) { return OnFile(f, kUpdateFrameFile); });
  server.SetHandler(kUpdateFrameDataFile,
                    [this](Session&, const ReceivedFrame& f) { return OnFile(f, kUpdateFrameDataFile); });
  server.SetHandler(kUpdateFrameList, [this](Session&, const ReceivedFrame& f) { return OnList(f); });
  server.SetHandler(kUpdateFrameListVersion, [this](Session&, const ReceivedFrame& f) { return OnListVersion(f); });
}

void UpdateScript::SetSigningKey(std::string private_key) {
  std::lock_guard<std::mutex> hold(mu_);
  key_ = std::move(private_key);
}

void UpdateScript::BadSumOnce() {
  std::lock_guard<std::mutex> hold(mu_);
  bad_sum_once_ = true;
}

void UpdateScript::SendUnder(std::string asked, std::string sent) {
  std::lock_guard<std::mutex> hold(mu_);
  rename_[std::move(asked)] = std::move(sent);
}

std::vector<UpdateScript::Ack> UpdateScript::Acks() const {
  std::lock_guard<std::mutex> hold(mu_);
  return acks_;
}

std::vector<std::string> UpdateScript::FilesAsked() const {
  std::lock_guard<std::mutex> hold(mu_);
  return asked_;
}

// Takes no lock itself: callers must already hold the mutex, since the rename table can change
// from the test's thread.
std::string UpdateScript::SentName(const std::string& asked) const {
  const auto it = rename_.find(asked);
  return it == rename_.end() ? asked : it->second;
}

// Must be called without the mutex held, because the signing branch locks it and std::mutex is not
// recursive. A file on disk wins over a signature made on the fly, which lets a test plant its
// own.
bool UpdateScript::Contents(const std::string& name, std::string& out) const {
  std::string local = name;
  // Names may arrive with Windows separators; they are turned first so that the checks and the
  // file path see one form.
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  // The server never reads outside its folder, whatever it is asked.
  if (local.empty() || local[0] == '/' || local.find("..") != std::string::npos) return false;
  if (UpdateReadFile(folder_ + "/" + local, out)) return true;
  const std::string sig = ".sig";
  if (local.size() > sig.size() && local.compare(local.size() - sig.size(), sig.size(), sig) == 0) {
    std::string bytes;
    // The signature covers the bytes now on disk, so it follows a file replaced between requests.
    // It is sent raw, not as hex.
    if (!UpdateReadFile(folder_ + "/" + local.substr(0, local.size() - sig.size()), bytes)) return false;
    std::lock_guard<std::mutex> hold(mu_);
    out = SignEd25519(key_, bytes);
    return !out.empty();
  }
  return false;
}

std::vector<std::string> UpdateScript::OnProgramFile(const ReceivedFrame& f) {
  const std::string asked = UpdateFieldText(f.payload, kUpdateShortName);
  std::string bytes;
  // Returning before the flag is read leaves the bad sum armed: a request for a missing file does
  // not use it up.
  if (!Contents(asked, bytes)) return {};
  bool bad = false;
  std::string sent;
  {
    std::lock_guard<std::mutex> hold(mu_);
    bad = bad_sum_once_;
    bad_sum_once_ = false;
    sent = SentName(asked);
  }
  // The size field counts the contents alone: a 100-byte file makes a payload of 20 + 4 + 100 =
  // 124 bytes.
  const std::string payload = UpdateField(sent, kUpdateShortName) + LeI32(static_cast<int32_t>(bytes.size())) + bytes;
  return {bad ? EncodeBadSumFrame(kUpdateFrameProgramFile, payload) : EncodeFrame(kUpdateFrameProgramFile, payload)};
}

std::vector<std::string> UpdateScript::OnFile(const ReceivedFrame& f, uint8_t frame) {
  const std::string asked =
      frame == kUpdateFrameDataFile ? std::string(kUpdateDataFileName) : UpdateFieldText(f.payload, kUpdateLongName);
  std::string sent;
  {
    std::lock_guard<std::mutex> hold(mu_);
    // Logged before the file is looked up, so names that get no answer are listed too.
    if (frame == kUpdateFrameFile) asked_.push_back(asked);
    sent = SentName(asked);
  }
  std::string bytes;
  if (!Contents(asked, bytes)) return {};
  // The contents are those of the name asked for; only the name field carries the substitute.
  const std::string payload = UpdateField(sent, kUpdateLongName) + LeI32(static_cast<int32_t>(bytes.size())) + bytes;
  return {EncodeFrame(frame, payload)};
}

// The head is 12 bytes, then come two 255-byte names and 259 bytes per entry: three entries make
// 12 + 510 + 777 = 1299 bytes. The first byte echoes the request's first byte.
std::vector<std::string> UpdateScript::OnList(const ReceivedFrame& f) {
  TIniFile ini(folder_ + "/VersionFile.Ini");
  const std::vector<std::string> names = ini.ReadSection("VersionFile");
  std::string payload;
  payload += static_cast<char>(LeU8At(f.payload, 0));
  payload += std::string(3, '\0');
  payload += LeI32(static_cast<int32_t>(names.size()));
  payload += LeI32(2);
  payload += UpdateField(ini.ReadString("Setting", "SoundFileName", ""), kUpdateLongName);
  payload += UpdateField(ini.ReadString("Setting", "LogPicFileName", ""), kUpdateLongName);
  for (const std::string& name : names) {
    payload += UpdateField(name, kUpdateLongName);
    // A value that cannot be read as a number falls back to -1, which goes out as 65535 in the
    // 16-bit field.
    payload += Le16(static_cast<uint16_t>(ini.ReadInteger("VersionFile", name, -1)));
    payload += Le16(0);
  }
  return {EncodeFrame(kUpdateFrameList, payload)};
}

std::vector<std::string> UpdateScript::OnListVersion(const ReceivedFrame& f) {
  TIniFile ini(folder_ + "/VersionFile.Ini");
  std::string payload;
  payload += static_cast<char>(LeU8At(f.payload, 0));
  payload += std::string(3, '\0');
  payload += LeI32(ini.ReadInteger("Setting", "Version", -1));
  return {EncodeFrame(kUpdateFrameListVersion, payload)};
}

}  // namespace qa::test
