// 股票指标多选查询 and 股票强势搜索: 工具 › 股票搜索 › the entry; both entries are hidden at start-up and no button opens them.
// "股票指标多选查询" and "强势搜索": per stock, the DYWQ library is run over the
// last ten bars of each ticked period (day, week, month, custom days; the
// first period that reports a position passes the stock): kind 49 with the
// query's ZWX, WR, moving-average and price conditions, kind 50 with the
// ticked strength levels 1..7. The level boxes are the reusable frame
// TFrmDYWQ_Signal.
//
// GUI thread only, except the engine's Test (StockSeek.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Buttons.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "quote/outside/DywqDll.h"
#include "search/StockSeek.h"

namespace qa {
class TButton;
class TCheckBox;
class TEdit;
class TPageControl;
class TRadioGroup;
}  // namespace qa

namespace qa::search {

class TfrmStockDate;
class TfrmStockPlate;

inline constexpr uint8_t kDywqQueryKind = 49;
inline constexpr uint8_t kDywqStrengthKind = 50;

class TStockSeek_DYWQ_ZDY : public TStockSeek_Progress_ZCT {
 public:
  TStockSeek_DYWQ_ZDY();
  ~TStockSeek_DYWQ_ZDY() override;
  bool Test(TSeekStock& stock) override;
  // The receiver of the positions (made once, by the first use).
  virtual std::unique_ptr<TCustomSignalPositionData> CreatePositionBuffer();

  // SetNewest and SetDate from the date frame, the period set (1 day, 2
  // week, 4 month, 8 custom) and the custom day count, the plate range.
  void Configure(const TfrmStockDate& date, uint16_t period_set, const TfrmStockPlate& plate, int32_t custom_days);
  void SetFlags(const TShowSignalBuffer& flags) { flags_ = flags; }
  const TShowSignalBuffer& Flags() const { return flags_; }
  uint16_t PeriodSet() const { return period_set_; }
  void SetPeriodSet(uint16_t set) { period_set_ = set; }
  int32_t CustomDays() const { return custom_days_; }
  void SetCustomDays(int32_t n) { custom_days_ = n; }
  uint8_t Kind() const { return kind_; }
  TCustomSignalPositionData& Buffer();
  // The period bits tried for the last stock tested, in order (tests).
  const std::vector<int>& TriedPeriods() const { return tried_; }

 protected:
  void SetKind(uint8_t kind) { kind_ = kind; }

 private:
  int32_t custom_days_ = 1;
  uint16_t period_set_ = 1;
  std::unique_ptr<TCustomSignalPositionData> buffer_;
  uint8_t kind_ = kDywqQueryKind;
  TShowSignalBuffer flags_{};
  std::vector<int> tried_;
};

class TStockSeek_DYWQ_DXCX : public TStockSeek_DYWQ_ZDY {
 public:
  TStockSeek_DYWQ_DXCX();
  std::unique_ptr<TCustomSignalPositionData> CreatePositionBuffer() override;
  TSignalPosition_DYWQ_DXCX& Query();
};

class TStockSeek_DYWQ_QSSS : public TStockSeek_DYWQ_ZDY {
 public:
  TStockSeek_DYWQ_QSSS();
};

// The period set of the four boxes and the custom day count of the edit
// (1 when it is not a number).
uint16_t DywqPeriodSet(bool day, bool week, bool month, bool custom);
int32_t DywqCustomDays(const std::string& text);

// The level boxes: `columns` x `rows` boxes per page on the tabs "页0", ...
class TFrmDYWQ_Signal : public TPanel {
 public:
  TFrmDYWQ_Signal();
  void Rebuild();
  void SetLevelCount(int count);
  void SetGrid(int columns, int rows);
  void SelectLevels(bool value, bool page_only);
  // Entry c-1 = the flag of level c.
  TShowSignalBuffer GetFlags() const;
  void ShowPage(int page);

