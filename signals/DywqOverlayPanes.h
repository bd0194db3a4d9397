// The DYWQ overlay panes: candle panes that draw the marks of one DYWQ
// signal family over the candles (signals/DywqOverlayItems.h), each with a
// data item that knows where the signals come from and asks the server for
// them.
//
//   50 TStockSignal_DYWQ_GD   high points (type 0)  day records / server list / today's computation
//   51 TStockSignal_DYWQ_DD   low points (type 1)   same
//   87 TStockSignal_DYWQ_LSAN one classic case      the case record (SetCase)
//   91 TStockSignal_DYWQ_CFQ  财富球 (type 132)      computed locally over the adjusted bars
//   92, 95, 96, 97 TStockSignal_JJDB (114, 150, 141, 149)  the server's lists of every period
//   93 TStockSignal_QAAI      AI天使 (type 145)      same
//
// The pane classes are installed into the chart's pane factory by
// InstallDywqOverlayPanes (called from the signal folder's start-up).
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/StockCalculateKLineBase.h"
#include "quote/LogicCaches.h"
#include "quote/RequestCommands.h"
#include "signals/DywqOverlayItems.h"

namespace qa {

class TDrawItem_TXXH;

// ---- data items ----

class TDataItem_DYWQ_ZB : public TSignalItem_DYWQ_ZB {
 public:
  using TSignalItem_DYWQ_ZB::TSignalItem_DYWQ_ZB;
  virtual int SignalType() const = 0;
  virtual void Clear() {}
  // The mark record of the bar of (date, time); false when it has nothing.
  virtual bool GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) = 0;
  // The signal code at (date, time); 0 for none.
  virtual int32_t ValueAt(int32_t date, int32_t time) = 0;
  virtual bool HasData() { return true; }
  virtual void Refresh() {}
  virtual void RequestData() {}
};

class TDataItem_DYWQ_ZB_A : public TDataItem_DYWQ_ZB {
 public:
  TDataItem_DYWQ_ZB_A(TStockSignal_DYWQ_ZB_A& pane, int type) : TDataItem_DYWQ_ZB(pane), type_(type) {}
  int SignalType() const override { return type_; }

 private:
  int type_;
};

// 财富球: signal type 132 computed over all adjusted period bars, throttled
// by how long the last run took.
class TDataItem_DYWQ_ZB_JS : public TDataItem_DYWQ_ZB_A {
 public:
  using TDataItem_DYWQ_ZB_A::TDataItem_DYWQ_ZB_A;
  void Refresh() override;
  bool GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) override;
  int32_t ValueAt(int32_t date, int32_t time) override;
  int ThrottleSeconds() const { return throttle_; }
  bool Slow() const { return slow_; }
  int Runs() const { return runs_; }
  // How one computation runs over the adjusted bars (the outside library by
  // default). Tests give one that takes a known time on the fake clock.
  using TRunner = std::function<void(TDayList& bars)>;
  void SetRunner(TRunner runner) { runner_ = std::move(runner); }

 private:
  struct Inputs {
    std::string title, code;
    uint8_t period = 0;
    int32_t days = 0;
    bool adjust = false;
    size_t bars = 0, period_bars = 0;
    bool operator==(const Inputs&) const = default;
  };
  Inputs last_;
  int64_t last_ms_ = -1;  // steady clock
  int throttle_ = 0;
  int last_seconds_ = 0;
  bool slow_ = false;
  int runs_ = 0;
  TRunner runner_;
};

// Signals from the server's signal lists (one holder of the item's type).
class TDataItem_DYWQ_ZB_B : public TDataItem_DYWQ_ZB {
 public:
  TDataItem_DYWQ_ZB_B(TStockSignal_DYWQ_ZB_A& pane, int type, bool all_periods)
      : TDataItem_DYWQ_ZB(pane), holder_(static_cast<uint8_t>(type)), all_periods_(all_periods) {}
  int SignalType() const override { return holder_.List().SignalType; }
  const TData_DYWQ_ZB_TX& Holder() const { return holder_; }

 protected:
  TData_DYWQ_ZB_TX holder_;
  bool all_periods_;
};

