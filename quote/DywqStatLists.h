// The statistics of the DYWQ high-point and low-point signals: per signal
// kind a list of level records (reliability, and per day span the rise and
// fall probabilities of each price range with a risk and a profit level).
//
// The process-wide pair (`GetDywqStatList`, made on first use) holds the low
// list (kind 2) at index 0 and the high list (kind 1) at index 1, empty with
// data version -1 at first. The frame-248 handler hands each new image to
// the list of its kind (ImportData); the high/low view reads records by
// level (FindRecord, CopyData).
//
// The image and file forms: the image is three int32 counts (day spans,
// ranges, records), then the records (level, reliability, per span its day
// count, per range its range, rise and fall, then risk and profit), all
// int32 little-endian. A file holds the image in an envelope scrambled with
// the key text ("HighSignalData.sld" the high list's, "LowSignalData.sld"
// the low list's, in the program folder), or the plain image with an empty
// key text. The signal subsystem installs the codec (SetDywqStatCodec) at
// start-up; while none is installed the built-in forms below serve. A file
// that does not unwrap or holds no whole image is renamed "<name>.bad" (kept
// for a look, never read again); every failure is logged with its cause.
// Counts in an image are never trusted beyond the bytes present.
//
// Threads: the process-wide pair is filled and read on the GUI thread. A
// fresh pair (the statistics calculation) may be built and written on a
// worker thread of its own. Each list carries a lock of its own (Lock,
// Unlock) for callers that share one list between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

// One price range of a day span.
struct RSignalRecord_DYWQ_GLTJ_Cell {
  int32_t RangePercent = 0;     // 0: the overall success rate
  int32_t RiseProbability = 0;  // per mille
  int32_t FallProbability = 0;  // per mille
  bool operator==(const RSignalRecord_DYWQ_GLTJ_Cell&) const = default;
};

// One day span of a level.
struct RSignalRecord_DYWQ_GLTJ_1 {
  int32_t DayCount = 0;
  std::vector<RSignalRecord_DYWQ_GLTJ_Cell> Cells;
  int32_t RiskLevel = 0;    // 0..8
  int32_t ProfitLevel = 0;  // 0..8
  bool operator==(const RSignalRecord_DYWQ_GLTJ_1&) const = default;
};

// One level's statistics.
struct RSignalRecord_DYWQ_GLTJ_N {
  int32_t Level = 0;
  int32_t Reliability = 0;  // 0..100
  std::vector<RSignalRecord_DYWQ_GLTJ_1> Rows;
  bool operator==(const RSignalRecord_DYWQ_GLTJ_N&) const = default;
};

inline constexpr int kDywqStatKindHigh = 1;
inline constexpr int kDywqStatKindLow = 2;

// A list base with a lock of its own, made and freed with the list.
class TDataList_XC {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  std::mutex& Mutex() { return mutex_; }

 private:
  std::mutex mutex_;
};
using TItemList_XC = TDataList_XC;

// The records of one signal kind, sorted by level, one per level.
class TDataList_DYWQ_GLTJ_N : public TDataList_XC {
 public:
  explicit TDataList_DYWQ_GLTJ_N(int kind) : kind_(kind) {}

  int Kind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  // Kind 1 "HighSignalData.sld", kind 2 "LowSignalData.sld", in the program
  // folder as it is when asked (tests move it); "" for other kinds.
  std::string FileName() const;
  int32_t DataVersion() const { return data_version_; }
  void SetDataVersion(int32_t v) { data_version_ = v; }

  int Count() const { return static_cast<int>(records_.size()); }
  // REQUIRES: 0 <= i < Count().
  const RSignalRecord_DYWQ_GLTJ_N& Items(int i) const { return records_[static_cast<size_t>(i)]; }
  // The record of a level, null when there is none.
  const RSignalRecord_DYWQ_GLTJ_N* FindRecord(int32_t level) const;
  // Puts a copy in its place by level; an existing record of that level is
  // replaced.
  void Put(RSignalRecord_DYWQ_GLTJ_N record);
  void Clear() { records_.clear(); }

  // Binary search: true with the record's index, else false with the index
  // where it would go.
  bool FindIndex(int32_t level, int& index) const;
  // The record of the level; when there is none a copy of the template is
  // put in its place with that level. The pointer stays valid until the
  // next insertion.
  RSignalRecord_DYWQ_GLTJ_N* FindData(int32_t level, const RSignalRecord_DYWQ_GLTJ_N& templ);
  // A copy at the index (0..Count()); false (logged) outside.
  bool InsertData(int index, const RSignalRecord_DYWQ_GLTJ_N& record);
  // A copy appended (the caller keeps the order); returns it.
  RSignalRecord_DYWQ_GLTJ_N* Add(const RSignalRecord_DYWQ_GLTJ_N& record);
  // A copy put in its place when no record of that level exists; an existing
  // one stays as it is.
  bool UpdateData(const RSignalRecord_DYWQ_GLTJ_N& record);

  // A deep copy of source into target; false (logged) when source is null.
  static bool CopyData(const RSignalRecord_DYWQ_GLTJ_N* source, RSignalRecord_DYWQ_GLTJ_N& target);

