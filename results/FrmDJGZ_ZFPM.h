// 多级共振涨幅排名: the multi-level picks ranked by today's change; opened from the button 多级共振涨幅排名 of the cloud-stock windows and of 荐股信号汇总.
// TFrmDJGZ_ZFPM "多级共振涨幅排名": the stocks that stand in several result
// lists, in four columns by resonance level ("二级", "三级", "四级", "五级";
// the last collects level 5 and above), each column ranked by today's
// change percent. It asks the server for the real-time quotes of its stocks,
// refills whenever the real-time store changes while it shows, and asks
// again every 10 s until the day's close.
//
// Made for one modal use by the recommendation summary and the cloud-stock
// windows. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/gfx/Form.h"
#include "quote/RecordHelpers.h"
#include "results/StockGridPanels.h"
#include "views/BaseView.h"

namespace qa {
class TObserver;
class TTimer;
}  // namespace qa

namespace qa::results {

inline constexpr int kResonanceLevels[4] = {2, 3, 4, 5};
inline constexpr const char* kResonanceTitles[4] = {"二级", "三级", "四级", "五级"};
inline constexpr int64_t kResonanceRefreshMs = 10000;

class TStockView_DJGZ_ZFPM : public TBaseView {
 public:
  explicit TStockView_DJGZ_ZFPM(TWinControl* owner);
  ~TStockView_DJGZ_ZFPM() override;

  void AfterConstruction() override;
  // Base refresh, then the four columns: width div 4 each, the last takes
  // the rest.
  void Refresh() override;
  void ApplyStyle() override;
  // Grid k takes the stocks of the records of its level (the last: that
  // level and above), each stock once in the order of its first record;
  // unknown codes are skipped.
  void Fill(const std::vector<RDataRecords_DJGZ>& records);
  TStockGrid_DJGZ_ZFPM& Grid(int k) const { return *grids_[static_cast<size_t>(k)]; }

 private:
  TStockGrid_DJGZ_ZFPM* grids_[4] = {};
};

class TFrmDJGZ_ZFPM : public TForm {
 public:
  explicit TFrmDJGZ_ZFPM(TScreen* screen = nullptr);
  ~TFrmDJGZ_ZFPM() override;

  // Keeps the records, fills the view and, when connected, asks for the
  // real-time quotes of the distinct codes.
  void SetRecords(const std::vector<RDataRecords_DJGZ>& records);
  // One record per summary row: its code, level = the comma-separated items
  // of its signal text.
  void SetSummaryRows(const std::vector<RCodeText>& rows);
  // One record per code: level = the number of records naming it (the
  // lists the stock stands in), ascending by code.
  void SetPickRecords(const std::vector<RDataRecords_PZYG>& records);

  // The timer: while connected, stops once the real-time store's latest
  // quote time is past the close (150000), else asks again.
  void TimerTick();

  TStockView_DJGZ_ZFPM& View() const { return *view_; }
  TTimer& Timer1() const { return *timer_; }
  const std::vector<RDataRecords_DJGZ>& Records() const { return records_; }
  const std::vector<std::string>& RequestedCodes() const { return codes_; }

 protected:
  void DoShow() override;
  void DoHide() override;

 private:
  void RequestQuotes();
  std::unique_ptr<TStockView_DJGZ_ZFPM> view_;
  std::unique_ptr<TObserver> observer_;
  std::unique_ptr<TTimer> timer_;
  std::vector<RDataRecords_DJGZ> records_;
  std::vector<std::string> codes_;
};

}  // namespace qa::results
