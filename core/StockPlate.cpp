/*
 * Holds lists of plate entries, converts them to and from text lines and server records, and
 * answers which stocks belong to named plates. Entries arrive through Load, Assign,
 * ReplaceFromServer or the user edits; loading and saving end in SetActive(true), whose
 * notification rebuilds the tree that GetStocks searches. The system plates derive a
 * code-to-industry map from the same entries before observers hear of the change. The base plate
 * has no entries and filters the stock manager's list on each query. The manager guards the system
 * plates with a version number, which ApplyServerPlates raises only after a successful save.
 */
#include "core/StockPlate.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "core/Log.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/TextLines.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace qa {

bool IsStorablePlateName(std::string_view text) {
  return text.find_first_of(",\r\n") == std::string_view::npos;
}

// Cuts at each comma, with start at the field's first byte. For "A,,,,,600000" the first pass
// takes "A" and sets start to 2, four passes take empty fields and the sixth takes the code. An
// empty line gives an entry with all fields empty.
TStockKindInfo ParsePlateLine(std::string_view line) {
  TStockKindInfo e;
  size_t start = 0;
  for (int n = 0; n < 6; ++n) {
    // start equal to the size still means a field, the empty one after a closing comma. Beyond
    // that the last field is taken, and substr would throw.
    if (start > line.size()) break;
    size_t end = line.find(',', start);
    if (end == std::string_view::npos) end = line.size();
    std::string field(line.substr(start, end - start));
    if (n < 5) {
      e.levels[static_cast<size_t>(n)] = std::move(field);
    } else {
      e.code = std::move(field);
    }
    start = end + 1;
  }
  return e;
}

// Writes five commas even when levels are empty, so the code stays the sixth field and
// ParsePlateLine gives back the same entry, provided IsStorable holds for it.
std::string PlateLineOf(const TStockKindInfo& entry) {
  std::string line;
  for (const std::string& l : entry.levels) {
    line += l;
    line += ',';
  }
  line += entry.code;
  return line;
}

namespace {

bool IsStorable(const TStockKindInfo& e) {
  if (!IsStorablePlateName(e.code)) return false;
  return std::all_of(e.levels.begin(), e.levels.end(), [](const std::string& l) { return IsStorablePlateName(l); });
}

bool ContainsText(std::span<const std::string> names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// A fixed GBK field of a server record: up to its first zero byte, a half
// character at its end dropped, decoded and trimmed.
std::string ServerField(std::span<const uint8_t> field) {
  // The scan runs from the front because the second byte of a GBK pair can look like ASCII or like
  // a first byte, so the last byte alone does not show a cut. With nine ASCII letters and then
  // 0xB0 in a ten-byte field, whole is 9, 9 + 2 exceeds 10, and nine bytes are decoded.
  std::string_view gbk(reinterpret_cast<const char*>(field.data()), FixedFieldLength(field));
  size_t whole = 0;  // bytes of whole characters
  while (whole < gbk.size()) {
    const auto c = static_cast<uint8_t>(gbk[whole]);
    const size_t width = c >= 0x81 && c <= 0xFE ? 2 : 1;
    if (whole + width > gbk.size()) break;
    whole += width;
  }
  return std::string(Trim(GbkToUtf8(gbk.substr(0, whole))));
}

}  // namespace

// ---- tree ---------------------------------------------------------------------------

void TCustomStockPlate_Tree::Notify() {
  RebuildTree();
  TSubjectData::Notify();
}

void TCustomStockPlate_Tree::RebuildTree() {
  // Clearing the root's children: a fresh child list.
  if (TCustomItemNodeList* children = root_.ChildrenIfAny()) children->Clear();
  // Path key: the non-empty names down to a node, each followed by a comma
  // (no stored name holds one), so "AB"/"C" and "A"/"BC" stay apart.
  std::unordered_map<std::string, TCustomItemNode*> nodes;
  nodes.reserve(entries_.size() / 4 + 16);
  std::string key;
  const TStockKindInfo* previous = nullptr;
  TCustomItemNode* node = &root_;
  for (const TStockKindInfo& e : entries_) {
    // Files list a plate's stocks one after another: the same path again
    // ends at the same node.
    if (previous != nullptr && previous->levels == e.levels) {
      node->Strings()->push_back(e.code);
      continue;
    }
    previous = &e;
    key.clear();
    node = &root_;
    for (const std::string& name : e.levels) {
      // An empty level below a named one keeps the node above.
      if (name.empty() && node != &root_) continue;
      key += name;
      key += ',';
      // Levels "A","","B" and "A","B" both give the key "A,B," and share a node, while an entry
      // with an empty level 1 starts with the key ",".
      auto it = nodes.find(key);
      if (it != nodes.end()) {
        node = it->second;
        continue;
      }
      TCustomItemNode* child = node->GetChildren()->AddNode(name, nullptr);
      nodes.emplace(key, child);
      node = child;
    }
    if (node->Strings() == nullptr) node->SetStrings(std::make_unique<std::vector<std::string>>());
    node->Strings()->push_back(e.code);
  }
}

namespace {

// Walks down to the nodes without children and appends what they hold, so a stock in two matching
// leaves is appended twice and GetStocks has to remove the repeat. An inner node's own codes are
// not used, even when its name matches.
void CollectLeaves(const TCustomItemNode& node, std::span<const std::string> names, TPlateStockList& out) {
  const TCustomItemNodeList* children = node.ChildrenIfAny();
  if (children == nullptr) return;
  const TStockManager& manager = GetStockManager();
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode* child = children->GetNode(i);
    if (child->HasChildren()) {
      CollectLeaves(*child, names, out);
    } else if (child->Strings() != nullptr && ContainsText(names, child->Name())) {
      for (const std::string& code : *child->Strings()) {
        if (TStock* s = manager.FindStockByCode(code)) out.push_back(s);
      }
    }
  }
}

}  // namespace

