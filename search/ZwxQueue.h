// 子午线队列云搜索: the fixed meridian queue search; 工具 › 子午线 › 子午线队列云搜索.
// The meridian queue searches' condition editor and the fixed queue search
// (子午线队列云搜索).
//
// TFrmZWX_DLYSS_CS is the day-tab editor of line conditions: four days
// ("当日", "前一日", "前二日", "前三日"), each with a checked flag and one
// condition per row (tick order, direction, comparison, value). Ticking a
// row's box appends it to the tick list and its caption shows its place;
// switching tabs stores the controls into the old day and shows the new one.
// The fixed search uses it with 30 rows of which the 23 meridian lines show;
// the custom queue search with rows of its own day counts and name edits;
// the online queue window embeds the fixed form.
//
// The rule itself is core/MeridianConditions.h. GUI thread only, except the
// engine's Test (StockSeek.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MeridianConditions.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "search/StockSeek.h"

namespace qa {
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TScrollBox;
class TWinControl;
}  // namespace qa

namespace qa::search {

class TFrmPeriod;
class TfrmStockDate;
class TfrmStockPlate;

inline constexpr const char* kQueueDayNames[kConditionGroupCount] = {"当日", "前一日", "前二日", "前三日"};

// The four days of conditions of an editor with any number of rows.
using TQueueDays = std::array<RDataRecord_ZWX_DLYSS_ZDY, kConditionGroupCount>;

class TFrmZWX_DLYSS_CS : public TPanel {
 public:
  // The fixed form: 30 rows, "指标1".."指标30", the first 23 named after
  // the meridian lines, the rest hidden.
  TFrmZWX_DLYSS_CS();
  // The custom form: no rows until BuildRows.
  struct TCustomRows {};
  explicit TFrmZWX_DLYSS_CS(TCustomRows);

  // Custom form: removes the rows and makes one per day count (name edit
  // "edtZB%d" with "Z%d"), clearing the four days to that many lines.
  void BuildRows(const std::vector<int32_t>& counts);
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // Day 0 shown, the group caption updated.
  void ShowFirstDay();
  // The four days cleared, the current day shown.
  void ResetDefaults();
  // The controls into the current day's condition.
  void StoreDay();
  // Shows day d's condition in the controls.
  void ShowDay(int d);
  // Some day flagged with a line whose order is above 0.
  bool HasCondition() const;
  void UpdateCaption();
  int CurrentDay() const { return current_; }

  const TQueueDays& Days() const { return days_; }
  TQueueDays& Days() { return days_; }
  // The first 23 lines of each day as the fixed search keeps them.
  std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> FixedDays() const;

  // Every direction drop-down to item i.
  void SetAllDirections(int i);
  // The comparison drop-down of row r was picked: 不限 empties the value.
  void ComparisonPicked(int r);

  TPageControl& DayTabs() const { return *tabs_; }
  TCheckBox& DayCheck() const { return *check_; }
  TGroupBox& Group() const { return *group_; }
  TCheckBox& Box(int r) const { return *rows_[static_cast<size_t>(r)].box; }
  TComboBox& Direction(int r) const { return *rows_[static_cast<size_t>(r)].direction; }
  TComboBox& Comparison(int r) const { return *rows_[static_cast<size_t>(r)].comparison; }
  TEdit& Value(int r) const { return *rows_[static_cast<size_t>(r)].value; }
  TLabel* RowLabel(int r) const { return rows_[static_cast<size_t>(r)].label; }
  TEdit* NameEdit(int r) const { return rows_[static_cast<size_t>(r)].name; }

 private:
  struct Row {
    TLabel* label = nullptr;
    TEdit* name = nullptr;
    TCheckBox* box = nullptr;
    TComboBox* direction = nullptr;
    TComboBox* comparison = nullptr;
    TEdit* value = nullptr;
  };
  void BuildCommon(bool custom);
  void AddRow(TWinControl& parent, int i, int top, bool custom, int32_t count);
  void BoxClicked(int r);
  void DayTabChanged();
  void RefreshBoxCaptions();
  void ClearDays(size_t lines);

  TPageControl* tabs_ = nullptr;
  TCheckBox* check_ = nullptr;
  TGroupBox* group_ = nullptr;
  TScrollBox* scroll_ = nullptr;
  std::vector<Row> rows_;
  std::vector<int> ticks_;  // rows in tick order
  TQueueDays days_{};
  int current_ = 0;
  bool showing_ = false;
  bool custom_ = false;
  bool switching_ = false;
};

class TStockSeek_ZWX_DLYSS : public TStockSeek_Progress_ZCT {
 public:
  bool Test(TSeekStock& stock) override;
  // The rule on period bars with c the search bar.
  bool Passes(const TDayList& bars, int32_t c) const;
  int32_t CustomDays() const { return custom_days_; }
  void SetCustomDays(int32_t n) { custom_days_ = n; }
  uint8_t Period() const { return period_; }
  void SetPeriod(uint8_t p) { period_ = p; }
  std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount>& Groups() { return groups_; }

 private:
  int32_t custom_days_ = 1;
  uint8_t period_ = 0;
  std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> groups_{};
};

// "子午线队列云搜索".
class TFrmZWX_DLYSS : public TForm {
 public:
  explicit TFrmZWX_DLYSS(TScreen* screen = nullptr);
  // nullptr when the editor has no condition.
  std::unique_ptr<TStockSeek_ZWX_DLYSS> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);
  TFrmZWX_DLYSS_CS& Editor() const { return *editor_; }
  TFrmPeriod& Period() const { return *period_; }
  TfrmStockDate& Date() const { return *date_; }

 protected:
  void DoShow() override;

 private:
  TFrmZWX_DLYSS_CS* editor_ = nullptr;
  TFrmPeriod* period_ = nullptr;
  TfrmStockDate* date_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
};

void InstallZwxQueueSearch();

}  // namespace qa::search
