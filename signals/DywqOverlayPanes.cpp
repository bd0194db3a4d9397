/*
 * Turns stored, pushed and locally calculated signals into the marks, hover hints and titles of
 * the DYWQ overlay panes, and registers those panes by class name. A pane owns one data item and a
 * set of draw items: Calculate lets the data item refresh or clear its data, and a paint then asks
 * it for one record per visible bar and hands that record to the draw items. The data items differ
 * in their source: holders and bar fields, holders plus today's pushed signals, a calculation run
 * on the pane's bars, or a single case record. The display flags in the pane's info item decide
 * which marks are drawn and what hovering shows. A paint must come before flashing and hit tests,
 * because both rely on the marks it registered.
 */
#include "signals/DywqOverlayPanes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/ChartServices.h"
#include "chart/DrawItemZB.h"
#include "chart/PaneHost.h"
#include "core/DayList.h"
#include "chart/SignalSubsystem.h"
#include "core/DayList.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/FileCaches.h"
#include "quote/FrmImage.h"
#include "quote/ReplyCaches.h"
#include "quote/VoiceAlerts.h"
#include "quote/outside/DywqDll.h"

namespace qa {

namespace {

// Kind of the server's computation state of the high/low points ("GDD").
constexpr int kGddStateKind = 104;
constexpr int kCfqSignalType = 132;
constexpr int kAiSignalType = 145;
// Written as HHMMSS. On bars that are not minute bars, a signal reported before this time counts
// as temporary.
constexpr int32_t kSessionEnd = 150000;

// The bitmap stays inside the shared picture store, so callers must not free it. An unknown name
// gives null, which a record carries as having no picture.
const TBitmap* FrmPicture(std::string_view name) {
  TImage* image = GetFrmImage().FindPicture(name);
  return image != nullptr ? &image->Bitmap() : nullptr;
}

// Replaces the first "%s" of a format by text (the rest stays).
std::string FillFirst(std::string format, std::string_view text) {
  // A format without "%s" comes back unchanged, so the advice text is then left out without
  // notice.
  const size_t at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, text);
  return format;
}

}  // namespace

// ---------------------------------------------------------------------------
// advice texts

std::string NormaliseHintEnd(std::string_view text, int mode) {
  return PunctuateHint(std::string(Trim(text)), mode);
}

// Three outcomes, in this order: the cached hint for the code, the temporary advice when there is
// no hint, and last the caller's third text. The callers' formats apply only when they are not
// empty; otherwise the advice is wrapped in fixed wording here. An empty result means the bar gets
// no hint box.
std::string DywqAdviceText(int type, int32_t code, bool temporary, const std::string& first,
                           const std::string& second, const std::string& third) {
  std::string hint;
  bool found = false;
  // The cache is keyed by a 16-bit code, so larger values must be turned away before the cast:
  // 65537 would otherwise be looked up as code 1.
  if (TStockData_DYWQ_XX* cache = DataManager().GetStockData_DYWQ_XX(); cache != nullptr && code > 0 && code <= 0xFFFF)
    found = cache->GetHintText(static_cast<uint8_t>(type), static_cast<uint16_t>(code), 0, hint) && !hint.empty();
  if (found) {
    if (first.empty()) {
      std::string text = NormaliseHintEnd(hint, 1);
      if (temporary) text += kTemporaryAdvice;
      // A hint that already opens with the advice word is not wrapped in it a second time. The two
      // leading blanks in the fixed wording also mark the hint for the loudspeaker picture.
      if (text.rfind("建议", 0) == 0) return "  " + text;
      return "  建议“" + text + "”";
    }
    std::string text = FillFirst(first, NormaliseHintEnd(hint, 2));
    // The sentence is closed with its own punctuation before the temporary notice is appended, so
    // that the two do not run together.
    if (temporary) text = NormaliseHintEnd(text, 1) + kTemporaryAdvice;
    return text;
  }
  if (temporary) {
    if (!second.empty()) return FillFirst(second, NormaliseHintEnd(kTemporaryAdvice, 2));
    return std::string("  建议“") + kTemporaryAdvice + "”";
  }
  return third;
}

// Bit n of the mask stands for period code n. Code 3, the custom-day period, covers many lengths
// that one bit cannot tell apart, so its lengths are recovered by matching names. With bits 0 and
// 3 set and the name for 5 days in the list, the text is the day period, then the 5-day one.
std::string DywqPeriodText(uint16_t periods, const std::vector<std::string>& names) {
  // Minute periods first (1, 5, 10, 15, 30, 60, 80, 90, 120), then day,
  // week, month, quarter and year.
  static const uint8_t kOrder[] = {9, 4, 5, 6, 7, 8, 12, 10, 11, 0, 1, 2, 13, 14};
  std::string text;
  auto add = [&](const std::string& name) {
    if (!text.empty()) text += "、";
    text += name;
  };
  const bool only_custom = periods == (1u << 3);
  if (!only_custom) {
    for (uint8_t code : kOrder) {
      if (code < 16 && (periods & (1u << code)) != 0) add(PeriodName(code, 0));
    }
  }
  if ((periods & (1u << 3)) != 0) {
    // Only lengths from 2 to 40 days are tried, in rising order whatever the order of names. A
    // custom period outside them adds nothing, so the result can be empty although the bit is set.
    for (int days = 2; days <= 40; ++days) {
      const std::string name = PeriodName(3, days);
      if (std::find(names.begin(), names.end(), name) != names.end()) add(name);
    }
  }
  return text;
}

