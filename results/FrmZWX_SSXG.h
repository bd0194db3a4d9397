// 子午线实时选股: today's meridian-line picks; the 股票推荐 bar's button 子午线实时选股 (its 工具 › 澜岳荐股 entry is kept hidden).
// TFrmZWX_SSXG "子午线实时选股": the stocks the server's meridian-line
// picking chose today in the query periods the user ticks. "查 询" asks the
// server (TStockProtocol_ZWX_XG_A: the account's user id and the chosen
// period names, none for every period); the answer fills the data
// manager's pick cache and arrives as message 1700, which refills the grid
// while the window shows (a hidden window ignores it; its next show fills
// from the cache). One row per stock, its periods joined by ",". The
// chosen periods live in [Setting] "ZWXXGA"; "在列表中显示" hands the codes to
// the main window's list.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "results/FrmJG.h"

namespace qa {
class TGroupBox;
}

namespace qa::results {

class TFrmZWX_SSXG;

inline constexpr uint32_t kMsgMeridianPickData = 1700;
inline constexpr int kPickPeriodTag = 1000;

// The 25 query periods: 30, 60, 80, 90, 120 minutes, the day, 2..20 days.
const std::vector<std::string>& PickPeriodNames();

// One grid row: the code and its period names joined by ",".
struct TPickRow {
  int32_t code = 0;
  std::string periods;
  bool operator==(const TPickRow&) const = default;
};
// The rows of the picks, by code, keeping the records whose period name is
// in `chosen` (all when it is empty).
std::vector<TPickRow> PickRows(const std::vector<RDataRecords_ZWX_XG_A>& picks,
                               const std::vector<std::string>& chosen);

// The query-period boxes of the window.
class TFormItem_CXZQ {
 public:
  explicit TFormItem_CXZQ(TFrmZWX_SSXG& window) : window_(window) {}
  // The boxes from the chosen list (loading: the clicks do nothing).
  void Load();
  void AllClicked();
  void DefaultClicked();
  void BoxClicked(TCheckBox& box);
  int Tag() const { return kPickPeriodTag; }

 private:
  TFrmZWX_SSXG& window_;
  bool loading_ = false;
  bool selecting_ = false;
  bool clicking_ = false;
};

class TFrmZWX_SSXG : public TFrmJG {
 public:
  explicit TFrmZWX_SSXG(TScreen* screen = nullptr);
  ~TFrmZWX_SSXG() override;

  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override;
  void FillGrid(int32_t date) override;
  bool RequestData() override;

  // "查 询".
  void QueryClicked();
  void TogglePeriods();
  std::vector<std::string> GetGridCodes() const;
  // The main window's path for data that came unasked: shown, done.
  void ShowFromPush();

  std::vector<std::string>& Chosen() { return chosen_; }
  TLabel& StateLabel() const { return *state_; }
  TButton& QueryButton() const { return *query_; }
  TButton& PeriodsButton() const { return *toggle_; }
  TGroupBox& PeriodGroup() const { return *group_; }
  TCheckBox& AllBox() const { return *all_; }
  TLabel& DefaultLabel() const { return *default_; }
  const std::vector<TCheckBox*>& PeriodBoxes() const { return boxes_; }
  TFormItem_CXZQ& Periods() { return item_; }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  friend class TFormItem_CXZQ;
  void Restack();
  TFormItem_CXZQ item_;
  std::vector<std::string> chosen_;
  TLabel* state_ = nullptr;
  TButton* query_ = nullptr;
  TButton* toggle_ = nullptr;
  TGroupBox* group_ = nullptr;
  TCheckBox* all_ = nullptr;
  TLabel* default_ = nullptr;
  std::vector<TCheckBox*> boxes_;
};

TFrmZWX_SSXG& GetFrmZWX_SSXG();
TFrmZWX_SSXG* FrmZWX_SSXGIfMade();
void FreeFrmZWX_SSXG();

// Registers the window with the launchers' class registry and the reply
// handlers' hook.
void RegisterZwxPickWindow();

}  // namespace qa::results
