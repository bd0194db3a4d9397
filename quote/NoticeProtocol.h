// The server's notice channel (frame 203, message 1704). A notice tells that
// new data of some kind is ready, that a stock's status changed, or what the
// state of a server computation is. The handler turns each into a window
// message, a stock update or a computation-state record, and keeps the kind
// of the last notice, which the result windows read while they handle the
// message.
//
// Body: the ten bytes of `RBodyHeader`; the low byte of the mode word is the
// notice kind (bit 7 is kept as the last kind but ignored when dispatching).
// Behind the header, by kind:
//   0          letter u8 @10, value i32 @11, silent flag u8 @15
//   1,3,4,5,6  value i32 @10, silent flag u8 @14
//   7          letter u8 @10, second value u16 @11, silent flag u8 @15
//   8          stock code i32 @10, three i32 @14, @18, @22
//   9          a text block (`RBodyHeaderEx` form): extension byte 0 the
//              computation kind, int32 @16 equal to 1, text "i1,i2,i3,i4,i5"
// Every field is read through the bounds-checked body reader; a field beyond
// the payload reads as 0.
//
// Threads: Deliver on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/RecordTypes.h"
#include "quote/StockProtocol.h"

namespace qa {

inline constexpr uint32_t kMsgDataNotice = 1704;

class TStockProtocol_SJTZ final : public TStockProtocol_JGTJ {
 public:
  static constexpr uint16_t kMinVersion = 1;
  explicit TStockProtocol_SJTZ(TStockProtocolOwner& owner);
  // Restores the saved computation states of kinds 'd' to 'h', 'j' and 's'
  // from the settings into the notice-filled computation-state cache. Runs
  // on the GUI thread before the first notice is handled (the handler set is
  // made before the settings store may be), or when the owner calls it.
  void RestoreSavedStates();
  void Deliver() override;
  // The kind byte of the last notice, bit 7 included.
  uint8_t LastKind() const { return last_kind_.load(std::memory_order_relaxed); }

  // The computation-state record of a kind-9 text; false when the text has
  // fewer than five items or the items fail the record's test.
  static bool ParseStateText(uint8_t kind, std::string_view text, RDataRecords_JSZT& out);

 private:
  void DeliverText();
  std::atomic<uint8_t> last_kind_{0};
  bool restored_ = false;
};

}  // namespace qa
