// View kinds of the K-line analysis view and its windows:
//   kline CODE [--period P] [--panes N]   the view as the main window shows it
//                                          (the index view for an index code);
//                                          keys go to the view ("Space" opens
//                                          the history window over it) and a
//                                          double-click zooms a pane
//   bardetail CODE DATE                    the bar-detail window of a day bar
//   history CODE DATE                      the history-minute window of a day
//   customdays [--days N]                  the custom-days dialog
//
// Data: before the view is built the stock's local data are loaded and, when
// a server answers, its bars merged (PrepareKlineData, the road of the chart
// command). The view's own requests are recorded, not sent: --dump lists the
// modes it ran ("requests").
#include <charconv>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "chart/ChartPicture.h"
#include "chart/StockImage.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "quote/ChartRequests.h"
#include "tools/qa-cli/ChartData.h"
#include "tools/qa-cli/ProgramViews.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/BarDetailFrm.h"
#include "views/CustomDaysFrm.h"
#include "views/HistoryMinuteFrm.h"
#include "views/ImageView.h"
#include "views/NavBarHost.h"

namespace qa::cli {
namespace {

// Accepts v only when parsing stops at its very end and the number lies in lo..hi, both included.
// "000300" gives 300, while "12a" stops at the "a" and fails. The number is stored before the
// range test: "7" against 1..5 returns false yet leaves 7 in out, so callers give up on false
// instead of reading out.
bool ParseNumber(const std::string& v, int lo, int hi, int& out) {
  return std::from_chars(v.data(), v.data() + v.size(), out).ptr == v.data() + v.size() && out >= lo && out <= hi;
}

// Requests leave nowhere: the data were fetched before the view was built.
class SilentSink final : public IChartRequestSink {
 public:
  bool IsConnected() override { return false; }
  HWND MainWindow() override { return 0; }
  void RequestDayData(HWND, std::string_view, int32_t, int32_t, int32_t, int32_t) override {}
  void RequestMinuteBarsSince(HWND, std::string_view, bool, uint8_t) override {}
  void RequestRealTime(HWND, std::string_view) override {}
  void RequestMinuteTrendIfStale(HWND, std::string_view) override {}
  void RequestMinuteTrend(HWND, std::string_view) override {}
  void RequestPastTicks(TPastTickTarget*, int32_t, int16_t, int32_t) override {}
  void RequestStrategyList(HWND, uint16_t, int32_t, int32_t, int32_t) override {}
};

// The service handed to the K-line view. Its request methods do nothing, and the modes printed by
// --dump come from the view's own ModesRun list, not from here.
class RecordingService final : public IImageViewService {
 public:
  // The service answers true here while the sink it hands out answers false to IsConnected; the
  // two are separate questions to the view.
  bool Connected() override { return true; }
  void RequestQuote(const std::string&) override {}
  void RequestDistribution() override {}
  void RequestRealTimeList(const std::string&) override {}
  // Hands out a reference to a member, so this service has to outlive whoever keeps the sink.
  IChartRequestSink& Sink() override { return sink_; }

 private:
  SilentSink sink_;
};

// The main window as far as the period bar needs it: the K-line view mode;
// a chosen period goes to the view, which reloads.
class KlineHost final : public IMainViewHost {
 public:
  // Keeps a plain reference, so the host must be taken out of use before the view is destroyed;
  // ~KlineView does that.
  explicit KlineHost(TImageDisplayBaseView& view) : view_(view) {}
  int ViewMode() const override { return kViewModeKline; }
  void SetViewMode(int) override {}
  // The period is set first and the view's current code is then set again, so the reload already
  // runs with the new period.
  void ApplyPeriod(uint8_t period) override {
    view_.SetPeriod(period);
    view_.SetStockCode(view_.StockCode());
  }
  // Same order as ApplyPeriod. The day count is passed on unchecked; the 2 to 99 test in
  // BuildKlineView covers the command line only.
  void ApplyCustomDays(int days) override {
    view_.SetCustomPeriod(days);
    view_.SetStockCode(view_.StockCode());
  }
  int ActiveKlineType() override { return view_.GetIndicatorType(); }
  // The type is narrowed to uint8_t, so it has to lie in 0..255.
  void SetKlineType(int type) override { view_.SetImageType(static_cast<uint8_t>(type)); }