// ---------------------------------------------------------------------------
// TDataItem_DYWQ_GDD

void TDataItem_DYWQ_GDD::Clear() {
  holder_.Clear();
  hints_.Update("", true);
  today_ = Today{};
}

// A code counts only when the opposite point is zero. For type 0 the pair (12, 0) gives 12, while
// (12, 7) gives 0, because a bar carrying both points is ambiguous.
int32_t TDataItem_DYWQ_GDD::CodeOfPair(int32_t high, int32_t low) const {
  if (SignalType() == 0) return low == 0 && high > 0 ? high : 0;
  return high == 0 && low > 0 ? low : 0;
}

// Today's calculated code goes first and is the only one reported as temporary. If it does not
// apply, day, week and month bars give the code stored in the bar itself, and other periods ask
// the holder.
int32_t TDataItem_DYWQ_GDD::Value(int32_t date, int32_t time, bool* temporary) {
  if (temporary != nullptr) *temporary = false;
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const uint8_t period = pane.Period();
  if (today_.date != 0 && today_.date == date) {
    const int32_t code = CodeOfPair(today_.high, today_.low);
    bool applies = code > 0;
    if (applies && IsMinutePeriod(period)) {
      const TDayList* bars = pane.DisplayedBars();
      // Today's point was calculated on the last bar only, so on a minute chart it belongs to the
      // newest bar and not to every bar of the day.
      applies = bars != nullptr && !bars->empty() && time >= bars->back()->time;
    }
    if (applies) {
      if (temporary != nullptr) *temporary = true;
      return code;
    }
  }
  if (!IsDayWeekMonthPeriod(period, pane.TStockCalculate_Data::CustomDays()))
    return holder_.SignalValueAt(date, time);
  const TDayList* bars = pane.DisplayedBars();
  int32_t index = 0;
  if (bars == nullptr || !FindDayByDateTime(*bars, date, time, index)) return 0;
  const RDataRecord_STK_DAY& d = *(*bars)[static_cast<size_t>(index)];
  const int32_t* pair = d.gdd_day;
  if (period == 1) pair = d.gdd_week;
  if (period == 2) pair = d.gdd_month;
  return CodeOfPair(pair[0], pair[1]);
}

// A period hint alone is enough for a record. Such a bar has no label, so the pane draws neither
// symbol nor label for it and shows just the text box.
bool TDataItem_DYWQ_GDD::GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  if (!pane.HasBars()) return false;
  InitHintRecord(out);
  out.Side = pane.Info().Side;
  out.Colour = pane.Info().Colour;
  out.Date = date;
  out.Time = time;
  bool temporary = false;
  const int32_t value = Value(date, time, &temporary);
  if (value > 0) {
    out.Label = IndexToLetterCode(value);
    out.Hint = DywqAdviceText(SignalType(), value, temporary, "", "", "");
    TStockData_DYWQ_LSAN* cases = DataManager().GetStockData_DYWQ_LSAN();
    // The picture doubles as the sign that a classic case exists for this type and code: the pane
    // draws the case mark only when it is not null.
    if (cases != nullptr && value <= 0xFFFF &&
        cases->Contains(static_cast<uint8_t>(SignalType()), static_cast<uint16_t>(value)))
      out.Picture = FrmPicture("imgDYWQ_LSAN");
  }
  std::string period_hint;
  if (TData_DYWQ_ZQTS_TX::GetText(hints_.List(), date, period_hint)) out.BoxTexts[0] = period_hint;
  return value > 0 || !out.BoxTexts[0].empty();
}

// Day, week and month panes read their codes from the bars, so they are ready without any
// downloaded list. Other periods need a signal, a period hint or a point calculated for today.
bool TDataItem_DYWQ_GDD::HasData() {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  if (IsDayWeekMonthPeriod(pane.Period(), pane.TStockCalculate_Data::CustomDays())) return true;
  return holder_.List().Count() > 0 || hints_.List().Count() > 0 || CodeOfPair(today_.high, today_.low) > 0;
}

