// The queue of information messages the user composed, waiting to be sent
// to the quote server, and the duplicate guard "Data/StockMessage.dat".
//
// `TStockFile_XXYZ` (the guard): section "StockMessage", one key per stock
// code ("0" for messages about no stock), value = the first 250 characters
// of the trimmed content last sent for that code. Line breaks and
// backslashes are stored escaped ("\r", "\n", "\\"), so a multi-line text
// keeps the file well formed and compares equal when read back. A guard
// that cannot be read behaves as empty (every message is sent).
//
// `TStockMessageListEx`: owned records in the order added. Making a queue
// deletes an existing guard file, so the guard starts empty in every run.
// SendAll sends each record whose content is new for its stock, remembers
// it, and reports the others at once as result 9 ("重复"); the server's
// results (0 sent, 1 refused) arrive through OnResult later.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Conventions.h"
#include "platform/Loop.h"

namespace qa {

class TIniFile;
class TStockServiceThread;
struct RDataRecord_STK_XX;

inline constexpr size_t kGuardChars = 250;
inline constexpr size_t kMessageTitleChars = 41;
inline constexpr int kSendResultDuplicate = 9;

// The first n characters (code points) of a UTF-8 text.
std::string Utf8Left(std::string_view text, size_t n);
// The guard's value for a content: first 250 characters of the trimmed
// text, escaped as stored.
std::string GuardValue(std::string_view content);

class TStockFile_XXYZ {
 public:
  explicit TStockFile_XXYZ(std::string path);
  ~TStockFile_XXYZ();
  bool IsNewContent(int32_t code, std::string_view content) const;
  void RememberContent(int32_t code, std::string_view content);

 private:
  std::unique_ptr<TIniFile> ini_;
};

class TStockMessageListEx {
 public:
  using ResultEvent = std::function<void(TStockMessageListEx& sender, int32_t id, int result)>;

  // Deletes the guard file at guard_path (when there) and opens a new one.
  explicit TStockMessageListEx(std::string guard_path);
  ~TStockMessageListEx();

  void Add(std::unique_ptr<RDataRecord_STK_XX> record);
  int Count() const { return static_cast<int>(records_.size()); }
  RDataRecord_STK_XX& Items(int i) const { return *records_[static_cast<size_t>(i)]; }
  int IndexOfId(int32_t id) const;
  bool RemoveId(int32_t id);
  void Clear() { records_.clear(); }

  // Sends the queue (see the file comment), then clears it.
  void SendAll(TStockServiceThread& thread, HWND window);
  TStockFile_XXYZ& Guard() { return *guard_; }
  void SetOnResult(ResultEvent e) { on_result_ = std::move(e); }

 private:
  std::vector<std::unique_ptr<RDataRecord_STK_XX>> records_;
  std::unique_ptr<TStockFile_XXYZ> guard_;
  ResultEvent on_result_;
  std::shared_ptr<TStockMessageListEx*> alive_;
};

// The first line of an import file: "yyyy-mm-dd hh:nn[:ss]" or
// "yyyy/mm/dd hh:nn[:ss]" (outer blanks ignored); nothing otherwise.
std::optional<TDateTime> ParseImportDateTime(std::string_view line);
// The records of an import file's lines: nothing (false) when the first
// line is no date-time; then per further line whose characters 2 to 7 are
// a code above 0 a record of kind 2 ("各股股评") with the whole line as
// content, ids from next_id on.
bool ImportMessageLines(const std::vector<std::string>& lines, int32_t& next_id, TDateTime now,
                        std::vector<RDataRecord_STK_XX>& out);

}  // namespace qa
