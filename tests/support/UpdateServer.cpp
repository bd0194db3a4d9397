/*
 * Plays an update server for client tests, with one thread answering UDP pings and another
 * answering TCP requests for the version, the file list and single files. The TCP thread serves
 * one client to its end before it accepts the next. Both threads sleep on their socket together
 * with a shared stop event, so stopping does not have to wait for traffic. Requests and replies
 * use the same frame, and the fault settings change replies just before or while they are sent.
 */
#include "tests/support/UpdateServer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/Signature.h"
#include "platform/Text.h"

namespace qa::test {
namespace {

// Shifting the value, rather than copying its memory, gives little-endian bytes on any host.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The caller must make sure four bytes exist from this position. The inner cast stops a byte such
// as 0xF0 from being sign-extended over the higher bits.
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

// Letter case is ignored, so "QaUpdate.Exe" counts as a program while "QaUpdate.Exe.sig" does not.
bool IsProgram(const std::string& name) {
  auto ends = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != tail[i]) return false;
    }
    return true;
  };
  return ends(".exe") || ends(".so");
}

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Adds the names of regular files below a folder, relative to the start and joined with
// backslashes, as in "Voice\alert.wav". A folder that cannot be opened adds nothing.
void ListDir(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    // Following these two entries would make the recursion endless.
    if (n == "." || n == "..") continue;
    const std::string path = dir + "/" + n;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ListDir(path, prefix + n + "\\", out);
    } else if (S_ISREG(st.st_mode)) {
      out.push_back(prefix + n);
    }
  }
  ::closedir(d);
}

}  // namespace

// The key comes from a formula, so each run signs with the same pair and a client can be given the
// public half beforehand.
std::string UpdateTestPrivateKey() {
  std::string key(32, '\0');
  for (int i = 0; i < 32; ++i) key[i] = static_cast<char>(0x40 + i * 3);
  return key;
}

std::string UpdateTestPublicKeyHex() { return Ed25519PublicKeyHex(UpdateTestPrivateKey()); }

