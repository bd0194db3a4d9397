// Our card-game library, built once per game type under the game's file
// name (QA_CARD_SEATS seats a table). It keeps a table of game windows and
// answers its edition, QA_CARD_EDITION.
//
// A game window follows the room frames the host hands it: the seat answer
// of the own table seats the players, a stand-up clears a seat, the stake
// frame starts a game and the end frame stops it, result lists add to the
// own score. It draws through the host's canvas (the host owns the window):
// the players at their seats with their faces, the own score, the frames
// received last, and two buttons: "积分报告" reports the score (type 0x22,
// subtype 'T', the own cash first) and "离开牌桌" leaves the table ('Y'
// during a game, 'Z' otherwise; the host sends the room's leave frame).
//
// A room frame whose payload starts with 'r' also asks for a report frame
// (type 'R', subtype '1'), 'y' and 'z' end the game as the buttons do, and
// 't' reports a cash of 1234.
//
// Texts are the program's ANSI text (GBK); the fixed ones are written here
// as their GBK bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "outside/QaCardroom.h"

#ifndef QA_CARD_EDITION
#define QA_CARD_EDITION "1.0"
#endif
#ifndef QA_CARD_SEATS
#define QA_CARD_SEATS 4
#endif

namespace {

constexpr int kSeats = 6;
constexpr size_t kShownFrames = 5;
constexpr int32_t kButtonReport = 1;
constexpr int32_t kButtonLeave = 2;

// GBK: 积分报告, 离开牌桌, 积分, 现金, 空位, 收到的数据, 对局中, 等待开始, 本局, 字节, 桌
const std::string kTextReport = "\xBB\xFD\xB7\xD6\xB1\xA8\xB8\xE6";
const std::string kTextLeave = "\xC0\xEB\xBF\xAA\xC5\xC6\xD7\xC0";
const std::string kTextScore = "\xBB\xFD\xB7\xD6 ";
const std::string kTextCash = "\xCF\xD6\xBD\xF0 ";
const std::string kTextFree = "\xBF\xD5\xCE\xBB";
const std::string kTextReceived = "\xCA\xD5\xB5\xBD\xB5\xC4\xCA\xFD\xBE\xDD";
const std::string kTextPlaying = "\xB6\xD4\xBE\xD6\xD6\xD0";
const std::string kTextWaiting = "\xB5\xC8\xB4\xFD\xBF\xAA\xCA\xBC";
const std::string kTextLast = "\xB1\xBE\xBE\xD6 ";
const std::string kTextBytes = "\xD7\xD6\xBD\xDA";
const std::string kTextTable = "\xD7\xC0";

struct Seat {
  bool taken = false;
  std::string user, nick;  // GBK
  int32_t face = 1;
  int32_t score = 0;
  double cash = 0;
};

struct GameWindow {
  bool open = false;
  std::string player;  // user "[" nick "]"
  std::string user;    // the user name alone
  int32_t a = 0, b = 0;
  int32_t frames = 0;
  int32_t table = -1;
  int32_t own_seat = -1;
  bool playing = false;
  int32_t score = 0;
  int32_t last_result = 0;
  double cash = 0;
  Seat seats[kSeats];
  std::deque<std::string> shown;  // descriptions of the frames received last
  std::deque<std::string> out;
};

std::mutex g_mu;
std::vector<GameWindow> g_windows;  // handle = index + 1

GameWindow* Find(int32_t handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > g_windows.size()) return nullptr;
  GameWindow& w = g_windows[static_cast<size_t>(handle) - 1];
  return w.open ? &w : nullptr;
}

// Reads the room's little-endian values and length-prefixed texts; a read
// past the end fails and leaves the reader failed.
class Reader {
 public:
  Reader(const unsigned char* p, size_t n) : p_(p), n_(n) {}
  bool Ok() const { return ok_; }
  bool Int(int32_t& v) {
    if (!Need(4)) return false;
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | p_[at_ + static_cast<size_t>(i)];
    v = static_cast<int32_t>(u);
    at_ += 4;
    return true;
  }
  bool Byte(unsigned char& v) {
    if (!Need(1)) return false;
    v = p_[at_++];
    return true;
  }
  bool Double(double& v) {
    if (!Need(8)) return false;
    std::memcpy(&v, p_ + at_, 8);
    at_ += 8;
    return true;
  }
  bool Text(std::string& s) {
    unsigned char len = 0;
    if (!Byte(len) || !Need(len)) return false;
    s.assign(reinterpret_cast<const char*>(p_ + at_), len);
    at_ += len;
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.erase(0, 1);
    return true;
  }

