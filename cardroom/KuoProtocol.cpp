/*
 * Turns the login server's GBK lines into structured values and builds the lines sent back,
 * converting at the edges so that fields are split as UTF-8. A received line goes through
 * ParseServerLine, which sorts it by its raw second byte; an accepted login's user text is then
 * for ParseLoginUser, which writes it into the fixed-offset record, and a room list's body for
 * TRoomTable::Apply. The text, line and address builders keep no state; only the record and the
 * room table hold data between calls.
 */
#include "cardroom/KuoProtocol.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/Coding.h"
#include "platform/Text.h"

namespace qa::cardroom {
namespace {

// The position is the game type digit of the room list, so the order must match the server's
// numbering: a group starting with "2" belongs to "斗地主".
constexpr const char* kGameNames[kGameTypes] = {"股票实战", "升级", "斗地主", "拱猪", "跑得快", "锄大地"};

std::string_view StripLineEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Succeeds only when the whole trimmed text is a number that fits 32 bits; "12a", an empty text
// and 3000000000 all give false.
bool ParseInt(std::string_view s, int32_t& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus sign, so a leading "+" has to go first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, double& out) {
  // strtod needs a zero-ended string, which a view into the middle of a line is not, hence the
  // copy.
  std::string t(s);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  // Trailing characters make the field invalid, including a further "|" left in the last field of
  // the login text.
  return end == t.c_str() + t.size();
}

// The first n characters (UTF-8 code points) of s.
std::string_view FirstChars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t chars = 0; i < s.size() && chars < n; ++chars) {
    // Steps over the lead byte, then over its continuation bytes (binary 10xxxxxx), so the cut
    // never falls inside a character.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

}  // namespace

const char* GameName(int type) { return type >= 0 && type < kGameTypes ? kGameNames[type] : ""; }

// ---- TKuoUserRecord ------------------------------------------------------------------------

TKuoUserRecord::TKuoUserRecord() { SetText(kUserName, 21, kNoName); }

std::string TKuoUserRecord::Text(size_t offset, size_t width) const {
  const char* p = reinterpret_cast<const char*>(bytes_.data() + offset);
  // The width bound matters because a text that fills its field has no zero byte; without it the
  // next field would be read too.
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return GbkToUtf8(std::string_view(p, n));
}

void TKuoUserRecord::SetText(size_t offset, size_t width, std::string_view utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  // The width counts GBK bytes, not characters: a 21-byte name field takes ten two-byte characters
  // and leaves one byte zero.
  const std::string_view cut = CutGbk(gbk, width);
  // Clearing the whole field first keeps the tail of a longer earlier text from showing behind a
  // shorter one.
  std::memset(bytes_.data() + offset, 0, width);
  std::memcpy(bytes_.data() + offset, cut.data(), cut.size());
}

int32_t TKuoUserRecord::Int(size_t offset) const { return DecodeInt32(bytes_.data() + offset); }
void TKuoUserRecord::SetInt(size_t offset, int32_t v) { EncodeFixed32(bytes_.data() + offset, static_cast<uint32_t>(v)); }
double TKuoUserRecord::Cash() const { return DecodeDouble(bytes_.data() + kCash); }
void TKuoUserRecord::SetCash(double v) { EncodeDouble(bytes_.data() + kCash, v); }

void TKuoUserRecord::ClearForLogin() {
  std::memset(bytes_.data() + kUserName, 0, 21);
  std::memset(bytes_.data() + kNickName, 0, 21);
  // Title, level and credit lie side by side at 63, 67 and 71, so 12 bytes clear all three and
  // stop just before the login value at 75.
  std::memset(bytes_.data() + kTitle, 0, 12);
}

bool ParseLoginUser(std::string_view text, TKuoUserRecord& rec) {
  std::vector<std::string_view> f;
  size_t start = 0;
  // Eleven separated fields; the twelfth is the rest of the text.
  while (f.size() < 11) {
    const size_t bar = text.find('|', start);
    // Too few separators end the parse before anything is written; a bad number further down
    // leaves the fields before it already changed.
    if (bar == std::string_view::npos) return false;
    f.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  const std::string_view cash = text.substr(start);
  rec.SetText(TKuoUserRecord::kUserName, 21, f[0]);
  rec.SetText(TKuoUserRecord::kNickName, 21, f[1]);
  const std::string sex = Utf8ToGbk(f[2]);
  // The field is a single byte, so only the first GBK byte is kept, and an empty text stores 0.
  rec.SetByte(TKuoUserRecord::kSex, sex.empty() ? 0 : static_cast<uint8_t>(sex[0]));
  const size_t counters[3] = {TKuoUserRecord::kGames, TKuoUserRecord::kTotal, TKuoUserRecord::kLastResult};
  for (int i = 0; i < 3; ++i) {
    int32_t v = 0;
    if (!ParseInt(f[3 + i], v)) return false;
    rec.SetInt(counters[i], v);
  }
  rec.SetText(TKuoUserRecord::kTitle, 4, f[6]);
  rec.SetText(TKuoUserRecord::kLevel, 4, f[7]);
  rec.SetText(TKuoUserRecord::kCredit, 4, f[8]);
  int32_t v = 0;
  if (!ParseInt(f[9], v)) return false;
  rec.SetInt(TKuoUserRecord::kSeatValue, v);
  if (!ParseInt(f[10], v)) return false;
  rec.SetInt(TKuoUserRecord::kLoginValue, v);
  double c = 0;
  if (!ParseFloat(cash, c)) return false;
  rec.SetCash(c);
  return true;
}

// ---- client lines -------------------------------------------------------------------------

bool CredentialAllowed(std::string_view text) {
  // The explicit length 5 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  return text.find_first_of(std::string_view("|\\\r\n\0", 5)) == std::string_view::npos;
}

std::string LoginLine(std::string_view user, std::string_view password, std::string_view version) {
  std::string line = "!";
  // The cut counts characters before the GBK conversion. The values are inserted unescaped, so a
  // separator inside one would shift the fields; CredentialAllowed tells whether a value is free
  // of them.
  line += FirstChars(user, kMaxUserNameChars);
  line += '|';
  line += password;
  line += '\\';
  line += version;
  return Utf8ToGbk(line) + "\r\n";
}

std::string KeepAliveLine() { return std::string(1, kKeepAliveByte) + "\r\n"; }
std::string LeaveLine(std::string_view user) { return Utf8ToGbk("$" + std::string(user)) + "\r\n"; }
std::string UserCountDatagram() { return "UserCount:"; }

// ---- server lines -------------------------------------------------------------------------

TServerLine ParseServerLine(std::string_view raw) {
  TServerLine out;
  raw = StripLineEnd(raw);
  // Without a type byte the line stays kNone; this also makes the substr(2) below valid for a
  // two-byte line.
  if (raw.size() < 2) return out;
  const unsigned char type = static_cast<unsigned char>(raw[1]);
  const std::string rest = GbkToUtf8(raw.substr(2));
  if (type == kLineSystemText) {
    out.kind = TLineKind::kSystemText;
    out.text = rest;
  } else if (type == kLineRoomList) {
    out.kind = TLineKind::kRoomList;
    out.text = rest;
  } else if (type == '5') {
    out.kind = TLineKind::kRefused;
    out.reason = raw.size() > 2 ? raw[2] : 0;
  } else if (type == 'A') {
    out.kind = TLineKind::kAccepted;
    const size_t open = rest.find('[');
    // With no "[" the whole rest is the user text, the state stays 0 and the new version empty.
    out.accepted.user_text = rest.substr(0, open);
    if (open != std::string::npos) {
      // The character after "[" is the state and the text up to "]" the version: "[12.5]" gives
      // state '1' and version "2.5". A missing "]" lets the version run to the end of the line.
      out.accepted.version_state = open + 1 < rest.size() ? rest[open + 1] : 0;
      const size_t close = rest.find(']', open);
      if (open + 2 <= rest.size()) {
        const size_t end = close == std::string::npos ? rest.size() : close;
        if (end > open + 2) out.accepted.new_version = rest.substr(open + 2, end - open - 2);
      }
    }
  } else {
    out.kind = TLineKind::kOther;
  }
  return out;
}

std::string RefusalText(char reason) {
  switch (reason) {
    case '1': return "连接失败,用户名或密码错误!";
    case '2': return "连接失败,服务器限制登录!";
    case '3': return "连接失败,用户已经登录!\r请稍后重新登录!";
    // Also covers reason 0, which ParseServerLine gives when the line has no third character.
    default: return "连接失败,请稍后重试,或者更换其它服务器!";
  }
}

// ---- the room table -------------------------------------------------------------------------

std::vector<TRoomAdded> TRoomTable::Apply(std::string_view body) {
  // Example: "{2:1.4[A\h|90]}" stores type 2, room 0 with name "A", host "h", port "90" and
  // version "1.4". The character after the type digit is skipped unread.
  std::vector<TRoomAdded> added;
  size_t pos = 0;
  while (true) {
    const size_t brace = body.find('{', pos);
    if (brace == std::string_view::npos) break;
    const size_t end = body.find('}', brace + 1);
    const std::string_view group =
        body.substr(brace + 1, end == std::string_view::npos ? std::string_view::npos : end - brace - 1);
    // An unclosed group runs to the end of the body, and this position then ends the loop.
    pos = end == std::string_view::npos ? body.size() : end + 1;
    if (group.empty() || group[0] < '0' || group[0] > '9') continue;
    const int type = group[0] - '0';
    const size_t first = group.find('[');
    const std::string version(group.size() > 2 ? group.substr(2, first == std::string_view::npos ? std::string_view::npos
                                                                                                   : (first > 2 ? first - 2 : 0))
                                               : std::string_view());
    // Digits 6 to 9 would index past the table, so this check must stay ahead of any access to
    // rooms_.
    if (type >= kGameTypes) continue;  // the tree has no node for it
    // Numbering restarts with each group, so a later group of the same type overwrites from room
    // 0. Slots beyond its last room keep their old entries until Clear.
    int room = 0;
    size_t at = first;
    while (at != std::string_view::npos && room < kRoomsPerGame) {
      const size_t close = group.find(']', at + 1);
      const std::string_view item =
          group.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
      const size_t slash = item.find('\\');
      // Searching from the backslash on lets a room name contain "|" without being taken for the
      // start of the port.
      const size_t bar = item.find('|', slash == std::string_view::npos ? 0 : slash);
      if (slash != std::string_view::npos) {
        TRoomEntry& e = rooms_[type][room];
        e.name = std::string(item.substr(0, slash));
        e.host = std::string(item.substr(slash + 1, bar == std::string_view::npos ? std::string_view::npos : bar - slash - 1));
        e.port = bar == std::string_view::npos ? std::string() : std::string(item.substr(bar + 1));
        e.version = version;
        e.used = true;
        added.push_back({type, room});
        // Counts only stored rooms, so an item without a backslash leaves no gap in the numbering.
        ++room;
      }
      at = close == std::string_view::npos ? std::string_view::npos : group.find('[', close + 1);
    }
  }
  return added;
}

// type must be 0 to 5, as it indexes the table directly.
int TRoomTable::Count(int type) const {
  int n = 0;
  for (const TRoomEntry& e : rooms_[type]) n += e.used ? 1 : 0;
  return n;
}

void TRoomTable::Clear() {
  for (auto& g : rooms_) {
    for (auto& e : g) e = TRoomEntry{};
  }
}

// ---- versions -------------------------------------------------------------------------------

std::string VersionStateText(char state, std::string_view client_version, std::string_view new_version,
                             std::string_view site) {
  const std::string own = "你的版本为:" + std::string(client_version);
  // State '1' offers a download but lets the user carry on, '2' makes it a condition, and '3'
  // sends the user to the named site instead of asking.
  switch (state) {
    case '1':
      return own + " 有新版本:" + std::string(new_version) + "\r不下载新版本弈趣仍可继续,是否下载?";
    case '2':
      return own + " 你需要下载新版本:" + std::string(new_version) + "\r才能继续,是否下载?";
    case '3':
      return own + "\r 你需要到" + std::string(site) + "下载新版本:" + std::string(new_version) + "\r弈趣才能继续!";
    default:
      return "";
  }
}

std::string PercentEncode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps the shift below from giving a negative index for bytes above 127; 0xE4
  // becomes "%E4".
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string PortalLoginUrl(std::string_view portal, std::string_view user, std::string_view password) {
  auto starts = [&](std::string_view p) {
    if (portal.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(portal[i])) != p[i]) return false;
    }
    return true;
  };
  const bool https = starts("https://");
  if (!https && !starts("http://")) return "";
  std::string base(portal);
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!https) return base + "/";
  // Encoding both values keeps an "&" or "=" in a password from being read as another parameter.
  return base + "/login_proc.asp?txtUserID=" + PercentEncode(user) + "&txtPassword=" + PercentEncode(password);
}

}  // namespace qa::cardroom
