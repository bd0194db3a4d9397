// The classic indicator panes that keep their results in arrays of their
// own (chart/IndicatorArrays.h) instead of the shared output records:
//
//   type 15 TStockCalculateTrix   type 23 TStockCalculateVR
//   type 16 TStockCalculateDma    type 24 TStockCalculateCR
//   type 17 TStockCalculateEXPMA  type 25 TStockCalculateASI
//   type 18 TStockCalculateEMV    type 26 TStockCalculateBIAS
//   type 19 TStockCalculateCCI    type 27 TStockCalculateWvad
//   type 20 TStockCalculateROC    type 28 TStockCalculateMIKE
//   type 21 TStockCalculateSAR    type 29 TStockCalculateBRAR
//   type 22 TStockCalculateDmi    type 30 TStockCalculateWR
//
// Each pane sizes its array to the displayed bars in Calculate and draws its
// lines in fixed colours as segments between the centres of neighbouring
// visible bars. A line marked "where not 0" leaves out every segment that
// starts at 0 (the warm-up bars). EXPMA is a candle pane whose moving-average
// lines are EMAs of the close; SAR and MIKE draw candles under their values.
//
// Line numbers of GetLineValue follow the order of the data titles. GUI
// thread only, like every pane.
#pragma once

#include <string>
#include <vector>

#include "chart/IndicatorArrays.h"
#include "chart/StockCalculate.h"
#include "chart/StockCalculateKLineBase.h"

namespace qa {

inline constexpr TColor kLevelLineColor = 0xA09848;  // dotted zero and +-100 lines
inline constexpr int kSarStartBars = 4;
inline constexpr int kSarDotRadius = 3;

// How a value of a line is written in the data titles.
enum class TValueText : uint8_t {
  kFixed2,           // "%.2f" of the value
  kFixed2Thousandths,// "%.2f" of value / 1000
  kPrice,            // the stock's price format of the value
  kPriceThousandths, // the stock's price format of value / 1000
};

// One line of an array pane.
struct TArrayLine {
  std::string Name;  // data-title text before the value
  TColor Color = 0;
  bool SkipZero = false;       // no segment from a 0 value
  bool RangeSkipsZero = false; // UpdateRange ignores 0 values
};

// What the array panes share: their lines, drawing, range and data titles.
class TStockCalculateArrayPane : public TStockCalculate {
 public:
  TStockCalculateArrayPane(TPaneHost& chart, int divisor);

  const std::vector<TArrayLine>& Lines() const { return lines_; }
  // The text before a line's value in the data titles.
  virtual std::string LineLabel(int line) const;
  // A line's value at a bar inside the array as the data titles write it.
  std::string ValueText(size_t bar, int line) const;
  // Bars in the result array (0 before the first Calculate).
  virtual size_t ResultCount() const = 0;
  double GetLineValue(int bar, int line) override;
  // Key date, then one title per line.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;

 protected:
  // Value of line `line` at a bar inside the array.
  virtual double ValueAt(size_t bar, int line) const = 0;
  // Draws every line; candle panes draw their candles first.
  void DrawLines();
  // A dotted line in kLevelLineColor at `value`, only strictly inside the
  // plot.
  void DrawLevelLine(double value);
  // Whether there is anything to draw: bars, and the first visible index
  // inside the list.
  bool CanDraw() const;

  std::vector<TArrayLine> lines_;
  TValueText value_text_ = TValueText::kFixed2;
  size_t value_width_ = 14;
  size_t date_width_ = 10;
  bool date_eight_digits_ = false;
  bool candles_ = false;  // widen the range by the bar's high and low
};

class TStockCalculateTrix : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateTrix(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }
  const TTRIXArray& Data() const { return data_; }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TTRIXArray data_;
};

class TStockCalculateEMV : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateEMV(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void DrawGrid() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TEMVArray data_;
};

class TStockCalculateCCI : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateCCI(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  // The grid, then dotted lines at 0, 100 and -100 where they fall strictly
  // inside the plot.
  void DrawGrid() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TDoubleArray data_;
};

class TStockCalculateDma : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateDma(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TDMAArray data_;
};

class TStockCalculateROC : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateROC(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void DrawGrid() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TROCArray data_;
};

// Candles with a dot per bar whose direction is set, in UpKline while rising
// and DownKline while falling.
class TStockCalculateSAR : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateSAR(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void DrawCurves() override;
  size_t ResultCount() const override { return data_.size(); }
  const TSARDataArray& Data() const { return data_; }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TSARDataArray data_;
};

class TStockCalculateDmi : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateDmi(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TDMIArray data_;
};

class TStockCalculateVR : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateVR(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TVRArray data_;
};

class TStockCalculateCR : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateCR(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TCRArray data_;
};

class TStockCalculateASI : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateASI(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TDoubleArray data_;
};

class TStockCalculateBIAS : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateBIAS(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TBIASArray data_;
};

class TStockCalculateWvad : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateWvad(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TWVADArray data_;
};

// Candles with six lines; computes only with MikeDays above 0 and shows no
// titles while its array is empty.
class TStockCalculateMIKE : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateMIKE(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TMIKEArray data_;
};

class TStockCalculateBRAR : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateBRAR(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  size_t ResultCount() const override { return data_.size(); }

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TBRARArray data_;
};

// Two WR lines over WrDays and WrDays2; the range is widened by 1 at both
// ends.
class TStockCalculateWR : public TStockCalculateArrayPane {
 public:
  explicit TStockCalculateWR(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void ScanRange() override;
  size_t ResultCount() const override { return first_.size(); }
  // " WR<days>  " with the line's day count.
  std::string LineLabel(int line) const override;

 protected:
  double ValueAt(size_t bar, int line) const override;

 private:
  TDoubleArray first_;
  TDoubleArray second_;
};

// Candles with up to five EMAs of the close (the lines of ExpmaLines with a
// day count), drawn and titled through the candle pane's moving-average slots.
class TStockCalculateEXPMA : public TStockCalculateKLineBase {
 public:
  static constexpr int kLines = 5;
  explicit TStockCalculateEXPMA(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  // "EMA<N> <price>" padded to 18 per line with a day count.
  void GetLineTitles(int bar, TDataTitles& titles) override;
  std::string GetLineCaption(int line) override;
  double GetLineValue(int bar, int line) override;
  void UpdateRange(int bar) override;
  void DrawMALines() override;

 private:
  TDoubleArray ema_[kLines];
};

// Registers the sixteen panes with the pane factory. Idempotent.
void RegisterClassicPanes();

}  // namespace qa
