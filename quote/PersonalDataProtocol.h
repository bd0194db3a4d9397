// Personal-data synchronisation with the quote server (frame 210, message
// 1712): uploads the records of one kind (quote/PersonalData.h) and asks for
// them again.
//
// Upload body:   header (version 1, mode 2, count n, record size s,
//                extension 1) | kind u8 | n x s record bytes
// Request body:  header (version 1, mode 1, count 0, size 0, extension 2)
//                | kind u8 | 0 u8
// Answer body:   header (mode 1) | kind u8 ... | count x size record bytes,
//                each record read from its first bytes.
//
// Deliver (version at least 1): an answer (mode 1) with records applies them
// to the program's settings through ApplySyncKind (a record size below the
// kind's own applies an empty array; a kind above 4 is not read); then every
// body, also one without records or the server's answer to an upload, posts
// 1712 to the requester window with wParam the mode and lParam the kind.
//
// Threads: as every handler (quote/StockProtocol.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/settings/SyncRecords.h"
#include "quote/StockProtocol.h"

namespace qa {

class TConfigFile_XM;

class TStockProtocol_GXHSJTB final : public TStockProtocol_JX {
 public:
  static constexpr uint8_t kFrame = 210;
  static constexpr int32_t kCode = 1712;
  static constexpr uint16_t kMinVersion = 1;
  // The most records one upload carries (the header's count is 16 bits).
  static constexpr size_t kMaxUploadRecords = 0xFFFF;

  explicit TStockProtocol_GXHSJTB(TStockProtocolOwner& owner);

  // Asks for the kind's records.
  void Request(HWND window, uint8_t kind);
  // Sends `records` (count records of record_size bytes back to back) when
  // both are above 0; false when nothing was sent.
  bool Upload(HWND window, uint8_t kind, size_t record_size, size_t count, std::string_view records);
  bool UploadZDXS(HWND window, std::span<const RDataRecords_GXHSJTB_ZDXS> records);
  bool UploadZXG(HWND window, std::span<const RDataRecords_GXHSJTB_ZXG> codes);
  bool UploadZXBK(HWND window, std::span<const RDataRecords_GXHSJTB_ZXBK> records);
  // kind 3 or 4 (any other kind sends nothing).
  bool UploadSettings(HWND window, uint8_t kind, const TSyncRecords& records);

  void Deliver() override;

  // The settings file received records apply to; the program's main settings
  // file ("QaStock.ini") when none is set. Tests and tools only.
  void SetSettingsFile(TConfigFile_XM* file) { settings_ = file; }

 private:
  TConfigFile_XM* settings_ = nullptr;
};

}  // namespace qa
