/*
 * Builds the windows for downloading and hand-entering stock history. Progress lines pass through
 * AppendDownloadStatus to one replaceable sink, which RegisterDownloadForms points at whichever
 * status window is current; lines arriving before that, or after unregistration, go nowhere. The
 * status window closes itself once its text stops growing. The range dialogs share one layout and
 * one date check, and the Ask functions copy out integer dates after OK. Manual entry turns text
 * fields into a day bar, with prices as integer thousandths, and merges it into the stock found or
 * added in the stock manager.
 */
#include "app/DownloadFrms.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <memory>

#include "app/DownloadStatus.h"
#include "app/Forms.h"
#include "app/ShutdownFrms.h"
#include "app/SmallFrms.h"
#include "app/Settings.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

// Kept as a function-local static so it is constructed on first use, whichever static initialiser
// or caller gets here first.
std::function<void(const std::string&)>& DownloadFrmsSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

// A non-owning pointer: the status window's constructor sets it and its destructor clears it.
TDownLoadStatusFrm*& DownloadFrmsCurrent() {
  static TDownLoadStatusFrm* current = nullptr;
  return current;
}

// Without an application object the message boxes get an empty title.
std::string DownloadFrmsTitle() {
  TApplication* app = TApplication::Current();
  return app != nullptr ? app->Title() : std::string();
}

TButton& DownloadFrmsButton(TWinControl& parent, const char* caption, int x, int y) {
  TButton& b = parent.Add<TButton>();
  b.SetCaption(caption);
  b.SetBounds(x, y, 75, 25);
  return b;
}

// The range dialogs' "确认" (Enter, runs `ok`) and "取消" (Escape) in a row
// at y.
void DownloadFrmsOkCancel(TWinControl& parent, int y, std::function<void()> ok) {
  TButton& confirm = DownloadFrmsButton(parent, "确认", 120, y);
  confirm.SetDefault(true);
  // This button sets no modal result itself, so the dialog stays open when `ok` rejects the input.
  // The cancel button closes with its modal result and runs no check.
  confirm.SetOnClick([ok = std::move(ok)](TControl&) { ok(); });
  TButton& cancel = DownloadFrmsButton(parent, "取消", 210, y);
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);
}

TLabel& DownloadFrmsLabel(TWinControl& parent, const char* caption, int x, int y, int w = 90) {
  TLabel& l = parent.Add<TLabel>();
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 16);
  return l;
}

// The two date pickers of a range dialog, in the group "时间设置"; both today.
void DownloadFrmsRange(TWinControl& parent, int top, TDateTimePicker*& start, TDateTimePicker*& end) {
  TGroupBox& group = parent.Add<TGroupBox>();
  group.SetCaption("时间设置");
  group.SetBounds(8, top, 284, 84);
  DownloadFrmsLabel(group, "开始日期：", 12, 24, 70);
  start = &group.Add<TDateTimePicker>();
  start->SetBounds(86, 20, 150, 22);
  DownloadFrmsLabel(group, "结束日期：", 12, 54, 70);
  end = &group.Add<TDateTimePicker>();
  end->SetBounds(86, 50, 150, 22);
  // floor drops the time of day, the fraction of a TDateTime, so both pickers hold midnight of
  // today.
  start->SetDateTime(std::floor(Now()));
  end->SetDateTime(std::floor(Now()));
}

// Reads Now() at the moment of the click, so a dialog left open past midnight is checked against
// the new day. On a bad range the message is shown first and false returned.
bool DownloadFrmsRangeOk(const TDateTimePicker& start, const TDateTimePicker& end) {
  const std::string error = CheckDownloadRange(start.DateTime(), end.DateTime(), Now());
  if (error.empty()) return true;
  (void)MessageBox(error, DownloadFrmsTitle(), kMbOk | kMbIconError);
  return false;
}

// Places the label at x and the field 86 to its right; the label sits 4 lower to line up with the
// text in the field. An empty filter leaves the field without one.
TEdit& DownloadFrmsEdit(TWinControl& parent, const char* caption, int x, int y, int max_length,
                        TCustomEdit::KeyFilter filter) {
  DownloadFrmsLabel(parent, caption, x, y + 4, 84);
  TEdit& e = parent.Add<TEdit>();
  e.SetBounds(x + 86, y, 110, 22);
  e.SetMaxLength(max_length);
  if (filter) e.SetKeyFilter(std::move(filter));
  return e;
}

