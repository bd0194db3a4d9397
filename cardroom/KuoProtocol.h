// The login server's line protocol of the card room, and the records it
// fills: the player's own 132-byte user record and the room table.
//
// Lines are GBK text ended by CR LF (the client reads up to LF). The first
// character of a server line is not examined; the second gives its type.
// The type bytes 0x82 and 0x83 are tested on the raw bytes: they are no
// characters of their own in GBK and would be lost by a conversion first.
// The rest of a line is converted to UTF-8 before it is taken apart, so
// that a trail byte of a Chinese name ("\", "|", "[" ...) never splits a
// field.
//
// Pure functions and value types; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qa::cardroom {

inline constexpr int kLoginPort = 1979;
inline constexpr int kUserCountPort = 1978;
inline constexpr int kLinePollMs = 150;
inline constexpr int kLineReadWaitMs = 5;
inline constexpr int kKeepAliveMs = 35000;
inline constexpr char kKeepAliveByte = 0x14;
inline constexpr unsigned char kLineSystemText = 0x82;
inline constexpr unsigned char kLineRoomList = 0x83;
// The user name the login line carries is at most this many characters.
inline constexpr size_t kMaxUserNameChars = 21;
inline constexpr const char* kGuestUser = "GUEST";
inline constexpr const char* kNoName = "NoName";

// Game types of the room list and their games.
inline constexpr int kGameTypes = 6;
inline constexpr int kRoomsPerGame = 10;
const char* GameName(int type);  // "" outside 0-5

// ---- the player's own record ------------------------------------------------------------

// The 132-byte user record (the room protocol's layout): texts are GBK,
// zero-ended inside their fields; integers little-endian.
class TKuoUserRecord {
 public:
  static constexpr size_t kSize = 4 + 21 + 21 + 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 8 + 8 + 4 + 4 + 16 + 4 + 4 + 5;
  static_assert(kSize == 132);
  static constexpr size_t kUserName = 4, kNickName = 25, kSex = 46, kSeatValue = 47, kGames = 51,
                          kTotal = 55, kLastResult = 59, kTitle = 63, kLevel = 67, kCredit = 71,
                          kLoginValue = 75, kCash = 79, kScore = 95, kWealth = 99, kTable = 119,
                          kSeat = 123, kState = 127;

  TKuoUserRecord();
  const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }
  // UTF-8 text of a text field up to its first zero byte.
  std::string Text(size_t offset, size_t width) const;
  // Stores the text in GBK, cut on a character boundary to the width
  // (leaving no room for the zero byte when it fills the field, as a
  // fixed field of the server does); the rest is zeroed.
  void SetText(size_t offset, size_t width, std::string_view utf8);
  uint8_t Byte(size_t offset) const { return bytes_[offset]; }
  void SetByte(size_t offset, uint8_t v) { bytes_[offset] = v; }
  int32_t Int(size_t offset) const;
  void SetInt(size_t offset, int32_t v);
  double Cash() const;
  void SetCash(double v);

  std::string UserName() const { return Text(kUserName, 21); }
  std::string NickName() const { return Text(kNickName, 21); }
  // Zeroes the user name, nickname and the three 4-byte texts (before a login).
  void ClearForLogin();

 private:
  std::array<uint8_t, kSize> bytes_{};
};

// Fills the record from the login answer's user text ("|"-separated, see
// the definition). False (the record keeps what was written up to the bad
// field) when a number does not parse or fields are missing.
[[nodiscard]] bool ParseLoginUser(std::string_view utf8, TKuoUserRecord& rec);

// ---- client lines ---------------------------------------------------------------------

// A user name or password the login line cannot carry: "|", "\", CR, LF or NUL.
bool CredentialAllowed(std::string_view text);
// "!" + user + "|" + password + "\" + version, GBK, with CR LF. The user
// name is cut to 21 characters.
std::string LoginLine(std::string_view user, std::string_view password, std::string_view version);
std::string KeepAliveLine();                      // the byte 0x14, CR LF
std::string LeaveLine(std::string_view user);     // "$" + user, CR LF
std::string UserCountDatagram();                  // "UserCount:"

// ---- server lines -------------------------------------------------------------------------

enum class TLineKind { kNone, kRefused, kAccepted, kSystemText, kRoomList, kOther };

struct TLoginAnswer {
  std::string user_text;  // the user record text (UTF-8)
  char version_state = 0;  // '0'...'3', or another character
  std::string new_version;
};

struct TServerLine {
  TLineKind kind = TLineKind::kNone;
  char reason = 0;           // refused: the third character
  TLoginAnswer accepted;     // accepted
  std::string text;          // system text (UTF-8); room list: the body (UTF-8)
};

// Takes one line apart (the CR LF, or LF, may still be there).
TServerLine ParseServerLine(std::string_view raw);

// The refusal's box text for the reason character.
std::string RefusalText(char reason);

// ---- the room table -----------------------------------------------------------------------

struct TRoomEntry {
  std::string name, port, host, version;
  bool used = false;
};

struct TRoomAdded {
  int game_type = 0;
  int room = 0;
};

// 6 game types × 10 rooms.
class TRoomTable {
 public:
  const TRoomEntry& At(int type, int room) const { return rooms_[type][room]; }
  // Stores the groups of a room-list body; game types outside 0-5, rooms
  // past the tenth of a group and rooms without "\" are ignored. Returns
  // the rooms stored, in order.
  std::vector<TRoomAdded> Apply(std::string_view body);
  int Count(int type) const;
  void Clear();

 private:
  std::array<std::array<TRoomEntry, kRoomsPerGame>, kGameTypes> rooms_{};
};

// ---- versions -------------------------------------------------------------------------------

// The question (or note) of an accepted login's version state; "" for "0"
// and unknown states. site: the game site named by state "3".
std::string VersionStateText(char state, std::string_view client_version, std::string_view new_version,
                             std::string_view site);

// The portal's login address: "<portal>/login_proc.asp?txtUserID=..&txtPassword=.."
// with each value percent-encoded. The password goes only to an https
// portal: for any other scheme the plain portal address is returned. ""
// when the portal is not http(s).
std::string PortalLoginUrl(std::string_view portal, std::string_view user, std::string_view password);
std::string PercentEncode(std::string_view value);

}  // namespace qa::cardroom
