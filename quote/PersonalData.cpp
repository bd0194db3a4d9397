/*
 * Converts user data between the program's stores and the flat record arrays used for syncing.
 * ExportSyncKind picks an exporter by kind and encodes its records into bytes; ApplySyncKind
 * decodes bytes and hands the records to the matching importer. Switches and settings groups live
 * in the config file and plates in the plate manager, while the list of my stocks is reached only
 * through hooks. Those hooks have to be set beforehand through SetPersonalDataHooks, and a step
 * whose hook is empty is skipped.
 */
#include "quote/PersonalData.h"

#include <utility>

#include "core/ListBase.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SettingsGroups.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

TPersonalDataHooks& Hooks() {
  // Created at the first call, so hooks can be set or queried during static initialisation,
  // whatever the order of the source files.
  static TPersonalDataHooks hooks;
  return hooks;
}

// The eleven fixed auto-show names with their switches. "QSSS" is the
// section's "QSGTJ" switch.
struct FixedSwitch {
  const char* name;
  bool (TConfigItem_ZDXS::*get)() const;
  void (TConfigItem_ZDXS::*set)(bool);
};
// The position in this table is the switch index shared by AutoShowNames, GetSwitch and SetSwitch.
// The name is what an import matches, so renaming an entry makes records with the old name go
// unrecognised.
const FixedSwitch kFixedSwitches[] = {
    {"FXTS", &TConfigItem_ZDXS::GetFXTS, &TConfigItem_ZDXS::SetFXTS},
    {"JHTS", &TConfigItem_ZDXS::GetJHTS, &TConfigItem_ZDXS::SetJHTS},
    {"KPL", &TConfigItem_ZDXS::GetKPL, &TConfigItem_ZDXS::SetKPL},
    {"LHYC", &TConfigItem_ZDXS::GetLHYC, &TConfigItem_ZDXS::SetLHYC},
    {"SSXH", &TConfigItem_ZDXS::GetSSXH, &TConfigItem_ZDXS::SetSSXH},
    {"XYJG", &TConfigItem_ZDXS::GetXYJG, &TConfigItem_ZDXS::SetXYJG},
    {"PZYG", &TConfigItem_ZDXS::GetPZYG, &TConfigItem_ZDXS::SetPZYG},
    {"QSSS", &TConfigItem_ZDXS::GetQSGTJ, &TConfigItem_ZDXS::SetQSGTJ},
    {"S2", &TConfigItem_ZDXS::GetS2, &TConfigItem_ZDXS::SetS2},
    {"YSS", &TConfigItem_ZDXS::GetYSS, &TConfigItem_ZDXS::SetYSS},
    {"SZXM", &TConfigItem_ZDXS::GetSZXM, &TConfigItem_ZDXS::SetSZXM},
};
constexpr size_t kFixedCount = std::size(kFixedSwitches);

// The signal types behind the names after the fixed ones, in name order.
const std::vector<int>& AutoShowSignalTypes() {
  static const std::vector<int> types = [] {
    SignalTypeSet set;
    GetSignalTypeSet(17, set);
    std::vector<int> out;
    // Ascending type order fixes the indexes behind the fixed names. AutoShowNames walks the same
    // vector, which keeps name and switch in step.
    for (int t = 0; t < kSignalTypeCount; ++t) {
      if (set.Contains(t)) out.push_back(t);
    }
    return out;
  }();
  return types;
}

// Indexes 0 to 10 are the fixed switches, and index 11 is the first signal type. There is no range
// check: the index must be below the size of AutoShowNames.
bool GetSwitch(const TConfigItem_ZDXS& section, size_t index) {
  if (index < kFixedCount) {
    const FixedSwitch& f = kFixedSwitches[index];
    return (section.*f.get)();
  }
  return section.GetOfSignal(AutoShowSignalTypes()[index - kFixedCount]);
}
void SetSwitch(TConfigItem_ZDXS& section, size_t index, bool on) {
  if (index < kFixedCount) {
    const FixedSwitch& f = kFixedSwitches[index];
    (section.*f.set)(on);
  } else {
    section.SetOfSignal(AutoShowSignalTypes()[index - kFixedCount], on);
  }
}

