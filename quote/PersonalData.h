// The personal data a user keeps on the quote server and fetches on another
// computer: what each exchange kind holds, built from the program's state,
// and how received records are applied back to it.
//
//   kind 0  auto-show switches of the result windows (section "AutoShow")
//   kind 1  the my-stock list
//   kind 2  the user's own plates ("MyKS.dat")
//   kind 3  settings group "XTSZ"     kind 4  settings group "JSZB"
//
// The my-stock list and the main window's reactions belong to the main
// window: they are hooks here (SetPersonalDataHooks), registered where the
// list lives. Unregistered hooks mean an empty my-stock list, nothing saved
// and nothing redrawn. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/SyncRecords.h"

namespace qa {

class TConfigFile_XM;
class TConfigItem_ZDXS;
class TStock;
class TUserStockPlate;

inline constexpr int kSyncKindAutoShow = 0;
inline constexpr int kSyncKindMyStocks = 1;
inline constexpr int kSyncKindUserPlates = 2;
inline constexpr int kSyncKindSettingsA = 3;
inline constexpr int kSyncKindSettingsB = 4;
inline constexpr int kSyncKindCount = 5;
// The record size of a kind (11, 4, 34, 90, 90); 0 outside 0..4.
size_t SyncKindRecordSize(int kind);

struct TPersonalDataHooks {
  // The my-stock list in list order.
  std::function<std::vector<TStock*>()> my_stocks;
  // Replaces the my-stock list's content (it owns no stocks).
  std::function<void(const std::vector<TStock*>&)> set_my_stocks;
  // Writes "MyStock.dat" from the list (SaveMyStocks).
  std::function<bool()> save_my_stocks;
  // When the main window shows the my-stock list: its displayed list becomes
  // a copy of it and the list is redrawn (RefreshStockList).
  std::function<void()> refresh_stock_list;
  // Reloads the values the program keeps from the "XTSZ" sections
  // (ReloadSettingValues).
  std::function<void()> reload_setting_values;
  // The main window applies the settings again (ApplySettings).
  std::function<void()> apply_settings;
  // Refills the program's indicator-parameter block from the settings file
  // (LoadIndicatorParams) and hands it to the charts.
  std::function<void(TConfigFile_XM&)> load_indicator_params;
};
void SetPersonalDataHooks(TPersonalDataHooks hooks);
const TPersonalDataHooks& PersonalDataHooks();

// The stock is in the my-stock list.
bool IsMyStock(const TStock* stock);

// ---- kind 0 ----
// The auto-show names in record order: eleven fixed names, then the code of
// every signal type of the auto-show group (flags 17) in type order.
const std::vector<std::string>& AutoShowNames();
void ExportAutoShowFlags(const TConfigItem_ZDXS& section, std::vector<RDataRecords_GXHSJTB_ZDXS>& out);
// Nothing for an empty array; otherwise every name takes the flag of the
// first record of that name, or keeps its value (written back) when none.
void ImportAutoShowFlags(TConfigItem_ZDXS& section, std::span<const RDataRecords_GXHSJTB_ZDXS> records);

// ---- kind 1 ----
void ExportMyStockCodes(std::vector<RDataRecords_GXHSJTB_ZXG>& out);
// Nothing for an empty array; otherwise the list becomes the known stocks of
// the codes in array order (unknown codes are skipped), is saved and, when
// shown, redrawn.
void ImportMyStockCodes(std::span<const RDataRecords_GXHSJTB_ZXG> codes);

// ---- kind 2 ----
// One record per member code that reads as a non-zero integer of every plate
// of the tree (depth first) whose trimmed name is not empty.
void ExportUserPlates(const TUserStockPlate& plates, std::vector<RDataRecords_GXHSJTB_ZXBK>& out);
// Nothing for an empty array; otherwise the records (plate name, six-digit
// code) replace the plates' entries, which are saved. False when they could
// not be stored.
bool ImportUserPlates(TUserStockPlate& plates, std::span<const RDataRecords_GXHSJTB_ZXBK> records);

// ---- kinds 3 and 4 ----
void ExportSettingGroupA(TConfigFile_XM& file, TSyncRecords& out);
void ExportSettingGroupB(TConfigFile_XM& file, TSyncRecords& out);
// The group's sections import in order; then A reloads the kept values and
// B the indicator parameters, and the main window applies the settings.
void ImportSettingGroupA(TConfigFile_XM& file, const TSyncRecords& records);
void ImportSettingGroupB(TConfigFile_XM& file, const TSyncRecords& records);

// ---- the whole kind, as the exchange moves it ----
// The records of a kind from the program's state, encoded back to back;
// empty outside 0..4 and for an empty kind.
std::string ExportSyncKind(TConfigFile_XM& file, int kind);
// Applies `count` records lying `stride` bytes apart (each read from its
// first bytes; a stride below the kind's size applies an empty array).
// Ignores a kind outside 0..4.
void ApplySyncKind(TConfigFile_XM& file, int kind, std::span<const uint8_t> bytes, size_t count,
                   size_t stride);

}  // namespace qa
