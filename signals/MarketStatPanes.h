// Panes of market-wide and per-stock statistics that the server computes,
// drawn under the day chart of any stock:
//
//   62 TStockCalculate_SCRQ       "市场人气"   breadth lines from the market-sentiment cache (kind 47)
//   63 TStockCalculate_RZRQ       "融资融券"   the stock's margin balances (day-record section)
//   80 TStockCalculate_KDJ2_JZTJ  "J值区间统计" J-value class shares (kind 70)
//   81 TStockCalculate_ZXRQ       "澜岳中线人气" buy/sell-signal counts (date statistics 72)
//   82 TStockCalculate_YJJBRQ     "澜岳域加人气" safe-zone counts (date statistics 73)
//   84 TStockCalculate_DYWQ_GDDRQ "澜岳碧波通宝高低点人气" high/low-point counts (74)
//   88, 89 TStockCalculate_JHJJ   call-auction volume of the open or the close
//   94 TStockCalculate_HLD        "红绿灯" buy/sell/wait counts of the stock
//
// Each pane looks its per-bar record up by the bar's key date; a bar the
// cache lacks gets a zero record. The market-wide asks ("000000", kinds 47
// and 70) go out only while connected, while the cache is empty and more
// than 20 s (steady clock) after the pane's last ask.
//
// GUI thread only, like every pane.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/StockCalculate.h"
#include "core/Observer.h"
#include "core/RecordTypes.h"

namespace qa {

// One day of market sentiment, decoded from the 16-byte cache record.
struct TScrqDay {
  int32_t date = 0;
  uint16_t stocks = 0, up = 0, down = 0, strength3 = 0, strength7 = 0, strength10 = 0;
  bool operator==(const TScrqDay&) const = default;
};
TScrqDay DecodeScrqDay(const RStockDatas_SCRQ& r);
RStockDatas_SCRQ EncodeScrqDay(const TScrqDay& d);

// The four sentiment lines of a day: 多空, 力道3 (percent), 力道7 and 力道10
// (per mille), each rounded to two decimals, 0 for a zero divisor.
std::array<double, 4> ScrqLineValues(const TScrqDay& d);

// One day of J-value statistics: total, then up/down counts of the classes
// all, J<0, J<20, J>80, J>100.
struct TJztjDay {
  int32_t date = 0;
  uint16_t total = 0;
  uint16_t up[5] = {};
  uint16_t down[5] = {};
};
TJztjDay DecodeJztjDay(const RDataRecords_KDJ2_JZTJ& r);
RDataRecords_KDJ2_JZTJ EncodeJztjDay(const TJztjDay& d);

// The margin values of one bar: financing balance, lending balance (close /
// 1000 x lending quantity) and their difference.
struct RStockDatas_RZRQ_Calc {
  double Financing = 0;
  double Lending = 0;
  double Net = 0;
};
RStockDatas_RZRQ_Calc MarginOfBar(const RDataRecord_STK_DAY& bar);
// Writes the two margin doubles into a bar's section (financing balance,
// lending quantity), as the server's day records carry them.
void SetMarginOfBar(RDataRecord_STK_DAY& bar, double financing, double lending_quantity);

// The display unit of the margin pane: 1e8 above 1e8, 1e4 above 1e4, else 1.
double MarginUnit(double low, double high);
// v / unit (when the unit is at least 2), rounded to two decimals.
double ScaleByUnit(double v, double unit);

// The ask of the market-wide statistics: with the quote service connected,
// the cache empty and more than 20 s since *last_ms (-1: never), sends the
// history request of `kind` for "000000" and stamps *last_ms. True when sent.
bool AskMarketStatistics(int kind, bool cache_empty, int64_t& last_ms);

// Computes a pane again and redraws its chart whenever a source it listens
// to is activated (a reply filled what the pane reads). Owned by the pane.
class TPaneRefresher : public TDataSourceE {
 public:
  TPaneRefresher(TStockCalculate& pane, TDataSourceE& source) : pane_(pane) { AddSource(&source); }
  void Update(TDataSourceE* source) override;

 private:
  TStockCalculate& pane_;
};

// Shared ground of the day-period statistics panes: readiness, the visible
// bar range, five grid bands and segment drawing.
class TStockCalculate_DayStat : public TStockCalculate {
 public:
  explicit TStockCalculate_DayStat(TPaneHost& chart) : TStockCalculate(chart) {}
  void Layout() override;

 protected:
  // Day period with displayed bars.
  bool Ready() const;
  // Ready and `records` per-bar entries for every displayed bar.
  bool DrawReady(size_t records) const;
  void VisibleRange(int32_t& first, int32_t& end) const;
  // A line through the visible bars: a segment b-1 -> b only when
  // joined(b-1, b).
  template <class Value, class Joined>
  void DrawSegments(TColor color, Value value, Joined joined);
};

class TStockCalculate_SCRQ : public TStockCalculate_DayStat {
 public:
  static constexpr int kStateKind = 110;
  explicit TStockCalculate_SCRQ(TPaneHost& chart);
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return "市场人气"; }
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void UpdateRange(int bar) override;

