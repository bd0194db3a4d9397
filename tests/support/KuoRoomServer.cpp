/*
 * A scripted room peer that serves one client at a time on its own thread. Received bytes are cut
 * into checksummed frames, and those with a good sum are recorded and answered according to their
 * type and subtype: login, sitting down, leaving a table, room chat and private chat. Tests change
 * the settings and queue raw bytes from other threads; one mutex guards that state, and the wake
 * event makes the serving loop look at the outbox. The encoders are the reverse direction and
 * build the payloads that the answers, or a test through Send, put into frames. Answers are
 * prepared under the mutex and sent after it is released.
 */
#include "tests/support/KuoRoomServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/Text.h"

namespace qa::test {
namespace {

// The peer's own reading of little-endian numbers (kept apart from the
// client's coding helpers on purpose).
int32_t PeerInt(const std::string& s, size_t at) {
  // Starts from the highest byte, so 2C 01 00 00 gives 300. There is no range check: the caller
  // must make sure that four bytes follow at.
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// Makes a field of exactly width bytes, cutting long text and filling short text with zeros. The
// width counts GBK bytes, so "新手" fills a field of 4.
std::string PeerField(const std::string& utf8, size_t width) {
  std::string g = Utf8ToGbk(utf8);
  if (g.size() > width) g.resize(width);
  g.resize(width, '\0');
  return g;
}

std::string PeerDouble(double d) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &d, 8);  // the test machine is little-endian, as the wire
  return s;
}

// Reads one length-prefixed item of the record text; false past its end.
bool PeerItem(const std::string& t, size_t& pos, std::string& out) {
  // pos moves only on success. An item whose length byte promises more than is left fails instead
  // of being shortened.
  if (pos >= t.size()) return false;
  const size_t n = static_cast<uint8_t>(t[pos]);
  if (pos + 1 + n > t.size()) return false;
  out = t.substr(pos + 1, n);
  pos += 1 + n;
  return true;
}

// Accepts digits with an optional leading minus; an empty string, a lone "-" and "+5" are
// rejected.
bool PeerDecimal(const std::string& s) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

}  // namespace

KuoRoomServer::KuoRoomServer() = default;
KuoRoomServer::~KuoRoomServer() { Stop(); }

// The addend is subtracted from the coded bytes in CheckRecord, so it has to match the client's
// before the login frame arrives.
void KuoRoomServer::SetAddend(uint8_t addend) {
  std::lock_guard<std::mutex> l(mu_);
  addend_ = addend;
}
void KuoRoomServer::SetUsers(std::vector<TKuoRoomUser> users) {
  std::lock_guard<std::mutex> l(mu_);
  users_ = std::move(users);
}
// '0' lets the client sit down; with another character the seat request is answered by that
// character alone and the client's place is left as it was.
void KuoRoomServer::SetSeatStatus(char status) {
  std::lock_guard<std::mutex> l(mu_);
  seat_status_ = status;
}
// Governs only the answer to the login. With it off, login records are still checked and counted,
// and the other frames are still answered.
void KuoRoomServer::SetAutoAnswer(bool on) {
  std::lock_guard<std::mutex> l(mu_);
  auto_answer_ = on;
}
void KuoRoomServer::SetDemo(bool on) {
  std::lock_guard<std::mutex> l(mu_);
  demo_ = on;
}