// 8 is the backspace character; without it the filter would swallow the key and typed digits could
// not be deleted.
bool DownloadFrmsDigit(char32_t c) { return (c >= '0' && c <= '9') || c == 8; }
bool DownloadFrmsDecimal(char32_t c) { return DownloadFrmsDigit(c) || c == '.'; }

// A decimal number of the whole text (blanks around allowed).
std::optional<double> DownloadFrmsParsePrice(std::string_view text) {
  const std::string_view t = Trim(text);
  double v = 0;
  if (t.empty()) return std::nullopt;
  // from_chars stops at the first character it cannot use, so the end pointer must reach the end
  // of the text: "12.5" passes, while "1.2.3" stops at the second point and is refused. The fixed
  // format takes no exponent. It does accept "inf" and "nan", which is why isfinite is tested too.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

void SetDownloadStatusSink(std::function<void(const std::string&)> sink) { DownloadFrmsSink() = std::move(sink); }

void AppendDownloadStatus(const std::string& line) {
  // Calling an empty std::function throws, so the sink is tested first.
  if (DownloadFrmsSink()) DownloadFrmsSink()(line);
}

// ---- TDownLoadStatusFrm -------------------------------------------------------------------

TDownLoadStatusFrm::TDownLoadStatusFrm(TScreen* screen) : TForm(screen) {
  SetName("DownLoadStatusFrm");
  SetCaption("数据下载情况 <市场有风险，投资需谨慎>");
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(480, 360);
  DownloadFrmsLabel(*this, "数据下载情况", 8, 8, 120);
  TLabel& disclaimer = DownloadFrmsLabel(*this, "澜岳公司免责声明", 360, 8, 110);
  Font link = disclaimer.GetFont();
  link.color = kColorBlue;
  link.underline = true;
  disclaimer.SetFont(link);
  disclaimer.SetOnClick([this](TControl&) { DisclaimerClicked(); });
  lines_ = &Add<TMemo>();
  lines_->SetBounds(8, 28, 464, 240);
  lines_->SetReadOnly(true);
  lines_->SetScrollBar(true);
  banner_ = &Add<TWebBrowser>();
  banner_->SetBounds(8, 274, 464, 80);
  // With no site configured the banner stays blank. A failed navigation is ignored, as the rest of
  // the window does not depend on it.
  if (const std::string site = SoftwareSite(); !site.empty()) (void)banner_->Navigate(site + kBannerPage);
  timer_.SetEnabled(false);
  timer_.SetInterval(kTickMs);
  timer_.SetOnTimer([this] { Tick(); });
  // Each showing starts a new quiet period from the present line count and time. Otherwise the
  // time spent hidden would count as quiet and the first tick could close the window at once.
  SetOnShow([this](TControl&) {
    checked_lines_ = lines_->LineCount();
    checked_ms_ = GetClock().SteadyMs();
    timer_.SetEnabled(true);
  });
  SetOnHide([this](TControl&) { timer_.SetEnabled(false); });
  // A later window replaces an earlier one as the current one.
  DownloadFrmsCurrent() = this;
}

TDownLoadStatusFrm::~TDownLoadStatusFrm() {
  // A window that has already been replaced must not clear the entry of its successor.
  if (DownloadFrmsCurrent() == this) DownloadFrmsCurrent() = nullptr;
}

TDownLoadStatusFrm* TDownLoadStatusFrm::Current() { return DownloadFrmsCurrent(); }

void TDownLoadStatusFrm::AppendLine(const std::string& line) {
  try {
    // Appending also keeps the window open, since Tick restarts its quiet period when the line
    // count changes.
    lines_->Append(line);
  } catch (const std::exception& e) {
    (void)e;  // a line that cannot be shown is dropped
  }
}

// Closes the window after kQuietSeconds without a change in the line count. The integer division
// counts full seconds: 2999 ms gives 2 and waits on, 3000 ms gives 3 and closes. The steady clock
// keeps changes of the system time out of the measure.
void TDownLoadStatusFrm::Tick() {
  const int count = lines_->LineCount();
  const int64_t now = GetClock().SteadyMs();
  if (count != checked_lines_) {
    checked_lines_ = count;
    checked_ms_ = now;
  } else if ((now - checked_ms_) / 1000 >= kQuietSeconds) {
    Close();
  }
}

void TDownLoadStatusFrm::DisclaimerClicked() { ShowLicenseDialog(); }

// ---- the date-range dialogs ---------------------------------------------------------------

std::string CheckDownloadRange(TDateTime start, TDateTime end, TDateTime today) {
  // Compares whole days only, so an end of 45000.7 is accepted when today is 45000.3. Start and
  // end may be the same day. The reversed range is reported first; a start in the future needs no
  // test of its own, because it fails one of these two.
  const double s = std::floor(start), e = std::floor(end), t = std::floor(today);
  if (e < s) return "开始日期必须小于等于结束日期。";
  if (e > t) return "结束日期必须小于等于当前。";
  return {};
}

TFrmGPSJXZRQ::TFrmGPSJXZRQ(TScreen* screen) : TForm(screen) {
  SetCaption("下载历史数据");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(300, 210);
  TGroupBox& kinds = Add<TGroupBox>();
  kinds.SetCaption("类型设置");
  kinds.SetBounds(8, 8, 284, 56);
  DownloadFrmsLabel(kinds, "数据类型：", 12, 24, 70);
  kinds_ = &kinds.Add<TComboBox>();
  kinds_->SetStyle(TComboBoxStyle::kDropDownList);
  kinds_->SetBounds(86, 20, 150, 22);
  // Items go in table order, as DataKind uses the list index to look up the same table.
  for (const TDownloadDataKind& k : kDownloadDataKinds) kinds_->AddItem(k.name);
  DownloadFrmsRange(*this, 70, start_, end_);
  DownloadFrmsOkCancel(*this, 170, [this] { OkClicked(); });
  // Every showing puts both dates back to today; the chosen data kind is left as it was.
  SetOnShow([this](TControl&) {
    start_->SetDateTime(std::floor(Now()));
    end_->SetDateTime(std::floor(Now()));
  });
}

// The only way to kMrOk, so callers that see it can rely on a checked range. The data kind is not
// part of the check.
void TFrmGPSJXZRQ::OkClicked() {
  if (DownloadFrmsRangeOk(*start_, *end_)) SetModalResult(kMrOk);
}

int32_t TFrmGPSJXZRQ::StartDate() const { return conv::DateToYmd(start_->DateTime()); }
int32_t TFrmGPSJXZRQ::EndDate() const { return conv::DateToYmd(end_->DateTime()); }
int TFrmGPSJXZRQ::DataKind() const {
  // Position and code differ towards the end of the table: index 7 has code 10 and index 9 has
  // code 8. The bounds test also covers an index of -1.
  const int i = kinds_->ItemIndex();
  return i >= 0 && i < static_cast<int>(std::size(kDownloadDataKinds)) ? kDownloadDataKinds[i].code : -1;
}

TDownLoadHistoryFrm::TDownLoadHistoryFrm(TScreen* screen) : TForm(screen) {
  SetCaption("下载历史数据");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(300, 140);
  // The dates are set to today here alone, with no show handler, so a form shown again keeps the
  // dates picked before.
  DownloadFrmsRange(*this, 8, start_, end_);
  DownloadFrmsOkCancel(*this, 104, [this] { OkClicked(); });
}

void TDownLoadHistoryFrm::OkClicked() {
  if (DownloadFrmsRangeOk(*start_, *end_)) SetModalResult(kMrOk);
}
int32_t TDownLoadHistoryFrm::StartDate() const { return conv::DateToYmd(start_->DateTime()); }
int32_t TDownLoadHistoryFrm::EndDate() const { return conv::DateToYmd(end_->DateTime()); }

TSelectDataDateFrm::TSelectDataDateFrm(TScreen* screen) : TForm(screen) {
  SetCaption("选择股票历史数据日期");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(260, 100);
  date_ = &Add<TDateTimePicker>();
  date_->SetBounds(40, 16, 180, 22);
  TButton& ok = DownloadFrmsButton(*this, "确定", 50, 60);
  // OK closes directly with its modal result, so the picked date is not compared with today.
  ok.SetModalResult(kMrOk);
  ok.SetDefault(true);
  TButton& cancel = DownloadFrmsButton(*this, "取消", 140, 60);
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);
  SetOnShow([this](TControl&) { date_->SetDateTime(Now()); });
}