  // Rebuilds the list from a packed image (frame 248, a file); false
  // (logged) when the image is not whole, and the list is then left as it
  // was.
  [[nodiscard]] bool ImportData(std::string_view image);
  // The image; false for an empty list or one whose first record has no
  // span or no range.
  [[nodiscard]] bool ExportData(std::string& image) const;
  // Reads the file (blank name: the list's own). False when it is missing,
  // cannot be opened (11 attempts 10 ms apart) or is empty (left alone), or
  // does not unwrap with the key text or holds no whole image (renamed
  // "<name>.bad", logged; the list is left as it was).
  [[nodiscard]] bool LoadData(const std::string& file_name, std::string_view key_text);
  // Writes the file (blank name: the list's own) through a temporary file
  // renamed into place; an empty list writes nothing and succeeds.
  [[nodiscard]] bool SaveData(const std::string& file_name, std::string_view key_text) const;
  // The level table as text (tab-separated, ".xls"); false for a blank
  // name, an empty list or a write error.
  [[nodiscard]] bool SaveData_Excel(const std::string& file_name) const;

 private:
  int kind_ = 0;
  int32_t data_version_ = -1;
  std::vector<RSignalRecord_DYWQ_GLTJ_N> records_;
};

class TItemList_DYWQ_GLTJ {
 public:
  TItemList_DYWQ_GLTJ();

  // 0 the low list, 1 the high list; null for any other index.
  TDataList_DYWQ_GLTJ_N* GetList(int index);
  // The list of kind 1 (high) or 2 (low); null for any other kind.
  TDataList_DYWQ_GLTJ_N* FindByKind(int kind);

  int32_t DataVersion() const { return data_version_; }
  // Stores the version and copies it into both lists.
  void SetDataVersion(int32_t version);
  // Copies the pair's own version back into both lists.
  void RestoreListVersions();
  // Both lists carry `version`.
  bool HasVersion(int32_t version) const;
  // Writes both lists to their files (high first, the low one only when
  // that worked); an empty list writes nothing and succeeds. Blank names
  // mean the lists' own.
  [[nodiscard]] bool SaveToFiles(const std::string& high_file, const std::string& low_file,
                                 std::string_view key_text);
  [[nodiscard]] bool SaveToFiles(std::string_view key_text) { return SaveToFiles({}, {}, key_text); }
  // Reads both lists from their files (high first, the low one only when
  // that worked); false when a file is missing or not a statistics file.
  [[nodiscard]] bool LoadFromFiles(const std::string& high_file, const std::string& low_file,
                                   std::string_view key_text);
  [[nodiscard]] bool LoadFromFiles(std::string_view key_text) { return LoadFromFiles({}, {}, key_text); }
  // The level tables of both lists (high, then low); true when both were
  // written.
  [[nodiscard]] bool SaveToTextFiles(const std::string& high_file, const std::string& low_file) const;
  void ClearAll();

  // The numbers of day rows and range columns of computed statistics (the
  // high/low view's row and column counts).
  int DayRows() const { return day_rows_; }
  int RangeColumns() const { return range_columns_; }

 private:
  TDataList_DYWQ_GLTJ_N low_{kDywqStatKindLow};
  TDataList_DYWQ_GLTJ_N high_{kDywqStatKindHigh};
  int32_t data_version_ = -1;
  int day_rows_ = 5;
  int range_columns_ = 4;
};

// The process-wide pair, made on first use.
TItemList_DYWQ_GLTJ& GetDywqStatList();

// The key text the program writes and reads its statistics files with
// (start-up, the server update, the statistics dialog): any fixed non-empty
// text, the same for writer and reader.
inline constexpr std::string_view kDywqStatKeyText = "QaStock:HighLowLevel";

// The built-in forms. Export gives "" for an empty list or one whose first
// record has no span or no range; import takes only a whole image, whose
// records then replace the list's (a level that comes twice keeps its first
// record), and leaves the list alone otherwise.
std::string ExportDywqStatImage(const TDataList_DYWQ_GLTJ_N& list);
[[nodiscard]] bool ImportDywqStatImage(TDataList_DYWQ_GLTJ_N& list, std::string_view image);
// The file envelope: int32 18, then "QAHighLowLevel:1.0" and the image,
// byte 0 XORed with key character 0 and byte j >= 1 with key character
// (j - 1) mod the key's length. REQUIRES: a non-empty key text.
std::string WrapDywqStatImage(std::string_view image, std::string_view key_text);
[[nodiscard]] bool UnwrapDywqStatImage(std::string_view file, std::string_view key_text, std::string& image);

// An image whose size would not fit 32 bits is refused.
inline constexpr uint64_t kDywqStatImageLimit = 0x7FFFFFFF;

// The image and file forms the lists use; an empty member keeps the
// built-in form.
struct TDywqStatCodec {
  // Reads the image into the list; true only for a whole image (a refused
  // one leaves the list as it was).
  std::function<bool(TDataList_DYWQ_GLTJ_N& list, std::string_view image)> Import;
  // Writes the list to the file (never blank) with the key text.
  std::function<bool(const TDataList_DYWQ_GLTJ_N& list, const std::string& file, std::string_view key_text)> Save;
};
// The built-in file writer (SaveData's work once the name is chosen).
[[nodiscard]] bool SaveDywqStatFile(const TDataList_DYWQ_GLTJ_N& list, const std::string& file,
                                    std::string_view key_text);
void SetDywqStatCodec(TDywqStatCodec codec);

}  // namespace qa
