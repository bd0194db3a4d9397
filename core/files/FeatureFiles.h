// Feature files: the small local files of single features (K-line marks,
// market popularity, call-auction volumes, DYWQ cycle hints, signal items,
// traffic lights, signal points, information texts, the text code list and
// the day files of other markets). Names come from DataPaths.h; no file here
// is scrambled and none has a header.
//
// Record files are arrays of packed little-endian records read and written
// through RecordFile.h: a missing, unreadable or empty file, and one whose
// size is no multiple of its record size (logged), reads as false with an
// empty output. Writers give false for no records or a failed write and
// replace the file atomically.
//
// Text files are GBK with CR LF line ends (TextLines.h). Text readers skip
// malformed lines one by one and never throw; text writers report the write's
// own result and replace the file atomically.
//
// Threads: the functions are stateless and may run on any thread; those that
// touch a stock, a record list or the stock manager belong to the GUI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordTypes.h"
#include "core/StockListRecords.h"
#include "core/StockType.h"

namespace qa {

class TDataList_JHJJ;
class TStock;
class TStockManager;

// ---- record files -------------------------------------------------------------

[[nodiscard]] bool ReadKxbzFile(const std::string& path, std::vector<RDataRecords_KXBZ>& out);
[[nodiscard]] bool WriteKxbzFile(const std::string& path, std::span<const RDataRecords_KXBZ> records);
// ".zxrq" and ".yjrq".
[[nodiscard]] bool ReadDateRecordFile(const std::string& path, std::vector<RDataRecords_ZXRQ>& out);
[[nodiscard]] bool WriteDateRecordFile(const std::string& path, std::span<const RDataRecords_ZXRQ> records);
[[nodiscard]] bool ReadGddrqFile(const std::string& path, std::vector<RDataRecords_DYWQ_GDDRQ>& out);
[[nodiscard]] bool WriteGddrqFile(const std::string& path, std::span<const RDataRecords_DYWQ_GDDRQ> records);
[[nodiscard]] bool ReadZqtsFile(const std::string& path, std::vector<RDataRecords_DYWQ_ZQTS>& out);
[[nodiscard]] bool WriteZqtsFile(const std::string& path, std::span<const RDataRecords_DYWQ_ZQTS> records);
[[nodiscard]] bool ReadJhjjFile(const std::string& path, std::vector<RDataRecords_JHJJ>& out);
[[nodiscard]] bool WriteJhjjFile(const std::string& path, std::span<const RDataRecords_JHJJ> records);
[[nodiscard]] bool ReadDywqZbCFile(const std::string& path, std::vector<RDataRecords_DYWQ_ZB_C>& out);
// With no records: creates (or empties) the file when create_empty is set,
// so that a day without points is known; else does nothing and gives false.
[[nodiscard]] bool WriteDywqZbCFile(const std::string& path, std::span<const RDataRecords_DYWQ_ZB_C> records,
                                    bool create_empty);
[[nodiscard]] bool ReadDywqXxFile(const std::string& path, std::vector<RDataRecords_DYWQ_XX>& out);
[[nodiscard]] bool WriteDywqXxFile(const std::string& path, std::span<const RDataRecords_DYWQ_XX> records);
// The two above on "Qadywqxx.dat".
[[nodiscard]] bool LoadDywqXxDat(std::vector<RDataRecords_DYWQ_XX>& out);
[[nodiscard]] bool SaveDywqXxDat(std::span<const RDataRecords_DYWQ_XX> records);
// ".day" files of other markets, oldest first.
[[nodiscard]] bool ReadDayFile(const std::string& path, std::vector<RDataRecords_STK_RX_WJ>& out);
// The binary code list (12-byte records).
[[nodiscard]] bool ReadCodeListBinary(const std::string& path, std::vector<RDataRecords_GPDM_A>& out);

// ---- other operations -------------------------------------------------------------

// Files that a reply may keep under "STK/" (lasting) or "Temp/" (emptied at
// exit): the STK path when that file exists, else the Temp path.
std::string PickFeatureFile(const std::string& stk_path, const std::string& temp_path);

// True when the file exists and was last written today (market date) or later.
bool IsFileOfToday(const std::string& path);

// Reads the ".jhjj" file; on success hands the records to the list's
// LoadFromArray with clearing when replace is set, else to its AddArray.
[[nodiscard]] bool LoadJhjjFile(const std::string& path, TDataList_JHJJ& list, bool replace);

// One ".znjg" line: ReportDate|ReportTime|SignalSign|SignalValue for period
// files; by-code files add SignalType|SellDate|SellTime|DateType|DateDays|
// ShowSignalValue. Fields are split at the delimiter only and trimmed. A
// line of fewer than four fields, a ReportDate not above 0, a negative
// ReportTime or SignalValue, or a field that is no integer where one is
// needed (ReportDate reads as 0) is no item. With fewer than ten fields the
// signal type, period code and day count come from the caller; with ten or
// more the text is the rest of the line, delimiters included.
[[nodiscard]] bool ParseZnjgLine(std::string_view line, uint8_t signal_type, uint8_t period, char delimiter,
                                 RDataRecord_DYWQ_ZB_A& out, int32_t days);
// The valid items of the file's lines ("|"), in file order; false when the
// file is missing, unreadable or has no valid line.
[[nodiscard]] bool ReadZnjgFile(const std::string& path, uint8_t signal_type, uint8_t period,
                                std::vector<RDataRecord_DYWQ_ZB_A>& out, int32_t days);
// One line per item, ten fields with by_code, four without (line breaks in
// the text become blanks). False for no items or a failed write.
[[nodiscard]] bool SaveDywqZbAText(const std::string& path, std::span<const RDataRecord_DYWQ_ZB_A> items,
                                   bool by_code);

// ".hld": lines "ReportDate,Value1,Value2,Value3". The reader keeps lines of
// more than three fields whose date is above 0 and whose values are not
// negative.
[[nodiscard]] bool ReadHldFile(const std::string& path, std::vector<RDataRecords_HLD>& out);
[[nodiscard]] bool SaveHldFile(const std::string& path, std::span<const RDataRecords_HLD> records);

// "Qadywqxx.txt" (INI form): [DYWQ] Version=N, then one section per signal
// type named by its code, holding "entry=text" lines.
// False when the file is missing; else true and the integer Version of
// section DYWQ (0 when absent or no integer).
[[nodiscard]] bool ReadDywqXxVersion(const std::string& path, int32_t& version);
// Version starts at -1, records empty. False for a missing file, a version not
// above 0 or a file without lines; else the records of the fixed signal
// sections, type after type, and true.
[[nodiscard]] bool ReadDywqXxText(const std::string& path, int32_t& version,
                                  std::vector<RDataRecords_DYWQ_XX>& out);

// The type-127 fill: entry `number` of signal type 127 reuses the text of
// entry `source` of signal type 1 when 127 has no own text for it.
struct DywqXxFill {
  uint8_t signal_type = 0;
  uint16_t number = 0;
  uint16_t source = 0;
};
// "Qadywqxx_fill.txt" in the program folder, optional: one triple a line,
// "signal type,entry number,source entry number" (decimal); blank lines and
// lines starting with '#' are comments; malformed lines are skipped. False
// when the file is missing or holds no triple.
std::string GetDywqXxFillFileName();
[[nodiscard]] bool ReadDywqXxFillFile(const std::string& path, std::vector<DywqXxFill>& out);
// Appends, for each triple of signal type 127 whose entry has no type-127
// record while its source has a type-1 record, a type-127 record with that
// entry number and the source's text. Returns the number appended.
size_t ApplyDywqXxFill(std::vector<RDataRecords_DYWQ_XX>& records, std::span<const DywqXxFill> fill);
// ReadDywqXxText of "Qadywqxx.txt", then the fill from the fill file (none
// when that file is missing).
[[nodiscard]] bool LoadDywqXxText(int32_t& version, std::vector<RDataRecords_DYWQ_XX>& out);
// True and the index of the first record of that type and entry number.
bool FindDywqXxRecord(std::span<const RDataRecords_DYWQ_XX> records, uint8_t signal_type, uint16_t number,
                      int& index);
// The record's text (GBK field, decoded).
std::string DywqXxText(const RDataRecords_DYWQ_XX& record);

// A ".txt" path (any case) is read as text with "|" and each entry goes to
// AddStockFromListEntry; any other as binary records to AddStockFromRecord;
// both with the market group. False when nothing was read.
[[nodiscard]] bool LoadCodeListFile(TStockManager& manager, uint8_t market, const std::string& path);
// Text code list: kind text, code, name, short name, integer, flag items. A
// line of one field or with a code not above 0 is skipped. False when the
// file is missing or no entry counted.
[[nodiscard]] bool ReadCodeListText(const std::string& path, std::vector<RDataRecord_GPDM>& out, char delimiter);
// The flag byte of a flag field: bit 1 for an item "Z", bit 0 for an empty
// item. Items split by a tab when one follows the first character, else
// likewise by ',', ';' or '|', else by blanks. An empty field has no items.
uint8_t CodeListFlags(std::string_view field);

// Reads the stock's ".day" file and, on success, replaces the stock's days by
// its bars (source priority 2). A failed read leaves the stock as it was: a
// file that exists logs "LoadDataFromDayFile文件数据错误: <code>", a missing
// one is silent. REQUIRES: the global data lock is held.
[[nodiscard]] bool LoadDataFromDayFile(TStock& stock);

}  // namespace qa
