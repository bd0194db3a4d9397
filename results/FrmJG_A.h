// Never opened by itself: its windows (CloudStockWindows.h) open from 工具 › 澜岳荐股 › 盘中云股 / 风险提示 / 机会提示 / 强势股推荐.
// TFrmJG_A "荐股": the base of the cloud-stock windows. Instead of one grid
// the user sees period lists side by side (TStockView_PZYG), stocks that
// stand in more than one list of the date highlighted white on blue, and
// below them: a description line, the options (历史跟踪: 自定义 / 最近 with a
// date picker, "查询" and "选择日期后自动查询"; 股票范围; 多级共振: 全部 ...
// 五级), "恢复默认选项", "多级共振涨幅排名", "关  闭", "在列表中显示" with
// its "▼" menu of periods, the red disclaimer and "自动弹出". Over empty
// lists a see-through "无 数 据" / "正在加载" text is drawn.
//
// Data: each member reads one cache of the data manager (GetRecords,
// GetNewestDate) and asks the server in RequestData; the reply handler
// fills the cache and posts the member's data-arrived message (or 1704) to
// this window, which refills from the cache.
//
// Two-phase creation: construct, then Create() (the virtual view set-up
// runs there). The accessors do both. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/Pause.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "quote/LogicCaches.h"
#include "results/StockView_PZYG.h"

namespace qa {
class TButton;
class TCheckBox;
class TDateTimePicker;
class TPageControl;
class TPopupMenu;
class TRadioButton;
class TRadioGroup;
class TTabSheet;
}  // namespace qa

namespace qa::results {

// The see-through hint: its caption drawn over whatever lies beneath it.
class TPanelEx : public TLabel {
 public:
  TPanelEx();
  bool SeeThrough() const { return see_through_; }
  void SetSeeThrough(bool on);
  bool IsSeeThrough() const { return see_through_ && Parent() != nullptr; }

 private:
  bool see_through_ = false;
};

inline constexpr const char* kDjgzCaptions[5] = {"全部", "二级", "三级", "四级", "五级"};
inline constexpr const char* kGpfwCaptions[5] = {"全部", "A股", "B股", "指数", "其它"};

class TFrmJG_A : public TForm {
 public:
  explicit TFrmJG_A(TScreen* screen = nullptr);
  ~TFrmJG_A() override;

  // The creation event: view, hint, options. Runs once.
  virtual void Create();

  // ---- virtual operations, in slot order ----
  virtual bool GetAutoShow();
  virtual void SetAutoShow(bool on);
  virtual int32_t GetNewestDate();
  virtual void GetRecords(int32_t date, std::vector<RDataRecords_PZYG>& records);
  virtual std::unique_ptr<TStockView_PZYG> CreateResultView();
  virtual bool RequestData() = 0;

  // ---- operations ----
  int32_t EffectiveDate();
  std::vector<RDataRecords_PZYG> GetFilteredRecords(int32_t date, int range, int min_level);
  // Fills the view while the window is visible.
  void Refill();
  bool IsResonant(int32_t date, int32_t code) const;
  void Query();
  void DataArrived();
  // The unfiltered cache holds records of the effective date.
  bool HasData();
  void ShowHint(const std::string& text);
  void HideHint();
  void PlaceHint();
  void PickNewestDate();
  int32_t PickerDate() const;
  void SetPickerDate(int32_t ymd);

  // ---- handlers ----
  void rbDateClick();
  void dtpDateChange();
  void btnHistoryClick();
  void rgGPFWClick();
  void rgDJGZClick();
  void btnHFMRClick();
  void chkAutoShowClick();
  void btCloseClick();
  void btnExportListDClick();
  // The export of a list: "在列表中显示" and "日" 0, "周" 1, "月" 2, "2日" 3
  // with 2 days, "60分钟" 8.
  void ExportList(uint8_t period, int32_t days);
  void btnDJGZ_ZFPMClick();

  // ---- controls ----
  TStockView_PZYG& View() const { return *view_; }
  TPanelEx& Hint() const { return *hint_; }
  TLabel& Description() const { return *label2_; }
  TPanel& OptionPanel() const { return *panel3_; }
  TPageControl& Pages() const { return *pages_; }
  TRadioButton& CustomDate() const { return *rb_date_; }
  TRadioButton& NewestDate() const { return *rb_new_; }
  TDateTimePicker& DatePicker() const { return *dtp_date_; }
  TButton& HistoryButton() const { return *btn_history_; }
  TCheckBox& AutoQueryBox() const { return *chk_auto_query_; }
  TRadioGroup& StockRange() const { return *rg_gpfw_; }
  TRadioGroup& Resonance() const { return *rg_djgz_; }
  TButton& ExportButton() const { return *btn_export_; }
  TButton& ExportMenuButton() const { return *btn_export_d_; }
  TButton& RankingButton() const { return *btn_djgz_zfpm_; }
  TButton& DefaultsButton() const { return *btn_hfmr_; }
  TButton& CloseButton() const { return *bt_close_; }
  TCheckBox& AutoShowBox() const { return *chk_auto_show_; }
  TPopupMenu& ExportMenu() const { return *popup_; }
  const TStockData_PZYG_PL& ResonanceSet() const { return resonance_; }
  bool OptionsReady() const { return options_ready_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;
  void BoundsChanged(const TRect& old_bounds) override;
  // Hides an export menu item (the tips have no "2日").
  void HideExportItem(const std::string& caption);
  // The request rule of the members: with 最近 (or a custom date equal to
  // the quote date) nothing is sent while the cache is current; an older
  // custom date is asked for only when the cache lacks it; a later one never;
  // not connected: false. `send` gets (newest flag, date).
  bool RequestByRule(bool cache_current, const std::function<bool(int32_t)>& cache_has,
                     const std::function<void(uint8_t newest, int32_t date)>& send);

 private:
  void Fill();
  void ResetDate();
  void UpdateDateControls();

  std::unique_ptr<TStockView_PZYG> view_;
  TStockData_PZYG_PL resonance_;
  TPanelEx* hint_ = nullptr;
  TLabel* label2_ = nullptr;
  TPanel* panel3_ = nullptr;
  TPanel* frm_jsxx_ = nullptr;
  TPanel* panel4_ = nullptr;
  TPageControl* pages_ = nullptr;
  TTabSheet* ts_gpfw_ = nullptr;
  TTabSheet* ts_djgz_ = nullptr;
  TRadioButton* rb_date_ = nullptr;
  TRadioButton* rb_new_ = nullptr;
  TDateTimePicker* dtp_date_ = nullptr;
  TButton* btn_history_ = nullptr;
  TCheckBox* chk_auto_query_ = nullptr;
  TRadioGroup* rg_gpfw_ = nullptr;
  TRadioGroup* rg_djgz_ = nullptr;
  TButton* btn_hfmr_ = nullptr;
  TButton* btn_djgz_zfpm_ = nullptr;
  TButton* bt_close_ = nullptr;
  TButton* btn_export_ = nullptr;
  TButton* btn_export_d_ = nullptr;
  TCheckBox* chk_auto_show_ = nullptr;
  std::unique_ptr<TPopupMenu> popup_;
  TPause pause_;  // the pauses after a query
  std::function<void()> on_destroyed_;
  int32_t last_picker_date_ = 0;
  bool options_ready_ = false;
  bool created_ = false;
  bool quiet_ = false;
};

}  // namespace qa::results