 private:
  TImageDisplayBaseView& view_;
};

// Top-left corner of a control relative to the form's client area. Going through screen
// coordinates makes it independent of how deeply the control is nested: a control at screen (140,
// 260) in a form whose client origin is at (100, 200) gives (40, 60).
TPoint FormPoint(TCustomForm& form, TControl& c) {
  const TPoint s = c.ClientToScreen({0, 0});
  const TPoint f = form.ClientToScreen({0, 0});
  return {s.x - f.x, s.y - f.y};
}

void DumpHistory(std::ostream& out, const THistoryDayPanel& day) {
  out << "status " << day.StatusText() << '\n' << "caption " << day.CaptionText() << '\n';
}

// Owns the K-line view together with the service and host it works with, and the history window
// opened from it. While it lives it occupies two program-wide slots, the main view host and the
// open-history hook, which its destructor gives up again. Member order matters: service_ is
// declared before view_ and so is destroyed after it.
class KlineView : public CliView {
 public:
  // Panes, service, host, period and style are all in place before SetStockCode, so the load it
  // starts finds them ready.
  KlineView(ViewBuildContext& ctx, const std::string& code, uint8_t period, int32_t days, int panes)
      : form_(ctx.form) {
    // Index and stock codes use different program views; both are held through the common base, so
    // everything after this choice is shared.
    if (IsIndexCodeText(code, kIndexKindAll)) {
      view_ = MakeProgramView<TImageDisplayBaseView>(app::TMainView::kKlineIndex, &ctx.form);
    } else {
      view_ = MakeProgramView<TImageDisplayBaseView>(app::TMainView::kKlineStock, &ctx.form);
    }
    view_->SetPaneCount(panes);
    view_->SetService(&service_);
    host_ = std::make_unique<KlineHost>(*view_);
    SetMainViewHost(host_.get());
    // As the main window binds it; there is one K-line view here.
    view_->SetOnPaneZoom([](TBaseImageView& v, int i) { TBaseImageView::ApplyPaneZoom(v, i, nullptr); });
    // Only the custom period carries a day count; for the others days is dropped.
    if (period == kPeriodCustom) {
      view_->SetCustomPeriod(days);
    } else {
      view_->SetPeriod(period);
    }
    view_->SetVisible(true);
    view_->ApplyStyle();
    view_->SetStockCode(code);
    view_->Relayout();
    ctx.form.SetKeyPreview(true);
    // The form passes every key to the view and then zeroes it, so no other control acts on it.
    // The character handler below zeroes only what the view reports as handled.
    ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) {
      view_->KeyDown(key, shift);
      key = 0;
    });
    ctx.form.SetOnKeyPress([this](TControl&, char32_t& key) {
      if (view_->KeyPress(key)) key = 0;
    });
    // The history window opens over the view (not modal here, so the
    // picture can show it).
    saved_open_ = OpenHistoryDay();
    // Each opening builds a new window and drops the previous one. The owner and thread arguments
    // are ignored. The window is offset from the form: with the form at (100, 100) it appears at
    // (140, 160).
    SetOpenHistoryDay([this](TWinControl*, TStockServiceThread*, const RDataRecord_STK_DAY& bar) {
      history_ = std::make_unique<TFrmLSFS>(form_.Screen());
      history_->ShowHistoryDay(bar);
      history_->Day().ShowView();
      history_->SetBounds(form_.Left() + 40, form_.Top() + 60, history_->Width(), history_->Height());
      history_->Show();
    });
  }
  // The host slot is cleared only if it still holds this host, so one installed later is left
  // alone. This comes before the view goes, because the host refers to it. The explicit resets
  // destroy the view while host_ still exists; plain member order would destroy the host first.
  ~KlineView() override {
    if (MainViewHost() == host_.get()) SetMainViewHost(nullptr);
    SetOpenHistoryDay(saved_open_);
    history_.reset();
    view_.reset();
  }