// Loads the stored signals and period hints, then decides whether today's point has to be worked
// out here. That happens only while the server state does not pass as today's close, the last raw
// bar is today's and the calculation library is loaded. Otherwise today_ is emptied, so that Value
// falls back to stored codes.
void TDataItem_DYWQ_GDD::Refresh() {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const std::string code = pane.StockCode();
  std::vector<RDataRecord_DYWQ_ZB_A> items;
  (void)holder_.GetItems(code, pane.Period(), false, items, pane.TStockCalculate_Data::CustomDays());
  hints_.Update(code, false);
  TCalcStateRecord state;
  const auto& state_hook = ChartServices().CalcState;
  const bool have_state = state_hook && state_hook(kGddStateKind, CodeOfText(code), state);
  if (!(have_state && IsTodayCloseState(state))) {
    const TDayList* raw = pane.RawBars();
    const int32_t today = ChartRealtimeDate();
    if (raw != nullptr && !raw->empty() && today > 0 && DayRecordDate(*raw->back()) == today && GetDywqDll().Loaded()) {
      TSignalCalc_DYWQ_1 calc(*raw, SignalType(), pane.Period(), pane.TStockCalculate_Data::CustomDays(), false,
                              false, false);
      // The converted bars belong to calc and are written in place. They vanish with it at the end
      // of this block, so the results are copied into today_ first.
      TDayList& bars = const_cast<TDayList&>(calc.Converted());
      if (!bars.empty()) {
        // First and last index are the same: only the newest bar is calculated, as older ones have
        // their stored codes.
        const int32_t last = static_cast<int32_t>(bars.size()) - 1;
        (void)calc.RunPlain(SignalType(), bars, last, last);
        const RDataRecord_STK_DAY& d = *bars.back();
        today_.date = DayRecordDate(d);
        today_.high = d.gdd_day[0];
        today_.low = d.gdd_day[1];
        today_.code = CodeOfPair(today_.high, today_.low);
      }
      RealtimeStateText(pane.DisplayedBars(), pane.CalcStateText());
      return;
    }
  }
  today_ = Today{};
  if (have_state) CalcStateText(state, pane.CalcStateText());
}

void TDataItem_DYWQ_GDD::RequestData() {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  // Mirrors Value: day, week and month codes come with the bars, so only the other periods ask for
  // a signal list.
  if (!IsDayWeekMonthPeriod(pane.Period(), pane.TStockCalculate_Data::CustomDays())) {
    if (TRequestCommand_DYWQ_ZB_A* command = DataManager().GetRequestCommandDywqZbA(SignalType()))
      command->Arm(&pane, false);
  }
  if (pane.Period() == 0) {
    if (TRequestCommand_DYWQ_ZQTS* command = DataManager().GetRequestCommand_DYWQ_ZQTS(SignalType()))
      command->Arm(&pane, false);
  }
}

// ---------------------------------------------------------------------------
// TDataItem_DYWQ_ZB_NC

bool TDataItem_DYWQ_ZB_NC::Collect(int32_t date, int32_t time, BarSignal& out) {
  // Gathers what one bar shows: the value and sign of its newest signal, and every period that
  // contributed one. On minute charts a bar owns the times after the previous bar up to its own.
  // With bars at 103000 and 110000, a signal at 104500 belongs to the second bar and one at
  // exactly 103000 to the first.
  out = BarSignal{};
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const bool minutes = IsMinutePeriod(pane.Period());
  int32_t from = 0, to = 0;
  if (minutes) {
    const TDayList* bars = pane.DisplayedBars();
    int32_t index = 0;
    if (bars == nullptr || !FindDayByDateTime(*bars, date, time, index)) return false;
    // The window starts at the previous bar only if that bar is of the same day. The first bar of
    // a day keeps from at 0 and so takes everything reported earlier that day.
    if (index > 0 && DayRecordDate(*(*bars)[static_cast<size_t>(index - 1)]) == date)
      from = (*bars)[static_cast<size_t>(index - 1)]->time;
    to = time;
  }
  RDataRecord_DYWQ_ZB_A signal;
  bool have = holder_.CollectDateSignals(date, from, &out.names, out.periods, signal, to) && signal.SignalValue > 0;
  // Today's pushed signals of this type join in.
  if (date == ChartRealtimeDate()) {
    if (TStockData_DYWQ_ZB* cache = DataManager().GetStockData_DYWQ_ZB(SignalType())) {
      const int32_t code = CodeOfText(pane.StockCode());
      const RDataRecord_DYWQ_ZB* last = nullptr;
      for (const RDataRecord_DYWQ_ZB* r : cache->List().Entries()) {
        if (r->StockCode != code || r->ReportDate != date || r->SignalValue <= 0) continue;
        // Unless all periods are wanted, a pushed signal must match both the pane's period and its
        // custom day count, since custom periods share one period code.
        if (!all_periods_ && (r->DateType != pane.Period() || r->DateDays != pane.TStockCalculate_Data::CustomDays()))
          continue;
        // On other periods to stays 0, which switches the window off and lets the whole day in.
        if (to > 0 && !(from < r->ReportTime && r->ReportTime <= to)) continue;
        // The test keeps the shift inside the 16-bit mask. A higher period code is still listed by
        // name.
        if (r->DateType < 16) out.periods = static_cast<uint16_t>(out.periods | (1u << r->DateType));
        const std::string name = PeriodName(r->DateType, r->DateDays);
        if (std::find(out.names.begin(), out.names.end(), name) == out.names.end()) out.names.push_back(name);
        last = r;
      }
      // last is the final match in list order, not the one with the greatest time. It replaces the
      // stored signal when it is as new or newer, so on equal times the pushed one wins.
      if (last != nullptr && (!have || last->ReportTime >= signal.ReportTime)) {
        signal.SignalValue = last->SignalValue;
        signal.SignalSign = last->SignalSign;
        signal.ReportTime = last->ReportTime;
        have = true;
      }
    }
  }
  if (!have) return false;
  out.value = signal.SignalValue;
  out.sign = signal.SignalSign;
  // A daily bar with a signal at 143000 is temporary because 143000 < 150000. A minute bar ending
  // at 103500 with a signal at 103200 is temporary too. Without a report time nothing can be
  // judged and the default stays.
  if (signal.ReportTime > 0) out.temporary = minutes ? signal.ReportTime < time : signal.ReportTime < kSessionEnd;
  return true;
}

