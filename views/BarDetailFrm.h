// The floating bar-detail window ("行情明细") of the K-line views: it follows
// the chart cursor and lists the values of the bar under it (time, prices,
// volume, amount, change, amplitude, turnover, float shares and the 方圆
// counts of the date). Placed once per run of the window from [HQMX] or
// beside its owner; its position is saved when it closes.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gfx/Form.h"
#include "views/ImageView.h"

namespace qa {

class TLabel;
struct RDataRecord_STK_DAY;

// Rows of the window, top to bottom.
enum class HqmxRow : int {
  kTime, kOpen, kHigh, kLow, kClose, kVolume, kMoney, kZhangFu, kZhenFu, kHSL, kLTG, kYTS, kFTS, kCount
};

// "yyyymmdd/hhmm" for a minute bar (date and time above 0, its date not its
// key date, and its key date the given date); else "yyyymmdd" of `date`.
std::string BarTimeText(const RDataRecord_STK_DAY* bar, int32_t date);
// Where the window goes: the saved position when both values are at least 0
// and the window's centre stays inside the work area; else beside the owner
// (its left + 30, its bottom - own height - 100).
TPoint PlaceBarDetail(int saved_left, int saved_top, int width, int height, const TRect& work_area,
                      const TRect& owner);

class TFrmHQMX : public TForm {
 public:
  explicit TFrmHQMX(TScreen* screen = nullptr);
  ~TFrmHQMX() override;

  // Remembers the view, fills the labels and, when anything was filled,
  // places (once) and shows a hidden window; otherwise hides it.
  void ShowBarDetail(TWinControl* owner, TBaseImageView* view, const RDataRecord_STK_DAY* bar, int32_t date);
  // Fills the labels; true when the bar or the date's 方圆 record existed.
  bool Fill(const RDataRecord_STK_DAY* bar, int32_t date);

  TLabel& Value(HqmxRow row) const { return *values_[static_cast<size_t>(row)]; }
  TBaseImageView* View() const { return view_; }
  bool Placed() const { return placed_; }

 private:
  void Closed();
  void SavePosition();
  // Makes the chart's form the active form again; that form, or null when
  // it cannot take the keys.
  TCustomForm* HandFocusBack();

  std::array<TLabel*, static_cast<size_t>(HqmxRow::kCount)> values_{};
  TBaseImageView* view_ = nullptr;
  bool placed_ = false;
};

// The window of the run: made on first use; FreeFrmHQMX destroys it.
TFrmHQMX& FrmHQMX();
TFrmHQMX* FrmHQMXIfMade();
void FreeFrmHQMX();
// Makes the window the K-line views' bar-detail window.
void RegisterBarDetailWindow();

}  // namespace qa
