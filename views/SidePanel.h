// The real-time side panels the stock views stack beside their charts: the
// title with signal hints, the quote table, the five bid and five ask
// levels, the order imbalance; for indexes a short quote table, the list of
// the main indexes and the market's advancers and decliners; industry with
// pivot levels; counts of stocks by change range.
//
// Each panel is a TStockGraph leaf that observes its quote subject and
// repaints itself completely on every notification while it shows; every
// colour comes from its own Style block. The hosts make the panels, give
// them their heights and set their code. A panel keeps the text rows of its
// last paint (Rows) for dumps and tests.
//
// The panels read the quote stores (real-time, ticks, signal caches) and the
// stock manager; what lives higher up (the signal results that list a stock,
// the change-range request to the server) comes through SidePanelServices.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/StockGraph.h"

namespace qa {

class TStockData_MM5D_A;
class TStockData_SLTJ_ZDF;
class TStockUpDownCount;
class TTimer;
struct RDataRecord_RT_A;

// Hooks of the panels. Empty hooks: no hints, no range request.
struct TSidePanelServices {
  // The names of the signal results that list the stock.
  std::function<std::vector<std::string>(std::string_view code_text)> StockHintNames;
  // Asks the server for the stocks of change range `range` (0..9); the
  // reply goes to the main window.
  std::function<void(uint8_t range)> RequestRange;
};
const TSidePanelServices& SidePanelServices();
void SetSidePanelServices(TSidePanelServices services);

// Colours of a row without data.
inline constexpr TColor kPanelGreyLabel = 0xB4B4B4;
inline constexpr TColor kPanelYellowValue = 0x00FFFF;
inline constexpr const char* kPanelDash = "---";

// One text row as drawn: two label/value pairs (a triple row keeps its
// label and first value left, its second value right).
struct TSidePanelRow {
  int row = 0;
  std::string label1, value1, label2, value2;
  TColor label1_color = 0, value1_color = 0, label2_color = 0, value2_color = 0;
};

// Frame only: ImageBackColor background, a 1-pixel MinGridLineColor border.
class TBorderLineStockGraph : public TStockGraph {
 public:
  explicit TBorderLineStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  void Paint() override;
  // The class name the dumps print.
  virtual const char* GraphName() const { return "TBorderLineStockGraph"; }
  const std::vector<TSidePanelRow>& Rows() const { return rows_; }

 protected:
  // DrawPairRow, remembered in Rows.
  void PairRow(int row, const std::string& label1, const std::string& value1, const std::string& label2,
               const std::string& value2, TColor label1_color, TColor value1_color, TColor label2_color,
               TColor value2_color);
  void TripleRow(int row, const std::string& label, const std::string& value1, const std::string& value2,
                 TColor label_color, TColor value_color);
  // A row in the grey-label, yellow-"---" form.
  void EmptyPairRow(int row, const std::string& label1, const std::string& label2);
  void Remember(TSidePanelRow r) { rows_.push_back(std::move(r)); }
  // A horizontal MinGridLineColor line across the panel at y.
  void GridLine(int y);

 private:
  std::vector<TSidePanelRow> rows_;
};

// The frame, then PaintQuote; observes the real-time store.
class TRealTimeGraph : public TBorderLineStockGraph {
 public:
  explicit TRealTimeGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  void Paint() override;
  const char* GraphName() const override { return "TRealTimeGraph"; }

 protected:
  virtual void PaintQuote() {}
};

// Code text and name, centred; "K" after STAR codes, "R" after margin stocks.
class TTitleRealStockGraph : public TRealTimeGraph {
 public:
  explicit TTitleRealStockGraph(TSubjectData* subject1 = nullptr);
  const char* GraphName() const override { return "TTitleRealStockGraph"; }
  void SetCode(const std::string& code) override;
  void SetVisible(bool visible) override;
  bool IsMarginStock() const { return is_margin_stock_; }
  // The mark drawn after the title ("K", "R" or empty) in the last paint.
  const std::string& Mark() const { return mark_; }

 protected:
  void PaintQuote() override;
  virtual void GetTitleRect(TRect& r) const;
  // x: right end of what the title drew.
  virtual void TitleDrawn(int x) { (void)x; }
  virtual const std::vector<std::string>* GetHints() const { return nullptr; }

 private:
  bool is_margin_stock_ = false;
  std::string mark_;
};

// The title in the upper 70 % with the stock's signal hints under it and a
// red "提示" tag whose click lists them.
// The hints are refilled at most every 500 ms: a notification that comes
// sooner after the last refill is not lost but has the refill (and a
// repaint) come when the 500 ms are over, so the hints that arrive in a
// burst of answers show even when no notification follows the burst.
class TStockGraph_Title_TS : public TTitleRealStockGraph {
 public:
  static constexpr int64_t kRefreshMs = 500;
  explicit TStockGraph_Title_TS(TSubjectData* subject1 = nullptr);
  ~TStockGraph_Title_TS() override;
  const char* GraphName() const override { return "TStockGraph_Title_TS"; }