bool KuoRoomServer::Start(const std::string& host, int port) {
  std::string error;
  if (!listener_.Listen(host, port, &error)) return false;
  port_ = listener_.port();
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The serving thread uses the listener, so it is joined before the close. A second call finds
// nothing to join.
void KuoRoomServer::Stop() {
  stop_ = true;
  wake_.Signal();
  if (thread_.joinable()) thread_.join();
  listener_.Close();
}

void KuoRoomServer::Send(uint8_t type, uint8_t subtype, const std::string& payload) {
  SendRaw(Encode(type, subtype, payload));
}

// Sends the bytes as they are, without adding a head or a sum. They wait in the outbox until a
// client's serving loop wakes.
void KuoRoomServer::SendRaw(const std::string& bytes) {
  {
    std::lock_guard<std::mutex> l(mu_);
    outbox_.push_back(bytes);
  }
  wake_.Signal();
}

void KuoRoomServer::Drop() {
  {
    std::lock_guard<std::mutex> l(mu_);
    drop_ = true;
  }
  wake_.Signal();
}

std::vector<TKuoRoomFrame> KuoRoomServer::Frames() const {
  std::lock_guard<std::mutex> l(mu_);
  return frames_;
}
std::vector<TKuoRoomFrame> KuoRoomServer::FramesOf(uint8_t type, uint8_t subtype) const {
  std::vector<TKuoRoomFrame> out;
  // Frames returns a copy made under the lock, so moving out of it leaves the recorded frames
  // untouched.
  for (TKuoRoomFrame& f : Frames()) {
    if (f.type == type && f.subtype == subtype) out.push_back(std::move(f));
  }
  return out;
}
int KuoRoomServer::GoodRecords() const {
  std::lock_guard<std::mutex> l(mu_);
  return good_records_;
}
int KuoRoomServer::BadRecords() const {
  std::lock_guard<std::mutex> l(mu_);
  return bad_records_;
}
// Keeps the name from the last good login even after a disconnect, because a new connection resets
// client_ but not this string.
std::string KuoRoomServer::ClientUser() const {
  std::lock_guard<std::mutex> l(mu_);
  return client_user_;
}
std::string KuoRoomServer::ClientNick() const {
  std::lock_guard<std::mutex> l(mu_);
  return client_nick_;
}
int KuoRoomServer::Connections() const {
  std::lock_guard<std::mutex> l(mu_);
  return connections_;
}
int KuoRoomServer::BadSums() const {
  std::lock_guard<std::mutex> l(mu_);
  return bad_sums_;
}

bool KuoRoomServer::WaitFor(const std::function<bool()>& pred, int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock<std::mutex> l(mu_);
  for (;;) {
    // The mutex is released around pred, since the accessors it is likely to call lock it
    // themselves.
    l.unlock();
    if (pred()) return true;
    l.lock();
    if (cv_.wait_until(l, deadline) == std::cv_status::timeout) {
      l.unlock();
      return pred();
    }
  }
}

// ---- encoder ---------------------------------------------------------------------------------

std::string KuoRoomServer::Int(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

std::string KuoRoomServer::Text(const std::string& utf8) {
  // The length goes into one byte, hence the cut at 255 GBK bytes. An empty text becomes a single
  // zero byte.
  std::string g = Utf8ToGbk(utf8);
  if (g.size() > 255) g.resize(255);
  return std::string(1, static_cast<char>(g.size())) + g;
}

// The frame adds 11 bytes to the payload: mark, type, subtype, 4 bytes of length and 4 of sum. The
// sum covers the payload only: "AB" is 0x41 + 0x42 = 0x83, so it makes 13 bytes ending in 83 00 00
// 00.
std::string KuoRoomServer::Encode(uint8_t type, uint8_t subtype, const std::string& payload) {
  uint32_t sum = 0;
  for (unsigned char c : payload) sum += c;
  std::string s;
  s += static_cast<char>(0x77);
  s += static_cast<char>(type);
  s += static_cast<char>(subtype);
  s += Int(static_cast<int32_t>(payload.size()));
  s += payload;
  s += Int(static_cast<int32_t>(sum));
  return s;
}

// The layout is fixed, so a changed width shifts what follows. The user is at offset 4, the nick
// at 25, sex at 46, the title at 63, cash at 79, the score at 95 and the table at 119.
std::string KuoRoomServer::UserRecord(const TKuoRoomUser& u) {
  std::string r;
  r += Int(0);
  r += PeerField(u.user, 21);
  r += PeerField(u.nick, 21);
  r += u.sex;
  r += Int(0) + Int(0) + Int(0) + Int(0);  // seat value, games, total, last result
  r += PeerField(u.title, 4) + PeerField(u.level, 4) + PeerField(u.credit, 4);
  r += Int(0);
  r += PeerDouble(u.cash);
  r += std::string(8, '\0');
  r += Int(u.score) + Int(u.wealth);
  r += std::string(16, '\0');
  r += Int(u.table) + Int(u.seat);
  r += std::string(5, '\0');
  return r;  // 132 bytes
}

std::string KuoRoomServer::UserList(int32_t a, int32_t b, const std::vector<TKuoRoomUser>& users) {
  // A head of 12 bytes, then 132 bytes per user, so two users take 276 bytes.
  std::string s = Int(a) + Int(b) + Int(static_cast<int32_t>(users.size()));
  for (const TKuoRoomUser& u : users) s += UserRecord(u);
  return s;
}

std::string KuoRoomServer::TableList(const std::vector<Table>& tables) {
  std::string s = Int(static_cast<int32_t>(tables.size()));
  for (const Table& t : tables) {
    s += Int(t.number);
    s += t.locked ? '1' : '0';
    s += t.started ? '1' : '0';
    // The player count is a single raw byte, while the two flags before it are the characters '0'
    // and '1'. Player entries vary in length because their texts carry a length byte.
    s += static_cast<char>(t.players.size());
    for (const TKuoRoomUser& p : t.players) {
      s += Text(p.user) + Text(p.nick) + Int(p.seat) + Int(p.face) + Text(p.level) + Int(p.score) + PeerDouble(p.cash) +
           Int(p.wealth);
    }
  }
  return s;
}

std::string KuoRoomServer::ResultList(const std::vector<Result>& results, int32_t announced) {
  // A count of zero or more in announced replaces the true one, so 5 with two results writes 5 and
  // then only two records. A negative value writes the real count.
  std::string s = Int(announced >= 0 ? announced : static_cast<int32_t>(results.size()));
  for (const Result& r : results) s += Int(r.seat) + Int(r.gain) + Int(r.deduction) + PeerDouble(r.cash) + Text(r.user) + Int(0);
  return s;
}

// ---- serving ---------------------------------------------------------------------------------

void KuoRoomServer::Run() {
  while (!stop_) {
    TcpClient c;
    if (!listener_.Accept(&c, 50)) continue;
    {
      std::lock_guard<std::mutex> l(mu_);
      ++connections_;
      drop_ = false;
      // The previous client's name and seat must not leak into this connection's lists. The
      // recorded frames and the counters carry on.
      client_ = TKuoRoomUser{};
      cv_.notify_all();
    }
    Serve(c);
  }
}

void KuoRoomServer::SendNow(TcpClient& c, const std::string& bytes) {
  std::string error;
  (void)c.SendAll(bytes.data(), bytes.size(), 2000, &error);
}

void KuoRoomServer::SendFrame(TcpClient& c, uint8_t type, uint8_t subtype, const std::string& payload) {
  SendNow(c, Encode(type, subtype, payload));
}

void KuoRoomServer::Serve(TcpClient& c) {
  std::string rx;
  while (!stop_) {
    const WaitResult w = WaitReadable(c.fd(), wake_.fd(), 50);
    if (w == WaitResult::kWoken) {
      // Clearing comes before the swap, so bytes queued after the swap signal the event anew.
      wake_.Clear();
      std::vector<std::string> out;
      bool drop;
      {
        std::lock_guard<std::mutex> l(mu_);
        out.swap(outbox_);
        drop = drop_;
      }
      for (const std::string& s : out) SendNow(c, s);
      if (drop) return;
      continue;
    }
    if (w != WaitResult::kReadable) continue;
    char buf[8192];
    size_t got = 0;
    std::string error;
    const IoStatus st = c.ReadSome(buf, sizeof buf, &got, &error);
    if (st == IoStatus::kClosed || st == IoStatus::kError) return;
    if (st != IoStatus::kData) continue;
    rx.append(buf, got);
    // Frames: look for the mark, then the head, then the whole frame.
    for (;;) {
      // Bytes before the mark are thrown away. A frame cut off by the read stays in rx and is
      // completed by a later one.
      const size_t mark = rx.find('\x77');
      if (mark == std::string::npos) {
        rx.clear();
        break;
      }
      rx.erase(0, mark);
      // The head is 7 bytes: mark, type, subtype and the length at offset 3.
      if (rx.size() < 7) break;
      const int32_t len = PeerInt(rx, 3);
      // A length outside 0 to 1 MiB means that this was no real mark, so only that byte is dropped
      // and the search goes on behind it.
      if (len < 0 || len > (1 << 20)) {
        rx.erase(0, 1);
        continue;
      }
      const size_t whole = 11 + static_cast<size_t>(len);
      if (rx.size() < whole) break;
      TKuoRoomFrame f;
      f.type = static_cast<uint8_t>(rx[1]);
      f.subtype = static_cast<uint8_t>(rx[2]);
      f.payload = rx.substr(7, static_cast<size_t>(len));
      uint32_t sum = 0;
      for (unsigned char ch : f.payload) sum += ch;
      const bool good = static_cast<uint32_t>(PeerInt(rx, 7 + static_cast<size_t>(len))) == sum;
      rx.erase(0, whole);
      // The whole frame has already been removed, so reading continues at the next one. A frame
      // with a wrong sum is counted but not recorded or answered.
      if (!good) {
        std::lock_guard<std::mutex> l(mu_);
        ++bad_sums_;
        cv_.notify_all();
        continue;
      }
      OnFrame(c, f);
    }
  }
}

// Checks a login record: a length byte, the user name in GBK, then a coded part that uses this
// name as its key. The caller must hold mu_, as addend_ is read without locking. user and nick are
// written only when the whole record is good.
bool KuoRoomServer::CheckRecord(const std::string& payload, std::string* user, std::string* nick) const {
  if (payload.empty()) return false;
  const size_t n = static_cast<uint8_t>(payload[0]);
  if (n == 0 || n > 21 || payload.size() < 1 + n) return false;
  const std::string key = payload.substr(1, n);
  std::string t = payload.substr(1 + n);
  for (size_t i = 0; i < t.size(); ++i) {
    // The key runs one position ahead and wraps, and the result is taken modulo 256. With key "ab"
    // and addend 3, a first byte of 0x70 becomes 0x70 - 0x62 - 3 = 0x0B, and the second byte uses
    // 'a'.
    t[i] = static_cast<char>(static_cast<uint8_t>(t[i]) - static_cast<uint8_t>(key[(i + 1) % n]) - addend_);
  }
  size_t pos = 0;
  std::string item, nickname;
  if (!PeerItem(t, pos, nickname) || nickname.size() > 21) return false;
  if (pos >= t.size()) return false;
  ++pos;  // sex
  for (int i = 0; i < 3; ++i) {
    if (!PeerItem(t, pos, item) || !PeerDecimal(item)) return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!PeerItem(t, pos, item) || item.size() > 4) return false;
  }
  if (!PeerItem(t, pos, item) || !PeerDecimal(item)) return false;
  if (pos >= t.size()) return false;
  ++pos;  // the login value's low byte
  // The empty item needs its own test: strtod would stop at its start, which is also its end, and
  // the check below would pass.
  if (!PeerItem(t, pos, item) || item.empty()) return false;
  char* end = nullptr;
  (void)std::strtod(item.c_str(), &end);
  // The number must use up its item and the item must be the last, so trailing bytes make the
  // record bad.
  if (end != item.c_str() + item.size() || pos != t.size()) return false;
  *user = GbkToUtf8(key);
  *nick = GbkToUtf8(nickname);
  return true;
}

// Collects the listed users at this table and then the client, if seated there. It reads users_
// and client_ without locking, so the caller must hold mu_.
KuoRoomServer::Table KuoRoomServer::TableOf(int32_t number) const {
  Table t;
  t.number = number;
  for (const TKuoRoomUser& u : users_) {
    if (u.table == number) t.players.push_back(u);
  }
  if (client_.table == number) t.players.push_back(client_);
  return t;
}

void KuoRoomServer::OnFrame(TcpClient& c, const TKuoRoomFrame& f) {
  // Held while state is read or changed, and released by each branch before it sends, so a slow
  // client does not block the accessors.
  std::unique_lock<std::mutex> l(mu_);
  frames_.push_back(f);
  cv_.notify_all();
  if (f.type == '!' && f.subtype == '0') {
    std::string user, nick;
    if (!CheckRecord(f.payload, &user, &nick)) {
      ++bad_records_;
      return;
    }
    ++good_records_;
    client_user_ = user;
    client_nick_ = nick;
    client_.user = user;
    client_.nick = nick;
    client_.level = "新手";
    client_.cash = 1500.25;
    // Logged in but not seated; the table tests below take numbers from 1 up as real tables.
    client_.table = -1;
    if (!auto_answer_) return;
    std::vector<TKuoRoomUser> all = users_;
    const bool demo = demo_;
    if (demo) {
      // The second user arrives after the client.
      all.erase(std::remove_if(all.begin(), all.end(), [](const TKuoRoomUser& u) { return u.user == kDemoUser; }),
                all.end());
    }
    all.push_back(client_);
    std::vector<Table> tables;
    std::vector<int32_t> numbers;
    // Gathers each table once, in order of first appearance: users at tables 2, 0, 2 and 1 give 2
    // and 1.
    for (const TKuoRoomUser& u : all) {
      if (u.table >= 1 && std::find(numbers.begin(), numbers.end(), u.table) == numbers.end()) numbers.push_back(u.table);
    }
    for (int32_t n : numbers) tables.push_back(TableOf(n));
    TKuoRoomUser second;
    second.user = kDemoUser;
    second.nick = "老王";
    second.sex = '1';
    second.level = "二级";
    second.title = "棋士";
    second.credit = "良好";
    second.score = 320;
    second.wealth = 12;
    second.cash = 88.5;
    second.face = 3;
    second.table = 1;
    second.seat = 0;
    if (demo) {
      // Removed before being added, so a repeated login does not list the demo user twice.
      users_.erase(std::remove_if(users_.begin(), users_.end(), [](const TKuoRoomUser& u) { return u.user == kDemoUser; }),
                   users_.end());
      users_.push_back(second);
    }
    // Taken after the demo user joined users_ and before the unlock, so the table shows that user
    // and the sends below need only local copies.
    const Table table1 = TableOf(1);
    l.unlock();
    SendFrame(c, '!', '9', UserList(kRoomValueA, kRoomValueB, all));
    if (!tables.empty()) SendFrame(c, '!', '8', TableList(tables));
    if (demo) {
      all.push_back(second);
      SendFrame(c, '!', '9', UserList(kRoomValueA, kRoomValueB, all));
      SendFrame(c, '!', '8', TableList({table1}));
      SendFrame(c, '%', 'r', Text(std::string(kDemoUser) + "说:大家好!"));
      SendFrame(c, '!', 'p', Int(1) + Int(0));
    }
    return;
  }
  // Only a payload of exactly 13 bytes counts as a seat request, and just its first two numbers
  // are used. Another size is recorded and gets no answer.
  if (f.type == '!' && f.subtype == '1' && f.payload.size() == 13) {
    const int32_t table = PeerInt(f.payload, 0), seat = PeerInt(f.payload, 4);
    const char status = seat_status_;
    const bool demo = demo_;
    std::string answer(1, status);
    if (status == '0') {
      // The client is seated before TableOf runs, so the table in the answer already includes the
      // client.
      client_.table = table;
      client_.seat = seat;
      answer += TableList({TableOf(table)});
    }
    l.unlock();
    SendFrame(c, '!', '1', answer);
    // The second user's table greets the newcomer with a game frame.
    if (demo && status == '0' && table == 1) SendFrame(c, '!', 'D', Text(std::string(kDemoUser) + ":欢迎入座"));
    return;
  }
  if (f.type == '!' && f.subtype == '3') {
    // Saved before the reset because the answer names the place being left. A client at no table
    // gets no answer.
    const int32_t table = client_.table, seat = client_.seat;
    client_.table = -1;
    l.unlock();
    if (table >= 1) SendFrame(c, '!', '3', Int(table) + Int(seat) + Int(0));
    return;
  }
  if (f.type == '%' && f.subtype == 'r' && !f.payload.empty()) {
    const std::string nick = client_.nick.empty() ? client_.user : client_.nick;
    l.unlock();
    const size_t n = static_cast<uint8_t>(f.payload[0]);
    // The length byte is capped by what is there: a claimed 200 with 5 bytes following yields 5.
    // The text comes back under the client's nick, or the user name if the nick is empty.
    const std::string text = GbkToUtf8(f.payload.substr(1, std::min(n, f.payload.size() - 1)));
    SendFrame(c, '%', 'r', Text(nick + "说:" + text));
    return;
  }
  if (f.type == '%' && f.subtype == 'q' && !f.payload.empty()) {
    const bool demo = demo_;
    const size_t n = static_cast<uint8_t>(f.payload[0]);
    const std::string target = GbkToUtf8(f.payload.substr(1, std::min(n, f.payload.size() - 1)));
    l.unlock();
    // Only the first text, the addressee, is read. A reply comes just in demo mode and when the
    // demo user is addressed.
    if (demo && target == kDemoUser) SendFrame(c, '%', 'q', Text(std::string(kDemoUser) + "对你说:收到,马上来!"));
    return;
  }
}

}  // namespace qa::test
