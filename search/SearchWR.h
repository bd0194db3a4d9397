// WR自定义搜索: the Williams %R condition search; 工具 › 股票搜索 › WR自定义搜索.
// "WR自定义搜索": stocks whose two Williams %R lines WR(x) and WR(y) meet
// per-day conditions on the search bar and up to three bars before it: each
// line's direction and level, the distance between them and their relation.
// The dialog edits the four days on tabs like the queue editor.
//
// GUI thread only, except the engine's Test (StockSeek.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Form.h"
#include "search/StockSeek.h"

namespace qa {
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TPageControl;
class TSpinEdit;
}  // namespace qa

namespace qa::search {

class TFrmPeriod;
class TfrmStockDate;
class TfrmStockPlate;

// One WR line's condition.
struct RWrLineCondition {
  int32_t days = 0;
  uint8_t direction = 0;   // 0 不限, 1 向上, 2 向上或走平, 3 向下, 4 向下或走平, 5 走平
  uint8_t comparison = 0;  // 0 不限, 1 >, 2 >=, 3 <, 4 <=, 5 =
  double value = 0;
};

struct RDataRecord_WR_ZDYSS {
  bool on = false;
  RWrLineCondition x{2};
  RWrLineCondition y{7};
  uint8_t difference_comparison = 0;
  double difference = 0;
  uint8_t relation = 0;  // WR(x) against WR(y)
};

using TWrDays = std::array<RDataRecord_WR_ZDYSS, 4>;

// a compared with b by a comparison code (0 passes).
bool WrCompare(uint8_t comparison, double a, double b);
// Line value at c against c - 1 by a direction code; any direction but 0
// fails when c < 1.
bool WrDirection(uint8_t direction, const std::vector<double>& line, int32_t c);

class TStockSeek_WR_ZDYSS : public TStockSeek_Progress_ZCT {
 public:
  bool Test(TSeekStock& stock) override;
  // The checked days on period bars with t the search bar.
  bool Passes(const TDayList& bars, int32_t t) const;
  int32_t CustomDays() const { return custom_days_; }
  void SetCustomDays(int32_t n) { custom_days_ = n; }
  uint8_t Period() const { return period_; }
  void SetPeriod(uint8_t p) { period_ = p; }
  TWrDays& Days() { return days_; }

 private:
  int32_t custom_days_ = 1;
  uint8_t period_ = 0;
  TWrDays days_{};
};

class TFrmWR_ZDYSS : public TForm {
 public:
  explicit TFrmWR_ZDYSS(TScreen* screen = nullptr);
  // nullptr when no day is checked.
  std::unique_ptr<TStockSeek_WR_ZDYSS> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);

  void ResetDefaults();
  void StoreDay();
  void ShowDay(int d);
  void UpdateCaption();
  const TWrDays& Days() const { return days_; }
  int CurrentDay() const { return current_; }

  TPageControl& DayTabs() const { return *tabs_; }
  TCheckBox& DayCheck() const { return *check_; }
  TGroupBox& Group() const { return *group_; }
  // line 0 WR(x), 1 WR(y).
  TSpinEdit& DaysEdit(int line) const { return *lines_[static_cast<size_t>(line)].days; }
  TComboBox& Direction(int line) const { return *lines_[static_cast<size_t>(line)].direction; }
  TComboBox& Comparison(int line) const { return *lines_[static_cast<size_t>(line)].comparison; }
  TEdit& Value(int line) const { return *lines_[static_cast<size_t>(line)].value; }
  TComboBox& DifferenceComparison() const { return *difference_cmp_; }
  TEdit& Difference() const { return *difference_; }
  TComboBox& Relation() const { return *relation_; }

 protected:
  void DoShow() override;

 private:
  struct LineControls {
    TSpinEdit* days = nullptr;
    TComboBox* direction = nullptr;
    TComboBox* comparison = nullptr;
    TEdit* value = nullptr;
  };
  void DayTabChanged();
  TGroupBox* group_ = nullptr;
  TPageControl* tabs_ = nullptr;
  TCheckBox* check_ = nullptr;
  std::array<LineControls, 2> lines_{};
  TComboBox* difference_cmp_ = nullptr;
  TEdit* difference_ = nullptr;
  TComboBox* relation_ = nullptr;
  TFrmPeriod* period_ = nullptr;
  TfrmStockDate* date_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
  TWrDays days_{};
  int current_ = 0;
  bool showing_ = false;
  bool switching_ = false;
};

void InstallWrSearch();

}  // namespace qa::search