  void Dump(std::ostream& out) const override {
    const TImageDisplayBaseView& v = *view_;
    out << "view " << (v.IsIndexView() ? "TImageDisplayZsView" : "TImageDisplayView") << '\n';
    // The second number is the day count of a custom period and 0 for any other.
    out << "period " << static_cast<int>(v.Period()) << ' ' << (v.Period() == kPeriodCustom ? v.CustomDays() : 0)
        << '\n';
    out << "panes " << v.PaneCount() << '\n';
    for (int i = 0; i < v.PaneCount(); ++i) {
      TStockImage& c = v.Chart(i);
      const TPoint p = FormPoint(form_, c);
      out << "pane " << i << ' ' << static_cast<int>(c.PaneType()) << ' ' << p.y << ' ' << c.Height() << '\n';
    }
    // Pane 0 speaks for all panes when the cursor is read; it exists because BuildKlineView
    // accepts no fewer than one pane.
    TStockImage& lead = v.Chart(0);
    const RDataRecord_STK_DAY* bar = lead.HasCursor() ? lead.BarAtX(lead.CursorCenterX()) : nullptr;
    // Prints "-" without a cursor or without a bar under it. A bar whose date is not positive is
    // shown by its key_date.
    out << "cursor-bar " << (bar != nullptr ? std::to_string(bar->date > 0 ? bar->date : bar->key_date) : "-")
        << '\n';
    out << "requests ";
    for (size_t i = 0; i < v.ModesRun().size(); ++i) out << (i > 0 ? "," : "") << v.ModesRun()[i];
    out << '\n';
    if (history_ != nullptr && history_->Visible()) DumpHistory(out, history_->Day());
  }

 private:
  TForm& form_;
  RecordingService service_;
  std::unique_ptr<TImageDisplayBaseView> view_;
  std::unique_ptr<KlineHost> host_;
  std::unique_ptr<TFrmLSFS> history_;
  OpenHistoryDayFn saved_open_;
};

// The day bar of the code at the date (a bar with only the date when the
// stock has none there).
RDataRecord_STK_DAY DayBar(int32_t code, int32_t date) {
  // Zeroed first, so a day without a bar carries the code and the date and zeros elsewhere. A bar
  // that is found replaces the whole record.
  RDataRecord_STK_DAY bar{};
  bar.code = code;
  bar.key_date = bar.date = date;
  if (TStock* s = GetStockManager().FindStockByIntCode(code)) {
    if (const RDataRecord_STK_DAY* d = s->DayOfDate(date)) bar = *d;
  }
  return bar;
}

// Shows the detail window of one day bar and names that window, not the command's form, as the one
// to picture.
class BarDetailView : public CliView {
 public:
  BarDetailView(ViewBuildContext& ctx, int32_t code, int32_t date) : frm_(ctx.form.Screen()) {
    const RDataRecord_STK_DAY bar = DayBar(code, date);
    frm_.ShowBarDetail(&ctx.form, nullptr, &bar, date);
  }
  TCustomForm* PictureForm() override { return &frm_; }
  void Dump(std::ostream& out) const override {
    out << "caption " << frm_.Caption() << '\n';
    // Names pair with HqmxRow values by position, so the array needs an entry for each value below
    // kCount, in the same order.
    static constexpr const char* kNames[] = {"time", "open", "high", "low", "close", "volume", "amount",
                                             "change", "amplitude", "turnover", "float", "circles", "squares"};
    for (int i = 0; i < static_cast<int>(HqmxRow::kCount); ++i) {
      out << kNames[i] << ' ' << frm_.Value(static_cast<HqmxRow>(i)).Caption() << '\n';
    }
  }

 private:
  TFrmHQMX frm_;
};

// Fills and shows the history window with the same calls as the hook in KlineView, but as the
// kind's own window.
class HistoryView : public CliView {
 public:
  HistoryView(ViewBuildContext& ctx, int32_t code, int32_t date) : frm_(ctx.form.Screen()) {
    frm_.ShowHistoryDay(DayBar(code, date));
    frm_.Day().ShowView();
    frm_.Show();
  }
  TCustomForm* PictureForm() override { return &frm_; }
  void Dump(std::ostream& out) const override { DumpHistory(out, frm_.Day()); }

 private:
  TFrmLSFS frm_;
};

// The dialog is opened with Show, not modally, so the constructor returns at once and input can
// follow. Dump then reads the field as it stands at that moment.
class CustomDaysView : public CliView {
 public:
  CustomDaysView(ViewBuildContext& ctx, int days) : frm_(ctx.form.Screen()) {
    frm_.yCustomDays().SetText(std::to_string(days));
    frm_.Show();
  }
  TCustomForm* PictureForm() override { return &frm_; }
  void Dump(std::ostream& out) const override {
    out << "days " << frm_.yCustomDays().Text() << '\n' << "result " << frm_.ModalResult() << '\n';
  }