 private:
  bool Need(size_t k) {
    if (!ok_ || at_ > n_ || n_ - at_ < k) ok_ = false;
    return ok_;
  }
  const unsigned char* p_;
  size_t n_;
  size_t at_ = 0;
  bool ok_ = true;
};

bool DigitYes(unsigned char c) { return c >= '1' && c <= '9'; }

// The first table of a table-state list: the own table of a granted seat
// answer. Taken only when the whole entry reads; seats outside the table
// are skipped.
void ReadOwnTable(GameWindow& w, Reader r) {
  int32_t count = 0, table = 0;
  unsigned char locked = 0, started = 0, players = 0;
  if (!r.Int(count) || count < 1 || !r.Int(table) || table < 0 || !r.Byte(locked) || !r.Byte(started) ||
      !r.Byte(players) || locked < '0' || locked > '9' || started < '0' || started > '9') {
    return;
  }
  Seat seats[kSeats];
  int32_t own = -1;
  for (int i = 0; i < players; ++i) {
    Seat s;
    int32_t seat = 0, wealth = 0;
    std::string level;
    if (!r.Text(s.user) || !r.Text(s.nick) || !r.Int(seat) || !r.Int(s.face) || !r.Text(level) || !r.Int(s.score) ||
        !r.Double(s.cash) || !r.Int(wealth)) {
      return;
    }
    if (seat < 0 || seat >= kSeats) continue;
    if (s.face < 1) s.face = 1;
    s.taken = true;
    if (s.user == w.user) own = seat;
    seats[seat] = std::move(s);
  }
  w.table = table;
  w.playing = DigitYes(started);
  for (int i = 0; i < kSeats; ++i) w.seats[i] = std::move(seats[i]);
  w.own_seat = own;
  if (own >= 0) {
    w.score = w.seats[own].score;
    w.cash = w.seats[own].cash;
  }
}

// Result lists: int32 count, then seat, gain, deduction, cash, name, and
// K × 17 bytes.
void ReadResults(GameWindow& w, Reader r) {
  int32_t count = 0;
  if (!r.Int(count)) return;
  for (int32_t i = 0; i < count; ++i) {
    int32_t seat = 0, gain = 0, deduction = 0, skip = 0;
    double cash = 0;
    std::string user;
    if (!r.Int(seat) || !r.Int(gain) || !r.Int(deduction) || !r.Double(cash) || !r.Text(user) || !r.Int(skip)) return;
    if (skip < 0 || skip > 1000) return;
    for (int32_t k = 0; k < skip * 17; ++k) {
      unsigned char c;
      if (!r.Byte(c)) return;
    }
    if (seat < 0 || seat >= kSeats) continue;
    const int32_t result = gain - deduction;
    Seat& s = w.seats[seat];
    if (s.taken) {
      s.score += result;
      s.cash = cash;
    }
    if (seat == w.own_seat) {
      w.last_result = result;
      w.score += result;
      w.cash = cash;
    }
  }
}

std::string Hex2(unsigned char c) {
  static const char* d = "0123456789ABCDEF";
  return std::string{d[c >> 4], d[c & 15]};
}

std::string Printable(unsigned char c) { return c >= 0x21 && c < 0x7F ? std::string(1, static_cast<char>(c)) : Hex2(c); }

void TakeFrame(GameWindow& w, const unsigned char* bytes, int32_t count) {
  ++w.frames;
  const size_t n = static_cast<size_t>(count);
  if (n < 7 || bytes[0] != 0x77) {
    w.shown.push_back("? " + std::to_string(n) + kTextBytes);
  } else {
    const unsigned char type = bytes[1], subtype = bytes[2];
    int32_t len = 0;
    Reader(bytes + 3, 4).Int(len);
    const size_t payload = len < 0 ? 0 : std::min(static_cast<size_t>(len), n - 7);
    const unsigned char* p = bytes + 7;
    w.shown.push_back(Printable(type) + " " + Printable(subtype) + "  " + std::to_string(payload) + kTextBytes);
    if (type == '!') {
      switch (subtype) {
        case '1':
          if (payload >= 1 && p[0] == '0') ReadOwnTable(w, Reader(p + 1, payload - 1));
          break;
        case '3': {
          Reader r(p, payload);
          int32_t table = 0, seat = 0, result = 0;
          if (r.Int(table) && r.Int(seat) && r.Int(result) && table == w.table && seat >= 0 && seat < kSeats) {
            w.seats[seat] = Seat{};
            w.playing = false;
          }
          break;
        }
        case ';':
          w.playing = true;
          break;
        case 16:
          ReadResults(w, Reader(p, payload));
          break;
        case '=':
          w.playing = false;
          if (payload >= 1 && p[0] == '2') ReadResults(w, Reader(p + 1, payload - 1));
          break;
        default:
          break;
      }
    }
    // The test requests look at the byte after the head, whatever the length says.
    const unsigned char ask = n > 7 ? bytes[7] : 0;
    if (ask == 'r') w.out.push_back(std::string("R1", 2) + std::to_string(w.frames));
    if (ask == 'y') w.out.push_back("!Y");
    if (ask == 'z') w.out.push_back("!Z");
    if (ask == 't') w.out.push_back(std::string("\x22T\xD2\x04\x00\x00", 6));
  }
  while (w.shown.size() > kShownFrames) w.shown.pop_front();
}

