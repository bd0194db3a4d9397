// 碧波通宝 level searches: 信号搜索 › 碧波通宝 › 高点搜索(基本) / 低点搜索(基本) › 日/周/月/自定义, and 高点搜索(高级) / 低点搜索(高级).
// The high/low level search: the stocks whose current (or dated) DYWQ high
// or low level code, per day, week or month, is one the user wants. The
// engine (TStockSeek_HL_Data) reads the six codes of a stock's day record
// (day high, day low, week high, week low, month high, month low) and asks a
// pluggable code test: TStockCheck_HL_Base (one flag per code, entry c-1 for
// code c; codes outside 1..24000 fail) or TStockCheck_HL_Advance (the code
// is a level of a statistics list).
//
// Two dialogs feed it: THLSignalBaseSearchFrm picks codes one by one (100
// level boxes per tab of 100 codes; also the level statistics' choice of
// levels) and THLSignalSearchFrm picks levels by their statistics
// (reliability and probabilities). The main menu's flows (InstallHLSignal
// Searches) run them.
//
// Tests read a free-standing copy of each stock's history (TSeekStock): a
// dated search never loads into or frees the stock manager's stocks.
//
// GUI thread, except Test (see StockSeek.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "quote/DywqStatLists.h"
#include "search/StockSeek.h"

namespace qa {
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
}  // namespace qa

namespace qa::search {

class TfrmStockDate;
class TfrmStockPlate;

inline constexpr int kHLCodeCount = 24000;

class TStockCheck_HL {
 public:
  virtual ~TStockCheck_HL() = default;
  virtual bool Check(int32_t code) const = 0;
};

class TStockCheck_HL_Base : public TStockCheck_HL {
 public:
  TStockCheck_HL_Base() { flags_.fill(1); }
  // Entry c-1 for code c.
  std::array<uint8_t, kHLCodeCount>& Flags() { return flags_; }
  bool Check(int32_t code) const override {
    return code > 0 && code <= kHLCodeCount && flags_[static_cast<size_t>(code - 1)] != 0;
  }

 private:
  std::array<uint8_t, kHLCodeCount> flags_;
};

class TStockCheck_HL_Advance : public TStockCheck_HL {
 public:
  explicit TStockCheck_HL_Advance(const TDataList_DYWQ_GLTJ_N& list) : list_(list) {}
  bool Check(int32_t code) const override { return code > 0 && list_.FindRecord(code) != nullptr; }

 private:
  const TDataList_DYWQ_GLTJ_N& list_;
};

class TStockSeek_HL : public TStockSeek_Plate {
 public:
  // Mode 0: every period of the set must pass; else one suffices. An empty
  // set lets every stock pass.
  bool Test(TSeekStock& stock) override;
  virtual bool ReadSignalCode(int period_index, TSeekStock& stock, int32_t& code) = 0;

  uint16_t PeriodSet() const { return period_set_; }
  void SetPeriodSet(uint16_t set) { period_set_ = set; }
  uint8_t SignalKind() const { return kind_; }
  void SetSignalKind(uint8_t kind) { kind_ = kind; }
  void SetCheck(const TStockCheck_HL* check) { check_ = check; }
  uint8_t Mode() const { return mode_; }
  void SetMode(uint8_t mode) { mode_ = mode; }

 private:
  uint16_t period_set_ = 0;
  uint8_t kind_ = 1;
  const TStockCheck_HL* check_ = nullptr;
  uint8_t mode_ = 0;
};

class TStockSeek_HL_Data : public TStockSeek_HL {
 public:
  // Loads the copies' base and high/low sections.
  TStockSeek_HL_Data();
  // The newest day record (newest flag) or the record of the search date.
  bool ReadSignalCode(int period_index, TSeekStock& stock, int32_t& code) override;
  // The test of TStockSeek_HL; with the newest flag, a passing stock whose
  // manager copy holds no day record (its history was never loaded: the
  // test read the files) keeps the newest record the test read as its last
  // day, so that the list shows its prices and codes. GUI thread.
  bool Test(TSeekStock& stock) override;
};

// A stock's day history for the level search: the base section and the
// high/low day, week and month codes, read into a copy under the global
// data lock.
bool LoadHLDaysFromFiles(const TSeekStockId& id, TDayList& out);

// ---- the dialogs ------------------------------------------------------------------------------

class THLSignalBaseSearchFrm : public TForm {
 public:
  explicit THLSignalBaseSearchFrm(TScreen* screen = nullptr);
  ~THLSignalBaseSearchFrm() override;