 private:
  TCustomDaysFrm frm_;
};

// The size test comes first and guards the indexing. The date range is purely numeric: 20240231
// passes, and DayBar then returns a bar with only the code and date if the stock has no such day.
bool TakeCodeAndDate(std::span<const std::string> args, int32_t& code, int32_t& date, std::string& error) {
  if (args.size() != 2 || !ParseNumber(args[0], 1, 999999, code) || !ParseNumber(args[1], 19000101, 29991231, date)) {
    error = "wants CODE DATE (yyyymmdd)";
    return false;
  }
  return true;
}

}  // namespace

// Returns quietly on a missing or wrong code, since the builder that runs afterwards reports it.
void PrepareKlineData(CliContext& ctx, std::span<const std::string> args) {
  if (args.empty()) return;
  int32_t code = 0;
  if (!ParseNumber(args[0], 1, 999999, code)) return;
  TChartPictureOptions options;
  int32_t days = 10;
  // Looks for --period alone and stops one short of the end, so args[i + 1] exists. Other options
  // and a bad period are passed over here; BuildKlineView rejects them.
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--period") (void)ParseChartPeriod(args[i + 1], options.Period, days);
  }
  // For a minute period the day bars are loaded instead.
  if (IsMinutePeriod(options.Period)) options.Period = kPeriodDay;
  // Local to this call and not handed to the view, which takes its stock by code.
  ChartStock cs;
  (void)LoadChartStock(ctx, code, options, days, cs);
}

std::unique_ptr<CliView> BuildKlineView(ViewBuildContext& ctx, std::span<const std::string> args,
                                        std::string& error) {
  int32_t code = 0;
  if (args.empty() || !ParseNumber(args[0], 1, 999999, code)) {
    error = "kline wants a CODE";
    return nullptr;
  }
  uint8_t period = kPeriodDay;
  int32_t days = 10;
  int panes = 3;
  for (size_t i = 1; i < args.size(); ++i) {
    // An option given last has no value and falls through to the "unknown argument" error. Where a
    // value exists, the ++i below consumes it; a repeated option keeps its last value.
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--period" && has_value) {
      if (!ParseChartPeriod(args[++i], period, days)) {
        error = "--period wants a period as chart takes it (0..14, D, W, M5, C99, ...)";
        return nullptr;
      }
    } else if (args[i] == "--panes" && has_value) {
      if (!ParseNumber(args[++i], 1, kMaxImagePanes, panes)) {
        error = "--panes wants 1 to 5";
        return nullptr;
      }
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  // Tested after the loop, when period and days are final; days counts only for a custom period,
  // so the default of 10 never matters for the others.
  if (period == kPeriodCustom && (days < kMinCustomDays || days > kMaxCustomDays)) {
    error = "custom periods are 2 to 99 days";
    return nullptr;
  }
  // As a number the code has lost its leading zeros ("000001" is 1), so the view gets the text
  // made by FormatCode6.
  return std::make_unique<KlineView>(ctx, FormatCode6(code), period, days, panes);
}

std::unique_ptr<CliView> BuildBarDetailView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error) {
  int32_t code = 0, date = 0;
  if (!TakeCodeAndDate(args, code, date, error)) return nullptr;
  return std::make_unique<BarDetailView>(ctx, code, date);
}

std::unique_ptr<CliView> BuildHistoryView(ViewBuildContext& ctx, std::span<const std::string> args,
                                          std::string& error) {
  int32_t code = 0, date = 0;
  if (!TakeCodeAndDate(args, code, date, error)) return nullptr;
  return std::make_unique<HistoryView>(ctx, code, date);
}

std::unique_ptr<CliView> BuildCustomDaysView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error) {
  // Shown in the field when no --days is given.
  int days = 16;
  for (size_t i = 0; i < args.size(); ++i) {
    // The range is wider than that of a custom period in kline: 0 and 1 can be put into the dialog
    // here. A missing, malformed or out-of-range value shares the error of an unknown argument.
    if (args[i] == "--days" && i + 1 < args.size() && ParseNumber(args[i + 1], 0, 99, days)) {
      ++i;
    } else {
      error = "customdays takes only --days N (0..99)";
      return nullptr;
    }
  }
  return std::make_unique<CustomDaysView>(ctx, days);
}

}  // namespace qa::cli