void TCustomStockPlate_Tree::GetStocks(std::span<const std::string> names, TPlateStockList& out) const {
  out.clear();
  if (names.empty()) return;
  CollectLeaves(root_, names, out);
  // Each stock once, by code and then code text: other-market stocks all
  // have code 0, so the code alone does not tell them apart.
  std::sort(out.begin(), out.end(), [](const TStock* a, const TStock* b) {
    if (a->Code() != b->Code()) return a->Code() < b->Code();
    if (int c = a->CodeText().compare(b->CodeText()); c != 0) return c < 0;
    return a < b;
  });
  // unique drops only neighbours, so the sort must come first and end with the address: [X, Y, X]
  // becomes [X, X, Y], then [X, Y].
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---- plate sets ------------------------------------------------------------------------

void TCustomStockPlate::ReplaceCodeNames(TStockKindInfo& entry) {
  const TStockManager& manager = GetStockManager();
  for (std::string& level : entry.levels) {
    // An empty level, one that matches no stock and one whose stock has an empty name all keep
    // their text. The entry's code field is not touched.
    if (level.empty()) continue;
    const TStock* s = manager.FindStockByCode(level);
    if (s != nullptr && !s->Name().empty()) level = s->Name();
  }
}

bool TCustomStockPlate::Load() {
  if (!FileExists(file_name_)) return false;
  std::vector<std::string> lines;
  if (!ReadTextLines(file_name_, lines)) {
    WriteLog("板块文件读取错误: " + file_name_);
    return false;
  }
  SetActive(false);
  entries_.clear();
  entries_.reserve(lines.size());
  for (const std::string& line : lines) {
    TStockKindInfo e = ParsePlateLine(line);
    ReplaceCodeNames(e);
    entries_.push_back(std::move(e));
  }
  // Observers are told even when the file was empty; the entries and the tree are then empty too,
  // while the answer is false.
  SetActive(true);
  return !lines.empty();
}

bool TCustomStockPlate::Save() {
  SetActive(false);
  // Failures are gathered in ok instead of returning early, so SetActive(true) still runs and the
  // tree follows the entries in memory even when nothing was written.
  bool ok = true;
  try {
    std::vector<std::string> lines;
    lines.reserve(entries_.size());
    for (const TStockKindInfo& e : entries_) {
      if (!IsStorable(e)) {
        ok = false;
        break;
      }
      lines.push_back(PlateLineOf(e));
    }
    ok = ok && WriteTextLines(file_name_, lines);
  } catch (const std::exception& e) {
    WriteLog(std::string("板块文件保存错误: ") + e.what());
    ok = false;
  }
  if (!ok) WriteLog("板块文件保存错误: " + file_name_);
  SetActive(true);
  return ok;
}

bool TCustomStockPlate::Assign(const TStockKindInfos& entries) {
  // Tested before the copy: Save would refuse the entry too, but by then the old entries would be
  // gone.
  if (!std::all_of(entries.begin(), entries.end(), IsStorable)) return false;
  entries_ = entries;
  return Save();
}

bool TCustomStockPlate::ReplaceFromServer(std::span<const uint8_t> buffers) {
  // Counts whole records only: 120 bytes give 2 records and 8 bytes left over, which are logged
  // and not read.
  const size_t count = buffers.size() / kKindDataBufferSize;
  if (buffers.size() % kKindDataBufferSize != 0) {
    WriteLog("板块数据长度错误: " + std::to_string(buffers.size()));
  }
  TStockKindInfos fresh;
  fresh.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::span<const uint8_t> rec = buffers.subspan(i * kKindDataBufferSize, kKindDataBufferSize);
    TStockKindInfo e;
    for (size_t l = 0; l < 5; ++l) e.levels[l] = ServerField(rec.subspan(l * kPlateNameWidth, kPlateNameWidth));
    e.code = ServerField(rec.subspan(5 * kPlateNameWidth, kPlateCodeWidth));
    if (!IsStorable(e)) {
      WriteLog("板块数据名称错误: " + PlateLineOf(e));
      continue;
    }
    ReplaceCodeNames(e);
    fresh.push_back(std::move(e));
  }
  // The new list is built aside and moved in at once. It stays in memory even when the save fails,
  // and input without one usable record leaves the list empty.
  entries_ = std::move(fresh);
  return Save();
}