// The window entry points use it; a library built without them does not.
[[maybe_unused]] std::string Le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// ---- drawing ---------------------------------------------------------------------------------

struct Pen {
  const QaCardCanvas* c;
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) const {
    if (c->fill_rect) c->fill_rect(c->host, x, y, w, h, rgb);
  }
  void Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) const {
    if (c->frame_rect) c->frame_rect(c->host, x, y, w, h, rgb);
  }
  void Text(int32_t x, int32_t y, const std::string& s, uint32_t rgb) const {
    if (c->text) c->text(c->host, x, y, reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()), rgb);
  }
  void Face(int32_t face, int32_t x, int32_t y, int32_t w, int32_t h) const {
    if (c->face) c->face(c->host, face, x, y, w, h);
  }
  void Button(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& s) const {
    if (c->button) c->button(c->host, id, x, y, w, h, reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
  }
};

constexpr uint32_t kFelt = 0x1E4A28, kTableTop = 0x2E7D32, kEdge = 0xC8B068, kWhite = 0xFFFFFF, kDim = 0xA8C8A8,
                   kGold = 0xFFD860, kSeatBack = 0x163A1F;
constexpr int32_t kSeatW = 96, kSeatH = 58;

// Seat centres for the table's seat count, in a W × H area whose table sits
// in the middle.
void SeatCentre(int seats, int seat, int32_t w, int32_t top, int32_t h, int32_t& cx, int32_t& cy) {
  const int32_t mid = top + h / 2, left = 60, right = w - 60, up = top + kSeatH / 2, down = top + h - kSeatH / 2;
  switch (seats) {
    case 3: {
      const int32_t pos[3][2] = {{w / 2, up}, {left, mid + 20}, {right, mid + 20}};
      cx = pos[seat][0];
      cy = pos[seat][1];
      return;
    }
    case 6: {
      const int32_t pos[6][2] = {{w / 2, up}, {right, mid - 36}, {right, mid + 36}, {w / 2, down}, {left, mid + 36}, {left, mid - 36}};
      cx = pos[seat][0];
      cy = pos[seat][1];
      return;
    }
    default: {
      const int32_t pos[4][2] = {{w / 2, up}, {left, mid}, {w / 2, down}, {right, mid}};
      cx = pos[seat][0];
      cy = pos[seat][1];
      return;
    }
  }
}

