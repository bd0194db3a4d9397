// The shown-codes set: the stock codes that count as on screen, so that a
// reply merges downloaded day data into those stocks at once (the others get
// it later through the save thread). It is built afresh on every question
// from the kept codes (list 0 of the data manager's keep-in-memory lists,
// the entries whose flag is 0) and the codes the registered views show.
//
// The main window keeps "490001" and "399001" and registers its views when
// it is made; RegisterShownCodesHooks answers the reply handlers' and the
// signal filters' questions from here.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockCode.h"
#include "platform/Coding.h"

namespace qa {
class TBaseView;
class TData_NCQL;
}  // namespace qa

namespace qa::app {

class TShownCodes {
 public:
  // Appends the codes a source shows now, in its own order.
  using CodeSource = std::function<void(std::vector<std::string>& out)>;

  // The keep-in-memory lists to read list 0 of (the data manager's when
  // null; none at all when that does not exist).
  explicit TShownCodes(TData_NCQL* lists = nullptr) : lists_(lists) {}

  // Keeps the code (flag 0) in list 0.
  void KeepCode(std::string_view code_text);
  // A view whose stock code counts; null is ignored. REQUIRES: the view
  // outlives this set or is dropped with UnregisterView.
  void RegisterView(const TBaseView* view);
  // A view showing several codes (the multi-chart views): the source lists
  // them. An empty source is ignored.
  void RegisterSource(const void* owner, CodeSource source);
  void UnregisterView(const void* view);

  // The set as it is now: kept codes, then each registered view's valid
  // codes, sorted, case ignored, without duplicates.
  SortedStringList Build() const;
  // Build() holds the code (asked without building it); any failure
  // answers false.
  bool IsShown(std::string_view code_text) const;
  // The stock's own code text when the stock list knows the code (so
  // Beijing and other-market stocks count), else its six-digit text.
  bool IsShown(int32_t code) const;

 private:
  TData_NCQL* Lists() const;
  // A member of Build() equals a (or b when not empty), case ignored.
  bool Contains(std::string_view a, std::string_view b) const;
  struct Holder {
    const void* owner;
    const TBaseView* view;  // null for a source
    CodeSource source;
  };
  TData_NCQL* lists_;
  std::vector<Holder> holders_;
  mutable std::vector<std::string> scratch_;  // a source's codes
};

// The set the product answers from (made on first use).
TShownCodes& GetShownCodes();
// Registers GetShownCodes() as the reply handlers' is_code_shown and as the
// signal filters' shown-list range; keeps any other reply hook.
void RegisterShownCodesHooks();

// ---- record-array files ------------------------------------------------------------
// Files holding nothing but consecutive records of one type (T has kSize,
// DecodeFrom and EncodeTo).

// False and an empty array for a missing, empty or malformed file; a read
// error is logged as "<name>文件读取错误:<error>".
bool LoadRecordArrayFile(const std::string& path, size_t record_size, std::string& bytes);
template <typename T>
bool LoadRecordArray(const std::string& path, std::vector<T>& out) {
  out.clear();
  std::string bytes;
  if (!LoadRecordArrayFile(path, T::kSize, bytes)) return false;
  out.resize(bytes.size() / T::kSize);
  ByteReader r(bytes);
  for (T& rec : out) (void)rec.DecodeFrom(r);
  return true;
}
// An empty array writes nothing and gives false; otherwise the file is
// replaced (its folder made when missing); true when written.
bool StoreRecordArrayFile(const std::string& path, std::string_view bytes);
template <typename T>
bool StoreRecordArray(const std::string& path, std::span<const T> records) {
  std::string bytes;
  bytes.reserve(records.size() * T::kSize);
  ByteWriter w(bytes);
  for (const T& rec : records) rec.EncodeTo(w);
  return StoreRecordArrayFile(path, bytes);
}

}  // namespace qa::app