int32_t TDataItem_DYWQ_ZB_NC::ValueAt(int32_t date, int32_t time) {
  BarSignal s;
  return Collect(date, time, s) ? s.value : 0;
}

bool TDataItem_DYWQ_ZB_NC::GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) {
  BarSignal s;
  if (!Collect(date, time, s)) return false;
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  InitHintRecord(out);
  out.Date = date;
  out.Time = time;
  const RDataRecord_ZBCS& p = pane.IndicatorParams();
  // Side and colour follow the sign of the signal here, not the pane's info item, so one pane can
  // show marks both above and below its bars.
  if (s.sign == 2) {
    out.Side = 255;
    out.Colour = static_cast<int32_t>(p.DywqHighColor);
  } else {
    out.Side = 1;
    out.Colour = static_cast<int32_t>(p.DywqLowColor);
  }
  out.Label = std::to_string(s.value);
  const std::string periods = DywqPeriodText(s.periods, s.names);
  std::string first, second, third;
  const std::string value = std::to_string(s.value);
  if (SignalType() == kAiSignalType) {
    // When the pane's own period is the sole source, naming it would tell the user nothing, so the
    // texts leave out the period basis.
    const bool own_only = s.names.size() == 1 && s.names[0] == PeriodName(pane.Period(), pane.TStockCalculate_Data::CustomDays());
    if (own_only) {
      first = "AI " + value + "：%s（仅供参考）。";
      second = "AI " + value + "：%s。";
      third = "AI " + value;
    } else {
      first = "AI " + value + "：%s（基于\"" + periods + "\"周期的预测，仅供参考）。";
      second = "AI " + value + "：%s（基于\"" + periods + "\"周期）。";
      third = "AI " + value + "（基于\"" + periods + "\"周期）";
    }
  } else if (periods.empty()) {
    // For these types second and third stay empty: without a cached hint, a temporary signal gets
    // the fixed wording and any other gets no hint at all.
    first = "AI系统预测如下：\"%s\"（仅供参考）。";
  } else {
    first = "AI系统基于\"" + periods + "\"周期的预测如下：\"%s\"（仅供参考）。";
  }
  out.Hint = DywqAdviceText(SignalType(), s.value, s.temporary, first, second, third);
  out.Picture = SignalPicture(SignalType());
  return true;
}

void TDataItem_DYWQ_ZB_NC::Refresh() {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  // The items returned are dropped; the call is made for the holder, which Collect reads
  // afterwards.
  std::vector<RDataRecord_DYWQ_ZB_A> items;
  (void)holder_.GetItems(pane.StockCode(), pane.Period(), true, items, pane.TStockCalculate_Data::CustomDays());
}

void TDataItem_DYWQ_ZB_NC::RequestData() {
  if (TRequestCommand_DYWQ_ZB_A* command = DataManager().GetRequestCommandDywqZbA(SignalType()))
    command->Arm(&Pane(), true);
}

// ---------------------------------------------------------------------------
// TDataItem_DYWQ_ZB_JS

void TDataItem_DYWQ_ZB_JS::Refresh() {
  // Runs the calculation over all adjusted bars, but holds back repeats of a slow run. The next
  // run is skipped only if the last one took at least a full second, the inputs are equal and the
  // waiting time has not passed. Fast runs are therefore repeated on every call.
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const TDayList& bars = pane.AdjustedBars();
  if (bars.empty()) return;
  const int64_t now = GetClock().SteadyMs();
  // Bars are compared by number only. A price change within the last bar does not count as new
  // input, so during the wait it is not calculated.
  Inputs in{pane.GetTitle(), pane.StockCode(), pane.Period(), pane.TStockCalculate_Data::CustomDays(),
            pane.Adjust(), bars.size(), pane.PeriodBars().size()};
  if (last_ms_ >= 0 && last_seconds_ >= 1 && in == last_ && now - last_ms_ < int64_t{throttle_} * 1000) return;
  last_ = in;
  ++runs_;
  // The adjusted bars are the pane's own working copy: the section is
  // written into them in place.
  TDayList& target = const_cast<TDayList&>(bars);
  if (runner_)
    runner_(target);
  else
    (void)RunDywqCalculationInPlace(SignalType(), target, target, -1, 0, pane.TStockCalculate_Data::CustomDays(),
                                    pane.Period());
  // Stamped when the run ends: the throttle counts from its end.
  last_ms_ = GetClock().SteadyMs();
  last_seconds_ = static_cast<int>((last_ms_ - now) / 1000);
  slow_ = last_seconds_ > 0;
  // The wait grows with the cost: a run of 3 seconds holds back equal requests for 15 seconds
  // after it ends. Runs under a second round down to 0 and are not held back, whatever value this
  // takes.
  throttle_ = std::max(5 * last_seconds_, 5);
}

