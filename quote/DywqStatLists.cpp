#include "quote/DywqStatLists.h"

#include <algorithm>

#include "core/Log.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

TDywqStatCodec& Codec() {
  static TDywqStatCodec codec;
  return codec;
}

}  // namespace

void SetDywqStatCodec(TDywqStatCodec codec) { Codec() = std::move(codec); }

// ---- TDataList_DYWQ_GLTJ_N ----------------------------------------------------------

const RSignalRecord_DYWQ_GLTJ_N* TDataList_DYWQ_GLTJ_N::FindRecord(int32_t level) const {
  const auto it = std::lower_bound(records_.begin(), records_.end(), level,
                                   [](const RSignalRecord_DYWQ_GLTJ_N& r, int32_t l) { return r.Level < l; });
  return it != records_.end() && it->Level == level ? &*it : nullptr;
}

void TDataList_DYWQ_GLTJ_N::Put(RSignalRecord_DYWQ_GLTJ_N record) {
  const auto it = std::lower_bound(records_.begin(), records_.end(), record.Level,
                                   [](const RSignalRecord_DYWQ_GLTJ_N& r, int32_t l) { return r.Level < l; });
  if (it != records_.end() && it->Level == record.Level) {
    *it = std::move(record);
  } else {
    records_.insert(it, std::move(record));
  }
}

bool TDataList_DYWQ_GLTJ_N::CopyData(const RSignalRecord_DYWQ_GLTJ_N* source, RSignalRecord_DYWQ_GLTJ_N& target) {
  if (source == nullptr) {
    WriteLog("TDataList_DYWQ_GLTJ_N.CopyData出现错误：no record");
    return false;
  }
  try {
    target = *source;
  } catch (const std::exception& e) {
    WriteLog(std::string("TDataList_DYWQ_GLTJ_N.CopyData出现错误：") + e.what());
    return false;
  }
  return true;
}

bool TDataList_DYWQ_GLTJ_N::ImportData(std::string_view image) {
  const TDywqStatCodec& codec = Codec();
  if (!codec.Import) return false;
  return codec.Import(*this, image);
}

// ---- TItemList_DYWQ_GLTJ ------------------------------------------------------------

TItemList_DYWQ_GLTJ::TItemList_DYWQ_GLTJ() = default;

TDataList_DYWQ_GLTJ_N* TItemList_DYWQ_GLTJ::GetList(int index) {
  return index == 0 ? &low_ : index == 1 ? &high_ : nullptr;
}

TDataList_DYWQ_GLTJ_N* TItemList_DYWQ_GLTJ::FindByKind(int kind) {
  return kind == kDywqStatKindLow ? &low_ : kind == kDywqStatKindHigh ? &high_ : nullptr;
}

void TItemList_DYWQ_GLTJ::SetDataVersion(int32_t version) {
  data_version_ = version;
  RestoreListVersions();
}

void TItemList_DYWQ_GLTJ::RestoreListVersions() {
  low_.SetDataVersion(data_version_);
  high_.SetDataVersion(data_version_);
}

bool TItemList_DYWQ_GLTJ::HasVersion(int32_t version) const {
  return low_.DataVersion() == version && high_.DataVersion() == version;
}

bool TItemList_DYWQ_GLTJ::SaveToFiles(std::string_view key_text) {
  const TDywqStatCodec& codec = Codec();
  if (!codec.Save) return false;
  return codec.Save(high_, key_text) && codec.Save(low_, key_text);
}

TItemList_DYWQ_GLTJ& GetDywqStatList() {
  static TItemList_DYWQ_GLTJ lists;
  return lists;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfDywqStatLists = RegisterHookSlots({
    {"DywqStatCodec.Import", THookOwner::kStartUp, +[] { return static_cast<bool>(Codec().Import); }, ""},
    {"DywqStatCodec.Save", THookOwner::kStartUp, +[] { return static_cast<bool>(Codec().Save); }, ""},
});
}  // namespace
}  // namespace qa
