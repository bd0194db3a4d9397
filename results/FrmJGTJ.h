// 荐股信号汇总: every recommendation signal of each stock on one date, with filters; 工具 › 澜岳荐股 › 荐股信号汇总.
// TFrmJGTJ "荐股信号汇总": for one date, every recommendation signal each
// stock carries (the server's result caches and the program's own signal
// data, CollectSignalLabels), one row per stock that passes the filters:
// signal groups (any of the chosen ones, or all of them with "同时出现"),
// kind (多头/空头), multi-level resonance (at least N signals of the kind)
// and stock range (A股, ..., 当前列表). While visible it also hears the
// other result windows' data-arrived messages and reports each as a
// finished download in the download status window.
//
// The labels of all stocks for a date are collected once and kept until
// the date changes or new data arrives; the filters then run over that
// collection only.
//
// One instance (GetFrmJGTJ). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/SignalList.h"
#include "quote/RecordHelpers.h"
#include "results/FrmJG.h"

namespace qa {
class TMemo;
class TRadioGroup;
class TSpinEdit;
}  // namespace qa

namespace qa::results {

// ---- the summary (pure over its inputs) ------------------------------------------------

// Gathers the signal labels of one stock on a date; false when none.
using TJgtjCollectFn =
    std::function<bool(std::string_view code_text, int32_t date, bool latest, TDataList_JGXH& labels)>;
// Null puts back CollectSignalLabels (live sources only for the latest date).
void SetJgtjCollector(TJgtjCollectFn fn);

// The labels of every stock with at least one signal on a date, in the
// stock manager's order.
struct TJgtjCollection {
  int32_t date = -1;
  bool latest = false;
  struct Entry {
    int32_t code = 0;
    std::unique_ptr<TDataList_JGXH> labels;
  };
  std::vector<Entry> entries;
};
// Fills the collection for the date (one pass over the stock manager).
void CollectJgtjSignals(int32_t date, bool latest, TJgtjCollection& out);

struct TJgtjFilter {
  std::vector<std::string> groups;  // empty: every group
  bool together = false;            // "同时出现"
  uint8_t kind = 0;                 // 0 全部, 1 多头, 2 空头
  int level = 1;                    // 1: no resonance filter
  int range = 0;                    // StockPassesRange index; 0 every stock
};

// More than this many signals pass "同时出现" when no group is chosen.
inline constexpr int kJgtjTogetherWithoutGroups = 16;

bool JgtjPassesGroupFilter(const TDataList_JGXH& labels, const std::vector<std::string>& groups, bool together);
// The rows (code, date, signal text of the kind) of the passing stocks.
void BuildJgtjSummary(const TJgtjCollection& collection, const TJgtjFilter& filter, std::vector<RCodeText>& rows);

// The download report: "下载最新信号数据完成：%s" for the latest date (or a
// date of 0 or less), else "下载%d信号数据完成：%s".
std::string JgtjDownloadText(std::string_view name, int32_t date, int32_t latest_date);
// The name a data-arrived message reports, empty for one that reports
// nothing (the kind of the last data-changed notice for 1704); the date
// through `date`.
std::string JgtjMessageName(uint32_t msg, int64_t wparam, int64_t lparam, int last_notice_kind, int32_t& date);

// ---- the window ------------------------------------------------------------------------

class TFrmJGTJ : public TFrmJG {
 public:
  explicit TFrmJGTJ(TScreen* screen = nullptr);
  ~TFrmJGTJ() override;

  void Create() override;
  std::unique_ptr<TStockGrid> CreateResultGrid(TWinControl* parent) override;
  std::string GetGridStyleName() override;
  int32_t GetDefaultDate() override;
  void FillGrid(int32_t date) override;
  void Query() override;
  bool RequestData() override { return false; }

  void BuildSummary(int32_t date, int range, std::vector<RCodeText>& rows, int level);
  bool PassesGroupFilter(const TDataList_JGXH& labels) const;
  int ResonanceLevel() const;
  uint8_t KindFilter() const;
  void ReportDownload(std::string_view name, int32_t date);
  void ShowChosenGroups();