int32_t TDataItem_DYWQ_ZB_JS::ValueAt(int32_t date, int32_t time) {
  const TDayList& bars = Pane().AdjustedBars();
  int32_t index = 0;
  if (bars.empty() || !FindDayByDateTime(bars, date, time, index)) return 0;
  const RDataRecord_STK_DAY& d = *bars[static_cast<size_t>(index)];
  // The calculation leaves its result in the bars' point fields, so the value is current only as
  // of the last Refresh.
  return SignalType() == 1 ? d.gdd_day[1] : d.gdd_day[0];
}

bool TDataItem_DYWQ_ZB_JS::GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) {
  const int32_t value = ValueAt(date, time);
  if (value <= 0) return false;
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  InitHintRecord(out);
  out.Date = date;
  out.Time = time;
  out.Side = pane.Info().Side;
  out.Colour = pane.Info().Colour;
  out.Label = std::to_string(value);
  // The level of the value picks one of three pictures, and everything but levels 1 and 2 shares
  // the third. No hint is set, so these bars get no hint box.
  switch (DywqSignalLevel(static_cast<uint32_t>(value))) {
    case 1: out.Picture = FrmPicture("imgCFQ1"); break;
    case 2: out.Picture = FrmPicture("imgCFQ2"); break;
    default: out.Picture = FrmPicture("imgCFQ3"); break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// TDataItem_DYWQ_LSAN

void TDataItem_DYWQ_LSAN::SetCase(const uint8_t (&record)[17]) { std::memcpy(case_, record, sizeof case_); }

// Reads the case from its packed record: code in bytes 1 and 2, date from byte 9, time from byte
// 13. The fields are not aligned, hence memcpy instead of a cast. A zero code means that no case
// is set.
int32_t TDataItem_DYWQ_LSAN::ValueAt(int32_t date, int32_t time) {
  uint16_t code = 0;
  int32_t case_date = 0, case_time = 0;
  std::memcpy(&code, case_ + 1, 2);
  std::memcpy(&case_date, case_ + 9, 4);
  std::memcpy(&case_time, case_ + 13, 4);
  if (code == 0 || date != case_date) return 0;
  // Minute bars are matched to the minute, as dividing by 100 drops the seconds: 103000 and 103059
  // are the same bar. On other periods the date alone decides.
  if (IsMinutePeriod(Pane().Period()) && time / 100 != case_time / 100) return 0;
  return code;
}

bool TDataItem_DYWQ_LSAN::GetRecord(int32_t date, int32_t time, RDataRecord_KXFH& out) {
  const int32_t value = ValueAt(date, time);
  if (value <= 0) return false;
  const RDataRecord_ZBCS& p = Pane().IndicatorParams();
  InitHintRecord(out);
  out.Date = date;
  out.Time = time;
  out.Label = IndexToLetterCode(value);
  // Byte 0 of the case is its kind: nonzero for a low, drawn below the bar, and zero for a high.
  if (case_[0] != 0) {
    out.Side = 1;
    out.Colour = static_cast<int32_t>(p.DywqLowColor);
  } else {
    out.Side = 255;
    out.Colour = static_cast<int32_t>(p.DywqHighColor);
  }
  return true;
}

// ---------------------------------------------------------------------------
// TStockSignal_DYWQ_ZB_A

TStockSignal_DYWQ_ZB_A::TStockSignal_DYWQ_ZB_A(TPaneHost& chart, std::string title, bool picture_symbol,
                                               bool stacking)
    : TStockSignal_DYWQ_ZB(chart),
      title_(std::move(title)),
      info_(*this),
      label_(*this),
      hint_box_(*this),
      small_picture_(*this),
      text_box_(*this),
      case_item_(*this),
      range_item_(*this) {
  // The draw items just keep a reference to the pane, so they can be made while it is still under
  // construction. The data item is missing until a derived constructor sets it, which is why the
  // methods below test data_.
  if (picture_symbol)
    symbol_ = std::make_unique<TDrawItem_DYWQ_TXFH>(*this);
  else
    symbol_ = std::make_unique<TDrawItem_DYWQ_FYFH>(*this);
  // The stacking choice reaches the symbol only; the other marks keep their own default, which is
  // on.
  symbol_->Stacking = stacking;
}

TStockSignal_DYWQ_ZB_A::~TStockSignal_DYWQ_ZB_A() = default;

TDrawItem_TXXH& TStockSignal_DYWQ_ZB_A::Marks() const {
  // Every pane of the chart factory gets the draw items; one made without
  // them has no place to register marks, which is a wiring fault.
  TPaneDrawItems* items = Items();
  // Throwing stops a paint at once, where going on would dereference null.
  if (items == nullptr) throw std::logic_error("DYWQ overlay pane without draw items");
  return items->SignalMarks;
}

// Gives the half-open range [first, end) clipped to existing bars: a window from -3 to 120 over
// 100 bars becomes 0 to 100. False means there is nothing to draw.
bool TStockSignal_DYWQ_ZB_A::VisibleBars(int& first, int& end) const {
  first = std::max(FirstIndex(), 0);
  end = std::min(EndIndex(), DisplayedCount());
  return first < end;
}

bool TStockSignal_DYWQ_ZB_A::RecordOfBar(int bar, RDataRecord_KXFH& record) {
  const RDataRecord_STK_DAY* b = GetBar(bar, false);
  if (b == nullptr || DayRecordDate(*b) <= 0 || !data_) return false;
  return data_->GetRecord(DayRecordDate(*b), b->time, record);
}

bool TStockSignal_DYWQ_ZB_A::IsReady() { return IsShowing() && HasBars() && data_ && data_->HasData(); }

// The order of the calls is the order of stacking: symbol nearest the bar, then label, case
// picture, hint box and period text. Reordering them moves the marks. A flash step passes full as
// false and repeats only the symbol and the label.
void TStockSignal_DYWQ_ZB_A::DrawMarksOfBars(Canvas& canvas, bool full, int phase) {
  int first = 0, end = 0;
  if (!data_ || !VisibleBars(first, end)) return;
  const RDataRecord_ZBCS& p = IndicatorParams();
  for (int bar = first; bar < end; ++bar) {
    RDataRecord_KXFH record;
    if (!RecordOfBar(bar, record)) continue;
    const bool label = !record.Label.empty();
    if (info_.On(TInfoItem_DYWQ_ZB::kSymbol) && label) symbol_->Draw(canvas, bar, record, phase);
    if (info_.On(TInfoItem_DYWQ_ZB::kLabel) && label) {
      TColor colour = phase == 1 ? p.DywqFlashColor : static_cast<TColor>(record.Colour);
      // With the symbol shown, the label keeps the text colour in both phases, and the symbol is
      // given the phase instead. The label takes the flash colour only when it stands alone.
      if (info_.On(TInfoItem_DYWQ_ZB::kSymbol)) colour = p.DywqTextColor;
      label_.Draw(canvas, bar, record, colour);
    }
    if (!full) continue;
    if (info_.On(TInfoItem_DYWQ_ZB::kCase) && record.Picture != nullptr) case_item_.Draw(canvas, bar, record, 0);
    const bool hint = info_.On(TInfoItem_DYWQ_ZB::kHint) && !record.Hint.empty();
    if (hint) hint_box_.Draw(canvas, bar, record, p.DywqInfoColor);
    if (info_.On(TInfoItem_DYWQ_ZB::kPeriodHint) && !record.BoxTexts[0].empty())
      text_box_.Draw(canvas, bar, record, p.DywqTextColor);
    if (hint) small_picture_.Draw(canvas, bar);
  }
}

void TStockSignal_DYWQ_ZB_A::DrawCurves() {
  TStockSignal_DYWQ_ZB::DrawCurves();
  // The marks go on after the base class has drawn, so that they lie over its curves.
  DrawMarksOfBars(ImageCanvas(), true, 0);
}

void TStockSignal_DYWQ_ZB_A::DrawFlash(bool phase) {
  if (!blinks_) return;
  // This draws straight onto the parent's canvas between paints and skips panes whose blinking is
  // switched off.
  DrawOnParentCanvas([&](Canvas& c) { DrawMarksOfBars(c, false, phase ? 1 : 0); });
}

// A hint from the base class wins. After that come the advice over the symbol, the label when it
// is not drawn on the pane anyway, and the advice over the small picture under the plot. The first
// branch that applies decides, even if its text is empty.
std::string TStockSignal_DYWQ_ZB_A::GetHint(int x, int y) {
  std::string hint = TStockSignal_DYWQ_ZB::GetHint(x, y);
  if (!hint.empty() || !info_.On(TInfoItem_DYWQ_ZB::kHover)) return hint;
  const int bar = BarIndexAtX(x);
  RDataRecord_KXFH record;
  if (bar < 0 || !RecordOfBar(bar, record)) return {};
  TPlacedMark mark;
  const bool symbol_hit =
      Marks().FindMark(bar, symbol_.get(), mark) && y >= mark.Top && y <= mark.Bottom;
  std::string text;
  if (info_.On(TInfoItem_DYWQ_ZB::kHoverHint) && symbol_hit) {
    text = record.Hint;
  } else if (!info_.On(TInfoItem_DYWQ_ZB::kHoverNoLabel) && !info_.On(TInfoItem_DYWQ_ZB::kLabel) && symbol_hit) {
    text = record.Label;
  } else if (info_.On(TInfoItem_DYWQ_ZB::kHint) && !record.Hint.empty()) {
    const TRect r = small_picture_.PictureRect(bar);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) text = record.Hint;
  }
  // Removes the leading blanks that serve the hint box; a text of blanks only shows no hint.
  text = std::string(Trim(text));
  if (text.empty()) return {};
  Chart().SetHintKind(kHintKindDywqOverlay);
  return WrapText(text, 10);
}

void TStockSignal_DYWQ_ZB_A::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TStockSignal_DYWQ_ZB::MouseUp(button, shift, x, y);
  if (info_.On(TInfoItem_DYWQ_ZB::kCase)) (void)case_item_.HitCase(x, y);
}

