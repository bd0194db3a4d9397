// Plates: named sets of stocks (sectors, the user's own groups) placed in a
// tree of up to five levels, and the one process-wide manager that owns the
// three plate sets: the system plates ("SysKS.dat", from the quote server),
// the user plates ("MyKS.dat", edited in the program) and the base plate
// (all stocks grouped by board kind, no file).
//
// A plate set is a subject: Load, Save and every edit that saves bracket
// their work with SetActive(false)/SetActive(true); becoming active again
// notifies, and a plate set's Notify first rebuilds its tree (the system
// plates first their industry map) and then tells its observers. An edit
// made without saving does not notify.
//
// Files: ANSI (GBK) text with CR LF, one entry a line, six comma-separated
// fields: levels 1 to 5 and the code. Names holding a comma or a line break
// cannot be stored and are refused where they enter.
//
// Threads: GUI thread only; no locks. Stocks are looked up in the stock
// manager.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListBase.h"
#include "core/Observer.h"
#include "core/RecordList.h"

namespace qa {

class TStock;
class TIniFile;

// One stock in one plate: the names of tree levels 1 to 5 (empty trailing
// levels allowed) and the stock's code text.
struct TStockKindInfo {
  std::array<std::string, 5> levels;
  std::string code;
  bool operator==(const TStockKindInfo&) const = default;
};
using TStockKindInfos = std::vector<TStockKindInfo>;

// The stocks a plate query found; the list does not own them.
using TPlateStockList = std::vector<TStock*>;

// Size of one server plate record: five GBK names of 10 bytes, a code of 6.
inline constexpr size_t kPlateNameWidth = 10;
inline constexpr size_t kPlateCodeWidth = 6;
inline constexpr size_t kKindDataBufferSize = 5 * kPlateNameWidth + kPlateCodeWidth;
static_assert(kKindDataBufferSize == 56);

// True when the text can be a field of a plate file (no comma, CR or LF).
bool IsStorablePlateName(std::string_view text);
// One line of a plate file split into its entry (fields past the line's
// commas are empty; text after a sixth comma is dropped).
TStockKindInfo ParsePlateLine(std::string_view line);
// The line of an entry: the five levels each followed by a comma, then the code.
std::string PlateLineOf(const TStockKindInfo& entry);

class TStockPlate : public TSubjectData {
 public:
  // Fills `out` with the stocks of the named plates.
  virtual void GetStocks(std::span<const std::string> names, TPlateStockList& out) const = 0;
};

class TCustomStockPlate_Data : public TStockPlate {
 public:
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string path) { file_name_ = std::move(path); }
  int Count() const { return static_cast<int>(entries_.size()); }
  const TStockKindInfos& Entries() const { return entries_; }

 protected:
  TStockKindInfos entries_;
  std::string file_name_;
};

class TCustomStockPlate_Tree : public TCustomStockPlate_Data {
 public:
  // Rebuilds the tree, then notifies the observers.
  void Notify() override;
  // Leaves whose name is among `names` (ASCII case ignored) give every code
  // of theirs that the stock manager knows; each stock once, ordered by
  // integer code, then code text. Only leaves match.
  void GetStocks(std::span<const std::string> names, TPlateStockList& out) const override;
  // The tree: one child of the root per distinct level-1 name, and so on
  // down; a node's strings are the codes of the entries whose path ends
  // there. A path ends at its last non-empty level; an entry whose level 1 is
  // empty goes under an unnamed node of the root.
  const TCustomItemNode& Root() const { return root_; }
  void RebuildTree();

 private:
  TCustomItemNode root_;
};

class TCustomStockPlate : public TCustomStockPlate_Tree {
 public:
  // Reads the file. A missing or unreadable file leaves the entries as they
  // are and answers false; else the entries become one per line (level
  // names equal to a known stock's code text become that stock's name) and
  // the answer is whether the file held a line.
  bool Load();
  // Rewrites the whole file (atomically). False, logged, when an entry cannot
  // be stored or the write failed; the old file then stays whole.
  bool Save();
  // Replaces the entries by a copy and saves. False, with nothing changed,
  // when an entry holds a name that cannot be stored.
  bool Assign(const TStockKindInfos& entries);
  // Replaces the entries by the server's 56-byte plate records and saves.
  // Records with a name that cannot be stored are skipped and logged; a
  // trailing part shorter than a record is ignored. The save's result.
  bool ReplaceFromServer(std::span<const uint8_t> buffers);
  void GetEntries(TStockKindInfos& out) const { out = entries_; }

