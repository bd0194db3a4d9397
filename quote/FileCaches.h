// Reply caches backed by files. Some load a file when they are made and
// write it back when their data change or when they are freed (margin codes,
// ex-rights events, the DYWQ hint texts and history cases, the date lists);
// others serve a window from memory and fall back to the file that their
// reply wrote earlier (past ticks of one day, minute bars of one range).
//
// The files are plain arrays of packed records without header, read and
// written through core/files/RecordFile.h (a file whose size is no multiple
// of its record size is not read); every name comes from
// core/files/DataPaths.h. A missing or unreadable file leaves a cache empty.
//
// Ownership: the data manager owns the process-wide instances.
// Threads: GUI thread only, no locks; LoadInto takes the tick store's own lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Observer.h"
#include "core/RecordList.h"
#include "core/RecordTypes.h"
#include "core/SignalList.h"
#include "quote/RealTimeData.h"

namespace qa {

class ByteReader;
class ByteWriter;
class TStock;
class TStockHqData;

#pragma pack(push, 1)
// One past tick as the past-tick reply and its file hold it.
struct RDataRecords_HQ_STK {
  int32_t time;      // hhnnss
  int32_t price;     // thousandths
  uint32_t volume;   // mantissa, see HqStkVolume
  float amount;
  int32_t bid;       // best bid price
  int32_t ask;       // best ask price
  uint8_t scale;     // volume scale: k = scale mod 10
  static constexpr size_t kSize = 4 + 4 + 4 + 4 + 4 + 4 + 1;
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
};
#pragma pack(pop)
static_assert(sizeof(RDataRecords_HQ_STK) == RDataRecords_HQ_STK::kSize &&
              RDataRecords_HQ_STK::kSize == kHqStkRecordSize);

// The volume of a past tick: the mantissa times 10^k for k = scale mod 10 in
// 1..5, the mantissa itself for any other k. 64-bit, so no scale overflows.
int64_t HqStkVolume(const RDataRecords_HQ_STK& record);
// The tick of a past-tick record for (code, date): the scaled volume and the
// amount rounded half to even.
THqDataRecord HqStkToTick(int32_t code, int32_t date, const RDataRecords_HQ_STK& record);

// ---- caches that keep their own file ----------------------------------------------

// The codes of the stocks open for margin trading ("Temp/StockCode_RZRQ.dat",
// int32 codes).
class TStockData_GPDM_RZRQ {
 public:
  // Reads the file.
  TStockData_GPDM_RZRQ();
  static std::string FileName();
  // An empty array changes nothing; otherwise the list becomes the codes and
  // the whole file is rewritten (a failed write is logged; the list keeps
  // the new codes).
  void Replace(std::span<const int32_t> codes);
  // Empties `out` and adds the stock of every listed code the stock manager
  // knows.
  void FillStocks(std::vector<TStock*>& out) const;
  const TDataList_INT& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TDataList_INT list_;
};

// Ex-rights events found in downloaded day bars ("Temp/StockData_CQCX.dat").
class TStockData_CQCX {
 public:
  // Loads the file when it reads.
  TStockData_CQCX();
  // Writes the list back when it holds at least one record; an empty list
  // leaves the old file as it was.
  ~TStockData_CQCX();
  TStockData_CQCX(const TStockData_CQCX&) = delete;
  TStockData_CQCX& operator=(const TStockData_CQCX&) = delete;
  static std::string FileName();
  void Put(std::span<const RDataRecords_CQCX> records) { list_.UpdateArray(records); }
  const TDataList_CQCX& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  TDataList_CQCX list_;
};

// ---- caches that fall back to a file of their reply ---------------------------------

// The past ticks of one stock and one day, as last received; the reply also
// writes them to GetHisHqFileName(code, date).
class TStockData_HQ_STK {
 public:
  void Set(int32_t code, int32_t date, std::span<const RDataRecords_HQ_STK> records);
  // The cached records when code and date match and there are any, else the
  // file's; false when neither.
  bool GetRecords(int32_t code, int32_t date, std::vector<RDataRecords_HQ_STK>& out) const;
  // The same test without reading.
  bool Available(int32_t code, int32_t date) const;
  // Appends the ticks of (store's code, store's display date) in file order,
  // under the store's lock, without order or duplicate tests and without
  // recounting inner and outer volume. False when there are none.
  bool LoadInto(TStockHqData& store) const;
  // The same for a given code and date (the display date is not read).
  bool LoadInto(int32_t code, int32_t date, TStockHqData& store) const;
  void Clear() { records_.clear(); }
  int32_t Code() const { return code_; }
  int32_t Date() const { return date_; }

