#include "quote/DywqStatLists.h"

#include <algorithm>

#include "core/Log.h"
#include "core/HookCensus.h"
#include "platform/Coding.h"
#include "platform/Files.h"

namespace qa {
namespace {

TDywqStatCodec& Codec() {
  static TDywqStatCodec codec;
  return codec;
}

constexpr std::string_view kEnvelopeMagic = "QAHighLowLevel:1.0";
constexpr size_t kImageHeader = 3 * 4;  // spans, ranges, records
constexpr size_t kCellSize = 3 * 4;     // range, rise, fall

void LogStatError(std::string_view operation, std::string_view what) {
  WriteLog("TDataList_DYWQ_GLTJ_N." + std::string(operation) + "出现错误：" + std::string(what));
}

// The file of a list: kind 1 the high points', 2 the low points', in the
// program folder.
std::string StatFileOf(const TDataList_DYWQ_GLTJ_N& list) {
  return ProgramPath(list.Kind() == kDywqStatKindHigh ? "HighSignalData.sld" : "LowSignalData.sld");
}

// Byte 0 with key character 0, byte j >= 1 with key character (j - 1) mod K.
void Scramble(std::string& bytes, std::string_view key) {
  for (size_t j = 0; j < bytes.size(); ++j) {
    const size_t k = j == 0 ? 0 : (j - 1) % key.size();
    bytes[j] = static_cast<char>(bytes[j] ^ key[k]);
  }
}

}  // namespace

void SetDywqStatCodec(TDywqStatCodec codec) { Codec() = std::move(codec); }

std::string ExportDywqStatImage(const TDataList_DYWQ_GLTJ_N& list) {
  if (list.Count() == 0 || list.Items(0).Rows.empty() || list.Items(0).Rows[0].Cells.empty()) return {};
  const size_t spans = list.Items(0).Rows.size(), ranges = list.Items(0).Rows[0].Cells.size();
  std::string out;
  ByteWriter w(out);
  w.PutI32(static_cast<int32_t>(spans));
  w.PutI32(static_cast<int32_t>(ranges));
  w.PutI32(list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    const RSignalRecord_DYWQ_GLTJ_N& r = list.Items(i);
    w.PutI32(r.Level);
    w.PutI32(r.Reliability);
    for (size_t s = 0; s < spans; ++s) {
      const RSignalRecord_DYWQ_GLTJ_1* row = s < r.Rows.size() ? &r.Rows[s] : nullptr;
      w.PutI32(row != nullptr ? row->DayCount : 0);
      for (size_t c = 0; c < ranges; ++c) {
        const bool have = row != nullptr && c < row->Cells.size();
        w.PutI32(have ? row->Cells[c].RangePercent : 0);
        w.PutI32(have ? row->Cells[c].RiseProbability : 0);
        w.PutI32(have ? row->Cells[c].FallProbability : 0);
      }
      w.PutI32(row != nullptr ? row->RiskLevel : 0);
      w.PutI32(row != nullptr ? row->ProfitLevel : 0);
    }
  }
  return out;
}

bool ImportDywqStatImage(TDataList_DYWQ_GLTJ_N& list, std::string_view image) {
  list.Clear();
  ByteReader in(image);
  int32_t spans = 0, ranges = 0, count = 0;
  if (!in.GetI32(spans) || !in.GetI32(ranges) || !in.GetI32(count)) {
    LogStatError("ImportData", "image of " + std::to_string(image.size()) + " bytes");
    return false;
  }
  const uint64_t record = 8 + static_cast<uint64_t>(spans) * (kCellSize * static_cast<uint64_t>(ranges) + 12);
  if (spans <= 0 || ranges <= 0 || count <= 0 ||
      image.size() != kImageHeader + static_cast<uint64_t>(count) * record) {
    LogStatError("ImportData", "bad image size " + std::to_string(image.size()) + " for " + std::to_string(spans) +
                                   " spans, " + std::to_string(ranges) + " ranges, " + std::to_string(count) +
                                   " records");
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    RSignalRecord_DYWQ_GLTJ_N r;
    bool ok = in.GetI32(r.Level) && in.GetI32(r.Reliability);
    r.Rows.resize(static_cast<size_t>(spans));
    for (RSignalRecord_DYWQ_GLTJ_1& row : r.Rows) {
      ok = ok && in.GetI32(row.DayCount);
      row.Cells.resize(static_cast<size_t>(ranges));
      for (RSignalRecord_DYWQ_GLTJ_Cell& cell : row.Cells) {
        ok = ok && in.GetI32(cell.RangePercent) && in.GetI32(cell.RiseProbability) && in.GetI32(cell.FallProbability);
      }
      ok = ok && in.GetI32(row.RiskLevel) && in.GetI32(row.ProfitLevel);
    }
    if (!ok) {
      list.Clear();
      LogStatError("ImportData", "record " + std::to_string(i) + " cut short");
      return false;
    }
    // A level that comes twice keeps its first record.
    if (list.FindRecord(r.Level) == nullptr) list.Put(std::move(r));
  }
  return true;
}

std::string WrapDywqStatImage(std::string_view image, std::string_view key_text) {
  std::string plain = std::string(kEnvelopeMagic) + std::string(image);
  Scramble(plain, key_text);
  std::string out;
  ByteWriter(out).PutI32(static_cast<int32_t>(kEnvelopeMagic.size()));
  return out + plain;
}

bool UnwrapDywqStatImage(std::string_view file, std::string_view key_text, std::string& image) {
  ByteReader in(file);
  int32_t magic = 0;
  if (key_text.empty() || !in.GetI32(magic) || magic <= 0) return false;
  std::string plain(file.substr(4));
  Scramble(plain, key_text);
  if (static_cast<size_t>(magic) != kEnvelopeMagic.size() || !plain.starts_with(kEnvelopeMagic)) return false;
  image = plain.substr(kEnvelopeMagic.size());
  return true;
}

bool SaveDywqStatFile(const TDataList_DYWQ_GLTJ_N& list, std::string_view key_text) {
  if (list.Count() == 0) return true;  // an empty list writes nothing
  const std::string image = ExportDywqStatImage(list);
  if (image.empty()) {
    LogStatError("ExportData", "the first record has no day span or no range");
    return false;
  }
  const std::string path = StatFileOf(list);
  const std::string bytes = key_text.empty() ? image : WrapDywqStatImage(image, key_text);
  std::string error;
  if (!ReplaceFileChecked(path, AsBytes(bytes), error)) {
    LogStatError("SaveData", path + ": " + error);
    return false;
  }
  return true;
}

bool LoadDywqStatFile(TDataList_DYWQ_GLTJ_N& list, std::string_view key_text) {
  const std::string path = StatFileOf(list);
  if (!FileExists(path)) return false;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    LogStatError("LoadData", path + " cannot be read");
    return false;
  }
  if (bytes.empty()) return false;
  std::string image = bytes;
  if (!key_text.empty() && !UnwrapDywqStatImage(bytes, key_text, image)) {
    LogStatError("LoadData", path + " is no statistics file; deleted");
    (void)DeleteFileAt(path);
    return false;
  }
  return list.ImportData(image);
}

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
  return codec.Import ? codec.Import(*this, image) : ImportDywqStatImage(*this, image);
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
  const auto save = [&](const TDataList_DYWQ_GLTJ_N& list) {
    return codec.Save ? codec.Save(list, key_text) : SaveDywqStatFile(list, key_text);
  };
  return save(high_) && save(low_);
}

bool TItemList_DYWQ_GLTJ::LoadFromFiles(std::string_view key_text) {
  return LoadDywqStatFile(high_, key_text) && LoadDywqStatFile(low_, key_text);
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
    {"DywqStatCodec.Import", THookOwner::kStartUp, +[] { return static_cast<bool>(Codec().Import); }, "the level statistics"},
    {"DywqStatCodec.Save", THookOwner::kStartUp, +[] { return static_cast<bool>(Codec().Save); }, "the level statistics"},
});
}  // namespace
}  // namespace qa