int32_t TSelectDataDateFrm::ChosenDate() const { return conv::DateToYmd(date_->DateTime()); }

// ---- TSetStockDataFrm ---------------------------------------------------------------------

int32_t ManualEntryCode(const std::string& code_text, bool beijing) {
  const int32_t code = conv::StrToIntDef(Trim(code_text), 0);
  // Example: 430047 with Beijing chosen becomes 80430047. Codes above 999999 pass unchanged, so an
  // already shifted code is not shifted twice, and index codes keep their number.
  if (beijing && code > 0 && code <= 999999 && !IsIndexCode(code, kIndexKindAll)) return code + 80000000;
  return code;
}

TSetStockDataFrm::TSetStockDataFrm(TScreen* screen) : TForm(screen) {
  SetCaption("添加数据");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(440, 250);
  TGroupBox& group = Add<TGroupBox>();
  group.SetCaption("行情数据");
  group.SetBounds(8, 8, 424, 200);
  code_ = &DownloadFrmsEdit(group, "股票代码：", 10, 20, 6, DownloadFrmsDigit);
  market_ = &group.Add<TComboBox>();
  market_->SetStyle(TComboBoxStyle::kDropDownList);
  market_->SetBounds(310, 20, 100, 22);
  market_->SetItems({"沪深", "北京"});
  market_->SetItemIndex(0);
  name_ = &DownloadFrmsEdit(group, "股票名称：", 10, 48, 0, {});
  name_->SetReadOnly(true);
  date_ = &DownloadFrmsEdit(group, "交易日：", 210, 48, 8, DownloadFrmsDigit);
  // The order is shared with the field table in BuildBar and the price accessors of the class;
  // change all of them together.
  const char* price_captions[5] = {"前日收盘价：", "当日开盘价：", "当日最高价：", "当日最低价：", "当日收盘价："};
  for (int i = 0; i < 5; ++i) {
    // Even indexes go left and odd ones right, one row per pair. The fifth price (i = 4) lands at
    // x 10, y 132, and the volume field takes the free place beside it.
    prices_[i] = &DownloadFrmsEdit(group, price_captions[i], i % 2 == 0 ? 10 : 210, 76 + (i / 2) * 28, 10,
                                   DownloadFrmsDecimal);
  }
  volume_ = &DownloadFrmsEdit(group, "当日成交量：", 210, 132, 10, DownloadFrmsDigit);
  amount_ = &DownloadFrmsEdit(group, "当日成交额：", 10, 160, 10, DownloadFrmsDigit);
  TButton& add = DownloadFrmsButton(*this, "添加", 260, 216);
  add.SetDefault(true);
  add.SetOnClick([this](TControl&) { (void)AddClicked(); });
  TButton& close = DownloadFrmsButton(*this, "关闭", 350, 216);
  close.SetModalResult(kMrCancel);
  close.SetCancel(true);
  // Connected after the fields are built, because CodeChanged reads code_ and market_ and writes
  // name_.
  code_->SetOnChange([this](TControl&) { CodeChanged(); });
  market_->SetOnSelect([this](TControl&) { CodeChanged(); });
  // Clears what an earlier showing left behind; the market choice is kept.
  SetOnShow([this](TControl&) {
    for (TEdit* e : {code_, name_, date_, volume_, amount_}) e->SetText("");
    for (TEdit* e : prices_) e->SetText("");
  });
}

