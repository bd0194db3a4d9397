// Candle panes that grade each bar by how many of a ladder of close averages
// stand in order, confirmed by volume averages and two MACDs (S and L), and
// mark the grade over the bar (red, white in blink phase 1: the number with
// Flash on, a double circle with it off):
// - TStockNewClassSignal (43, " 分级指标") and TStockNewClassSignal_2 (44,
//   " 分级指标２"): a grade, marked when above 0;
// - TStockNewClassSignal_3 (45, " 澜岳区域指标图"): a region code from a rule
//   tree, carried from bar to bar, with a shaded column behind every bar
//   inside a region; marked when at least 0;
// - TStockNewClassSignal_4 (46, " 澜岳级别指标"): a level code, marked when at
//   least 0.
// Every value is computed in Calculate over the adjusted list; the panes
// paint without computing. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "signals/UserSignalPanes.h"

namespace qa {

// What the grading rules read, one value per bar; the averages in the
// pane's table order.
struct TGradeSeries {
  std::vector<std::vector<double>> ma;   // close averages (thousandths)
  std::vector<std::vector<double>> vol;  // volume averages
  std::vector<double> s_dif, s_dea, l_dif, l_dea;
  std::array<std::vector<double>, 5> rsi;  // RSI3, 5, 6, 7, 8 (45 only)
  std::vector<int32_t> high, low, close;
  bool index_code = false;  // thresholds 0.08 instead of 0.3 / 0.2
};

// The close, volume and MACD tables of the four panes.
inline constexpr std::array<int32_t, 13> kGrade1Ma = {1, 3, 5, 10, 20, 30, 60, 120, 200, 360, 480, 720, 1000};
inline constexpr std::array<int32_t, 4> kGrade1Vol = {13, 17, 21, 34};
inline constexpr std::array<int32_t, 14> kGrade2Ma = {1, 2, 3, 5, 10, 15, 20, 30, 60, 120, 200, 300, 360, 480};
inline constexpr std::array<int32_t, 10> kGrade2Vol = {2, 3, 5, 7, 9, 11, 13, 17, 21, 24};
inline constexpr std::array<int32_t, 13> kGrade3Ma = {1, 2, 3, 5, 10, 15, 20, 30, 60, 120, 200, 300, 480};
inline constexpr std::array<int32_t, 10> kGrade3Vol = {1, 2, 3, 5, 8, 11, 13, 17, 21, 34};
inline constexpr std::array<int32_t, 12> kGrade4Ma = {1, 2, 3, 5, 10, 20, 30, 60, 120, 250, 360, 480};

struct TMacdDays {
  int32_t fast, slow, average;
};
// The L MACD of pane 46 by period: day 33, 34, 6; week 33, 34, 4; 30-minute
// 58, 59, 9; 60-minute 33, 55, 7; any other 33, 34, 6.
TMacdDays Grade4LongMacd(uint8_t period);

// The grade of bar i (i >= 1); 0 or less: no mark.
int NewClassGrade(const TGradeSeries& s, int i);
int NewClassGrade2(const TGradeSeries& s, int i);
// The level code of bar i; -1 for none.
int NewClassLevel4(const TGradeSeries& s, int i);
// The region code of bar i before carrying (0 for none).
int NewClassRegionCode(const TGradeSeries& s, int i);
// The value stored for bar i (-1: nothing) from its code v and the values
// stored for the bars before it (at least i of them).
int CarryRegion(const TGradeSeries& s, int i, int v, const std::vector<int>& stored);
// Every bar's stored region code (-1 none) with the carrying rules.
std::vector<int> NewClassRegions(const TGradeSeries& s);

// Builds the series of a bar list with the pane's tables; `volume_rounded`
// rounds the volume averages to whole numbers.
TGradeSeries GradeSeriesOf(const TDayList& bars, const int32_t* ma_days, size_t ma_count, const int32_t* vol_days,
                           size_t vol_count, TMacdDays s, TMacdDays l, bool rsi, bool volume_rounded);

// The base of the four panes: the values and their marks.
class TStockGradePane : public TStockBarMarkPane {
 public:
  // `from_zero`: values of 0 are marked too.
  TStockGradePane(TPaneHost& chart, bool from_zero);
  const std::vector<int>& Values() const { return values_; }

 protected:
  void DrawMarks(Canvas& canvas, bool phase, bool on_parent) override;
  std::vector<int>& MutableValues() { return values_; }
  bool IndexCode() const;

 private:
  bool from_zero_;
  std::vector<int> values_;
};

class TStockNewClassSignal : public TStockGradePane {
 public:
  explicit TStockNewClassSignal(TPaneHost& chart) : TStockGradePane(chart, false) {}
  void Calculate() override;
  std::string GetTitle() override;
};

class TStockNewClassSignal_2 : public TStockGradePane {
 public:
  explicit TStockNewClassSignal_2(TPaneHost& chart) : TStockGradePane(chart, false) {}
  void Calculate() override;
  std::string GetTitle() override;
};

class TStockNewClassSignal_3 : public TStockGradePane {
 public:
  explicit TStockNewClassSignal_3(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void DrawPriceBars() override;
};

class TStockNewClassSignal_4 : public TStockGradePane {
 public:
  explicit TStockNewClassSignal_4(TPaneHost& chart) : TStockGradePane(chart, true) {}
  void Calculate() override;
  std::string GetTitle() override;
};

inline constexpr TColor kRegionColumnColor = 1315920;

void InstallGradePanes();

}  // namespace qa