  int LevelCount() const { return level_count_; }
  TPageControl& Tabs() const { return *tabs_; }
  // Box by tag (1-based) of the shown page; nullptr outside.
  TCheckBox* Box(int tag) const;

 private:
  void BoxClicked(int tag);
  int columns_ = 10;
  int rows_ = 10;
  int level_count_ = 0;
  std::vector<uint8_t> flags_;  // entry c for level c
  TPageControl* tabs_ = nullptr;
  std::vector<TCheckBox*> boxes_;
  bool showing_ = false;
};

// The note both dialogs show.
extern const char* const kDywqNoteText;

// The period boxes, date and plate frames, "查询" and "取消" of both dialogs.
class TDywqSearchForm : public TForm {
 public:
  explicit TDywqSearchForm(TScreen* screen);
  uint16_t PeriodSet() const;
  int32_t CustomDays() const;
  TCheckBox& PeriodBox(int i) const { return *periods_[static_cast<size_t>(i)]; }
  TEdit& DaysEdit() const { return *days_; }
  TfrmStockDate& DateFrame() const { return *date_; }
  TfrmStockPlate& PlateFrame() const { return *plate_; }
  TGroupBox& ConditionGroup() const { return *condition_; }

 protected:
  void DoShow() override;
  void RunEngine(TStockSeek_DYWQ_ZDY& seek, std::vector<TStock*>& list);

 private:
  TGroupBox* condition_ = nullptr;
  std::array<TCheckBox*, 4> periods_{};
  TEdit* days_ = nullptr;
  TfrmStockDate* date_ = nullptr;
  TfrmStockPlate* plate_ = nullptr;
};

class TFrmDYWQ_DXCX : public TDywqSearchForm {
 public:
  explicit TFrmDYWQ_DXCX(TScreen* screen = nullptr);
  ~TFrmDYWQ_DXCX() override;
  std::unique_ptr<TStockSeek_DYWQ_DXCX> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);
  void Reset();

  TPageControl& Pages() const { return *pages_; }
  TPageControl& WrPages() const { return *wr_pages_; }
  TRadioGroup& ZwxGroup() const { return *zwx_; }
  // Day d (0..2): edits 0 WR2 >=, 1 WR2 <=, 2 WR7 >=, 3 WR7 <=.
  TEdit& WrEdit(int day, int i) const { return *wr_[static_cast<size_t>(day)].edits[static_cast<size_t>(i)]; }
  // 0 WR2 direction, 1 WR7 direction, 2 comparison.
  TRadioGroup& WrGroup(int day, int i) const {
    return *wr_[static_cast<size_t>(day)].groups[static_cast<size_t>(i)];
  }
  TCheckBox& AverageBox(int i) const { return *averages_[static_cast<size_t>(i)]; }
  TEdit& PriceEdit(int i) const { return *prices_[static_cast<size_t>(i)]; }

 private:
  struct WrDay {
    std::array<TEdit*, 4> edits{};
    std::array<TRadioGroup*, 3> groups{};
  };
  TPageControl* pages_ = nullptr;
  TPageControl* wr_pages_ = nullptr;
  TRadioGroup* zwx_ = nullptr;
  std::array<WrDay, 3> wr_{};
  std::array<TCheckBox*, 10> averages_{};
  std::array<TEdit*, 2> prices_{};
};

class TFrmDYWQ_QSSS : public TDywqSearchForm {
 public:
  explicit TFrmDYWQ_QSSS(TScreen* screen = nullptr);
  ~TFrmDYWQ_QSSS() override;
  std::unique_ptr<TStockSeek_DYWQ_QSSS> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);
  TFrmDYWQ_Signal& Levels() const { return *levels_; }

 private:
  TFrmDYWQ_Signal* levels_ = nullptr;
};

TFrmDYWQ_DXCX& GetFrmDYWQ_DXCX();
TFrmDYWQ_QSSS& GetFrmDYWQ_QSSS();
void FreeDywqSearchFrms();

void InstallDywqSearches();

}  // namespace qa::search