// High points (type 0) and low points (type 1).
class TDataItem_DYWQ_GDD : public TDataItem_DYWQ_ZB_B {
 public:
  TDataItem_DYWQ_GDD(TStockSignal_DYWQ_ZB_A& pane, int type)
      : TDataItem_DYWQ_ZB_B(pane, type, false), hints_(static_cast<uint8_t>(type)) {}
  void Clear() override;
  bool GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) override;
  int32_t ValueAt(int32_t date, int32_t time) override { return Value(date, time, nullptr); }
  bool HasData() override;
  void Refresh() override;
  void RequestData() override;

  // Today's signal computed locally (code, date, the two codes of its
  // section); cleared once the server's state for today is final.
  struct Today {
    int32_t code = 0, date = 0, high = 0, low = 0;
  };
  const Today& TodayRecord() const { return today_; }
  int32_t Value(int32_t date, int32_t time, bool* temporary);

 private:
  int32_t CodeOfPair(int32_t high, int32_t low) const;
  TData_DYWQ_ZQTS_TX hints_;
  Today today_;
};

// The pool and AI signals of every period in one list.
class TDataItem_DYWQ_ZB_NC : public TDataItem_DYWQ_ZB_B {
 public:
  TDataItem_DYWQ_ZB_NC(TStockSignal_DYWQ_ZB_A& pane, int type) : TDataItem_DYWQ_ZB_B(pane, type, true) {}
  void Clear() override { holder_.Clear(); }
  bool GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) override;
  int32_t ValueAt(int32_t date, int32_t time) override;
  bool HasData() override { return holder_.List().Count() > 0; }
  void Refresh() override;
  void RequestData() override;

  // The signal of a bar: value, side, temporary flag, the period set and
  // names of what was collected.
  struct BarSignal {
    int32_t value = 0;
    uint8_t sign = 0;
    bool temporary = false;
    uint16_t periods = 0;
    std::vector<std::string> names;
  };
  bool Collect(int32_t date, int32_t time, BarSignal& out);
};

// The classic case of the classic-case window.
class TDataItem_DYWQ_LSAN : public TDataItem_DYWQ_ZB {
 public:
  using TDataItem_DYWQ_ZB::TDataItem_DYWQ_ZB;
  int SignalType() const override { return case_[0]; }
  bool GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) override;
  int32_t ValueAt(int32_t date, int32_t time) override;
  void SetCase(const uint8_t (&record)[17]);

 private:
  uint8_t case_[17] = {};
};

// ---- advice texts ----

// The end of a hint by mode (1: ends in a full-width mark; 2: the end mark
// dropped).
std::string NormaliseHintEnd(std::string_view text, int mode);
// The advice text of (type, code): GDD's form without formats (first
// empty), NC's with them (see the pane header's table). "%s" and "%d" in
// the formats are filled in by the caller's order: the NC formats arrive
// with the value and the period text filled in and the hint's place as
// "%s".
std::string DywqAdviceText(int type, int32_t code, bool temporary, const std::string& first,
                           const std::string& second, const std::string& third);
inline constexpr const char* kTemporaryAdvice = "暂时状态，请以收盘数据为准。";

// The period text of a period set: "、"-joined names, minutes first, then
// day .. year, then the custom periods named in `names`.
std::string DywqPeriodText(uint16_t periods, const std::vector<std::string>& names);

// The hint kind of the DYWQ overlays' hover hints.
inline constexpr int64_t kHintKindDywqOverlay = 11100002;

// ---- panes ----

class TStockSignal_DYWQ_ZB : public TStockCalculateKLineBase {
 public:
  using TStockCalculateKLineBase::TStockCalculateKLineBase;
};

class TStockSignal_DYWQ_ZB_A : public TStockSignal_DYWQ_ZB, public IRequestArgument {
 public:
  // picture_symbol: the record's picture as the symbol, else the ring.
  TStockSignal_DYWQ_ZB_A(TPaneHost& chart, std::string title, bool picture_symbol, bool stacking);
  ~TStockSignal_DYWQ_ZB_A() override;

