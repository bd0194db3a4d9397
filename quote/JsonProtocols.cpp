/*
 * Sends text requests for three server tables and reads the JSON replies into stock data, caches
 * and local files. Each Deliver converts the body to UTF-8 and hands it with a reader to
 * ReadJsonTable, which calls ReadHeader, then DefineColumns, then ReadRow for the rows. That order
 * matters because the header can decide which columns exist. Readers write rows into a vector
 * sized beforehand, and a last SetCount cuts it to the rows kept.
 */
#include "quote/JsonProtocols.h"

#include "quote/DywqRecords.h"

#include <array>
#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/Period.h"
#include "core/RecordConverters.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/ReplyCaches.h"
#include "quote/StockListProtocols.h"

namespace qa {
namespace {

using json = nlohmann::json;

// Posted by TStockProtocol_GDD_FST::Deliver once signal rows have arrived.
constexpr uint32_t kMsgGddPoints = 1723;

// The text of a column of the row; empty when the row does not reach it.
const std::string& Cell(const std::vector<std::string>& texts, const std::vector<int>& index, size_t column) {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string kEmpty;
  const int at = column < index.size() ? index[column] : -1;
  if (at < 0 || static_cast<size_t>(at) >= texts.size()) return kEmpty;
  return texts[static_cast<size_t>(at)];
}

// Whether the row reaches every wanted column.
bool Reaches(const std::vector<std::string>& texts, const std::vector<int>& index) {
  // A wanted column with index -1 fails here too, so a reader using this test keeps rows only when
  // all its columns were found.
  for (int at : index) {
    if (at < 0 || static_cast<size_t>(at) >= texts.size()) return false;
  }
  return true;
}

// Unreadable text becomes 0, which the row checks reject wherever 0 is not a valid value.
int32_t IntOf(const std::string& text) { return conv::StrToIntDef(text, 0); }

// An integer member: a JSON integer, or a text that reads as one; def when
// missing or neither.
int32_t IntMember(const json& root, const char* name, int32_t def, bool* present = nullptr) {
  if (present) *present = false;
  auto it = root.find(name);
  if (it == root.end()) return def;
  if (it->is_number_integer()) {
    if (present) *present = true;
    return static_cast<int32_t>(it->get<int64_t>());
  }
  if (it->is_string()) {
    if (present) *present = true;
    // Text that is not a number gives 0 rather than def, and still counts as present.
    return conv::StrToIntDef(Trim(it->get_ref<const std::string&>()), 0);
  }
  return def;
}

// The level records of the server calculation (subtype 5).
class TJsonDataEx_YJJB final : public TJsonDataEx {
 public:
  int Count() const override { return static_cast<int>(records.size()); }
  // Called with the number of rows before reading and with the number kept afterwards; ReadRow
  // relies on the first call for its slots.
  void SetCount(int n) override { records.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  void DefineColumns() override {
    columns_ = {"StockCode", "ReportDate", "StartDate",  "StartTime",  "StartPrice",
                "MaxPrice",  "MinPrice",   "RegionValue", "LevelValue", "StarValue"};
    // An empty list makes ReadJsonTable demand every column.
    required_.clear();
  }
  bool ReadHeader(const void*) override { return true; }
  void ReadRow(const std::vector<std::string>& texts, int& count) override {
    if (!Reaches(texts, index_)) return;
    TStockLevelDataKs r;
    r.code = IntOf(Cell(texts, index_, 0));
    r.report_date = IntOf(Cell(texts, index_, 1));
    // Leaving before count moves means the next good row takes this slot, so the kept rows have no
    // holes.
    if (r.code <= 0 || r.report_date <= 0) return;
    r.start_date = IntOf(Cell(texts, index_, 2));
    r.start_time = IntOf(Cell(texts, index_, 3));
    r.start_price = IntOf(Cell(texts, index_, 4));
    r.max_price = IntOf(Cell(texts, index_, 5));
    r.min_price = IntOf(Cell(texts, index_, 6));
    r.region_value = static_cast<uint8_t>(IntOf(Cell(texts, index_, 7)));
    r.level_value = static_cast<uint8_t>(IntOf(Cell(texts, index_, 8)));
    r.star_value = static_cast<uint8_t>(IntOf(Cell(texts, index_, 9)));
    records[static_cast<size_t>(count++)] = r;
  }
  std::vector<TStockLevelDataKs> records;
};

// The traffic-light rows of one stock (subtype 12).
class TJsonDataEx_HLD final : public TJsonDataEx {
 public:
  int Count() const override { return static_cast<int>(records.size()); }
  void SetCount(int n) override { records.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  void DefineColumns() override {
    columns_ = {"ReportDate", "Value1", "Value2", "Value3"};
    required_.clear();
  }
  bool ReadHeader(const void* root_ptr) override {
    // The pointer hides the JSON type from the class interface; the cast is valid because
    // ReadJsonTable passes its parsed root object.
    const json& root = *static_cast<const json*>(root_ptr);
    auto it = root.find("StockCode");
    if (it == root.end() || !it->is_string()) return false;
    code = std::string(Trim(it->get_ref<const std::string&>()));
    // Rows of this table do not name their stock, so without a code in the header the whole table
    // is refused.
    return !code.empty();
  }
  void ReadRow(const std::vector<std::string>& texts, int& count) override {
    if (!Reaches(texts, index_)) return;
    RDataRecords_HLD r{IntOf(Cell(texts, index_, 0)), IntOf(Cell(texts, index_, 1)),
                       IntOf(Cell(texts, index_, 2)), IntOf(Cell(texts, index_, 3))};
    // The three values may be 0, but the date may not.
    if (r.report_date <= 0 || r.value1 < 0 || r.value2 < 0 || r.value3 < 0) return;
    records[static_cast<size_t>(count++)] = r;
  }
  std::string code;
  std::vector<RDataRecords_HLD> records;
};

// Reads the text; a text that does not parse is logged.
bool ReadLogged(TJsonDataEx& reader, const std::string& utf8, const char* who) {
  bool unreadable = false;
  const bool ok = ReadJsonTable(reader, utf8, &unreadable);
  // Only text that is not a JSON object is logged; a refused header or a missing column returns
  // false without a log line.
  if (unreadable) WriteLog(std::string(who) + ": JSON text unreadable, no rows taken");
  return ok;
}

}  // namespace

// ---- table reading ----------------------------------------------------------------------------------

bool ReadJsonTable(TJsonDataEx& reader, std::string_view utf8_text, bool* unreadable) {
  // Old rows go first, so a failure on any path leaves the reader empty.
  reader.SetCount(0);
  if (unreadable) *unreadable = false;
  try {
    // With exceptions off, a syntax error comes back as a discarded value instead of being thrown.
    json root = json::parse(utf8_text.begin(), utf8_text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
      if (unreadable) *unreadable = true;
      return false;
    }
    // Must come before DefineColumns, since TJsonDataEx_GDD_FST chooses its columns by the style
    // read here.
    if (!reader.ReadHeader(&root)) {
      reader.SetCount(0);
      return false;
    }
    auto field = root.find("Field");
    if (field == root.end() || !field->is_array()) {
      reader.SetCount(0);
      return false;
    }
    std::vector<std::string> names;
    names.reserve(field->size());
    for (const json& f : *field) {
      // Names and cells are matched by position, so one unusable name refuses the table.
      if (!f.is_string()) {
        reader.SetCount(0);
        return false;
      }
      std::string name(Trim(f.get_ref<const std::string&>()));
      if (name.empty()) {
        reader.SetCount(0);
        return false;
      }
      names.push_back(std::move(name));
    }
    // Cleared so that a reader used again does not keep columns from the table before.
    reader.columns_.clear();
    reader.required_.clear();
    reader.DefineColumns();
    reader.index_.assign(reader.columns_.size(), -1);
    for (size_t c = 0; c < reader.columns_.size(); ++c) {
      for (size_t i = 0; i < names.size(); ++i) {
        // The server may order its columns freely. For the HLD reader a Field of Value1,
        // ReportDate, Value2, Value3 gives the indexes 1, 0, 2, 3. The first matching name wins if
        // one is repeated.
        if (SameText(names[i], reader.columns_[c])) {
          reader.index_[c] = static_cast<int>(i);
          break;
        }
      }
    }
    auto missing = [&](size_t c) { return c >= reader.index_.size() || reader.index_[c] < 0; };
    // An empty required_ means all columns must be present; otherwise only the listed positions
    // must be.
    if (reader.required_.empty()) {
      for (size_t c = 0; c < reader.columns_.size(); ++c) {
        if (missing(c)) {
          reader.SetCount(0);
          return false;
        }
      }
    } else {
      for (int c : reader.required_) {
        if (c < 0 || missing(static_cast<size_t>(c))) {
          reader.SetCount(0);
          return false;
        }
      }
    }
    auto data = root.find("Data");
    if (data == root.end() || !data->is_array()) {
      reader.SetCount(0);
      // A table with valid columns but no Data array is a good answer with no rows, so the result
      // is true.
      return true;
    }
    // The largest number of rows possible. ReadRow may advance count by at most one per call, or
    // it would write past the end.
    reader.SetCount(static_cast<int>(data->size()));
    int count = 0;
    std::vector<std::string> texts;
    for (const json& row : *data) {
      if (!row.is_array()) continue;
      texts.clear();
      bool strings = true;
      for (const json& cell : row) {
        // Cells are expected as text, so a single number or null drops the whole row, while the
        // rows after it are still read.
        if (!cell.is_string()) {
          strings = false;
          break;
        }
        texts.emplace_back(Trim(cell.get_ref<const std::string&>()));
      }
      if (!strings) continue;
      reader.ReadRow(texts, count);
    }
    // Of 5 rows with 2 dropped, the first 3 slots are filled and the rest are cut off here.
    reader.SetCount(count);
    return true;
  } catch (const std::exception&) {
    reader.SetCount(0);
    return false;
  }
}

// ---- intraday signal points ---------------------------------------------------------------------------

int TJsonDataEx_GDD_FST::DateRangeOf(std::string_view text) {
  // Both arrays share their positions, and the position is the result: 1Z and its Chinese name
  // both give 2. Unknown text gives 0, the same as RQ.
  static constexpr std::array<std::string_view, 7> kCodes = {"RQ", "ZJ", "1Z", "1Y", "3Y", "1N", "BN"};
  static constexpr std::array<std::string_view, 7> kNames = {"日期", "最近", "1周内", "1个月内",
                                                             "3个月内", "1年内", "半年内"};
  for (size_t i = 0; i < kCodes.size(); ++i) {
    if (SameText(text, kCodes[i]) || text == kNames[i]) return static_cast<int>(i);
  }
  return 0;
}

bool TJsonDataEx_GDD_FST::ReadHeader(const void* root_ptr) {
  const json& root = *static_cast<const json*>(root_ptr);
  // Everything is reset first, because each style fills only some of the members.
  signal_type = 1;
  data_date = 0;
  date_range = 0;
  begin_date = end_date = stock_code = 0;
  json_style = IntMember(root, "JsonStyle", 0);
  // In style 0 the header gives one signal and one date for all rows; in other styles each row
  // carries its own.
  if (json_style == 0) {
    auto name = root.find("SignalName");
    if (name == root.end() || !name->is_string()) return false;
    const std::string_view text = Trim(name->get_ref<const std::string&>());
    THLSignalType type{};
    if (text.empty() || !FindSignalByCode(text, type)) return false;
    signal_type = static_cast<uint8_t>(type);
    data_date = IntMember(root, "DataDate", 0);
    // A missing DataDate reads as 0 and refuses the table, because the rows would have no date.
    return data_date > 1;
  }
  // These members are optional; one that is missing stays 0, and Deliver tests for that.
  auto range = root.find("DateRange");
  if (range != root.end() && range->is_string())
    date_range = static_cast<uint8_t>(DateRangeOf(Trim(range->get_ref<const std::string&>())));
  begin_date = IntMember(root, "BeginDate", 0);
  end_date = IntMember(root, "EndDate", 0);
  stock_code = IntMember(root, "StockCode", 0);
  return true;
}

void TJsonDataEx_GDD_FST::DefineColumns() {
  columns_ = {"StockCode", "DateType", "ReportTime", "SignalValue"};
  // Columns 4 and 5 exist only in this case, and ReadRow reads them under the same condition.
  if (json_style != 0) {
    columns_.emplace_back("ReportDate");
    columns_.emplace_back("SignalName");
  }
  required_.clear();
}

void TJsonDataEx_GDD_FST::ReadRow(const std::vector<std::string>& texts, int& count) {
  if (!Reaches(texts, index_)) return;
  RDataRecords_DYWQ_ZB_C r{};
  r.code = IntOf(Cell(texts, index_, 0));
  const std::string& period = Cell(texts, index_, 1);
  r.time = IntOf(Cell(texts, index_, 2));
  // Cut to 16 bits before the range test below, so 65536 becomes 0 and the row is dropped.
  const uint16_t value = static_cast<uint16_t>(IntOf(Cell(texts, index_, 3)));
  r.signal_value = value;
  if (json_style == 0) {
    r.signal_type = signal_type;
    r.date = data_date;
  } else {
    r.date = IntOf(Cell(texts, index_, 4));
    THLSignalType type{};
    if (!FindSignalByCode(Cell(texts, index_, 5), type)) return;
    r.signal_type = static_cast<uint8_t>(type);
  }
  // Unreadable numbers arrive here as 0 and fail the test with the rest.
  if (r.code < 1 || r.date < 1 || r.time < 1 || value < 1) return;
  uint8_t code = 0;
  int32_t days = 0;
  // The period text is split into a code and a number of days; a row whose period is not
  // recognised is dropped.
  if (!ParsePeriodCode(period, code, days)) return;
  r.period = code;
  r.days = static_cast<uint8_t>(days);
  records[static_cast<size_t>(count++)] = r;
}

// ---- traffic lights ---------------------------------------------------------------------------------------

void MergeHldRecords(TData_HLD& list, std::string_view code_text, std::span<const RDataRecords_HLD> records,
                     bool clear) {
  TDataList_HLD& l = list.ListRef();
  // Compared before SetCode replaces the old code. The list holds one stock at a time, so rows of
  // another must go even without clear.
  if (clear || !SameText(code_text, list.Code())) l.Clear();
  list.SetCode(std::string(code_text));
  for (const RDataRecords_HLD& r : records) InsertOrUpdateHldRecord(l, r);
}

void MergeHldList(TData_HLD& list, const TData_HLD& source, bool clear) {
  // Source and target are the same list, so there is nothing to merge and only the clearing has an
  // effect.
  if (&source == &list) {
    if (clear) list.ListRef().Clear();
    return;
  }
  // Copied by value because the source holds pointers while the merge takes a span of records.
  std::vector<RDataRecords_HLD> rows;
  rows.reserve(static_cast<size_t>(source.ListRef().Count()));
  for (const RDataRecords_HLD* r : source.ListRef().Entries()) rows.push_back(*r);
  MergeHldRecords(list, source.Code(), rows, clear);
}

// ---- handlers ------------------------------------------------------------------------------------------

void TStockProtocol_JSONRequest::SendJsonRequest(HWND window, uint16_t mode, std::string_view text) {
  std::string body;
  body.reserve(kJsonHeaderSize + text.size());
  // The length written here counts the text alone, not the subtype and format that follow the
  // header.
  RBodyHeaderEx{kMinVersion, mode, static_cast<uint32_t>(text.size()), 1, 8}.EncodeTo(body);
  ByteWriter w(body);
  w.PutI32(Subtype());
  w.PutI32(kJsonFormatRequest);
  // Appended last, because the server text must follow both numbers. It is sent as given, without
  // conversion.
  body.append(text);
  (void)SendRequest(window, body);
}

bool TStockProtocol_JSONRequest::ReadUtf8Text(std::string& utf8) const {
  std::string_view text;
  if (!ReadText(text)) return false;
  // Replies come in GBK, but the JSON parser accepts only UTF-8; unconverted Chinese text would
  // make the parse fail.
  utf8 = GbkToUtf8(text);
  return true;
}

uint16_t TStockProtocol_JSONRequest::BodyMode() const {
  uint16_t mode = 0;
  // The mode is read at byte 2 of the body, and a body too short to hold it gives 0.
  return BodyReader(Body()).U16At(2, mode) ? mode : 0;
}

TStockProtocol_YJJB_CALC::TStockProtocol_YJJB_CALC(TStockProtocolOwner& owner)
    : TStockProtocol_JSONRequest(owner, "TStockProtocol_YJJB_CALC", 1720, 5) {}

void TStockProtocol_YJJB_CALC::Request(HWND window, std::string_view text) {
  // Remembered so that Cancel knows a request is outstanding.
  last_request_.assign(text);
  has_result_ = false;
  SendJsonRequest(window, kBodyModePushed, text);
}

void TStockProtocol_YJJB_CALC::Cancel() {
  // Nothing was requested or it is already cancelled, so a second call sends nothing.
  if (last_request_.empty()) return;
  last_request_.clear();
  // An empty text without a window is what ends the pushed results.
  SendJsonRequest(0, kBodyModePushed, {});
}

void TStockProtocol_YJJB_CALC::Deliver() {
  std::string text;
  if (!ReadUtf8Text(text)) return;
  TJsonDataEx_YJJB reader;
  // A reply without rows leaves the stock's earlier levels and has_result_ as they were.
  if (!ReadLogged(reader, text, ClassName()) || reader.records.empty()) return;
  // The first record names the stock, and all records of the reply go to it.
  TStock* stock = GetStockManager().FindStockByIntCode(reader.records.front().code);
  if (stock == nullptr) return;
  (void)stock->SetServerLevels(std::move(reader.records), 4);
  // Reached only when the stock was found, so rows for an unknown stock do not count as a result.
  has_result_ = true;
}

TStockProtocol_HLD::TStockProtocol_HLD(TStockProtocolOwner& owner)
    : TStockProtocol_JSONRequest(owner, "TStockProtocol_HLD", 1722, 12) {}

void TStockProtocol_HLD::Request(HWND window, std::string_view code_text, int32_t first, int32_t second,
                                 int32_t third) {
  std::string text(code_text);
  // The numbers follow the code with commas: first 1, second 2 and third 3 add ,1,2,3.
  text += ',' + std::to_string(first) + ',' + std::to_string(second) + ',' + std::to_string(third);
  SendJsonRequest(window, kBodyModeAnswer, text);
}

void TStockProtocol_HLD::Deliver() {
  std::string text;
  if (!ReadUtf8Text(text)) return;
  TJsonDataEx_HLD reader;
  if (!ReadLogged(reader, text, ClassName()) || reader.records.empty()) return;
  TData_HLD& cache = *DataManager().GetData_HLD();
  // Cleared first, so the cache ends up with the rows of this reply only.
  MergeHldRecords(cache, reader.code, reader.records, true);
  std::vector<RDataRecords_HLD> rows;
  rows.reserve(static_cast<size_t>(cache.ListRef().Count()));
  // The file is written from the cache, not from the reader, so it holds the rows as the merge
  // left them.
  for (int i = 0; i < cache.ListRef().Count(); ++i) rows.push_back(*cache.ListRef().Items(i));
  // Pushed and answered replies get their file name by a different flag, so the mode of this body
  // must be read here.
  last_file_ = GetHldFileName(reader.code, BodyMode() == kBodyModePushed);
  // A failed write is only logged; the cache is already filled, so the window is still told.
  if (!SaveHldFile(last_file_, rows)) WriteLog(std::string(ClassName()) + ": cannot write " + last_file_);
  MarketStatisticsSource().SetActive(true);
  Post(DefaultWindow(), kMsgStockDataUpdated, 0, 0);
}

TStockProtocol_GDD_FST::TStockProtocol_GDD_FST(TStockProtocolOwner& owner)
    : TStockProtocol_JSONRequest(owner, "TStockProtocol_GDD_FST", 1723, 13) {}

void TStockProtocol_GDD_FST::Request(HWND window, std::string_view kind, int32_t date, bool answer,
                                     int32_t count) {
  std::string text(kind);
  // The date is sent as both start and end, so the request covers a single day: date 20240105 and
  // count 50 add ,20240105,20240105,50.
  text += ',' + std::to_string(date) + ',' + std::to_string(date) + ',' + std::to_string(count);
  SendJsonRequest(window, answer ? kBodyModeAnswer : kBodyModePushed, text);
}

void TStockProtocol_GDD_FST::Deliver() {
  std::string text;
  if (!ReadUtf8Text(text)) return;
  auto reader = std::make_unique<TJsonDataEx_GDD_FST>();
  if (!ReadLogged(*reader, text, ClassName())) return;
  const std::vector<RDataRecords_DYWQ_ZB_C>& records = reader->records;
  // Rows for one stock and one day go to that day's file and not to the shared cache. The file is
  // written even when there are no rows.
  if (reader->stock_code > 0 && reader->begin_date > 0 && reader->begin_date == reader->end_date) {
    const std::string path = GetGddFileName(reader->stock_code, reader->begin_date);
    if (!WriteDywqZbCFile(path, records, true)) WriteLog(std::string(ClassName()) + ": cannot write " + path);
  } else if (!records.empty()) {
    MergeDywqZbCRecords(DataManager().GetData_DYWQ_ZB_C()->List(), records, kZbCOrderFull, false);
  }
  // No window is told about an empty reply, though its file may have been written above.
  if (records.empty()) return;
  // Pushed rows have no requester, so the default window gets both messages; an answer goes to the
  // window tied to the request.
  if (BodyMode() == kBodyModePushed) {
    Post(DefaultWindow(), kMsgStockDataUpdated, 0, 0);
    Post(DefaultWindow(), kMsgGddPoints, 0, 0);
  } else if (BodyMode() == kBodyModeAnswer) {
    Post(ResultWindowFor(RequesterWindow()), kMsgGddPoints, 0, 0);
  }
}

}  // namespace qa
