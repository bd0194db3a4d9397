// The items the intraday chart draws over its data: the benchmark index line
// (scaled to the stock's previous close), and the chart-level message
// markers' hit test.
//
// GUI thread only; the items read the chart's layout of its last paint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quote/MessageManage.h"
#include "views/MinuteGraphs.h"

namespace qa {

class Canvas;
class TTimer;
class TStockHqData;

// Colour of the benchmark index line.
inline constexpr TColor kIndexOverlayColor = 0xC0C000;

// The benchmark index of a stock code: 0 for 0 and for the benchmarks
// themselves (490001, 399001), else the market's benchmark (490001 for
// Shanghai, 399001 for Shenzhen, 0 for Hong Kong, Beijing and derived series).
int32_t MinuteBenchmarkOf(int32_t code);
// The stock is in the suspended-stock list (false without a data manager).
bool MinuteStockSuspended(int32_t code);

// Holds the data lines back after a stock change while the stock's ticks are
// stale (no update for more than 10 s): until fresh ticks come or the 3 s
// timer runs out, the chart shows only its frame, grid and labels.
class TMinuteDataCheck : public TDrawItem_FST_SJJC {
 public:
  static constexpr int64_t kWaitMs = 3000;
  explicit TMinuteDataCheck(TMinuteLineStockGraph& chart);
  ~TMinuteDataCheck() override;

  // Arms the check for a new stock's store (nothing for null or the same
  // stock again).
  void SetStore(const TStockHqData* store) override;
  // True with the timer off; with it on, false while the stock's ticks are
  // still more than 9 s old, else the timer goes off.
  bool MayDrawData() const override;

  bool Waiting() const;
  int32_t LastCode() const { return last_code_; }

 private:
  const TStockHqData* FindStore(int32_t code) const;

  TMinuteLineStockGraph& chart_;
  std::unique_ptr<TTimer> timer_;
  int32_t last_code_ = 0;
};

class TMinuteIndexOverlay : public TDrawItem_FST_DP {
 public:
  // `enabled` is the "draw the benchmark" setting, read once by the host.
  TMinuteIndexOverlay(TMinuteLineStockGraph& chart, bool enabled);
  ~TMinuteIndexOverlay() override;

  void SetCode(const std::string& code) override;
  // Takes a minute copy of the benchmark's ticks from the chart's tick
  // store (an empty copy when the benchmark has none), while the chart shows.
  void Reload() override;
  // The stock has a code and ticks and is not suspended.
  bool Applies() const override;
  void WidenRange(double& high, double& low) const override;
  void Draw(Canvas& c) override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  int32_t BenchmarkCode() const { return benchmark_; }
  int32_t EffectiveCode() const { return enabled_ ? benchmark_ : 0; }
  // A line is drawn: an effective code, its ticks and a full-size chart.
  bool Active() const;
  // The line's value of the index price `price` on the stock's axis.
  double ValueOf(int32_t price) const;
  const TStockHqData* IndexTicks() const { return index_ticks_.get(); }

 private:
  TMinuteLineStockGraph& chart_;
  bool enabled_;
  int32_t benchmark_ = 0;
  std::unique_ptr<TStockHqData> index_ticks_;
};

// The minute signs and the markers of the stock's information messages ("◆" in the top margin
// at each message's minute) and their hit test.
class TMinuteSignalMarks : public TDrawItem_FST_TXXH {
 public:
  using RecordList = TMessageManage::RecordList;
  explicit TMinuteSignalMarks(TMinuteLineStockGraph& chart);

  // Minute signs, then message markers.
  void Paint(Canvas& c) override;
  // A circle under the price point of each of the stock's signs of the shown
  // day, with its five low flag bits ("0"/"1", highest first) below it.
  void DrawMinuteSigns(Canvas& c);
  bool HasMessagesAt(int x, int y) const override { return !MessagesAt(x, y).empty(); }

  // The messages whose marker holds (x, y), each record once, in the order
  // found; empty when the chart has no OnMessagesClick.
  RecordList MessagesAt(int x, int y) const;
  // The x of every marker and the message times they stand for.
  struct Marker {
    int x = -1;
    int32_t date = 0, time = 0;  // time -1: the first-point marker of a day without trades
  };
  std::vector<Marker> Markers() const;
  int MarkerWidth() const { return marker_w_; }
  int MarkerHeight() const { return marker_h_; }

 private:
  // The stock's last day record date when it has no quote today, else 0.
  int32_t LastDayWithoutQuote(int32_t code) const;
  int32_t TickDate() const;

  TMinuteLineStockGraph& chart_;
  int marker_w_ = 0, marker_h_ = 0;
};

}  // namespace qa