  std::string GetHint(int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void SetStockCode(std::string_view code) override;
  void Calculate() override;
  void DrawFlash(bool phase) override;
  bool DrawsFlash() const override { return blinks_; }
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void Layout() override;
  void ComputeRange() override;
  int SignalAt(int bar) override;
  std::string GetTitle() override;
  virtual void ApplyDisplaySettings() {}

  // IRequestArgument
  std::string CodeText() const override { return StockCode(); }
  uint8_t PeriodCode() const override { return Period(); }
  int32_t CustomDays() const override { return TStockSignal_DYWQ_ZB::CustomDays(); }

  bool IsReady();
  // Whether the pane's marks may blink (off for the case and pool panes).
  bool Blinks() const { return blinks_; }

  TInfoItem_DYWQ_ZB& Info() { return info_; }
  TDataItem_DYWQ_ZB& Data() { return *data_; }
  TDrawItem_DYWQ_ZBFH& Symbol() { return *symbol_; }
  TDrawItem_DYWQ_ZBXH& Label() { return label_; }
  TDrawItem_DYWQ_XX_A& HintBox() { return hint_box_; }
  TDrawItem_DYWQ_XX_BZ& SmallPicture() { return small_picture_; }
  TDrawItem_DYWQ_ZBWB& TextBox() { return text_box_; }
  TDrawItem_DYWQ_LSAN& CaseItem() { return case_item_; }
  TDrawItem_DYWQ_SZFW_A& RangeItem() { return range_item_; }
  // The chart's mark list of this pane.
  TDrawItem_TXXH& Marks() const;
  // The record of displayed bar `bar`; false when it has none.
  bool RecordOfBar(int bar, RDataRecord_KXFH& record);
  // The visible bars as displayed indices [first, end).
  bool VisibleBars(int& first, int& end) const;
  using TStockCalculate::CalcStateText;

 protected:
  void SetDataItem(std::unique_ptr<TDataItem_DYWQ_ZB> data) { data_ = std::move(data); }
  void SetBlinks(bool on) { blinks_ = on; }
  // The marks of every visible bar; symbol and label only for a flash step.
  void DrawMarksOfBars(Canvas& canvas, bool full, int phase);

 private:
  std::string title_;
  bool blinks_ = true;
  TInfoItem_DYWQ_ZB info_;
  std::unique_ptr<TDataItem_DYWQ_ZB> data_;
  std::unique_ptr<TDrawItem_DYWQ_ZBFH> symbol_;
  TDrawItem_DYWQ_ZBXH label_;
  TDrawItem_DYWQ_XX_A hint_box_;
  TDrawItem_DYWQ_XX_BZ small_picture_;
  TDrawItem_DYWQ_ZBWB text_box_;
  TDrawItem_DYWQ_LSAN case_item_;
  TDrawItem_DYWQ_SZFW_A range_item_;
};

class TStockSignal_DYWQ_GD : public TStockSignal_DYWQ_ZB_A {
 public:
  explicit TStockSignal_DYWQ_GD(TPaneHost& chart) : TStockSignal_DYWQ_GD(chart, 0) {}
  void ApplyDisplaySettings() override;

 protected:
  TStockSignal_DYWQ_GD(TPaneHost& chart, int type);
};

class TStockSignal_DYWQ_DD : public TStockSignal_DYWQ_GD {
 public:
  explicit TStockSignal_DYWQ_DD(TPaneHost& chart);
};

class TStockSignal_DYWQ_LSAN : public TStockSignal_DYWQ_ZB_A {
 public:
  explicit TStockSignal_DYWQ_LSAN(TPaneHost& chart);
  void SetCase(const uint8_t (&record)[17]);
  void DrawFlash(bool) override {}
  bool DrawsFlash() const override { return false; }
};

class TStockSignal_DYWQ_ZB_B : public TStockSignal_DYWQ_ZB_A {
 public:
  TStockSignal_DYWQ_ZB_B(TPaneHost& chart, std::string title);
  void DrawFlash(bool) override {}
  bool DrawsFlash() const override { return false; }
};

class TStockSignal_DYWQ_CFQ : public TStockSignal_DYWQ_ZB_B {
 public:
  explicit TStockSignal_DYWQ_CFQ(TPaneHost& chart);
};

class TStockSignal_JJDB : public TStockSignal_DYWQ_ZB_B {
 public:
  // type: 114, 150, 141 or 149.
  TStockSignal_JJDB(TPaneHost& chart, int type);
};

class TStockSignal_QAAI : public TStockSignal_DYWQ_ZB_B {
 public:
  explicit TStockSignal_QAAI(TPaneHost& chart);
};

// Installs the seven pane classes into the chart's pane factory (other
// classes of the signal subsystem are left as they are).
void InstallDywqOverlayPanes();

}  // namespace qa
