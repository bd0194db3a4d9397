// The login exchange with the quote server: the login (frame 52), the
// automatic login (frame 5, the same body with zeros for the newest day) and
// the server's "login finished" notice (frame 198).
//
// Login body, 106 bytes, little-endian, zero where nothing is set:
//   0 u8 20 | 1 user id, 20 bytes GBK, blank-padded, no terminator
//   21 u8 20 | 22 password, 20 bytes GBK, blank-padded, no terminator
//   42 u8 x4 program version (major, minor, release, build)
//   46 i32 newest local day date | 50 i32 volume low half | 54 i32 volume high half
//   58 u8 the data-update choice | 59 i32 the stock-code list date
//   63 u16 7 | 65 6 zero bytes | 71 u16 33 | 73 30 zero bytes | 103 3 zero bytes
// A text longer than its field is cut to 20 bytes on a character boundary,
// so it never spills into the next field.
//
// The answers to frames 52 and 5 start with an int32 result (0: success); they
// are delivered on the service thread and only post message 1127.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quote/StockProtocol.h"

namespace qa {

inline constexpr size_t kLoginTextFieldSize = 20;
// user id length and field, password length and field, version, newest date,
// volume halves, update choice, list date, 7, zeros, 33, zeros, zeros
inline constexpr size_t kLoginBodySize = 1 + kLoginTextFieldSize + 1 + kLoginTextFieldSize + 4 + 4 +
                                         4 + 4 + 1 + 4 + 2 + 6 + 2 + 30 + 3;
static_assert(kLoginBodySize == 106);

// The values of one login body. Texts are UTF-8 (sent as GBK).
struct TLoginFields {
  std::string_view user_id;
  std::string_view password;
  uint8_t version[4] = {0, 0, 0, 0};  // major, minor, release, build
  int32_t newest_date = 0;            // yyyymmdd of the newest local index day
  int32_t volume_low = 0;             // low 32 bits of that day's volume
  int32_t volume_high = 0;            // high 32 bits
  uint8_t update_choice = 1;          // the data-update choice
  int32_t code_list_date = 0;         // yyyymmdd of the last stock-code list download
};

// The 106 bytes of the login body.
std::string EncodeLoginBody(const TLoginFields& fields);

// The login: frame 52, command 1529; its answer posts 1127 to ReplyWindow().
class TStockProtocol_DL : public TStockProtocol_JX {
 public:
  explicit TStockProtocol_DL(TStockProtocolOwner& owner);

  // Empties the owner's command queue, then queues the login body built from
  // the arguments, the program version and the settings ("GPSJXZ",
  // "GPDMXZRQ" of the main settings file). GUI thread (reads the settings).
  void Login(HWND window, std::string_view user_id, std::string_view password, int32_t newest_date,
             int32_t volume_low, int32_t volume_high);
  // Empties the queue, then queues the body of the given fields.
  void SendLogin(HWND window, const TLoginFields& fields);

  // Posts 1127 to ReplyWindow() (when above 0): wParam the result, lParam its
  // low byte. A body shorter than the result is dropped.
  void Deliver() override;

 protected:
  TStockProtocol_DL(TStockProtocolOwner& owner, const char* class_name, uint8_t frame, int32_t code);
};

// The automatic login: frame 5, command 1654; called with 0, 0, 0 for the
// newest day.
class TStockProtocol_ZDDL : public TStockProtocol_DL {
 public:
  explicit TStockProtocol_ZDDL(TStockProtocolOwner& owner);
};

// The server's notice that the login has finished: frame 198; any frame 198
// posts 1698 (0, 0) to the default window. It sends nothing.
class TStockProtocol_DLWC : public TStockProtocol {
 public:
  static constexpr int32_t kCode = 1698;
  explicit TStockProtocol_DLWC(TStockProtocolOwner& owner);
  void Deliver() override;
};

}  // namespace qa
