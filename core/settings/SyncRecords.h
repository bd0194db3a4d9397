// Settings-exchange records (`RDataRecords_GXHSJTB_XMCS`, core/StockType.h):
// one settings key and its value as three zero-filled 30-byte GBK texts, sent
// to and received from the quote server when personal settings are
// synchronised. This unit builds and reads them.
//
// Values travel as text: a boolean as "1"/"0"; an integer (colours too) as
// "$" and at least two upper-case hex digits, a negative number as its 32-bit
// two's complement ("$FF", "$05", "$FFFFFFFF"); a float in its shortest
// decimal form; a text unchanged (cut at 30 GBK bytes on a character
// boundary). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockType.h"

namespace qa {

using TSyncRecords = std::vector<RDataRecords_GXHSJTB_XMCS>;

// Fills the three fields (UTF-8 in, GBK zero-filled out).
RDataRecords_GXHSJTB_XMCS MakeSyncRecord(std::string_view section, std::string_view key,
                                         std::string_view value);
// Section and key: text up to the first zero byte, blanks trimmed.
std::string SyncRecordSection(const RDataRecords_GXHSJTB_XMCS& r);
std::string SyncRecordKey(const RDataRecords_GXHSJTB_XMCS& r);
// Value: text up to the first zero byte, not trimmed.
std::string SyncRecordValue(const RDataRecords_GXHSJTB_XMCS& r);

// Wire form of a whole array (records back to back) and its reverse. A body
// whose length is no multiple of 90 bytes gives its whole records and false.
std::string EncodeSyncRecords(const TSyncRecords& records);
[[nodiscard]] bool DecodeSyncRecords(std::string_view bytes, TSyncRecords& out);

// The value text of an integer: "$FF", "$05", "$FFFFFFFF".
std::string SyncIntText(int32_t v);

// Record builders: append one record.
void AddSyncBoolSetting(TSyncRecords& records, std::string_view section, std::string_view key, bool v);
void AddSyncIntSetting(TSyncRecords& records, std::string_view section, std::string_view key, int32_t v);
void AddSyncFloatSetting(TSyncRecords& records, std::string_view section, std::string_view key, double v);
void AddSyncStringSetting(TSyncRecords& records, std::string_view section, std::string_view key,
                          std::string_view v);

// Look-ups: the first record whose section and key equal the given ones
// exactly (case counts; a name longer than a field matches the record made
// from it); def when there is none. A boolean is true only for "1"; an
// integer that is not a number reads as 0; a float that is not a number
// reads as def.
bool ReadSyncBoolSetting(const TSyncRecords& records, std::string_view section, std::string_view key,
                         bool def);
int32_t ReadSyncIntSetting(const TSyncRecords& records, std::string_view section, std::string_view key,
                           int32_t def);
double ReadSyncFloatSetting(const TSyncRecords& records, std::string_view section,
                            std::string_view key, double def);
std::string ReadSyncStringSetting(const TSyncRecords& records, std::string_view section,
                                  std::string_view key, std::string_view def);

}  // namespace qa