// Flattens the tree depth first, a node before its children. A record holds only the node's own
// name, not its parents, so the nesting is not carried over: ImportUserPlates puts that name at
// level 0.
void CollectPlateRecords(const TCustomItemNode& node, std::vector<RDataRecords_GXHSJTB_ZXBK>& out) {
  const std::string_view name = Trim(node.Name());
  // A node without a name or codes adds no records itself, but its children are still walked.
  if (!name.empty() && node.Strings() != nullptr) {
    for (const std::string& code_text : *node.Strings()) {
      const int32_t code = conv::StrToIntDef(code_text, 0);
      // Text that is no number parses to 0 and is left out.
      if (code != 0) out.push_back(MakeUserPlateRecord(code, name));
    }
  }
  if (const TCustomItemNodeList* children = node.ChildrenIfAny()) {
    for (int i = 0; i < children->Count(); ++i) CollectPlateRecords(*children->GetNode(i), out);
  }
}

// The decoder's result is dropped. Callers pass an empty vector, and if it stays empty the switch,
// stock and plate importers change nothing.
template <class R>
void Decode(std::span<const uint8_t> bytes, size_t count, size_t stride, std::vector<R>& out) {
  (void)DecodeSyncArray(bytes, count, stride, out);
}

}  // namespace

size_t SyncKindRecordSize(int kind) {
  switch (kind) {
    case kSyncKindAutoShow: return RDataRecords_GXHSJTB_ZDXS::kSize;
    case kSyncKindMyStocks: return RDataRecords_GXHSJTB_ZXG::kSize;
    case kSyncKindUserPlates: return RDataRecords_GXHSJTB_ZXBK::kSize;
    case kSyncKindSettingsA:
    case kSyncKindSettingsB: return RDataRecords_GXHSJTB_XMCS::kSize;
    // 0 marks a kind without a record layout; callers must not divide by it unchecked.
    default: return 0;
  }
}

// Replaces the whole set. To add one hook, start from a copy of PersonalDataHooks(), or the hooks
// set by others are lost.
void SetPersonalDataHooks(TPersonalDataHooks hooks) { Hooks() = std::move(hooks); }
const TPersonalDataHooks& PersonalDataHooks() { return Hooks(); }

bool IsMyStock(const TStock* stock) {
  if (stock == nullptr || !Hooks().my_stocks) return false;
  for (const TStock* s : Hooks().my_stocks()) {
    // Compares addresses, so only the very object in the list matches, not another one with the
    // same code.
    if (s == stock) return true;
  }
  return false;
}

const std::vector<std::string>& AutoShowNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const FixedSwitch& f : kFixedSwitches) out.emplace_back(f.name);
    for (int type : AutoShowSignalTypes()) out.emplace_back(SignalTypeCode(type));
    return out;
  }();
  return names;
}

void ExportAutoShowFlags(const TConfigItem_ZDXS& section, std::vector<RDataRecords_GXHSJTB_ZDXS>& out) {
  out.clear();
  const std::vector<std::string>& names = AutoShowNames();
  out.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) out.push_back(MakeAutoShowRecord(names[i], GetSwitch(section, i)));
}

void ImportAutoShowFlags(TConfigItem_ZDXS& section, std::span<const RDataRecords_GXHSJTB_ZDXS> records) {
  if (records.empty()) return;
  std::vector<std::string> record_names;
  record_names.reserve(records.size());
  for (const auto& r : records) record_names.push_back(AutoShowRecordName(r));
  const std::vector<std::string>& names = AutoShowNames();
  for (size_t i = 0; i < names.size(); ++i) {
    // Starting from the current value leaves a switch alone when no record names it, so a shorter
    // list from another sender resets nothing.
    bool on = GetSwitch(section, i);
    for (size_t k = 0; k < records.size(); ++k) {
      if (record_names[k] == names[i]) {
        on = records[k].flag != 0;
        // The first record of a name wins: "KPL" with flag 1 and then "KPL" with flag 0 turns the
        // switch on. Names that match no switch are ignored.
        break;
      }
    }
    SetSwitch(section, i, on);
  }
}

