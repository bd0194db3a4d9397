// 澜岳趋势状态组合列表 (中线列表 › 澜岳中线趋势组合查询列表, 短线列表 › 澜岳短线趋势组合查询列表), 域加级别搜索 (信号搜索 › 搜一(域加级别5级以上信号股票搜索)).
// "澜岳趋势状态组合列表" and "域加级别搜索": searches over the values the day
// records carry. The trend search tests a stock's seven-digit mid-line or
// short-line trend code (by the code itself or by its parts: main trend,
// wave, current trend, duration); the region search tests the region level,
// star degree and safety of the search date's record, optionally only
// where the level has just risen into the high band (5..10), and in its
// advanced form adds the trend conditions and a stock range.
//
// Records of a history date come from the per-date history files, which
// Prepare merges into the stock manager (LoadDateHistoryFiles) and notes
// per stock of the run; the rest of a stock's history is its run copy
// (TSeekStock) with all its data kinds.
//
// GUI thread only, except the engines' Test (StockSeek.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/SearchServices.h"
#include "platform/gfx/Form.h"
#include "search/StockSeek.h"

namespace qa {
class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioButton;
class TRadioGroup;
}  // namespace qa

namespace qa::search {

class TfrmStockPlate;

// A trend code's parts: digit 1 the main trend, digits 2-3 the wave, digit 5
// the current trend, digits 6-7 the duration.
struct TTrendParts {
  int main = 0;
  int wave = 0;
  int current = 0;
  int duration = 0;
};
TTrendParts SplitTrendCode(int32_t code);

// The records of a run's history dates, noted per stock code.
class TSeekDateRecords {
 public:
  void Clear() { records_.clear(); }
  // Notes the stock's records of those dates (GUI thread).
  void Note(const TStock& stock, const std::vector<int32_t>& dates);
  void Add(const RDataRecord_STK_DAY& record);
  const RDataRecord_STK_DAY* Find(int32_t code, int32_t date) const;

 private:
  std::map<std::pair<int32_t, int32_t>, RDataRecord_STK_DAY> records_;
};


class TQaZxTrendCalc_Stock : public TStockSeek {
 public:
  TQaZxTrendCalc_Stock();
  bool Test(TSeekStock& stock) override;
  // The record of the search date (the newest record with the newest flag).
  const RDataRecord_STK_DAY* RecordOf(TSeekStock& stock);
  // Line kind 0 the mid-line code, 1 the short-line code, 2 either.
  bool TestRecord(const RDataRecord_STK_DAY& record);
  virtual bool TestCode(int32_t code);

  uint8_t LineKind() const { return line_kind_; }
  void SetLineKind(uint8_t k) { line_kind_ = k; }
  TSeekDateRecords& DateRecords() { return date_records_; }

 protected:
  void Prepare() override;

 private:
  uint8_t line_kind_ = 0;
  TSeekDateRecords date_records_;
};

class TQaZxTrendCalc_Code : public TQaZxTrendCalc_Stock {
 public:
  bool TestCode(int32_t code) override;
  int32_t TrendCode() const { return trend_code_; }
  void SetTrendCode(int32_t c) { trend_code_ = c; }
  uint8_t Mode() const { return mode_; }
  void SetMode(uint8_t m) { mode_ = m; }

 private:
  int32_t trend_code_ = 0;
  uint8_t mode_ = 0;  // 0 conditions, 1 code
};

class TQaZxTrendCalc_State : public TQaZxTrendCalc_Code {
 public:
  bool TestCode(int32_t code) override;
  // 0 上升, 1 下降, 2 盘整.
  uint8_t CurrentTrend() const { return current_; }
  void SetCurrentTrend(uint8_t t) { current_ = t; }
  uint8_t MainTrend() const { return main_; }
  void SetMainTrend(uint8_t t) { main_ = t; }
  // 0 all, 1..19 that wave, 20 "20波段以上".
  int32_t Wave() const { return wave_; }
  void SetWave(int32_t w) { wave_ = w; }
  int32_t Duration() const { return duration_; }
  void SetDuration(int32_t d) { duration_ = d; }
  // 0 等于, 1 大于等于, 2 小于等于.
  uint8_t Comparison() const { return comparison_; }
  void SetComparison(uint8_t c) { comparison_ = c; }

