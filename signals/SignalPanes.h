// The mid-line (ZX) and short-line (DX) signal panes: candles with buy and
// sell arrows at the bars whose section state code opens a trend (1010101
// buy, 9010901 sell), square and circle marks from the up-share bytes,
// picture marks ("imgTSZH" under a low, "imgMGZH" over a high), and in the
// two trend panes the upper and lower level lines of the section.
//
// Data: the ZX and DX sections travel inside the day records; for today's
// unfinished day bar the panes compute the section on a copy of the chart's
// bars through the signal calculator (core/SignalHooks.h), unless the
// server's calculation state (kinds 101 and 102) says today's values are
// final. Week and month DX sections are computed here from the pane's own
// bars. Whatever a pane writes goes into its own copy of the bars.
//
// Drawing: the marks go into the chart's bitmap at every paint. While the
// [Signal] Flash setting is on, the framework's 500 ms tick draws them again
// onto the chart's parent surface, phase 1 all white, phase 0 in colour.
// Every mark is clipped to the pane's plot.
//
// GUI thread only, like every pane.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/DrawItemZB.h"
#include "chart/StockCalculateKLineBase.h"

namespace qa {

struct TCalcStateRecord;
class TStockSignal;

inline constexpr int32_t kSignalStateBuy = 1010101;
inline constexpr int32_t kSignalStateSell = 9010901;
inline constexpr int32_t kSignalStateUndecided = 5000000;
inline constexpr int kSignalPaneMargin = 15;
// A plot needs more than this many pixels for margins and picture marks.
inline constexpr int kSignalPaneMinPlot = 30;
// The server's calculation kinds of the two sections.
inline constexpr int kCalcKindZx = 101;
inline constexpr int kCalcKindDx = 102;

// Field positions inside a six-integer signal section.
namespace signal_field {
inline constexpr int kStartDate = 0;
inline constexpr int kStartClose = 1;
inline constexpr int kUpper = 2;
inline constexpr int kLower = 3;
inline constexpr int kState = 4;
inline constexpr int kDays = 5;
}  // namespace signal_field

// The rectangle the marks are clipped to: the plot, its bottom and right
// edges included.
TRect PlotClip(const TStockCalculate& pane);
// The rectangle arrows, squares, circles and picture marks are clipped to:
// the plot widened by the pane's top and bottom margins (the room kept for
// the marks of the highest and lowest bars), never the title or message
// strips above nor the next pane.
TRect MarkClip(const TStockCalculate& pane);

// The seven up-share bytes of a bar (windows 3, 5, 6, 7, 8, then two unused).
std::span<const uint8_t, 7> UpShareBytes(const RDataRecord_STK_DAY& bar);

// Picture marks of a signal pane: one byte per displayed bar, 0 none, 1 the
// buy-side picture under the low, 2 the sell-side picture over the high.
class TDrawItem_TSMG : public TDrawItem_ZB {
 public:
  explicit TDrawItem_TSMG(TStockSignal& pane);
  ~TDrawItem_TSMG() override;

  // Height of "imgTSZH" (0 when the picture is missing).
  int Height() const { return height_; }
  // Set by the pane's Layout: off while the plot is too short.
  bool Drawing = true;
  // [Setting] "TSMG", read once when the item is made.
  bool Setting = true;
  const std::vector<uint8_t>& Marks() const { return marks_; }

  // The setting is on and the pane has bars (the marks are computed; the
  // values table prints them whether or not the chart shows).
  virtual bool Computes() const;
  // Computes, and the pane's chart is showing (the marks are drawn).
  bool IsActive() const;
  // The bar's state code of the pane's section.
  virtual int32_t StateCode(const RDataRecord_STK_DAY& bar) const = 0;

  // One mark per displayed bar (all 0 unless Computes).
  void Compute();
  void Clear() { marks_.clear(); }
  // The pictures of the visible bars, when active, drawing and complete.
  void Draw(Canvas& canvas);

  // The walk of the mark rule over a state-code and up-share sequence,
  // without a pane (for tests and searches).
  static std::vector<uint8_t> MarksOf(std::span<const int32_t> states,
                                      std::span<const std::array<uint8_t, 7>> shares);

 protected:
  TStockSignal& Owner() const;

 private:
  int height_ = 0;
  std::vector<uint8_t> marks_;
};

class TDrawItem_TSMG_ZX : public TDrawItem_TSMG {
 public:
  using TDrawItem_TSMG::TDrawItem_TSMG;
  bool Computes() const override;
  int32_t StateCode(const RDataRecord_STK_DAY& bar) const override;
};

class TDrawItem_TSMG_DX : public TDrawItem_TSMG {
 public:
  using TDrawItem_TSMG::TDrawItem_TSMG;
  bool Computes() const override;
  int32_t StateCode(const RDataRecord_STK_DAY& bar) const override;
};

// Base of the four panes.
class TStockSignal : public TStockCalculateKLineBase {
 public:
  explicit TStockSignal(TPaneHost& chart);
  ~TStockSignal() override;

