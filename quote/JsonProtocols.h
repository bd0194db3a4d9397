// The JSON data replies of frame 218: the server's level calculation of a
// stock (subtype 5), its traffic-light values (subtype 12) and the intraday
// high/low signal points (subtype 13). The three handlers share the frame;
// each one's Accept compares the body's subtype, so exactly one takes a body.
//
// Every text has one shape: an object with "Field", the column names, and
// "Data", an array of rows, each an array of strings in column order. Column
// names compare without regard to case; texts are trimmed. The server sends
// GBK: the text is converted to UTF-8 once, before it is parsed. A text that
// does not parse gives no rows and one line in the program log.
//
// Threads: as every handler (quote/StockProtocol.h): requests from any
// thread, Deliver on the GUI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "quote/StockProtocol.h"

namespace qa {

class TData_HLD;

// ---- table readers ----------------------------------------------------------------------------------

// The reader of one JSON table: says which columns it wants and which of them
// are required, reads the header members of the root object and takes the
// rows. ReadJsonTable drives it.
class TJsonDataEx {
 public:
  virtual ~TJsonDataEx() = default;
  virtual int Count() const = 0;
  virtual void SetCount(int n) = 0;
  // Fills the wanted column names (and the required positions; empty: all).
  virtual void DefineColumns() = 0;
  // Reads the members of the root beside "Field" and "Data" (the root is an
  // nlohmann::json object, passed opaquely so this header stays light).
  virtual bool ReadHeader(const void* root) = 0;
  // One row's texts (trimmed), the wanted columns in their order (an absent
  // column gives an empty text); count is the number of rows kept so far.
  virtual void ReadRow(const std::vector<std::string>& texts, int& count) = 0;

  const std::vector<std::string>& Columns() const { return columns_; }
  const std::vector<int>& ColumnIndex() const { return index_; }

 protected:
  std::vector<std::string> columns_;
  std::vector<int> index_;     // position of each wanted column in "Field"; -1 absent
  std::vector<int> required_;  // positions in columns_; empty: every column
  friend bool ReadJsonTable(TJsonDataEx& reader, std::string_view utf8_text, bool* unreadable);
};

// Reads the UTF-8 text into the reader. False (and SetCount(0)) when the root
// is no object, the header is refused, "Field" is not an array of non-empty
// strings, a required column is missing, or anything throws. A "Data" that is
// missing or no array gives success with no rows. unreadable, when given, is
// set when the text does not parse as a JSON object.
bool ReadJsonTable(TJsonDataEx& reader, std::string_view utf8_text, bool* unreadable = nullptr);

// The reader of the intraday signal points (subtype 13).
class TJsonDataEx_GDD_FST : public TJsonDataEx {
 public:
  int Count() const override { return static_cast<int>(records.size()); }
  void SetCount(int n) override { records.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  void DefineColumns() override;
  bool ReadHeader(const void* root) override;
  void ReadRow(const std::vector<std::string>& texts, int& count) override;

  // The date-range codes and names (position 0 to 6 in both).
  static int DateRangeOf(std::string_view text);

  std::vector<RDataRecords_DYWQ_ZB_C> records;
  uint8_t signal_type = 1;
  int32_t data_date = 0;
  uint8_t date_range = 0;
  int32_t begin_date = 0;
  int32_t end_date = 0;
  int32_t stock_code = 0;
  int32_t json_style = 0;
};

// The traffic-light record as the reply carries it: date and three values.
// Clears the list when asked or when the code differs (case ignored) from the
// list's code, takes the code, then inserts or updates each record by date.
void MergeHldRecords(TData_HLD& list, std::string_view code_text, std::span<const RDataRecords_HLD> records,
                     bool clear);
// MergeHldRecords with the code text and records of `source`.
void MergeHldList(TData_HLD& list, const TData_HLD& source, bool clear);

// ---- handlers ---------------------------------------------------------------------------------------

// The JSON handlers' request form: header (version 1, the mode, the text's
// length, record size 1, extension 8), the subtype, format 1, then the text.
class TStockProtocol_JSONRequest : public TStockProtocol_JSON {
 public:
  using TStockProtocol_JSON::TStockProtocol_JSON;

 protected:
  void SendJsonRequest(HWND window, uint16_t mode, std::string_view text);
  // The body's text converted from GBK; false (with a log line) when the
  // body fails the acceptance rule.
  bool ReadUtf8Text(std::string& utf8) const;
  // The body's mode word (0 when the body is too short).
  uint16_t BodyMode() const;
};

// The server's level calculation (subtype 5, code 1720).
class TStockProtocol_YJJB_CALC final : public TStockProtocol_JSONRequest {
 public:
  explicit TStockProtocol_YJJB_CALC(TStockProtocolOwner& owner);
  // Keeps the text as the last request and sends it (mode 0).
  void Request(HWND window, std::string_view text);
  // Forgets a held last request and sends an empty text, with no window.
  void Cancel();
  const std::string& LastRequest() const { return last_request_; }
  // Whether an answer with level records was taken since the last request.
  bool HasResult() const { return has_result_; }
  void Deliver() override;

 private:
  std::string last_request_;
  bool has_result_ = false;
};

// The traffic-light values of a stock (subtype 12, code 1722).
class TStockProtocol_HLD final : public TStockProtocol_JSONRequest {
 public:
  explicit TStockProtocol_HLD(TStockProtocolOwner& owner);
  // "code,first,second,third" (mode 1).
  void Request(HWND window, std::string_view code_text, int32_t first, int32_t second, int32_t third);
  void Deliver() override;
  // The file the last accepted body was written to (empty for none).
  const std::string& LastFile() const { return last_file_; }

 private:
  std::string last_file_;
};

// The intraday high/low signal points (subtype 13, code 1723).
class TStockProtocol_GDD_FST final : public TStockProtocol_JSONRequest {
 public:
  explicit TStockProtocol_GDD_FST(TStockProtocolOwner& owner);
  // "kind,date,date,count"; mode 1 when answer, else 0.
  void Request(HWND window, std::string_view kind, int32_t date, bool answer, int32_t count);
  void Deliver() override;
};

}  // namespace qa
