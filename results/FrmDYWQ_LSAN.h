// 经典案例赏析: the bars of one classic case of a DYWQ signal; opened by a click on a classic-case picture in a chart's 碧波通宝 pane.
// TFrmDYWQ_LSAN "经典案例赏析": one classic case of a DYWQ signal. The user
// sees the bars of the stock in which the server recorded the case, with
// the case's signal marked by the classic-case overlay, and a status line
// telling whether the case's bars are being asked for, arrived, or are
// missing. Esc closes it. One window exists, made on first use by the
// launcher (a click on a classic-case picture of an overlay pane).
//
// Data: the case list (TStockData_DYWQ_LSAN) and the case-bar cache
// (TStockData_HQ_LSAN, also its files); missing bars are asked for while
// the quote line is connected, and the cache's change notice reloads them.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/RecordTypes.h"
#include "core/StockType.h"
#include "platform/gfx/Form.h"

namespace qa {
class TStatusBar;
class TStockImage;
class TDataSourceE;
}  // namespace qa

namespace qa::results {

inline constexpr const char* kCaseStatusRequesting = "正在请求经典案例数据";
inline constexpr const char* kCaseStatusArrived = "经典案例数据接收完毕";
inline constexpr const char* kCaseStatusNone = "无经典案例数据";
// The data kind of the case bars.
inline constexpr int32_t kCaseBarKind = 78;

class TFrmDYWQ_LSAN : public TForm {
 public:
  explicit TFrmDYWQ_LSAN(TScreen* screen = nullptr);
  ~TFrmDYWQ_LSAN() override;

  // Loads the case (signal type, signal code) and its bars; asks for the
  // bars when they are missing and the quote line is connected.
  void ShowCase(int signal_type, int32_t code);
  // The case-bar cache changed (only while visible): reload, status.
  void DataChanged();

  // The case shown (zeroed when there is none).
  const RDataRecords_DYWQ_ZB_C& Case() const { return case_; }
  bool CaseValid() const { return case_.signal_value > 0 && case_.code > 0; }
  bool BarsPresent() const;
  const TDayList& Bars() const { return bars_; }
  TStockImage& Chart() const { return *chart_; }
  TStatusBar& StatusBar() const { return *status_bar_; }
  std::string StatusText() const;
  // Esc closes the window.
  void KeyDown(uint16_t& key, TShiftState shift) override;

 protected:
  void DoShow() override;
  void BoundsChanged(const TRect& old_bounds) override;

 private:
  void LoadBars();
  void RequestBars();
  void SetStatus(const std::string& text);

  TStockImage* chart_ = nullptr;
  TStatusBar* status_bar_ = nullptr;
  std::unique_ptr<TDataSourceE> listener_;
  TDayList bars_;
  RDataRecords_DYWQ_ZB_C case_{};
};

// The window, made on first use (owned by the current screen); the one made
// when it exists, else null.
TFrmDYWQ_LSAN& GetFrmDYWQ_LSAN();
TFrmDYWQ_LSAN* FrmDYWQ_LSANIfMade();

// The launcher's operation: ShowCase, then the window modal when hidden.
void ShowClassicCaseWindow(int signal_type, int32_t code);

}  // namespace qa::results