// ---- user plates --------------------------------------------------------------------------

TUserStockPlate::TUserStockPlate() { SetFileName(ProgramPath("MyKS.dat")); }

int TUserStockPlate::IndexOf(std::string_view plate, std::string_view code) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].levels[0] == plate && entries_[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

bool TUserStockPlate::AddStock(std::string_view plate, std::string_view code, bool save) {
  if (!IsStorablePlateName(plate) || !IsStorablePlateName(code)) return false;
  if (IndexOf(plate, code) >= 0) return false;
  TStockKindInfo e;
  e.levels[0] = std::string(plate);
  e.code = std::string(code);
  entries_.push_back(std::move(e));
  if (save) (void)Save();
  return true;
}

bool TUserStockPlate::AddStocks(std::string_view plate, std::span<const std::string> codes, bool save) {
  if (codes.empty() || !IsStorablePlateName(plate)) return false;
  // Codes already present or not storable are passed over without a report; the answer covers only
  // the arguments tested above.
  for (const std::string& c : codes) (void)AddStock(plate, c, false);
  if (save) (void)Save();
  return true;
}

void TUserStockPlate::RemoveStock(std::string_view plate, std::string_view code, bool save) {
  const int i = IndexOf(plate, code);
  if (i < 0) return;
  entries_.erase(entries_.begin() + i);
  if (save) (void)Save();
}

bool TUserStockPlate::MoveEntry(int from, int to, bool save) {
  const int n = Count();
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  // The insert runs on the shortened list, so to is the index the entry has afterwards. Moving 0
  // to 2 in [A, B, C, D] gives [B, C, D] and then [B, C, A, D]; moving 3 to 1 gives [A, D, B, C].
  TStockKindInfo e = std::move(entries_[static_cast<size_t>(from)]);
  entries_.erase(entries_.begin() + from);
  entries_.insert(entries_.begin() + to, std::move(e));
  if (save) (void)Save();
  return true;
}

bool TUserStockPlate::MoveStock(std::string_view plate, std::string_view code, bool save,
                                std::string_view target_code) {
  // An unknown stock gives -1, which MoveEntry refuses, so neither lookup needs its own test.
  return MoveEntry(IndexOf(plate, code), IndexOf(plate, target_code), save);
}

bool TUserStockPlate::DeletePlate(std::string_view plate, bool save) {
  const size_t before = entries_.size();
  std::erase_if(entries_, [&](const TStockKindInfo& e) { return e.levels[0] == plate; });
  const bool any = entries_.size() != before;
  if (any && save) (void)Save();
  return any;
}

void TUserStockPlate::GetPlateNames(std::vector<std::string>& out) const {
  out.clear();
  for (const TStockKindInfo& e : entries_) {
    if (!ContainsText(out, e.levels[0])) out.push_back(e.levels[0]);
  }
}

// ---- system plates ------------------------------------------------------------------------

void TStockPlate_SJXX::Rebuild(const TStockKindInfos& entries) {
  map_.Clear();
  for (const TStockKindInfo& e : entries) {
    if (e.levels[0].find("行业") == std::string::npos) continue;
    const int32_t code = conv::StrToIntDef(Trim(e.code), 0);
    if (code < 1) continue;
    std::string name;
    // Counts down from level 5, stops at the first name and leaves out index 0, which holds the
    // name tested above. With {"行业", "银行", "", "", ""} the passes for 4, 3 and 2 find nothing and
    // 1 gives "银行".
    for (size_t l = 4; l >= 1 && name.empty(); --l) name = e.levels[l];
    if (name.empty()) continue;
    (void)map_.Update(RDataRecord_GPBK{code, std::move(name)});
  }
}

TSysStockPlate::TSysStockPlate() : industry_(this) { SetFileName(ProgramPath("SysKS.dat")); }

void TSysStockPlate::Notify() {
  // Comes before the base call, because an observer told by it may ask GetIndustryName at once.
  industry_.Rebuild(entries_);
  TCustomStockPlate::Notify();
}

std::string TSysStockPlate::GetIndustryName(int32_t code, std::string_view def) const {
  int index = 0;
  if (industry_.Map().Find(code, index)) return industry_.Map().Items(index)->industry;
  return std::string(def);
}

// ---- base plate ------------------------------------------------------------------------------

void TBaseStockPlate::GetStocks(std::span<const std::string> names, TPlateStockList& out) const {
  out.clear();
  BoardKindSet kinds;
  BoardKindSetOfNames(names, kinds);
  if (kinds.IsEmpty()) return;
  for (const auto& s : GetStockManager().Stocks()) {
    // Each stock is tested once against the whole set of kinds, so one that belongs to two of them
    // is still added once.
    if (StockInBoardKinds(kinds, *s)) out.push_back(s.get());
  }
}

// ---- manager ------------------------------------------------------------------------------------

TStockPlateManager::TStockPlateManager() = default;

bool TStockPlateManager::LoadPlates() {
  const bool sys = sys_.Load();
  (void)user_.Load();
  return sys;
}

void TStockPlateManager::ReadKindVersion(const TIniFile& ini) {
  kind_version_ = ini.ReadInteger("Setting", "KindVersion", 0);
}

bool TStockPlateManager::WriteKindVersion(TIniFile& ini) const {
  try {
    ini.WriteInteger("Setting", "KindVersion", kind_version_);
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string("板块版本保存错误: ") + e.what());
    return false;
  }
}