  // The user's controls.
  void btnXHFWClick();
  void btnHFMRClick();
  void btnDownloadLatestClick();
  void btnDownloadHistoryClick();
  void btnDJGZ_ZFPMClick();

  std::vector<std::string>& ChosenGroups() { return groups_; }
  TCheckBox& TogetherBox() const { return *chk_together_; }
  TRadioGroup& KindGroup() const { return *rg_xhlx_; }
  TRadioGroup& RangeGroup() const { return *rg_gpfw_; }
  TRadioGroup& LevelGroup() const { return *rg_djgz_; }
  TSpinEdit& LevelSpin() const { return *se_djgz_; }
  TRadioGroup& DownloadGroup() const { return *rg_xzsj_; }
  TMemo& GroupMemo() const { return *mmo_xhfw_; }
  TButton& DownloadLatestButton() const { return *btn_latest_; }
  TButton& DownloadHistoryButton() const { return *btn_history_dl_; }
  // How often the collection was made (a new date or new data).
  int Collections() const { return collections_; }
  // Drops the collection (new data arrived).
  void Invalidate() { collection_.date = -1; }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  void UpdateCaptions();
  void Refill();
  const TJgtjCollection& CollectionOf(int32_t date);

  std::vector<std::string> groups_;
  TJgtjCollection collection_;
  int collections_ = 0;
  bool ready_ = false;
  TTabSheet* ts_xhfw_ = nullptr;
  TTabSheet* ts_xhlx_ = nullptr;
  TTabSheet* ts_gpfw_ = nullptr;
  TTabSheet* ts_djgz_ = nullptr;
  TMemo* mmo_xhfw_ = nullptr;
  TCheckBox* chk_together_ = nullptr;
  TRadioGroup* rg_xhlx_ = nullptr;
  TRadioGroup* rg_gpfw_ = nullptr;
  TRadioGroup* rg_djgz_ = nullptr;
  TSpinEdit* se_djgz_ = nullptr;
  TRadioGroup* rg_xzsj_ = nullptr;
  TButton* btn_latest_ = nullptr;
  TButton* btn_history_dl_ = nullptr;
  TButton* btn_hfmr_ = nullptr;
  TButton* btn_djgz_ = nullptr;
};

TFrmJGTJ& GetFrmJGTJ();
TFrmJGTJ* FrmJGTJIfMade();
void FreeFrmJGTJ();

// The item chooser "项目" and its signal variant "显示信号设置": picks the
// shown items of a full list. Returns true on OK with `chosen` replaced
// (emptied for "显示全部项目").
class TFrmItem : public TForm {
 public:
  TFrmItem(TScreen* screen, std::vector<std::string> all_items, std::string item_word);
  ~TFrmItem() override;
  // Opens with the list: non-empty shows it as the chosen items.
  void Load(const std::vector<std::string>& chosen);
  // "<", ">", "<<", ">>" on the selected (or all) items.
  void Choose(const std::vector<std::string>& items);
  void Remove(const std::vector<std::string>& items);
  void ChooseAll();
  void RemoveAll();
  void SetShowAll(bool on);
  // "确 定": false (and the box) when the shown list is empty under
  // "显示指定项目"; else `chosen` takes the result.
  bool Confirm(std::vector<std::string>& chosen);
  const std::vector<std::string>& Shown() const { return shown_; }
  std::vector<std::string> Available() const;

 private:
  std::vector<std::string> all_;
  std::vector<std::string> shown_;
  std::string word_;
  bool show_all_ = true;
};

// The full item list of "显示信号设置", sorted.
std::vector<std::string> JgxhszItems();

// Makes the summary window reachable by the launchers and the reply
// handlers (ForwardToFrmJGTJ, visible_summary_window).
void RegisterSummaryWindow();

}  // namespace qa::results
