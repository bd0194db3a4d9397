// The period lists of the cloud-stock windows: narrow stock lists side by
// side, one per period (日, 2日, 3日, 周, 月 in style B; 日, 周, 月 in style
// A), each listing the stocks the server picked on the chosen date for that
// period. A stock that the owner's highlight test names (it stands in more
// than one list) is drawn white on blue. Shaded lists (周, and 2日 in style
// B) take the background 2302755.
//
// The view owns its style object and its lists. A row pick goes to the
// view's stock-selected event. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "results/StockGridPanels.h"
#include "views/BaseView.h"

namespace qa::results {

// A list's period: the TStockPeriod code and the custom day count (0 for
// ordinary periods).
inline constexpr uint8_t kPzygPeriodDay = 0;
inline constexpr uint8_t kPzygPeriodWeek = 1;
inline constexpr uint8_t kPzygPeriodMonth = 2;
inline constexpr uint8_t kPzygPeriodDays = 3;
inline constexpr uint8_t kPzygPeriodMin60 = 8;

// The custom day count of a pick record (its four bytes after the period).
int32_t PzygRecordDays(const RDataRecords_PZYG& r);
// A pick record of (period, days, code).
RDataRecords_PZYG MakePzygRecord(uint8_t period, int32_t days, int32_t code);

// The records whose code occurs in at least `min_count` records of the
// array (a stock occurs once per list it stands in), in their order. One
// hash count, one pass.
std::vector<RDataRecords_PZYG> KeepCodesInAtLeast(const std::vector<RDataRecords_PZYG>& records, int min_count);

class TGridStyle_PZYG {
 public:
  virtual ~TGridStyle_PZYG() = default;
  virtual int GetCount() const = 0;
  virtual int32_t GetDays(int index) const = 0;
  virtual std::string GetCaption(int index) const = 0;
  virtual uint8_t GetPeriod(int index) const = 0;
  virtual bool IsShaded(uint8_t period, int32_t days) const = 0;
};

// 日, 周, 月; 周 shaded.
class TGridStyle_PZYG_A : public TGridStyle_PZYG {
 public:
  int GetCount() const override { return 3; }
  int32_t GetDays(int index) const override;
  std::string GetCaption(int index) const override;
  uint8_t GetPeriod(int index) const override;
  bool IsShaded(uint8_t period, int32_t days) const override;
};

// 日, 2日, 3日, 周, 月; 周 and 2日 shaded.
class TGridStyle_PZYG_B : public TGridStyle_PZYG {
 public:
  int GetCount() const override { return 5; }
  int32_t GetDays(int index) const override;
  std::string GetCaption(int index) const override;
  uint8_t GetPeriod(int index) const override;
  bool IsShaded(uint8_t period, int32_t days) const override;
};

// Whether (date, code) is to be highlighted.
using TPzygHighlightTest = std::function<bool(int32_t date, int32_t code)>;

// One list: its inner grid draws highlighted rows white on blue.
class TStockGrid_PZYG : public TStockGrid_A {
 public:
  TStockGrid_PZYG(const int32_t& date, const TPzygHighlightTest& highlight);

 protected:
  void FillRow(int row, TStock& stock) override;

 private:
  const int32_t& date_;
  const TPzygHighlightTest& highlight_;
};

class TStockGridP_PZYG : public TStockGrid_B {
 public:
  TStockGridP_PZYG(uint8_t period, int32_t days, const TGridStyle_PZYG& style, const TPzygHighlightTest& highlight);

  uint8_t Period() const { return period_; }
  int32_t Days() const { return days_; }
  int32_t Date() const { return date_; }
  // Clears the list, takes the date and, in record order, the known stocks
  // of the records of this list's period and day count; then refreshes.
  void SetRecords(int32_t date, const std::vector<RDataRecords_PZYG>& records);

  void ApplyStyle(const RDataRecord_ZBCS& block) override;
  std::unique_ptr<TStockGrid_A> CreateGrid() override;

 private:
  uint8_t period_;
  int32_t days_;
  int32_t date_ = 0;
  const TGridStyle_PZYG& style_;
  const TPzygHighlightTest& highlight_;
};

class TStockView_PZYG : public TBaseView {
 public:
  // Style B when none is given.
  explicit TStockView_PZYG(TWinControl* owner, std::unique_ptr<TGridStyle_PZYG> style = nullptr);
  ~TStockView_PZYG() override;

  void AfterConstruction() override;
  void Refresh() override;
  void ApplyStyle() override;

  void SetRecords(int32_t date, const std::vector<RDataRecords_PZYG>& records);
  // The six-digit codes of the list of that period and day count; empty
  // when the view has no such list.
  void GetListCodes(uint8_t period, int32_t days, std::vector<std::string>& codes) const;
  bool HasStocks() const;
  int ListCount() const { return static_cast<int>(lists_.size()); }
  TStockGridP_PZYG& List(int i) const { return *lists_[static_cast<size_t>(i)]; }
  const TGridStyle_PZYG& Style() const { return *style_; }
  void SetHighlightTest(TPzygHighlightTest test) { highlight_ = std::move(test); }
  // List i at (w div n) x i, width w div n; the last takes the rest.
  void LayoutLists();

 private:
  std::unique_ptr<TGridStyle_PZYG> style_;
  TPzygHighlightTest highlight_;
  std::vector<TStockGridP_PZYG*> lists_;  // children of the display panel
};

}  // namespace qa::results