void TStockPlateManager::LoadAtStartup(const TIniFile& ini) {
  if (LoadPlates()) {
    ReadKindVersion(ini);
  } else {
    // Keeping the stored number without plates would make ApplyServerPlates turn down that very
    // version; with 0, each version from 1 up is taken.
    kind_version_ = 0;
  }
}

bool TStockPlateManager::ApplyServerPlates(int32_t version, std::span<const uint8_t> buffers, TIniFile& ini) {
  if (version <= kind_version_) return false;
  // A version whose plates could not be stored is not kept, so the next
  // list of that version is taken again.
  if (!sys_.ReplaceFromServer(buffers)) return false;
  // If writing the number then fails, this run keeps the new version, while the next start reads
  // the older one and takes the list again.
  kind_version_ = version;
  (void)WriteKindVersion(ini);
  return true;
}

namespace {
std::unique_ptr<TStockPlateManager>& ManagerSlot() {
  static std::unique_ptr<TStockPlateManager> manager;
  return manager;
}
}  // namespace

TStockPlateManager& GetStockPlateManager() {
  auto& m = ManagerSlot();
  if (!m) m = std::make_unique<TStockPlateManager>();
  return *m;
}

// The plate sets go with it, so references taken from GetStockPlateManager earlier must not be
// used again.
void FreeStockPlateManager() { ManagerSlot().reset(); }

}  // namespace qa