void TStockSignal_DYWQ_ZB_A::SetStockCode(std::string_view code) {
  TStockSignal_DYWQ_ZB::SetStockCode(code);
  if (data_) data_->RequestData();
}

void TStockSignal_DYWQ_ZB_A::Calculate() {
  TStockSignal_DYWQ_ZB::Calculate();
  // Must come before Refresh, which may write a new state text. A data item that writes none
  // leaves the title without the old one.
  ClearCalcStateText(CalcStateText());
  if (!data_) return;
  if (HasBars())
    data_->Refresh();
  else
    data_->Clear();
}

void TStockSignal_DYWQ_ZB_A::GetDataTitles(int bar, TDataTitles& titles) {
  TStockSignal_DYWQ_ZB::GetDataTitles(bar, titles);
  AppendCalcState(bar, titles);
}

void TStockSignal_DYWQ_ZB_A::Layout() {
  TStockSignal_DYWQ_ZB::Layout();
  // Settings are read again at every layout, before the symbol is measured, so changed flags and
  // colours take effect without rebuilding the pane.
  ApplyDisplaySettings();
  symbol_->Layout();
}

void TStockSignal_DYWQ_ZB_A::ComputeRange() {
  TStockSignal_DYWQ_ZB::ComputeRange();
  if (IsReady()) {
    // The base class has just set a new range, and marks are sized in pixels. The scale has to
    // match that range before it is widened for them.
    UpdateScale();
    range_item_.WidenRange();
  }
}