 private:
  uint8_t current_ = 0;
  int32_t wave_ = 0;
  int32_t duration_ = 1;
  uint8_t comparison_ = 0;
  uint8_t main_ = 0;
};

class TQaZxTrendCalc : public TQaZxTrendCalc_State {};

// The trend digit of a drop-down index: 0 -> 1, 1 -> 9, 2 -> 5.
int TrendDigit(uint8_t index);

class TQaRegionLevelCalc_Stock : public TStockSeek {
 public:
  TQaRegionLevelCalc_Stock();
  bool Test(TSeekStock& stock) override;
  // The tests at the search date's record (the stock's run copy for the
  // first-time fallback).
  virtual bool TestAt(TSeekStock& stock, const RDataRecord_STK_DAY& record);
  TSeekDateRecords& DateRecords() { return date_records_; }

 protected:
  void Prepare() override;
  // The dates whose records the run notes (Prepare).
  virtual std::vector<int32_t> NotedDates();
  // The date of the record the run tests.
  int32_t SearchDate() const;

 private:
  TSeekDateRecords date_records_;
};

class TQaRegionLevelCalc_First : public TQaRegionLevelCalc_Stock {
 public:
  bool TestAt(TSeekStock& stock, const RDataRecord_STK_DAY& record) override;
  bool FirstTime() const { return first_time_ != 0; }
  void SetFirstTime(bool on) { first_time_ = on ? 1 : 0; }
  // The previous history date of the run (set by Prepare).
  int32_t PrevDate() const { return prev_date_; }

 protected:
  void Prepare() override;
  std::vector<int32_t> NotedDates() override;

 private:
  uint8_t first_time_ = 0;
  int32_t prev_date_ = 0;
};

class TQaRegionLevelCalc_Level : public TQaRegionLevelCalc_First {
 public:
  bool TestAt(TSeekStock& stock, const RDataRecord_STK_DAY& record) override;
  // The level tests alone on one record.
  bool LevelPasses(const RDataRecord_STK_DAY& record) const;
  bool Preset() const { return preset_ != 0; }
  // The preset: rising levels 5..10, any star, any safety.
  void SetPreset(bool on);
  // 0 上升 (base 0), 1 下降 (base 10).
  uint8_t Direction() const { return direction_; }
  void SetDirection(uint8_t d) {
    direction_ = d;
    level_base_ = d == 1 ? 10 : 0;
  }
  uint8_t MinLevel() const { return min_level_; }
  void SetMinLevel(uint8_t l) { min_level_ = l; }
  bool SafeOnly() const { return safe_only_ != 0; }
  void SetSafeOnly(bool on) { safe_only_ = on ? 1 : 0; }
  int32_t MinStar() const { return min_star_; }
  void SetMinStar(int32_t s) { min_star_ = s; }
  int32_t LevelBase() const { return level_base_; }

 private:
  uint8_t preset_ = 0;
  uint8_t direction_ = 0;
  uint8_t min_level_ = 0;
  uint8_t safe_only_ = 0;
  int32_t min_star_ = 1;
  int32_t level_base_ = 0;
};

class TQaRegionLevelCalc : public TQaRegionLevelCalc_Level {};

class TAdvancedQaRegionLevelCalc : public TQaRegionLevelCalc {
 public:
  TAdvancedQaRegionLevelCalc();
  bool TestAt(TSeekStock& stock, const RDataRecord_STK_DAY& record) override;
  TQaZxTrendCalc& Trend() { return *trend_; }
  TStockSeek_Data& SetNewest(bool newest) override;
  TStockSeek_Data& SetDate(int32_t ymd) override;

 private:
  std::unique_ptr<TQaZxTrendCalc> trend_;
};

// The trend conditions of the drop-downs and edits, shared by both windows.
struct TTrendInputs {
  uint8_t mode = 0;  // 0 conditions, 1 code
  uint8_t main = 0, wave = 0, current = 0, comparison = 0;
  std::string days, code;
};
void ApplyTrendInputs(const TTrendInputs& in, TQaZxTrendCalc& engine);

// The four condition drop-downs and the days edit of both windows.
struct TTrendControls {
  TComboBox* main = nullptr;
  TComboBox* wave = nullptr;
  TComboBox* current = nullptr;
  TComboBox* comparison = nullptr;
  TEdit* days = nullptr;
};

class TQaSelectFrm : public TForm, public qa::TQaSelectFrm {
 public:
  explicit TQaSelectFrm(TScreen* screen = nullptr);
  ~TQaSelectFrm() override;