void ExportMyStockCodes(std::vector<RDataRecords_GXHSJTB_ZXG>& out) {
  out.clear();
  if (!Hooks().my_stocks) return;
  for (const TStock* s : Hooks().my_stocks()) {
    if (s != nullptr) out.push_back({s->Code()});
  }
}

void ImportMyStockCodes(std::span<const RDataRecords_GXHSJTB_ZXG> codes) {
  // An empty array means nothing to import, not an order to clear the list. An array of unknown
  // codes only, however, does pass an empty list to set_my_stocks.
  if (codes.empty()) return;
  std::vector<TStock*> stocks;
  stocks.reserve(codes.size());
  const TStockManager& manager = GetStockManager();
  for (const auto& c : codes) {
    if (TStock* s = manager.FindStockByIntCode(c.code)) stocks.push_back(s);
  }
  const TPersonalDataHooks& h = Hooks();
  // The new list is set before it is saved and shown; in another order the old one would be stored
  // or drawn.
  if (h.set_my_stocks) h.set_my_stocks(stocks);
  if (h.save_my_stocks) (void)h.save_my_stocks();
  if (h.refresh_stock_list) h.refresh_stock_list();
}

void ExportUserPlates(const TUserStockPlate& plates, std::vector<RDataRecords_GXHSJTB_ZXBK>& out) {
  out.clear();
  CollectPlateRecords(plates.Root(), out);
}

bool ImportUserPlates(TUserStockPlate& plates, std::span<const RDataRecords_GXHSJTB_ZXBK> records) {
  // Nothing to import counts as success and leaves the plates as they are.
  if (records.empty()) return true;
  TStockKindInfos entries;
  entries.reserve(records.size());
  // Makes one entry per record, so a plate with three codes becomes three entries with the same
  // level name.
  for (const auto& r : records) {
    TStockKindInfo e;
    e.levels[0] = UserPlateRecordName(r);
    e.code = FormatCode6(r.code);
    entries.push_back(std::move(e));
  }
  return plates.Assign(entries);
}

void ExportSettingGroupA(TConfigFile_XM& file, TSyncRecords& out) {
  (void)ExportSettingsGroup(file, kSyncGroupXTSZ, out);
}
void ExportSettingGroupB(TConfigFile_XM& file, TSyncRecords& out) {
  (void)ExportSettingsGroup(file, kSyncGroupJSZB, out);
}

void ImportSettingGroupA(TConfigFile_XM& file, const TSyncRecords& records) {
  (void)ImportSettingsGroup(file, kSyncGroupXTSZ, records);
  const TPersonalDataHooks& h = Hooks();
  // Runs once the file has taken the imported values, and apply_settings comes last so that it
  // works from the reloaded ones.
  if (h.reload_setting_values) h.reload_setting_values();
  if (h.apply_settings) h.apply_settings();
}

void ImportSettingGroupB(TConfigFile_XM& file, const TSyncRecords& records) {
  (void)ImportSettingsGroup(file, kSyncGroupJSZB, records);
  const TPersonalDataHooks& h = Hooks();
  // Receives the file itself, so the import above has to come first.
  if (h.load_indicator_params) h.load_indicator_params(file);
  if (h.apply_settings) h.apply_settings();
}