 protected:
  // Level names equal to a known stock's code text become its name.
  static void ReplaceCodeNames(TStockKindInfo& entry);
};

class TUserStockPlate : public TCustomStockPlate {
 public:
  TUserStockPlate();
  // Index of the first entry with that level-1 name and code; -1 when none.
  int IndexOf(std::string_view plate, std::string_view code) const;
  // False when the pair exists or cannot be stored; else appends it.
  bool AddStock(std::string_view plate, std::string_view code, bool save);
  // AddStock of each code without saving, then one Save when asked. False
  // for no codes or a plate name that cannot be stored.
  bool AddStocks(std::string_view plate, std::span<const std::string> codes, bool save);
  void RemoveStock(std::string_view plate, std::string_view code, bool save);
  // False when an index lies outside the entries; else moves the entry.
  bool MoveEntry(int from, int to, bool save);
  bool MoveStock(std::string_view plate, std::string_view code, bool save, std::string_view target_code);
  // True when entries had that level-1 name; deletes every one.
  bool DeletePlate(std::string_view plate, bool save);
  // The level-1 names in entry order, each once (ASCII case ignored).
  void GetPlateNames(std::vector<std::string>& out) const;
};

class TStockPlateItem {
 public:
  explicit TStockPlateItem(TStockPlate* owner) : owner_(owner) {}
  virtual ~TStockPlateItem() = default;
  TStockPlate* Owner() const { return owner_; }

 private:
  TStockPlate* owner_;
};

// Code -> industry name, from the system entries whose level 1 contains
// "行业": the last non-empty name among levels 5, 4, 3 and 2.
class TStockPlate_SJXX : public TStockPlateItem {
 public:
  using TStockPlateItem::TStockPlateItem;
  void Rebuild(const TStockKindInfos& entries);
  const TDataList_GPBK& Map() const { return map_; }

 private:
  TDataList_GPBK map_;
};

class TSysStockPlate : public TCustomStockPlate {
 public:
  TSysStockPlate();
  // Rebuilds the industry map, then as the tree.
  void Notify() override;
  std::string GetIndustryName(int32_t code, std::string_view def) const;
  const TStockPlate_SJXX& IndustryMap() const { return industry_; }

 private:
  TStockPlate_SJXX industry_;
};

class TBaseStockPlate : public TStockPlate {
 public:
  // The names as board kinds; every stock of the manager, in its order, that
  // belongs to one of them. Nothing when no name is a board kind.
  void GetStocks(std::span<const std::string> names, TPlateStockList& out) const override;
};

class TStockPlateManager {
 public:
  // The three plate sets with their file names set, nothing loaded; plate
  // version 0.
  TStockPlateManager();

  TBaseStockPlate& BasePlate() { return base_; }
  TUserStockPlate& UserPlates() { return user_; }
  TSysStockPlate& SysPlates() { return sys_; }
  int32_t KindVersion() const { return kind_version_; }
  void SetKindVersion(int32_t v) { kind_version_ = v; }

  // Loads the system plates, then the user plates; the system plates' result.
  bool LoadPlates();
  // [Setting] "KindVersion" (default 0).
  void ReadKindVersion(const TIniFile& ini);
  // False (logged) when the settings file cannot be written.
  bool WriteKindVersion(TIniFile& ini) const;
  // Start-up: LoadPlates, then the stored version when the system plates file
  // held a line, else version 0 (so the next server list replaces them).
  void LoadAtStartup(const TIniFile& ini);
  // The server's plate list of `version`: replaces the system plates, stores
  // and writes the version only when it is newer than the stored one. True
  // when the plates were replaced.
  bool ApplyServerPlates(int32_t version, std::span<const uint8_t> buffers, TIniFile& ini);

 private:
  TBaseStockPlate base_;
  TUserStockPlate user_;
  TSysStockPlate sys_;
  int32_t kind_version_ = 0;
};

// The process-wide manager: made on first use; GUI thread.
TStockPlateManager& GetStockPlateManager();
// Frees it (program end, tests); the next call makes a new one.
void FreeStockPlateManager();

}  // namespace qa