int TStockSignal_DYWQ_ZB_A::SignalAt(int bar) {
  const RDataRecord_STK_DAY* b = GetBar(bar, false);
  if (b == nullptr || !data_) return 0;
  return data_->ValueAt(DayRecordDate(*b), b->time);
}

std::string TStockSignal_DYWQ_ZB_A::GetTitle() { return FullTitle(title_); }

// ---------------------------------------------------------------------------
// the pane classes

TStockSignal_DYWQ_GD::TStockSignal_DYWQ_GD(TPaneHost& chart, int type)
    : TStockSignal_DYWQ_ZB_A(chart, type == 0 ? " 碧波通宝之高点" : " 碧波通宝之低点", false, true) {
  // Type 0 makes the pane of high points with marks above the bars, any other type that of low
  // points below them. The colour set here lasts until the first layout, which takes it from the
  // settings.
  SetDataItem(std::make_unique<TDataItem_DYWQ_GDD>(*this, type));
  Info().Side = type == 0 ? 255 : 1;
  Info().Colour = type == 0 ? 0x00FFFF : 0x0000FF;
  Info().Set(TInfoItem_DYWQ_ZB::kHover, true);
}

void TStockSignal_DYWQ_GD::ApplyDisplaySettings() {
  const RDataRecord_ZBCS& p = IndicatorParams();
  TInfoItem_DYWQ_ZB& info = Info();
  // Flags of the [DYWQ_XX] settings: "ZBFH", "ZBXH", "ZBWB", "LSAN", "ZQTS".
  info.Set(TInfoItem_DYWQ_ZB::kSymbol, true);
  // Symbol and hover are forced on, so switching either off elsewhere lasts only until the next
  // layout.
  info.Set(TInfoItem_DYWQ_ZB::kHover, true);
  info.Set(TInfoItem_DYWQ_ZB::kLabel, p.DywqShowFlags[1]);
  info.Set(TInfoItem_DYWQ_ZB::kHint, p.DywqShowFlags[2]);
  info.Set(TInfoItem_DYWQ_ZB::kCase, p.DywqShowFlags[3]);
  info.Set(TInfoItem_DYWQ_ZB::kPeriodHint, p.DywqShowFlags[4]);
  info.Colour = static_cast<int32_t>(Data().SignalType() == 0 ? p.DywqHighColor : p.DywqLowColor);
}