  void SetCode(const std::string& code) override;
  void Redraw() override;
  void ImageMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Refills the hints (at most every 500 ms unless forced; a call within
  // the 500 ms has the refill and a repaint come when they are over).
  void RefreshHints(const std::string& code, bool forced);
  // Whether a held-back refill waits for the end of the 500 ms.
  bool HintsRefreshPending() const;
  const std::vector<std::string>& Hints() const { return hints_; }
  int TagWidth() const { return tag_width_; }
  // The text of the tag's message box.
  std::string HintsMessage() const;

 protected:
  void GetTitleRect(TRect& r) const override;
  void TitleDrawn(int x) override;
  const std::vector<std::string>* GetHints() const override { return &hints_; }

 private:
  std::vector<std::string> hints_;  // sorted, no repeats
  int tag_width_ = 0;
  int64_t hints_time_ = -1;  // steady ms of the last refresh
  std::unique_ptr<TTimer> hints_timer_;  // the held-back refill, one-shot
};

// The quote table: ten rows (the last two after-hours trading).
class TDetailRealStockGraph : public TRealTimeGraph {
 public:
  TDetailRealStockGraph(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  const char* GraphName() const override { return "TDetailRealStockGraph"; }
  void SetCode(const std::string& code) override;

 protected:
  void PaintQuote() override;
};

// The index quote table: four rows.
class TZsDetailRealStockGraph : public TRealTimeGraph {
 public:
  explicit TZsDetailRealStockGraph(TSubjectData* subject1 = nullptr);
  const char* GraphName() const override { return "TZsDetailRealStockGraph"; }

 protected:
  void PaintQuote() override;
};

// Five levels of one side of the order book with their change since the
// previous book.
class TStockGraph_MM5D : public TRealTimeGraph {
 public:
  explicit TStockGraph_MM5D(TSubjectData* subject1 = nullptr);
  ~TStockGraph_MM5D() override;
  const char* GraphName() const override { return "TStockGraph_MM5D"; }

 protected:
  void PaintQuote() override;
  // 0 the bids, 1 the asks.
  virtual int Side() const { return 0; }
  // The level shown in `row` (1..5).
  virtual int LevelOfRow(int row) const { return row + 1; }
  virtual std::string LevelLabel(int level) const;
  // The four columns of a row: label left-aligned, the others right-aligned.
  void DrawColumns(int row, const std::string& label, const std::string& price, const std::string& volume,
                   const std::string& last, TColor price_color, TColor last_color, bool bold_price);

 private:
  std::unique_ptr<TStockData_MM5D_A> book_memory_;
};
class TBuyRealStockGraph : public TStockGraph_MM5D {
 public:
  using TStockGraph_MM5D::TStockGraph_MM5D;
  const char* GraphName() const override { return "TBuyRealStockGraph"; }
};
class TSellRealStockGraph : public TStockGraph_MM5D {
 public:
  using TStockGraph_MM5D::TStockGraph_MM5D;
  const char* GraphName() const override { return "TSellRealStockGraph"; }

 protected:
  int Side() const override { return 1; }
  int LevelOfRow(int row) const override { return 5 - row; }
  std::string LevelLabel(int level) const override;
};

// "委比" and "委差" of the five levels.
class TEntrustRealStockGraph : public TRealTimeGraph {
 public:
  explicit TEntrustRealStockGraph(TSubjectData* subject1 = nullptr);
  const char* GraphName() const override { return "TEntrustRealStockGraph"; }

 protected:
  void PaintQuote() override;
};

// The twelve main indexes with last price and change.
class TZsListStockGraph : public TRealTimeGraph {
 public:
  explicit TZsListStockGraph(TSubjectData* subject1 = nullptr);
  const char* GraphName() const override { return "TZsListStockGraph"; }

 protected:
  void PaintQuote() override;
};

// Rising, falling and unchanged stocks of Shanghai and Shenzhen.
class TUpDownCountStockGraph : public TBorderLineStockGraph {
 public:
  explicit TUpDownCountStockGraph(TStockUpDownCount* subject = nullptr);
  const char* GraphName() const override { return "TUpDownCountStockGraph"; }
  void Paint() override;

 private:
  TStockUpDownCount* counts_;
};

// Industry and the pivot levels of the last day before the quote date.
class TStockGraph_XGSJ : public TBorderLineStockGraph {
 public:
  TStockGraph_XGSJ();
  const char* GraphName() const override { return "TStockGraph_XGSJ"; }
  void Paint() override;
};

// Counts of stocks by change range with bars; a double-click asks the server
// for the stocks of a range.
class TStockGraph_SLTJ_ZDF : public TBorderLineStockGraph {
 public:
  // Row r shows count number kRangeOfRow[r] of the record.
  static constexpr uint8_t kRangeOfRow[10] = {0, 2, 4, 6, 8, 9, 7, 5, 3, 1};
  explicit TStockGraph_SLTJ_ZDF(TStockData_SLTJ_ZDF* subject = nullptr);
  const char* GraphName() const override { return "TStockGraph_SLTJ_ZDF"; }
  void Paint() override;
  // The range a double-click at y asks for; false outside the rows.
  bool RangeAt(int y, uint8_t& range) const;
  void DoubleClick(int x, int y);
  // The bars of the last paint (empty rectangles for rows without one).
  const std::vector<TRect>& Bars() const { return bars_; }

 private:
  TStockData_SLTJ_ZDF* subject_;
  std::vector<TRect> bars_;
  int last_x_ = 0, last_y_ = 0;  // of the last press on the picture
};

}  // namespace qa