  void SetStatMode(bool on);
  void SetSignalKind(int kind);
  void SetPeriods(uint16_t set);
  // 1 "周线" checked, else 2 "月线", else 0.
  int GetStatPeriod() const;
  // The set the OK button took from the period boxes.
  uint16_t PeriodSet() const { return period_set_; }
  int CodeCount() const { return code_count_; }
  // Selection flag of code c at position c (1..24000).
  const std::vector<uint8_t>& Selection() const { return selection_; }
  void SetSelected(int code, bool on);
  int DaySpan() const;
  void ShowPage(int page);
  void SelectPage(bool on);
  void SelectAll(bool on);
  void OkClick();

  TPageControl& Tabs() const { return *tabs_; }
  TCheckBox& LevelBox(int tag) const { return *boxes_[static_cast<size_t>(tag - 1)]; }
  TfrmStockPlate& Plate() const { return *plate_; }
  TfrmStockDate& Date() const { return *date_; }

 protected:
  void DoShow() override;

 private:
  void RebuildTabs();
  bool stat_mode_ = false;
  int kind_ = 1;
  uint16_t period_set_ = 0;
  int code_count_ = 16410;
  std::string base_caption_;
  std::vector<uint8_t> selection_;
  std::vector<TCheckBox*> boxes_;
  TGroupBox* group_ = nullptr;
  TPageControl* tabs_ = nullptr;
  TGroupBox* periods_ = nullptr;
  TCheckBox* day_ = nullptr;
  TCheckBox* week_ = nullptr;
  TCheckBox* month_ = nullptr;
  TLabel* span_label_ = nullptr;
  TEdit* span_edit_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
  TfrmStockDate* date_ = nullptr;
};

class THLSignalSearchFrm : public TForm {
 public:
  explicit THLSignalSearchFrm(TScreen* screen = nullptr);
  ~THLSignalSearchFrm() override;

  void SetSignalKind(int kind);
  int SignalKind() const { return kind_; }
  // The condition record as the controls hold it (after OK).
  const RSignalRecord_DYWQ_GLTJ_N& Condition() const { return condition_; }
  void OkClick();
  TfrmStockPlate& Plate() const { return *plate_; }
  TfrmStockDate& Date() const { return *date_; }
  TEdit& Reliability() const { return *reliability_; }
  TCheckBox& DayBox(int i) const { return *day_boxes_[static_cast<size_t>(i)]; }
  TEdit* ValueEdit(int span, int row) const;

 protected:
  void DoShow() override;

 private:
  void BuildCondition();
  void ShowCondition();
  int kind_ = 1;
  std::string row_format_;
  RSignalRecord_DYWQ_GLTJ_N condition_;
  TEdit* reliability_ = nullptr;
  std::array<TGroupBox*, 5> day_groups_{};
  std::array<TCheckBox*, 5> day_boxes_{};
  std::array<std::vector<TEdit*>, 5> edits_;
  std::array<std::vector<TLabel*>, 5> row_labels_;
  std::array<std::vector<TLabel*>, 5> row_percents_;
  TfrmStockPlate* plate_ = nullptr;
  TfrmStockDate* date_ = nullptr;
};

// The default condition value of day span i (0-based) and range r.
int32_t HLDefaultMinimum(int span_index, int range);
// Tab i's name: "A".."Z", then two letters.
std::string HLTabName(int i);

// Sets the main menu's high/low flows into the search services.
void InstallHLSignalSearches();

}  // namespace qa::search
