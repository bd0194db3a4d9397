// 高级云搜索A and B: DYWQ pattern and level searches; 工具 › 高级云搜索 › 云搜索A / 云搜索B (云搜索B is hidden at start-up).
// "高级云搜索A" and "高级云搜索B": every stock of the stock manager is tested
// on its last eleven day records by the DYWQ library (kind 4: the eleven
// staircase patterns of the lines a..g; kind 5: the 374 signal levels); a
// stock is found when the library reports at least one chosen signal. A's
// chosen signals are its eleven boxes, B's the level boxes on four tabs,
// remembered while the program runs.
//
// GUI thread only, except the engine's Test (StockSeek.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Form.h"
#include "quote/outside/DywqDll.h"
#include "search/StockSeek.h"

namespace qa {
class TButton;
class TCheckBox;
class TPageControl;
class TPanel;
class TRadioGroup;
}  // namespace qa

namespace qa::search {

inline constexpr int32_t kTjKindA = 4;
inline constexpr int32_t kTjKindB = 5;
inline constexpr int kTjLevelCount = 374;

// Walks every stock of the manager (no plates, no dates).
class TStockSeek_TJ : public TCustomStockSeek {
 public:
  TStockSeek_TJ();
  // The day records: the library over the last eleven (n-11 .. n-1) with the
  // flags; passes when it reported a position.
  bool Test(TSeekStock& stock) override;

  uint8_t Period() const { return period_; }
  void SetPeriod(uint8_t p) { period_ = p; }
  // Entry c-1 for signal code c.
  TShowSignalBuffer& Flags() { return flags_; }
  int32_t Kind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }

 private:
  uint8_t period_ = 0;
  TShowSignalBuffer flags_{};
  int32_t kind_ = kTjKindA;
};

// With the main window's status-bar progress.
class TStockSeek_TJ_Progress : public TStockSeek_TJ {
 public:
  void Progress(TStock* stock) override;
  void BeforeRun() override;
  void AfterRun() override;
};

// The period of the "周期" group: 1 for "周线", 2 for "月线", else 0.
uint8_t TjPeriodOfIndex(int item_index);

class TSearchFrm_TJ : public TForm {
 public:
  explicit TSearchFrm_TJ(TScreen* screen = nullptr);
  ~TSearchFrm_TJ() override;
  // The engine of the boxes and the period (never nullptr: with no box the
  // run still walks every stock and finds nothing).
  std::unique_ptr<TStockSeek_TJ> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);

  TCheckBox& Box(int i) const { return *boxes_[static_cast<size_t>(i)]; }
  TRadioGroup& Period() const { return *period_; }

 private:
  std::array<TCheckBox*, 11> boxes_{};
  TRadioGroup* period_ = nullptr;
};

class TSearchFrm_TJ_B : public TForm {
 public:
  explicit TSearchFrm_TJ_B(TScreen* screen = nullptr);
  ~TSearchFrm_TJ_B() override;
  std::unique_ptr<TStockSeek_TJ> MakeSeek() const;
  void RunSearch(std::vector<TStock*>& list);

  // Shows tab p's levels on the 100 boxes.
  void ShowPage(int page);
  // The page's levels (page only) or levels 1..374 set to `on`; the page is
  // shown again.
  void SelectLevels(bool on, bool page_only);
  const std::vector<uint8_t>& Selection() const { return flags_; }
  TPageControl& Tabs() const { return *tabs_; }
  // Box i (1-based, 1..100) of the shown page.
  TCheckBox& Box(int i) const { return *boxes_[static_cast<size_t>(i - 1)]; }
  TRadioGroup& Period() const { return *period_; }

 private:
  void BoxClicked(int tag);
  std::vector<uint8_t> flags_;  // 24000, entry c-1 for level c
  std::array<TCheckBox*, 100> boxes_{};
  TPageControl* tabs_ = nullptr;
  TRadioGroup* period_ = nullptr;
  bool showing_ = false;
};

// The single dialogs (made on first use).
TSearchFrm_TJ& GetSearchFrm_TJ();
TSearchFrm_TJ_B& GetSearchFrm_TJ_B();
void FreeSearchFrmsTJ();

// The rule labels of search A's eleven boxes, as shown.
extern const char* const kTjRuleLabels[11];

void InstallTjSearches();

}  // namespace qa::search