 private:
  int32_t code_ = 0;
  int32_t date_ = 0;
  std::vector<RDataRecords_HQ_STK> records_;
};

// The minute bars of one stock, kind and range as last received. The kind is
// an intraday data kind or a period code; A is the custom day count, B the
// time, C the date (they also form the file name, GetLsanFileName).
class TStockData_HQ_LSAN : public TDataSourceE {
 public:
  void Set(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c, std::span<const RDataRecords_MIN_STK> records);
  // Code, kind and C equal; for kind 3 also A, for a minute period (4..12)
  // also B.
  bool Matches(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c) const;
  bool GetRecords(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c,
                  std::vector<RDataRecords_MIN_STK>& out) const;
  bool Available(int32_t code, uint8_t kind, int32_t a, int32_t b, int32_t c) const;
  // Fills `out` with the code's bars when GetRecords succeeds, else empties it.
  bool LoadInto(int32_t code, TDataList_STK_RX_B& out, uint8_t kind, int32_t a, int32_t b, int32_t c) const;
  // The listeners run (the reply's change notification).
  void NotifyChanged() { SetActive(true); }
  void Clear();
  int32_t Code() const { return code_; }
  int Count() const { return static_cast<int>(records_.size()); }

 private:
  int32_t code_ = 0;
  uint8_t kind_ = 0;
  int32_t a_ = 0, b_ = 0, c_ = 0;
  std::vector<RDataRecords_MIN_STK> records_;
};

// ---- DYWQ hint texts and history cases ----------------------------------------------

// The DYWQ hint texts and the version of the held table.
class TStockData_DYWQ_XX {
 public:
  // With the "DYWQ_XX" version at least 1 and "Qadywqxx.dat" readable, its
  // records with that version; then the records of "Qadywqxx.txt" merged in
  // (no version test).
  TStockData_DYWQ_XX();
  // Only when version is not below the held one: stores it and merges the
  // records (replace by key or insert in order). False when ignored.
  bool Update(int32_t version, std::span<const RDataRecords_DYWQ_XX> records);
  // The trimmed text of (type, value) punctuated by mode (PunctuateHint);
  // empty and false when there is no such record.
  bool GetHintText(uint8_t type, uint16_t value, int mode, std::string& out) const;
  int32_t Version() const { return version_; }
  const TDataList_DYWQ_XX& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  int32_t version_ = 0;
  TDataList_DYWQ_XX list_;
};

// Punctuation of a hint text (UTF-8), by its last character: mode 0 leaves
// it; mode 1 makes it end in a full-width mark ("。", "！", "；" stay; "!" and
// ";" become "！" and "；"; ".", "，" and "," become "。"; anything else gets
// "。"); mode 2 drops a last "。", ".", "！", "!", "；", ";", "，" or ",".
// An empty text stays empty.
std::string PunctuateHint(std::string text, int mode);

// Intraday high/low points.
class TData_DYWQ_ZB_C {
 public:
  // The date of the last point; 0 when empty.
  int32_t LastDate() const;
  // False for an empty list; with exact and from == to a binary search by
  // date; otherwise any point's date lies in [from, to].
  bool HasDateInRange(int32_t from, int32_t to, bool exact) const;
  TDataList_DYWQ_ZB_C& List() { return list_; }
  const TDataList_DYWQ_ZB_C& List() const { return list_; }
  void Clear() { list_.Clear(); }

 protected:
  TDataList_DYWQ_ZB_C list_;
};

// The DYWQ history cases ("Qadywqal.dat"), by signal type and key.
class TStockData_DYWQ_LSAN : public TData_DYWQ_ZB_C {
 public:
  // With the "DYWQ_LSAN" version at least 1 and "Qadywqal.dat" readable, its
  // records with that version.
  TStockData_DYWQ_LSAN();
  // Only when version is not below the held one: stores it and refills the
  // list in type order. False when ignored.
  bool Merge(int32_t version, std::span<const RDataRecords_DYWQ_ZB_C> records);
  // The first 20 bytes of the point (type, key) into out (20 bytes).
  bool Find(uint8_t type, uint16_t key, uint8_t (&out)[20]) const;
  bool Contains(uint8_t type, uint16_t key) const;
  int32_t Version() const { return version_; }

 private:
  int32_t version_ = 0;
};

// ---- date lists ---------------------------------------------------------------------

// Popularity by date (".zxrq" or ".yjrq" file), loaded when made.
class TStockData_ZXRQ {
 public:
  explicit TStockData_ZXRQ(std::string path);
  // Empties the list and merges the file's records when it reads.
  void Load();
  void Update(std::span<const RDataRecords_ZXRQ> records) { list_.UpdateArray(records); }
  // Writes the whole list to the file; false for an empty list or a failed write.
  bool Save() const;
  const std::string& Path() const { return path_; }
  const TDataList_ZXRQ& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  std::string path_;
  TDataList_ZXRQ list_;
};

// DYWQ high/low popularity by date (".gddrq"), loaded when made.
class TStockData_DYWQ_GDDRQ {
 public:
  explicit TStockData_DYWQ_GDDRQ(std::string path);
  void Load();
  void Update(std::span<const RDataRecords_DYWQ_GDDRQ> records) { list_.UpdateArray(records); }
  bool Save() const;
  const std::string& Path() const { return path_; }
  const TDataList_DYWQ_GDDRQ& List() const { return list_; }
  void Clear() { list_.Clear(); }

 private:
  std::string path_;
  TDataList_DYWQ_GDDRQ list_;
};

}  // namespace qa
