/*
 * Queues stock messages, uploads them without repeating a stock's last sent text, and parses
 * message lines for import. SendAll empties the queue, compares each record with the guard file
 * and either uploads it or reports a duplicate. Results of uploads come back later through a
 * callback that holds the list weakly.
 */
#include "views/StockMessageListEx.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "core/Log.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "quote/DataProcessing.h"
#include "quote/MessageManage.h"
#include "quote/StockServiceThread.h"

namespace qa {
namespace {

constexpr std::string_view kGuardSection = "StockMessage";

// Keeps a value on one line of the ini file. The backslash is doubled so that a real line break
// and a typed \n stay different: the first is stored as \n, the second as \\n.
std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string Utf8Left(std::string_view text, size_t n) {
  size_t i = 0;
  size_t chars = 0;
  while (i < text.size() && chars < n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return std::string(text.substr(0, i));
}

std::string GuardValue(std::string_view content) { return Escape(Utf8Left(Trim(content), kGuardChars)); }

TStockFile_XXYZ::TStockFile_XXYZ(std::string path) : ini_(std::make_unique<TIniFile>(std::move(path))) {}
TStockFile_XXYZ::~TStockFile_XXYZ() = default;

bool TStockFile_XXYZ::IsNewContent(int32_t code, std::string_view content) const {
  std::string stored;
  try {
    stored = ini_->ReadString(kGuardSection, std::to_string(code), "");
  } catch (const std::exception& e) {
    GetDebugLog().LogValue("TStockFile_XXYZ", std::string("guard not readable: ") + e.what());
    // An unreadable guard counts as new content: a message is rather sent twice than held back.
    return true;
  }
  // Compares escaped, shortened forms, so texts that differ only after kGuardChars characters
  // count as equal. Both sides are trimmed because the cut may leave a blank at the end that the
  // file need not return.
  return std::string(Trim(stored)) != std::string(Trim(GuardValue(content)));
}

void TStockFile_XXYZ::RememberContent(int32_t code, std::string_view content) {
  try {
    ini_->WriteString(kGuardSection, std::to_string(code), GuardValue(content));
  } catch (const std::exception& e) {
    GetDebugLog().LogValue("TStockFile_XXYZ", std::string("guard not written: ") + e.what());
  }
}

TStockMessageListEx::TStockMessageListEx(std::string guard_path)
    : alive_(std::make_shared<TStockMessageListEx*>(this)) {
  // Starting without the old file limits the duplicate check to this list's own sendings. If
  // deletion fails, that is only logged and the old entries still count.
  if (FileExists(guard_path) && !DeleteFileAt(guard_path)) {
    GetDebugLog().LogValue("TStockMessageListEx", "old guard file not deleted");
  }
  guard_ = std::make_unique<TStockFile_XXYZ>(std::move(guard_path));
}

TStockMessageListEx::~TStockMessageListEx() = default;

void TStockMessageListEx::Add(std::unique_ptr<RDataRecord_STK_XX> record) {
  // Null records are dropped here, which lets IndexOfId and SendAll dereference entries unchecked.
  if (record != nullptr) records_.push_back(std::move(record));
}

int TStockMessageListEx::IndexOfId(int32_t id) const {
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->Id == id) return static_cast<int>(i);
  }
  return -1;
}

bool TStockMessageListEx::RemoveId(int32_t id) {
  const int i = IndexOfId(id);
  if (i < 0) return false;
  // Removes the first record with that id; a second one with the same id would stay.
  records_.erase(records_.begin() + i);
  return true;
}

void TStockMessageListEx::SendAll(TStockServiceThread& thread, HWND window) {
  // The protocol object keeps the callback and may outlive this list. Once alive_ is gone, lock()
  // fails and a late result is ignored.
  std::weak_ptr<TStockMessageListEx*> weak = alive_;
  thread.DataProtocols().GPXX_NEW().OnResult = [weak](TStockProtocol_SJCL&, int32_t id, uint8_t result) {
    const auto self = weak.lock();
    if (self == nullptr) return;
    TStockMessageListEx& list = **self;
    if (list.on_result_) list.on_result_(list, id, result);
  };
  // The queue is cleared afterwards; a result handler may not touch it.
  std::vector<std::unique_ptr<RDataRecord_STK_XX>> sending = std::move(records_);
  records_.clear();
  for (const auto& r : sending) {
    // The guard holds one text per stock, the latest: A, A, B, A for one stock sends A, reports a
    // duplicate, then sends B and A.
    if (guard_->IsNewContent(r->StockCode, r->Content)) {
      TMessageUpload up;
      up.Id = r->Id;
      up.Code = r->StockCode;
      up.DateTime = r->DateTime;
      up.Kind = r->Kind;
      up.Title = r->Title;
      up.Content = r->Content;
      up.Source = r->Source;
      thread.UploadMessage(window, up);
      guard_->RememberContent(r->StockCode, r->Content);
    } else if (on_result_) {
      on_result_(*this, r->Id, kSendResultDuplicate);
    }
  }
}

std::optional<TDateTime> ParseImportDateTime(std::string_view line) {
  const std::string text(Trim(line));
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  char sep1 = 0, sep2 = 0;
  const int n = std::sscanf(text.c_str(), "%4d%c%2d%c%2d %2d:%2d%n", &y, &sep1, &mo, &sep2, &d, &h, &mi, &used);
  // Seven fields must be read and both separators must match: "2024-03-05 09:30" passes,
  // "2024-03/05 09:30" does not.
  if (n < 7 || sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return std::nullopt;
  std::string_view rest(text.c_str() + used);
  if (!rest.empty()) {
    int used2 = 0;
    // Seconds are optional, but what follows the minutes must be exactly them: ":15" consumes all
    // 3 characters, while ":15x" leaves one over and is refused.
    if (std::sscanf(std::string(rest).c_str(), ":%2d%n", &s, &used2) != 1 || static_cast<size_t>(used2) != rest.size()) {
      return std::nullopt;
    }
  }
  const auto date = conv::TryEncodeDate(y, mo, d);
  const auto time = conv::TryEncodeTime(h, mi, s, 0);
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

// The first line gives the time for all records; without a valid one nothing is imported and
// next_id stays. Records are appended to out, and true is returned even if no later line gave one.
bool ImportMessageLines(const std::vector<std::string>& lines, int32_t& next_id, TDateTime now,
                        std::vector<RDataRecord_STK_XX>& out) {
  if (lines.empty()) return false;
  const std::optional<TDateTime> when = ParseImportDateTime(lines[0]);
  if (!when) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The code is read from up to six characters after the first: "(600000) text" gives 600000.
    // Lines without a positive number there are skipped and use up no id.
    const int32_t code = line.size() > 1 ? conv::StrToIntDef(std::string_view(line).substr(1, 6), 0) : 0;
    if (code <= 0) continue;
    RDataRecord_STK_XX r;
    r.Id = next_id++;
    r.StockCode = code;
    r.DateTime = *when;
    r.Kind = 2;
    r.Content = line;
    // Length in GBK bytes, not UTF-8: "涨a" counts 3, though it takes 4 bytes here.
    r.ContentLength = static_cast<int32_t>(Utf8ToGbk(line).size());
    r.CreatedTime = now;
    out.push_back(std::move(r));
  }
  return true;
}

}  // namespace qa