std::string ExportSyncKind(TConfigFile_XM& file, int kind) {
  switch (kind) {
    case kSyncKindAutoShow: {
      std::vector<RDataRecords_GXHSJTB_ZDXS> r;
      ExportAutoShowFlags(file.GetZDXS(), r);
      return EncodeSyncArray<RDataRecords_GXHSJTB_ZDXS>(r);
    }
    case kSyncKindMyStocks: {
      std::vector<RDataRecords_GXHSJTB_ZXG> r;
      ExportMyStockCodes(r);
      return EncodeSyncArray<RDataRecords_GXHSJTB_ZXG>(r);
    }
    case kSyncKindUserPlates: {
      std::vector<RDataRecords_GXHSJTB_ZXBK> r;
      ExportUserPlates(GetStockPlateManager().UserPlates(), r);
      return EncodeSyncArray<RDataRecords_GXHSJTB_ZXBK>(r);
    }
    case kSyncKindSettingsA:
    case kSyncKindSettingsB: {
      TSyncRecords r;
      if (kind == kSyncKindSettingsA) ExportSettingGroupA(file, r);
      else ExportSettingGroupB(file, r);
      // Settings records have an encoder of their own, while ApplySyncKind decodes them through
      // the same helper as the other kinds.
      return EncodeSyncRecords(r);
    }
    // An unknown kind gives an empty string, and ApplySyncKind likewise ignores it.
    default: return {};
  }
}

void ApplySyncKind(TConfigFile_XM& file, int kind, std::span<const uint8_t> bytes, size_t count,
                   size_t stride) {
  switch (kind) {
    case kSyncKindAutoShow: {
      std::vector<RDataRecords_GXHSJTB_ZDXS> r;
      Decode(bytes, count, stride, r);
      ImportAutoShowFlags(file.GetZDXS(), r);
      break;
    }
    case kSyncKindMyStocks: {
      std::vector<RDataRecords_GXHSJTB_ZXG> r;
      Decode(bytes, count, stride, r);
      ImportMyStockCodes(r);
      break;
    }
    case kSyncKindUserPlates: {
      std::vector<RDataRecords_GXHSJTB_ZXBK> r;
      Decode(bytes, count, stride, r);
      (void)ImportUserPlates(GetStockPlateManager().UserPlates(), r);
      break;
    }
    case kSyncKindSettingsA:
    case kSyncKindSettingsB: {
      TSyncRecords r;
      Decode(bytes, count, stride, r);
      if (kind == kSyncKindSettingsA) ImportSettingGroupA(file, r);
      else ImportSettingGroupB(file, r);
      break;
    }
    default: break;
  }
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The initialiser exists for its side effect of registering the slots at program start. Each
// lambda looks at Hooks() when it is called, so it reports whether the hook is set at that moment,
// not at registration. A new member of TPersonalDataHooks needs its own line here to be reported.
[[maybe_unused]] const bool kHookSlotsOfPersonalData = RegisterHookSlots({
    {"PersonalDataHooks.my_stocks", THookOwner::kStartUp, +[] { return static_cast<bool>(Hooks().my_stocks); }, ""},
    {"PersonalDataHooks.set_my_stocks", THookOwner::kStartUp, +[] { return static_cast<bool>(Hooks().set_my_stocks); }, ""},
    {"PersonalDataHooks.save_my_stocks", THookOwner::kStartUp, +[] { return static_cast<bool>(Hooks().save_my_stocks); }, ""},
    {"PersonalDataHooks.reload_setting_values", THookOwner::kStartUp, +[] { return static_cast<bool>(Hooks().reload_setting_values); }, ""},
    {"PersonalDataHooks.load_indicator_params", THookOwner::kStartUp, +[] { return static_cast<bool>(Hooks().load_indicator_params); }, ""},
    {"PersonalDataHooks.refresh_stock_list", THookOwner::kMainWindow, +[] { return static_cast<bool>(Hooks().refresh_stock_list); }, ""},
    {"PersonalDataHooks.apply_settings", THookOwner::kMainWindow, +[] { return static_cast<bool>(Hooks().apply_settings); }, ""},
});
}  // namespace
}  // namespace qa
