/*
 * Moves one kind of personal data between the program and the quote server. The typed upload
 * methods encode their records and pass them to Upload, which puts the header and the kind byte in
 * front and sends. Request sends the kind with no records. Deliver takes what comes back, hands
 * the records to ApplySyncKind and then posts to the requester window, so the settings are already
 * applied when the message is queued.
 */
#include "quote/PersonalDataProtocol.h"

#include <string>

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "quote/BodyReader.h"
#include "quote/GlobalAccessors.h"
#include "quote/PersonalData.h"

namespace qa {

TStockProtocol_GXHSJTB::TStockProtocol_GXHSJTB(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_GXHSJTB", kFrame, kCode) {}

void TStockProtocol_GXHSJTB::Request(HWND window, uint8_t kind) {
  std::string body;
  body.reserve(RBodyHeader::kSize + 2);
  RBodyHeader{kMinVersion, kBodyModeAnswer, 0, 0, 2}.EncodeTo(body);
  body.push_back(static_cast<char>(kind));
  body.push_back('\0');
  (void)SendRequest(window, body);
}

bool TStockProtocol_GXHSJTB::Upload(HWND window, uint8_t kind, size_t record_size, size_t count,
                                    std::string_view records) {
  // Three records of 34 bytes need at least 102 bytes here; a longer buffer passes and its surplus
  // is cut off below.
  if (count == 0 || record_size == 0 || record_size > 0xFFFF || records.size() < count * record_size) return false;
  if (count > kMaxUploadRecords) {
    WriteLog("个性化数据上传:记录数" + std::to_string(count) + "超过" + std::to_string(kMaxUploadRecords) +
             ",只上传前" + std::to_string(kMaxUploadRecords) + "条");
    // The cut must come before the header is built, because the count is narrowed to 16 bits
    // there: 65536 would be sent as 0.
    count = kMaxUploadRecords;
  }
  std::string body;
  body.reserve(RBodyHeader::kSize + 1 + count * record_size);
  RBodyHeader{kMinVersion, kBodyModeUpload, static_cast<uint16_t>(count), static_cast<uint16_t>(record_size), 1}
      .EncodeTo(body);
  body.push_back(static_cast<char>(kind));
  body.append(records.substr(0, count * record_size));
  return SendRequest(window, body);
}

bool TStockProtocol_GXHSJTB::UploadZDXS(HWND window, std::span<const RDataRecords_GXHSJTB_ZDXS> records) {
  return Upload(window, kSyncKindAutoShow, RDataRecords_GXHSJTB_ZDXS::kSize, records.size(),
                EncodeSyncArray(records));
}
bool TStockProtocol_GXHSJTB::UploadZXG(HWND window, std::span<const RDataRecords_GXHSJTB_ZXG> codes) {
  return Upload(window, kSyncKindMyStocks, RDataRecords_GXHSJTB_ZXG::kSize, codes.size(), EncodeSyncArray(codes));
}
bool TStockProtocol_GXHSJTB::UploadZXBK(HWND window, std::span<const RDataRecords_GXHSJTB_ZXBK> records) {
  return Upload(window, kSyncKindUserPlates, RDataRecords_GXHSJTB_ZXBK::kSize, records.size(),
                EncodeSyncArray(records));
}
bool TStockProtocol_GXHSJTB::UploadSettings(HWND window, uint8_t kind, const TSyncRecords& records) {
  // Both settings kinds share one record layout, so the size sent is right for these two alone.
  if (kind != kSyncKindSettingsA && kind != kSyncKindSettingsB) return false;
  return Upload(window, kind, RDataRecords_GXHSJTB_XMCS::kSize, records.size(), EncodeSyncRecords(records));
}

void TStockProtocol_GXHSJTB::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body) || body.header.Version < kMinVersion) return;
  const uint16_t mode = body.header.Mode;
  // Without an extension the kind is -1: nothing is applied, but the window is still told.
  const int kind = body.extension.empty() ? -1 : body.extension[0];
  if (mode == kBodyModeAnswer && body.header.Count != 0 && kind >= 0 && kind < kSyncKindCount) {
    TConfigFile_XM& file = settings_ != nullptr ? *settings_ : static_cast<TConfigFile_XM&>(GetSysConfig());
    ApplySyncKind(file, kind, body.records.bytes(), body.records.count(), body.records.stride());
  }
  Post(RequesterWindow(), kCode, mode, kind);
}

}  // namespace qa