  const std::vector<TScrqDay>& Records() const { return records_; }
  double LineValue(int bar, int line) const;
  int64_t LastAskMs() const { return last_ask_ms_; }

 private:
  std::vector<TScrqDay> records_;
  std::array<std::vector<double>, 4> lines_;
  int64_t last_ask_ms_ = -1;
  TPaneRefresher refresher_;
};

struct RDataRecords_RZRQ_Avg {
  int32_t Days = 0;
  TColor Color = 0;
  std::vector<double> Values;
};

class TStockCalculate_RZRQ : public TStockCalculate {
 public:
  explicit TStockCalculate_RZRQ(TPaneHost& chart) : TStockCalculate(chart) {}
  void Calculate() override;
  std::string GetTitle() override { return "融资融券"; }
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void GetLineTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  void ScanRange() override;

  const std::vector<RStockDatas_RZRQ_Calc>& Records() const { return records_; }
  const std::vector<RDataRecords_RZRQ_Avg>& Averages() const { return averages_; }
  double Unit() const { return unit_; }

 private:
  std::vector<RStockDatas_RZRQ_Calc> records_;
  std::vector<RDataRecords_RZRQ_Avg> averages_;
  double unit_ = 1;
};

class TStockCalculate_KDJ2_JZTJ : public TStockCalculate_DayStat {
 public:
  explicit TStockCalculate_KDJ2_JZTJ(TPaneHost& chart);
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return "J值区间统计"; }
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void ScanRange() override;

  const std::vector<TJztjDay>& Records() const { return records_; }
  // Class c (0..4), side 0 up / 1 down: the percentage of the total.
  double LineValue(int bar, int c, int side) const;

 private:
  std::vector<TJztjDay> records_;
  int64_t last_ask_ms_ = -1;
  TPaneRefresher refresher_;
};

// The two popularity-count panes (81, 82).
class TStockCalculate_RQTJ : public TStockCalculate_DayStat {
 public:
  TStockCalculate_RQTJ(TPaneHost& chart, std::string first_caption, std::string second_caption);
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void ScanRange() override;
  const std::vector<RDataRecords_ZXRQ>& Records() const { return records_; }

 protected:
  // Builds the records from the cache of `kind` (37 mid-line, 42 region
  // level), then the market-wide state text of that kind.
  void CalculateFrom(int kind);
  std::vector<RDataRecords_ZXRQ> records_;

 private:
  std::string first_caption_, second_caption_;
  TPaneRefresher refresher_;
};

class TStockCalculate_ZXRQ : public TStockCalculate_RQTJ {
 public:
  explicit TStockCalculate_ZXRQ(TPaneHost& chart) : TStockCalculate_RQTJ(chart, "买入信号股票数", "卖出信号股票数") {}
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return "澜岳中线人气"; }
};

class TStockCalculate_YJJBRQ : public TStockCalculate_RQTJ {
 public:
  explicit TStockCalculate_YJJBRQ(TPaneHost& chart) : TStockCalculate_RQTJ(chart, "安全区股票数", "非安全区股票数") {}
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return "澜岳域加人气"; }
};

class TStockCalculate_DYWQ_GDDRQ : public TStockCalculate_DayStat {
 public:
  explicit TStockCalculate_DYWQ_GDDRQ(TPaneHost& chart);
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return "澜岳碧波通宝高低点人气"; }
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void ScanRange() override;
  const std::vector<RDataRecords_DYWQ_GDDRQ>& Records() const { return records_; }

 private:
  std::vector<RDataRecords_DYWQ_GDDRQ> records_;
  TPaneRefresher refresher_;
};

class TStockCalculate_JHJJ : public TStockCalculate {
 public:
  TStockCalculate_JHJJ(TPaneHost& chart, int mode);
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return NameTitle(GetSwitchCaption()); }
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void ScanRange() override;
  std::string GetSwitchCaption() override;

  // The [JHJJ] line count, held to 1..20 (it indexes the colour table).
  static int LineCount();
  const std::vector<double>& Values() const { return values_; }
  int Mode() const { return mode_; }

 private:
  bool Ready() const;
  int mode_;
  std::vector<double> values_;
  TPaneRefresher refresher_;
};

class TStockCalculate_HLD : public TStockCalculate {
 public:
  static constexpr TColor kZeroLineColor = 9079551;
  static constexpr TColor kBuyColor = 255;
  static constexpr TColor kSellColor = 32768;
  static constexpr TColor kWaitColor = 65535;
  explicit TStockCalculate_HLD(TPaneHost& chart);
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  std::string GetTitle() override { return NameTitle(GetSwitchCaption()); }
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void ScanRange() override;
  std::string GetSwitchCaption() override { return "红绿灯"; }
  const std::vector<RDataRecords_HLD>& Records() const { return records_; }

 private:
  bool Ready() const;
  std::vector<RDataRecords_HLD> records_;
  TPaneRefresher refresher_;
};

// Registers the pane classes with the signal subsystem (start-up).
void InstallMarketStatPanes();
// The statistics panes above and the DYWQ label panes
// (signals/DywqLabelPanes.h), from the signal folder's start-up.
void InstallStatisticsPanes();

}  // namespace qa