[[maybe_unused]] void Paint(const GameWindow& g, const Pen& pen, int32_t w, int32_t h) {
  pen.Fill(0, 0, w, h, kFelt);
  pen.Text(10, 6, g.player, kWhite);
  if (g.table > 0) pen.Text(w - 60, 6, "-" + std::to_string(g.table) + "- " + kTextTable, kGold);
  // The table and its seats.
  const int32_t area_top = 28, area_h = 230;
  pen.Fill(w / 2 - 70, area_top + 70, 140, 90, kTableTop);
  pen.Frame(w / 2 - 70, area_top + 70, 140, 90, kEdge);
  pen.Text(w / 2 - 24, area_top + 108, g.playing ? kTextPlaying : kTextWaiting, g.playing ? kGold : kDim);
  const int seats = QA_CARD_SEATS == 3 || QA_CARD_SEATS == 6 ? QA_CARD_SEATS : 4;
  for (int i = 0; i < seats; ++i) {
    int32_t cx = 0, cy = 0;
    SeatCentre(seats, i, w, area_top, area_h, cx, cy);
    const int32_t x = cx - kSeatW / 2, y = cy - kSeatH / 2;
    const Seat& s = g.seats[i];
    pen.Fill(x, y, kSeatW, kSeatH, kSeatBack);
    pen.Frame(x, y, kSeatW, kSeatH, i == g.own_seat ? kGold : kDim);
    if (!s.taken) {
      pen.Text(cx - 12, cy - 7, kTextFree, kDim);
      continue;
    }
    pen.Face(s.face, cx - 16, y + 3, 32, 32);
    // About six pixels a byte of GBK text in the host's 9-point font.
    const std::string name = s.nick.empty() ? s.user : s.user + "[" + s.nick + "]";
    pen.Text(std::max<int32_t>(x + 2, cx - static_cast<int32_t>(name.size()) * 3), y + 38, name, kWhite);
  }
  // The own score.
  const int32_t info = area_top + area_h + 6;
  pen.Text(10, info, kTextScore + std::to_string(g.score) + "   " + kTextLast + std::to_string(g.last_result) + "   " +
                         kTextCash + std::to_string(static_cast<long long>(g.cash)),
           kWhite);
  // The frames received last.
  pen.Text(10, info + 20, kTextReceived + " (" + std::to_string(g.frames) + ")", kGold);
  int32_t y = info + 38;
  for (auto it = g.shown.rbegin(); it != g.shown.rend() && y + 14 < h; ++it, y += 15) pen.Text(18, y, *it, kDim);
  pen.Button(kButtonReport, w - 196, h - 36, 88, 26, kTextReport);
  pen.Button(kButtonLeave, w - 100, h - 36, 88, 26, kTextLeave);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void GetEdition(unsigned char* buffer) {
  if (!buffer) return;
  const size_t n = std::strlen(QA_CARD_EDITION);
  buffer[0] = static_cast<unsigned char>(n);
  std::memcpy(buffer + 1, QA_CARD_EDITION, n);
}

__attribute__((visibility("default"))) int32_t ShowDLLForm(intptr_t, const unsigned char* text, int32_t a, int32_t b) {
  try {
    std::lock_guard<std::mutex> l(g_mu);
    GameWindow w;
    w.open = true;
    if (text) w.player.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    w.user = w.player.substr(0, w.player.find('['));
    w.a = a;
    w.b = b;
    g_windows.push_back(std::move(w));
    return static_cast<int32_t>(g_windows.size());
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t CloseDLLForm(int32_t handle) {
  std::lock_guard<std::mutex> l(g_mu);
  if (GameWindow* w = Find(handle)) {
    w->open = false;
    w->out.clear();
  }
  return 0;
}

__attribute__((visibility("default"))) void SetInData(int32_t handle, const unsigned char* bytes, int32_t count) {
  try {
    std::lock_guard<std::mutex> l(g_mu);
    GameWindow* w = Find(handle);
    if (!w || !bytes || count <= 0) return;
    TakeFrame(*w, bytes, count);
  } catch (...) {
  }
}

__attribute__((visibility("default"))) void GetOutData(int32_t handle, unsigned char** bytes, int32_t* count) {
  if (bytes) *bytes = nullptr;
  if (count) *count = 0;
  if (!bytes || !count) return;
  std::lock_guard<std::mutex> l(g_mu);
  GameWindow* w = Find(handle);
  if (!w || w->out.empty()) return;
  const std::string frame = std::move(w->out.front());
  w->out.pop_front();
  auto* p = static_cast<unsigned char*>(std::malloc(frame.size()));
  if (!p) return;
  std::memcpy(p, frame.data(), frame.size());
  *bytes = p;
  *count = static_cast<int32_t>(frame.size());
}

#ifndef QA_CARD_NO_WINDOW  // a library of the older kind, for the host's tests

__attribute__((visibility("default"))) void PaintDLLForm(int32_t handle, const QaCardCanvas* canvas) {
  try {
    if (!canvas || canvas->width <= 0 || canvas->height <= 0) return;
    GameWindow copy;
    {
      std::lock_guard<std::mutex> l(g_mu);
      const GameWindow* w = Find(handle);
      if (!w) return;
      copy = *w;
    }
    // Drawn from a copy: the host's calls may come back into the library.
    Paint(copy, Pen{canvas}, canvas->width, canvas->height);
  } catch (...) {
  }
}

__attribute__((visibility("default"))) int32_t ClickDLLForm(int32_t handle, int32_t button) {
  try {
    std::lock_guard<std::mutex> l(g_mu);
    GameWindow* w = Find(handle);
    if (!w) return 0;
    if (button == kButtonReport) {
      w->out.push_back(std::string("\x22T", 2) + Le32(static_cast<int32_t>(w->cash)) + Le32(w->score));
      return 0;
    }
    if (button == kButtonLeave) {
      w->out.push_back(w->playing ? "!Y" : "!Z");
      return 0;
    }
    return 0;
  } catch (...) {
    return 0;
  }
}

#endif

}  // extern "C"