TStockSignal_DYWQ_DD::TStockSignal_DYWQ_DD(TPaneHost& chart) : TStockSignal_DYWQ_GD(chart, 1) {}

TStockSignal_DYWQ_LSAN::TStockSignal_DYWQ_LSAN(TPaneHost& chart)
    : TStockSignal_DYWQ_ZB_A(chart, " 碧波通宝经典案例", false, false) {
  // Shows one case as a ring that does not blink. Until SetCase is called the data item should
  // hold no case, and the ex-rights marks stay hidden so that the case mark stands alone.
  SetDataItem(std::make_unique<TDataItem_DYWQ_LSAN>(*this));
  SetBlinks(false);
  if (TPaneDrawItems* items = Items()) items->ExRightsMarks.SetVisible(false);
}

void TStockSignal_DYWQ_LSAN::SetCase(const uint8_t (&record)[17]) {
  // The cast relies on the constructor having installed this very type. Setting another data item
  // on this pane would make it invalid.
  static_cast<TDataItem_DYWQ_LSAN&>(Data()).SetCase(record);
}

TStockSignal_DYWQ_ZB_B::TStockSignal_DYWQ_ZB_B(TPaneHost& chart, std::string title)
    : TStockSignal_DYWQ_ZB_A(chart, std::move(title), true, false) {
  // The panes derived from this one use pictures as symbols, which do not blink. Side and colour
  // here matter to data items that copy them from the pane; the one for JJDB and QAAI sets its own
  // for each signal.
  SetBlinks(false);
  Info().Side = 1;
  Info().Colour = 0xFF0000;
}

namespace {
std::string TypeTitle(int type) { return " " + std::string(GetSignalName(type, true)); }
}  // namespace

TStockSignal_DYWQ_CFQ::TStockSignal_DYWQ_CFQ(TPaneHost& chart) : TStockSignal_DYWQ_ZB_B(chart, TypeTitle(kCfqSignalType)) {
  SetDataItem(std::make_unique<TDataItem_DYWQ_ZB_JS>(*this, kCfqSignalType));
}

TStockSignal_JJDB::TStockSignal_JJDB(TPaneHost& chart, int type) : TStockSignal_DYWQ_ZB_B(chart, TypeTitle(type)) {
  SetDataItem(std::make_unique<TDataItem_DYWQ_ZB_NC>(*this, type));
  // The advice appears only when hovering over the symbol. kHint is not switched on here, so no
  // hint box is asked for.
  for (int flag : {TInfoItem_DYWQ_ZB::kHover, TInfoItem_DYWQ_ZB::kHoverHint, TInfoItem_DYWQ_ZB::kHoverNoLabel})
    Info().Set(flag, true);
}

TStockSignal_QAAI::TStockSignal_QAAI(TPaneHost& chart) : TStockSignal_DYWQ_ZB_B(chart, TypeTitle(kAiSignalType)) {
  SetDataItem(std::make_unique<TDataItem_DYWQ_ZB_NC>(*this, kAiSignalType));
  // Unlike the JJDB panes, the advice is drawn in a hint box, and hovering over the small picture
  // repeats it. The symbol itself shows no text on hovering.
  for (int flag : {TInfoItem_DYWQ_ZB::kHint, TInfoItem_DYWQ_ZB::kHover, TInfoItem_DYWQ_ZB::kHoverNoLabel})
    Info().Set(flag, true);
}

// ---------------------------------------------------------------------------
// installation

void InstallDywqOverlayPanes() {
  using Pane = std::unique_ptr<TStockCalculate>;
  // Pane class name -> maker (the factory's id table gives the argument:
  // the JJDB panes' signal type).
  TSignalSubsystem subsystem;
  // Only the JJDB maker uses the number it is given, and a value of 0 or less falls back to type
  // 114. The others ignore it. The names are lookup keys and must stay equal to those the factory
  // asks for.
  subsystem.PaneClasses = {
      {"TStockSignal_DYWQ_GD", [](TPaneHost& c, int) -> Pane { return std::make_unique<TStockSignal_DYWQ_GD>(c); }},
      {"TStockSignal_DYWQ_DD", [](TPaneHost& c, int) -> Pane { return std::make_unique<TStockSignal_DYWQ_DD>(c); }},
      {"TStockSignal_DYWQ_LSAN",
       [](TPaneHost& c, int) -> Pane { return std::make_unique<TStockSignal_DYWQ_LSAN>(c); }},
      {"TStockSignal_DYWQ_CFQ", [](TPaneHost& c, int) -> Pane { return std::make_unique<TStockSignal_DYWQ_CFQ>(c); }},
      {"TStockSignal_JJDB",
       [](TPaneHost& c, int type) -> Pane { return std::make_unique<TStockSignal_JJDB>(c, type > 0 ? type : 114); }},
      {"TStockSignal_QAAI", [](TPaneHost& c, int) -> Pane { return std::make_unique<TStockSignal_QAAI>(c); }},
  };
  InstallSignalSubsystem(std::move(subsystem));
}

}  // namespace qa