// Runs on a change of code or market, as the same digits can name different stocks in the two
// markets. An unknown or unfinished code empties the name, which does not prevent adding it.
void TSetStockDataFrm::CodeChanged() {
  const int32_t code = ManualEntryCode(code_->Text(), market_->ItemIndex() == 1);
  const TStock* s = code > 0 ? GetStockManager().FindStockByIntCode(code) : nullptr;
  name_->SetText(s != nullptr ? s->Name() : std::string());
}

// Stops at the first wrong field and reports only that one; `error` may be null. The code is not
// checked here, AddClicked does that.
std::optional<RDataRecords_STK_ORG_K> TSetStockDataFrm::BuildBar(std::string* error) const {
  RDataRecords_STK_ORG_K bar{};
  bar.code = ManualEntryCode(code_->Text(), market_->ItemIndex() == 1);
  const std::string date_text(Trim(date_->Text()));
  bar.date = conv::StrToIntDef(date_text, 0);
  if (!conv::YmdToDate(bar.date)) {
    // A bar dated 0 (or 20261399) would enter the stock's day list.
    if (error != nullptr) *error = "'" + date_text + "' is not a valid date";
    return std::nullopt;
  }
  int32_t* fields[5] = {&bar.base.prev_close, &bar.base.open, &bar.base.high, &bar.base.low, &bar.base.close};
  for (int i = 0; i < 5; ++i) {
    const std::optional<double> v = DownloadFrmsParsePrice(prices_[i]->Text());
    // Prices are stored as thousandths in 32 bits, so 12.345 becomes 12345 and the largest price
    // is 2147483.647. The test must precede the cast, since converting an out-of-range double to
    // int32_t is undefined.
    if (!v || std::fabs(*v) * 1000 > 2147483647.0) {
      if (error != nullptr) *error = "'" + prices_[i]->Text() + "' is not a valid floating point value";
      return std::nullopt;
    }
    *fields[i] = static_cast<int32_t>(std::nearbyint(*v * 1000));
  }
  // Unlike the prices, these have no error path: text that does not convert takes the default of
  // 1000.
  bar.base.volume = conv::StrToInt64Def(volume_->Text(), 1000);
  bar.base.amount = conv::StrToInt64Def(amount_->Text(), 1000);
  return bar;
}

