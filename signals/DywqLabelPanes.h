// Candle panes that label the bars on which the server reports DYWQ
// signals, from the signal items the data manager fetches per signal type:
//
//   83 TStockCalculate_HNT        vov (type 78): "imgHNT_MR" under the low or
//                                 "imgHNT_MC" over the high, with the
//                                 signal numbers beside it
//   85 TStockCalculate_FYSS       丰盈搜索 (type 76): "imgFYSS" under the low
//                                 and the signal value under it
//   86 TStockCalculate_DYWQ_ZNCL  智能策略: one one-character label per
//                                 strategy type that fired on the bar
//
// A new stock code arms the request command of each type with this pane
// as argument; the replies reach the holders through the data manager and
// the next Calculate. The labels are drawn during the paint only, and only
// while the chart is showing.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/StockCalculateKLineBase.h"
#include "core/RecordTypes.h"
#include "quote/RequestCommands.h"

namespace qa {

class TData_DYWQ_ZB_TX;
class TData_DYWQ_ZB_TX_N;

inline constexpr int kHntSignalType = 78;
inline constexpr int kFyssSignalType = 76;
inline constexpr int kDywqLabelMargin = 45;

// The texts drawn beside a vov picture: the values of one side at (date,
// time), each once, sorted, runs of consecutive numbers joined ("1~3")
// when there are more than four.
std::vector<std::string> HntNumberTexts(const std::vector<RDataRecord_DYWQ_ZB_A>& items, int32_t date,
                                        int32_t time, uint8_t side);
// The label of a strategy type: its one-character name, followed by the
// value as a letter code in brackets when `with_code`.
std::string ZnclLabel(int type, int32_t value, bool with_code);

// The signal-item pane of one type.
class TStockCalculate_DYWQ_ZB_A : public TStockCalculateKLineBase, public IRequestArgument {
 public:
  TStockCalculate_DYWQ_ZB_A(TPaneHost& chart, int type);
  ~TStockCalculate_DYWQ_ZB_A() override;
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override;

  std::string CodeText() const override { return StockCode(); }
  uint8_t PeriodCode() const override { return Period(); }
  int32_t CustomDays() const override { return TStockCalculateKLineBase::CustomDays(); }

  int SignalType() const { return type_; }
  const std::vector<RDataRecord_DYWQ_ZB_A>& Items() const { return items_; }
  TData_DYWQ_ZB_TX& Holder() const { return *holder_; }
  // The (date, time) of displayed bar `bar`, the key of its items; 0 and 0
  // outside the list.
  void BarDateTime(int bar, int32_t& date, int32_t& time) const;

 protected:
  // The pane has bars, is showing and holds items.
  bool CanLabel() const;

 private:
  int type_;
  std::unique_ptr<TData_DYWQ_ZB_TX> holder_;
  std::vector<RDataRecord_DYWQ_ZB_A> items_;
};

class TStockCalculate_HNT : public TStockCalculate_DYWQ_ZB_A {
 public:
  // Several numbers a bar: the holder's list keeps every record.
  explicit TStockCalculate_HNT(TPaneHost& chart);
  void DrawCurves() override;
};

class TStockCalculate_FYSS : public TStockCalculate_DYWQ_ZB_A {
 public:
  explicit TStockCalculate_FYSS(TPaneHost& chart) : TStockCalculate_DYWQ_ZB_A(chart, kFyssSignalType) {}
  void DrawCurves() override;
  // The value drawn at the bar (0: no picture).
  int32_t ValueAtBar(int bar) const;
};

class TStockCalculate_DYWQ_ZNCL : public TStockCalculateKLineBase, public IRequestArgument {
 public:
  explicit TStockCalculate_DYWQ_ZNCL(TPaneHost& chart);
  ~TStockCalculate_DYWQ_ZNCL() override;
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return FullTitle(" 智能策略"); }
  void DrawCurves() override;

  std::string CodeText() const override { return StockCode(); }
  uint8_t PeriodCode() const override { return Period(); }
  int32_t CustomDays() const override { return TStockCalculateKLineBase::CustomDays(); }

  // The labels of a displayed bar, in type order.
  std::vector<std::string> LabelsAt(int bar) const;
  const std::vector<uint8_t>& Types() const { return types_; }
  TColor TextColor() const { return text_color_; }

 private:
  std::vector<uint8_t> types_;
  std::unique_ptr<TData_DYWQ_ZB_TX_N> set_;
  TColor text_color_ = 65535;
};

void InstallDywqLabelPanes();

}  // namespace qa