std::vector<TUpdateServedFile> UpdateFixtureFiles(int32_t version, const std::string& main_program_bytes,
                                                  const std::string& updater_bytes) {
  std::vector<TUpdateServedFile> files;
  // The literal is split after the escape because E is a hex digit and would otherwise be read as
  // part of it.
  const std::string main = main_program_bytes.empty() ? std::string("\x7f" "ELF new main program\n") : main_program_bytes;
  const std::string upd = updater_bytes.empty() ? std::string("\x7f" "ELF new updater\n") : updater_bytes;
  files.push_back({"QaStock2.exe", main, version});
  files.push_back({"QaStock2.exe.sig", Hex(SignEd25519(UpdateTestPrivateKey(), main)), version});
  files.push_back({"QaUpdate.Exe", upd, version});
  files.push_back({"QaUpdate.Exe.sig", Hex(SignEd25519(UpdateTestPrivateKey(), upd)), version});
  // The explicit length of 16 keeps the four NULs; without it the string would end after "RIFF".
  files.push_back({"Voice\\alert.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16) + std::string(300, 'v'), version});
  files.push_back({"Help.txt", "帮助\r\n", version});
  return files;
}

std::vector<TUpdateServedFile> UpdateFilesFromDir(const std::string& dir, int32_t version, bool sign_programs) {
  std::vector<std::string> names;
  ListDir(dir, "", names);
  std::sort(names.begin(), names.end());  // one list order, whatever the folder's
  std::vector<TUpdateServedFile> files;
  for (const std::string& n : names) {
    std::string path = dir + "/" + n;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The file was opened at its end, so the position is its size. A failed open reports -1, which
    // becomes 0 and gives an empty entry.
    TUpdateServedFile f{n, std::string(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0'), version};
    in.seekg(0);
    in.read(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    files.push_back(std::move(f));
  }
  // The count is fixed before signatures are appended, so the loop visits only files from the
  // folder. It uses indexes because push_back may move the elements.
  const size_t plain = sign_programs ? files.size() : 0;
  for (size_t i = 0; i < plain; ++i) {
    if (!IsProgram(files[i].name)) continue;
    bool has = false;
    for (const auto& f : files) has = has || f.name == files[i].name + ".sig";
    if (!has) files.push_back({files[i].name + ".sig", Hex(SignEd25519(UpdateTestPrivateKey(), files[i].bytes)), version});
  }
  return files;
}

UpdateTestServer::UpdateTestServer() = default;
UpdateTestServer::~UpdateTestServer() { Stop(); }

void UpdateTestServer::AddListedOnly(const std::string& name, const std::string& bytes, int32_t version) {
  listed_only_.push_back({name, bytes, version});
}

std::vector<std::string> UpdateTestServer::Requested() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requested_;
}

// A frame is the marker 0x77, the command, the payload length, the payload and the sum of its
// bytes, 10 bytes more than the payload. A ping answer with payload 1, 0, 0, 0 has length 4, sum 1
// and 14 bytes in all.
std::string UpdateTestServer::Frame(uint8_t command, const std::string& payload, bool bad_sum) {
  std::string out;
  out.push_back(static_cast<char>(0x77));
  out.push_back(static_cast<char>(command));
  Put32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
  uint32_t sum = 0;
  for (unsigned char c : payload) sum += c;
  Put32(out, bad_sum ? sum + 1 : sum);
  return out;
}

bool UpdateTestServer::Start(const std::string& host, int udp_port) {
  host_ = host;
  std::string error;
  // Port 0 lets the system choose a free TCP port. The threads start only once both sockets are
  // ready.
  if (!listener_.Listen(host, 0, &error)) return false;
  if (!udp_.Bind(host, udp_port, &error)) return false;
  tcp_thread_ = std::thread([this] { ServeTcp(); });
  udp_thread_ = std::thread([this] { ServeUdp(); });
  return true;
}

void UpdateTestServer::Stop() {
  // The flag is set before the signal so that a woken thread sees it. The sockets are closed only
  // after both threads have ended, and the joinable checks let the destructor call this again
  // after an explicit stop.
  stopping_.store(true);
  stop_.Signal();
  if (tcp_thread_.joinable()) tcp_thread_.join();
  if (udp_thread_.joinable()) udp_thread_.join();
  listener_.Close();
  udp_.Close();
}

void UpdateTestServer::ServeUdp() {
  while (!stopping_.load()) {
    uint8_t buf[512];
    size_t got = 0;
    NetAddress from;
    std::string error;
    const IoStatus s = udp_.Receive(buf, sizeof buf, &got, 1000, stop_.fd(), &from, &error);
    if (s != IoStatus::kData) continue;
    // Ten bytes is the smallest possible frame, and only command 6 is answered here.
    if (got < 10 || buf[0] != 0x77 || buf[1] != 6) continue;
    // Counted before the silent check, so a test can see pings that got no answer.
    pings_.fetch_add(1);
    if (ping_silent_) continue;
    if (ping_delay_ms_ > 0) {
      // The answer is late: the peer waits (on its stop event) before it.
      const int64_t until = NowMs() + ping_delay_ms_;
      // The wait may end early, so the clock is checked again until the delay has passed or the
      // server stops.
      while (!stopping_.load() && NowMs() < until) {
        (void)WaitReadable(-1, stop_.fd(), static_cast<int>(until - NowMs()));
      }
    }
    std::string payload;
    Put32(payload, 1);
    const std::string answer = Frame(6, payload);
    (void)udp_.SendTo(from, answer.data(), answer.size(), &error);
  }
}

void UpdateTestServer::ServeTcp() {
  while (!stopping_.load()) {
    // The one-second limit only brings the loop back to its stop check; a timeout is not an error.
    if (WaitReadable(listener_.fd(), stop_.fd(), 1000) != WaitResult::kReadable) continue;
    TcpClient c;
    if (!listener_.Accept(&c, 0)) continue;
    Serve(c);
  }
}

bool UpdateTestServer::Send(TcpClient& c, const std::string& bytes, int chunks) {
  std::string error;
  std::string pre;
  // None of these ten bytes is the marker 0x77, so a client that searches for the marker can skip
  // them.
  if (garbage_) pre += std::string("\x01\x02garbage\x03", 10);
  if (negative_) {
    pre.push_back(static_cast<char>(0x77));
    pre.push_back(static_cast<char>(242));
    // Read as a signed number this length is -16. Only a 6-byte head is sent, with the real reply
    // straight after it.
    Put32(pre, 0xFFFFFFF0u);
  }
  if (!pre.empty() && !c.SendAll(pre.data(), pre.size(), 5000, &error)) return false;
  if (chunks <= 1) return c.SendAll(bytes.data(), bytes.size(), 5000, &error);
  // Rounding up keeps the number of pieces within the limit: 10 bytes in 3 chunks go as 4, 4 and
  // 2.
  const size_t piece = (bytes.size() + chunks - 1) / chunks;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    // Pieces may still reach the client together: it sees at most N.
    if (!c.SendAll(bytes.data() + at, std::min(piece, bytes.size() - at), 5000, &error)) return false;
  }
  return true;
}

void UpdateTestServer::Serve(TcpClient& c) {
  std::string in;
  bool stalled = false;  // hung in the middle of a reply: reads on, answers nothing
  while (!stopping_.load()) {
    const WaitResult w = WaitReadable(c.fd(), stop_.fd(), 1000);
    if (w == WaitResult::kWoken || w == WaitResult::kError) return;
    if (w != WaitResult::kReadable) continue;
    char buf[4096];
    size_t got = 0;
    std::string error;
    const IoStatus s = c.ReadSome(buf, sizeof buf, &got, &error);
    if (s == IoStatus::kClosed || s == IoStatus::kError) return;
    if (s != IoStatus::kData) continue;
    // TCP keeps no message borders, so bytes collect here and the inner loop takes out as many
    // complete frames as have arrived.
    in.append(buf, got);
    while (in.size() >= 10) {
      const size_t marker = in.find(static_cast<char>(0x77));
      if (marker == std::string::npos) {
        in.clear();
        break;
      }
      in.erase(0, marker);
      // Dropping bytes before the marker may leave less than a head, so the length cannot be read
      // yet.
      if (in.size() < 6) break;
      const uint32_t len = Get32(in, 2);
      // A length above 1048576 is taken as a false marker: one byte is dropped and the search goes
      // on from the next. The limit also keeps the sum 10 + len from overflowing.
      if (len > (1u << 20)) {
        in.erase(0, 1);
        continue;
      }
      if (in.size() < 10 + len) break;
      const uint8_t cmd = static_cast<uint8_t>(in[1]);
      const std::string payload = in.substr(6, len);
      // Removes the 6-byte head, the payload and the 4-byte sum, so the next frame starts the
      // buffer.
      in.erase(0, 10 + len);
      if (stalled) continue;
      std::string reply;
      if (cmd == 52) {
        logins_.fetch_add(1);
        reply = Frame(52, std::string());
      } else if (cmd == 240) {
        std::string p;
        Put32(p, static_cast<uint32_t>(version_));
        reply = Frame(240, p);
      } else if (cmd == 241) {
        std::vector<TUpdateServedFile> all = files_;
        all.insert(all.end(), listed_only_.begin(), listed_only_.end());
        std::string p;
        // Only the count is inflated; the entries that follow are still the real ones.
        Put32(p, huge_n_ ? 0x7FFFFFF0u : static_cast<uint32_t>(all.size()));
        for (const auto& f : all) {
          std::string name = f.name.substr(0, 255);
          // Names are padded with spaces, and requests are trimmed of them in the same way.
          name.resize(255, ' ');
          p += name;
          Put32(p, static_cast<uint32_t>(f.version));
        }
        // Converted first because the size field counts GBK bytes: two Chinese characters take 4
        // there but 6 in UTF-8.
        const std::string notes = Utf8ToGbk(notes_);
        Put32(p, static_cast<uint32_t>(notes.size()));
        p += notes;
        reply = Frame(241, p);
      } else if (cmd == 242) {
        std::string name = payload.substr(0, 255);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        {
          std::lock_guard<std::mutex> lock(mu_);
          requested_.push_back(name);
        }
        const TUpdateServedFile* file = nullptr;
        // Later matches replace earlier ones, so with equal names the last one counts and a
        // listed-only file beats a served one.
        for (const auto& f : files_) file = f.name == name ? &f : file;
        for (const auto& f : listed_only_) file = f.name == name ? &f : file;
        // An unknown name is logged but gets no reply, so the client has to time out.
        if (file == nullptr) continue;
        const auto renamed = reply_names_.find(file->name);
        std::string p = (renamed != reply_names_.end() ? renamed->second : file->name).substr(0, 255);
        p.resize(255, ' ');
        Put32(p, static_cast<uint32_t>(file->bytes.size()));
        p += file->bytes;
        // The fault settings go by the file's own name, not by the name it is sent under.
        reply = Frame(242, p, file->name == bad_sum_for_);
        if (oversized_) {
          // The length field claims more than any client takes.
          reply[2] = reply[3] = reply[4] = static_cast<char>(0xFF);
          reply[5] = 0x7F;
        }
        // Half a reply goes out and then serving this client ends, as with a connection lost
        // during a download.
        if (file->name == cut_in_) {
          (void)Send(c, reply.substr(0, reply.size() / 2), 1);
          return;
        }
        if (file->name == stall_in_) {
          (void)Send(c, reply.substr(0, reply.size() / 2), 1);
          // Unlike the cut, the connection stays open: later requests are read and dropped, so
          // only the client's own timeout can end the wait.
          stalled = true;
          continue;
        }
      } else {
        continue;
      }
      // Only file replies are split into chunks; the others go out in one piece.
      if (!Send(c, reply, cmd == 242 ? chunks_ : 1)) return;
    }
  }
}

}  // namespace qa::test