bool TSetStockDataFrm::AddClicked() {
  std::string error;
  const std::optional<RDataRecords_STK_ORG_K> bar = BuildBar(&error);
  if (!bar) {
    (void)MessageBox("数据错误，请检查数据的正确性！ 错误信息:" + error, "数据错误", kMbOk | kMbIconError);
    return false;
  }
  // A bar whose close, volume and amount are all zero is dropped without a message, as is one
  // without a positive code. Both tests come before the lookup, so neither can add a stock.
  if (bar->base.close == 0 && bar->base.volume == 0 && bar->base.amount == 0) return false;
  if (bar->code <= 0) return false;
  TStockManager& manager = GetStockManager();
  TStock* stock = manager.FindStockByIntCode(bar->code);
  // A code the manager does not know is added with an empty name, so its bar has a stock to go to.
  if (stock == nullptr) stock = manager.AddStockByCode(bar->code, "", 0);
  return stock != nullptr && stock->MergeOrgRecord(*bar, 3);
}

// ---- entries ------------------------------------------------------------------------------

bool AskHistoryDownload(int32_t& start, int32_t& end, int& kind) {
  TFrmGPSJXZRQ form;
  // On cancel the three results stay untouched. After OK, `kind` can still be -1, because the
  // dialog checks only the dates.
  if (form.ShowModal() != kMrOk) return false;
  start = form.StartDate();
  end = form.EndDate();
  kind = form.DataKind();
  return true;
}

void ShowDownloadStatusWindow(bool show) {
  TDownLoadStatusFrm* window = TDownLoadStatusFrm::Current();
  // Never creates the window; without a current one the call does nothing.
  if (window == nullptr) return;
  if (show) window->Show();
  else window->Close();
}

bool AskHistoryDate(int32_t& date) {
  TSelectDataDateFrm form;
  if (form.ShowModal() != kMrOk) return false;
  date = form.ChosenDate();
  return true;
}

void ShowManualDataEntry() {
  TSetStockDataFrm form;
  (void)form.ShowModal();
}

void RegisterDownloadForms() {
  RegisterFormClass("TDownLoadStatusFrm", [](const std::string&) { return std::make_unique<TDownLoadStatusFrm>(); });
  RegisterFormClass("TFrmGPSJXZRQ", [](const std::string&) { return std::make_unique<TFrmGPSJXZRQ>(); });
  RegisterFormClass("TSelectDataDateFrm", [](const std::string&) { return std::make_unique<TSelectDataDateFrm>(); });
  RegisterFormClass("TSetStockDataFrm", [](const std::string&) { return std::make_unique<TSetStockDataFrm>(); });
  RegisterFormClass("TDownLoadHistoryFrm",
                    [](const std::string&) { return std::make_unique<TDownLoadHistoryFrm>(); });
  // Looks the window up for each line instead of capturing it, so the sink may outlive the window
  // and follows a newer one.
  SetDownloadStatusSink([](const std::string& line) {
    if (TDownLoadStatusFrm* window = TDownLoadStatusFrm::Current()) window->AppendLine(line);
  });
}

void UnregisterDownloadForms() {
  // These names must match those in RegisterDownloadForms; a form added there needs its entry
  // here.
  for (const char* n :
       {"TDownLoadStatusFrm", "TFrmGPSJXZRQ", "TSelectDataDateFrm", "TSetStockDataFrm", "TDownLoadHistoryFrm"}) {
    UnregisterFormClass(n);
  }
  SetDownloadStatusSink(nullptr);
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
// The constant exists for its initialiser, which registers the slot during static initialisation.
// The function in it reads the sink when called, so it answers for that moment and not for
// start-up.
[[maybe_unused]] const bool kHookSlotsOfDownloadFrms = RegisterHookSlots({
    {"DownloadStatusSink", THookOwner::kStartUp, +[] { return static_cast<bool>(DownloadFrmsSink()); }, ""},
});
}  // namespace
}  // namespace qa::app