  // The interface of the main window: the modal dialog, then the search
  // of its conditions.
  bool AskConditions() override;
  bool Search(TSearchResultList& list, int line_kind) override;
  void SetOnProgress(TSearchProgressEvent handler) override { on_progress_ = std::move(handler); }
  bool NewestChosen() const override { return IsNewest(); }
  int32_t DataDate() const override { return GetDate(); }

  bool RunSearch(std::vector<TStock*>* list, int line_kind);
  bool IsNewest() const;
  int32_t GetDate() const;
  std::unique_ptr<TQaZxTrendCalc> MakeSeek(int line_kind) const;
  // The radio button of the mode: 0 conditions, 1 code.
  void SetMode(int mode);
  int Mode() const { return mode_; }
  // The OK button's checks; true when the window may close with OK.
  bool CheckInputs();

  const TTrendControls& Conditions() const { return trend_; }
  TEdit& CodeEdit() const { return *code_; }
  TRadioButton& ConditionButton() const { return *by_conditions_; }
  TRadioButton& CodeButton() const { return *by_code_; }
  TRadioButton& NewestButton() const { return *newest_; }
  TRadioButton& HistoryButton() const { return *history_; }
  TDateTimePicker& Picker() const { return *picker_; }

 protected:
  void DoShow() override;
  int64_t WndProc(Message& m) override;

 private:
  TTrendControls trend_;
  TEdit* code_ = nullptr;
  TRadioButton* by_conditions_ = nullptr;
  TRadioButton* by_code_ = nullptr;
  TRadioButton* newest_ = nullptr;
  TRadioButton* history_ = nullptr;
  TDateTimePicker* picker_ = nullptr;
  TSearchProgressEvent on_progress_;
  int mode_ = 0;
};

class TRegionLevelSeekFrm : public TForm, public qa::TRegionLevelSeekFrm {
 public:
  explicit TRegionLevelSeekFrm(TScreen* screen = nullptr);
  ~TRegionLevelSeekFrm() override;

  bool AskConditions() override;
  bool Search(TSearchResultList& list) override;
  bool NewestChosen() const override { return IsNewest(); }

  bool RunSearch(std::vector<TStock*>* list);
  bool IsNewest() const;
  std::unique_ptr<TQaRegionLevelCalc> MakeSeek() const;
  void ToggleAdvanced();
  bool AdvancedShown() const;
  bool CheckInputs();
  void UpdatePresetControls();
  void UpdateModeControls();

  TComboBox& Direction() const { return *direction_; }
  TComboBox& Level() const { return *level_; }
  TComboBox& Star() const { return *star_; }
  TCheckBox& Safe() const { return *safe_; }
  TRadioButton& PresetButton() const { return *preset_; }
  TRadioButton& CustomButton() const { return *custom_; }
  TCheckBox& FirstTime() const { return *first_time_; }
  TRadioButton& NewestButton() const { return *newest_; }
  TRadioButton& HistoryButton() const { return *history_; }
  TDateTimePicker& Picker() const { return *picker_; }
  TButton& AdvancedButton() const { return *advanced_button_; }
  TPanel& AdvancedPanel() const { return *advanced_; }
  TRadioGroup& Lines() const { return *lines_; }
  TRadioGroup& ModeGroup() const { return *mode_group_; }
  const TTrendControls& Conditions() const { return trend_; }
  TEdit& CodeEdit() const { return *code_; }
  TfrmStockPlate& Plate() const { return *plate_; }

 protected:
  void DoShow() override;

 private:
  TComboBox* direction_ = nullptr;
  TComboBox* level_ = nullptr;
  TComboBox* star_ = nullptr;
  TCheckBox* safe_ = nullptr;
  TGroupBox* custom_group_ = nullptr;
  TRadioButton* preset_ = nullptr;
  TRadioButton* custom_ = nullptr;
  TCheckBox* first_time_ = nullptr;
  TRadioButton* newest_ = nullptr;
  TRadioButton* history_ = nullptr;
  TDateTimePicker* picker_ = nullptr;
  TButton* advanced_button_ = nullptr;
  TPanel* advanced_ = nullptr;
  TRadioGroup* lines_ = nullptr;
  TRadioGroup* mode_group_ = nullptr;
  TGroupBox* state_group_ = nullptr;
  TGroupBox* code_group_ = nullptr;
  TTrendControls trend_;
  TEdit* code_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
};

TQaSelectFrm& GetQaSelectFrm();
TRegionLevelSeekFrm& GetRegionLevelSeekFrm();
void FreeTrendRegionFrms();

void InstallTrendRegionSearches();

}  // namespace qa::search
