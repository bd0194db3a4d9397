/*
 * Decides whether a stock code counts as on screen by walking two sources: the kept records of
 * list 0, then the registered holders, which are asked for their codes at that moment. Build
 * collects the codes into a set, while Contains stops at the first match; both must apply the same
 * filters to agree. RegisterShownCodesHooks routes outside questions through the IsShown overload
 * for integer codes. The record-file helpers at the end share no state with the set.
 */
#include "app/ShownCodes.h"

#include <algorithm>
#include <exception>

#include "core/Log.h"
#include "platform/Text.h"
#include "core/RecordTypes.h"
#include "core/files/RecordFile.h"
#include "platform/Files.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/LogicCaches.h"
#include "quote/ReplyHooks.h"
#include "views/BaseView.h"

namespace qa::app {

// Without lists to write to, the code is dropped silently. Kept codes are not checked with
// IsValidCodeText, here or when read back; only the holders' codes are.
void TShownCodes::KeepCode(std::string_view code_text) {
  if (TData_NCQL* lists = Lists()) {
    RDataRecord_NCQL rec;
    rec.flag = 0;
    rec.code_text = std::string(code_text);
    lists->Add(0, rec);
  }
}

void TShownCodes::RegisterView(const TBaseView* view) {
  if (view != nullptr) holders_.push_back({view, view, nullptr});
}

// owner serves only as the key for UnregisterView and is never dereferenced here. The null view
// tells Build and Contains to call the source.
void TShownCodes::RegisterSource(const void* owner, CodeSource source) {
  if (source) holders_.push_back({owner, nullptr, std::move(source)});
}

void TShownCodes::UnregisterView(const void* view) {
  std::erase_if(holders_, [view](const Holder& h) { return h.owner == view; });
}

// Looked up on each call, so a set made before the data manager starts using its lists once they
// exist.
TData_NCQL* TShownCodes::Lists() const {
  if (lists_ != nullptr) return lists_;
  if (TDataManager* manager = DataManagerIfAny()) return manager->GetData_NCQL();
  return nullptr;
}

SortedStringList TShownCodes::Build() const {
  SortedStringList set;
  if (const TData_NCQL* lists = Lists()) {
    if (const TDataList_NCQL* kept = lists->List(0)) {
      for (int i = 0; i < kept->Count(); ++i) {
        const RDataRecord_NCQL* rec = kept->Items(i);
        if (rec != nullptr && rec->flag == 0) set.Add(rec->code_text);
      }
    }
  }
  std::vector<std::string> codes;
  for (const Holder& h : holders_) {
    // Sources append, so the previous holder's codes must go first.
    codes.clear();
    if (h.view != nullptr) {
      codes.push_back(h.view->StockCode());
    } else {
      h.source(codes);
    }
    for (const std::string& c : codes) {
      if (IsValidCodeText(c)) set.Add(c);
    }
  }
  return set;
}

// The test on b keeps an empty second text from matching an empty kept code; a has no such guard,
// so callers must not pass it empty.
bool TShownCodes::Contains(std::string_view a, std::string_view b) const {
  // The members of Build() without building it: one pass, no copies.
  auto hit = [&](std::string_view c) { return SameText(c, a) || (!b.empty() && SameText(c, b)); };
  if (const TData_NCQL* lists = Lists()) {
    if (const TDataList_NCQL* kept = lists->List(0)) {
      for (int i = 0; i < kept->Count(); ++i) {
        const RDataRecord_NCQL* rec = kept->Items(i);
        if (rec != nullptr && rec->flag == 0 && hit(rec->code_text)) return true;
      }
    }
  }
  for (const Holder& h : holders_) {
    if (h.view != nullptr) {
      const std::string& c = h.view->StockCode();
      if (IsValidCodeText(c) && hit(c)) return true;
      continue;
    }
    // The member vector is reused to save allocations, so a source must not question this same set
    // while filling it.
    scratch_.clear();
    h.source(scratch_);
    for (const std::string& c : scratch_) {
      if (IsValidCodeText(c) && hit(c)) return true;
    }
  }
  return false;
}

bool TShownCodes::IsShown(std::string_view code_text) const {
  try {
    return !code_text.empty() && Contains(code_text, {});
  } catch (const std::exception&) {
    return false;
  }
}

bool TShownCodes::IsShown(int32_t code) const {
  try {
    // The six-digit text, or the prefixed text core gives Beijing and
    // derived index codes.
    const std::string six = FormatCode6(code);
    // Beijing and derived index codes match by either text; other codes skip making the second
    // one.
    if (!IsBjCode(code) && !IsDerivedIndexCode(code)) return Contains(six, {});
    const std::string shown = DisplayCodeOfInt(code, true);
    return Contains(six, shown);
  } catch (const std::exception&) {
    return false;
  }
}

TShownCodes& GetShownCodes() {
  static TShownCodes* set = new TShownCodes();  // lives for the run
  return *set;
}

// Each hook set is read, changed in one slot and written back whole, which preserves the other
// slots.
void RegisterShownCodesHooks() {
  TReplyHooks hooks = GetReplyHooks();
  hooks.is_code_shown = [](int32_t code) { return GetShownCodes().IsShown(code); };
  SetReplyHooks(std::move(hooks));
  TDywqRangeHooks range = DywqRangeHooks();
  range.in_shown_list = [](int32_t code) { return GetShownCodes().IsShown(code); };
  SetDywqRangeHooks(std::move(range));
}

// ---- record-array files ------------------------------------------------------------

bool LoadRecordArrayFile(const std::string& path, size_t record_size, std::string& bytes) {
  bytes.clear();
  std::string error;
  const int64_t count = ReadRecordBytes(path, record_size, bytes, error);
  if (count > 0) return true;
  // Drops whatever a failed read left, so callers never decode partial records.
  bytes.clear();
  if (!error.empty()) WriteLog(ExtractFileName(path) + "文件读取错误:" + error);
  return false;
}

bool StoreRecordArrayFile(const std::string& path, std::string_view bytes) {
  // An existing file stays untouched here, so false does not always mean a failed write.
  if (bytes.empty()) return false;
  return WriteFileBuffer(path, AsBytes(bytes), false);
}

}  // namespace qa::app