  void DrawFlash(bool phase) override;
  bool DrawsFlash() const override { return true; }
  // The candle titles, then the calculation-state caption.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  // Candles, the marks of phase 0, the picture marks.
  void DrawCurves() override;
  // The 30 px rule, then the framework's layout.
  void Layout() override;

  virtual void DrawSignalArrow(int bar, bool phase) = 0;
  virtual void DrawSquareCircle(int bar, bool phase) = 0;
  // Arrow and square/circle of every visible bar.
  virtual void DrawSignals(bool phase);

  // Whether the pane's period shows signals.
  virtual bool ShowsSignals() const = 0;
  // The pane's six-integer section of a bar.
  virtual const int32_t* Section(const RDataRecord_STK_DAY& bar) const = 0;

  TDrawItem_TSMG& PictureMarks() const { return *tsmg_; }

 protected:
  void SetPictureMarks(std::unique_ptr<TDrawItem_TSMG> item) { tsmg_ = std::move(item); }
  // The displayed bars, which the pane owns.
  TDayList* OwnBars() const { return const_cast<TDayList*>(DisplayedBars()); }
  // The shared part of Calculate after the candle pane's: the caption from the
  // server's state of `kind` (or the real-time caption after a local
  // recompute), the last bar's cleanup, then the marks or the cleared bars.
  void CalculateSignals(int kind, bool (*update_today)(std::string_view, const TCalcStateRecord&,
                                                       const TDayList*, TDayList*),
                        bool compute_today);
  // The shared slot bodies, on the canvas chosen by DrawSignals.
  void DrawArrowOf(int bar, bool phase);
  void DrawSquareCircleOf(int bar, bool phase);

 private:
  // Where DrawSignals draws: the bitmap, or the parent's surface shifted to
  // chart coordinates; clipped to the plot.
  Canvas* target_ = nullptr;
  bool on_parent_ = false;
  std::unique_ptr<TDrawItem_TSMG> tsmg_;
};

class TStockZxSignal : public TStockSignal {
 public:
  explicit TStockZxSignal(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void DrawSignalArrow(int bar, bool phase) override { DrawArrowOf(bar, phase); }
  void DrawSquareCircle(int bar, bool phase) override { DrawSquareCircleOf(bar, phase); }
  // Day period only.
  bool ShowsSignals() const override;
  const int32_t* Section(const RDataRecord_STK_DAY& bar) const override { return bar.zx; }
};

class TStockDxSignal : public TStockSignal {
 public:
  explicit TStockDxSignal(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void DrawSignalArrow(int bar, bool phase) override { DrawArrowOf(bar, phase); }
  void DrawSquareCircle(int bar, bool phase) override { DrawSquareCircleOf(bar, phase); }
  // Day, week, month and the minute periods.
  bool ShowsSignals() const override;
  const int32_t* Section(const RDataRecord_STK_DAY& bar) const override { return bar.dx; }
};

// What the two trend panes add: the range, the level lines and the titles.
template <class Base>
class TStockTrendPane : public Base {
 public:
  explicit TStockTrendPane(TPaneHost& chart);
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;
  void DrawMALines() override {}

 protected:
  // Whether the bar takes part in a level line.
  virtual bool Qualifies(const RDataRecord_STK_DAY& bar) const = 0;
};

class TStockZxTrend : public TStockTrendPane<TStockZxSignal> {
 public:
  using TStockTrendPane::TStockTrendPane;
  std::string GetTitle() override;

 protected:
  bool Qualifies(const RDataRecord_STK_DAY& bar) const override;
};

class TStockDxTrend : public TStockTrendPane<TStockDxSignal> {
 public:
  using TStockTrendPane::TStockTrendPane;
  std::string GetTitle() override;

 protected:
  bool Qualifies(const RDataRecord_STK_DAY& bar) const override;
};

// Recompute today's mid-line (short-line) section of the displayed list: the
// last source bar must be dated today (the real-time store's date) and not
// already final (a nonzero state code with today's noon or close state);
// then the calculator runs on a copy of the source list and its last bar's
// six fields go into the displayed list's last bar when that bar has the
// same date. True when they did. A failing calculator is logged and gives
// false.
bool UpdateTodayZx(std::string_view code, const TCalcStateRecord& state, const TDayList* source,
                   TDayList* displayed);
bool UpdateTodayDx(std::string_view code, const TCalcStateRecord& state, const TDayList* source,
                   TDayList* displayed);

// Week and month short-line sections computed from the bars themselves:
// RSI lines of the signal block, the short-line signal, copied into the DX
// section of every bar but the first, and RSI 1..5 (truncated, held to
// 0..255) into up-share bytes 1..5.
void ComputeLocalDxSections(TDayList& bars, const RDataRecord_XHCS& params, TOutputList& outputs);

// Registers the four pane classes with the signal subsystem (start-up).
void InstallSignalPanes();

}  // namespace qa
