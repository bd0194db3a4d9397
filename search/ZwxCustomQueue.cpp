/*
 * Finds the bars in a date range at which a set of per-day line conditions holds, and hands the
 * hits on as packed records. A click on the search button checks the line names, saves their day
 * counts in the settings, stores the editor's open day and then runs the engine on both. The
 * engine appends to a list the dialog owns and never accepts a stock, so the hits travel through
 * that list alone. A function registered from elsewhere shows them.
 */
#include "search/ZwxCustomQueue.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/DayList.h"
#include "core/HookCensus.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "search/ResultSearchMakers.h"
#include "search/SearchFrames.h"

namespace qa::search {
namespace {

// Made at the first call, so a window registering itself during start-up finds the slot built
// whichever source file is initialised first.
TZwxResultsShower& Shower() {
  static TZwxResultsShower shower;
  return shower;
}

[[maybe_unused]] const bool kHookSlotsOfCustomQueue = RegisterHookSlots({
    {"Search.ZwxResultsShower", THookOwner::kStartUp, +[] { return static_cast<bool>(Shower()); }, ""},
});

void ErrorBox(const std::string& text) {
  const TApplication* app = TApplication::Current();
  (void)MessageBox(text, app != nullptr ? app->Title() : std::string(), kMbOk | kMbIconError);
}

// A blank string returns early, so the second search always finds a character. For " Z5 " b is 1
// and the last index 2, which gives length 2 and "Z5".
std::string TrimmedName(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::vector<int32_t> ConfiguredDays() { return GetSysConfig().GetZWX_ZDY_DLYSS().GetDays(); }

}  // namespace

// Shifting makes the layout little-endian on any machine, and the unsigned copies let a negative
// code shift like any other. Code 600000 (hex 927C0) becomes C0 27 09 00 in bytes 0 to 3; the date
// fills bytes 6 to 9.
RDataRecords_ZWX_SSJG EncodeZwxResult(const TZwxResult& r) {
  RDataRecords_ZWX_SSJG out{};
  const uint32_t code = static_cast<uint32_t>(r.code);
  const uint32_t date = static_cast<uint32_t>(r.date);
  for (int i = 0; i < 4; ++i) out.data[i] = static_cast<uint8_t>(code >> (8 * i));
  out.data[4] = r.period;
  out.data[5] = r.days;
  for (int i = 0; i < 4; ++i) out.data[6 + i] = static_cast<uint8_t>(date >> (8 * i));
  return out;
}

// Exact inverse of EncodeZwxResult. Each byte is widened to 32 unsigned bits first, so the shift
// by 24 cannot overflow a signed int.
TZwxResult DecodeZwxResult(const RDataRecords_ZWX_SSJG& r) {
  TZwxResult out;
  uint32_t code = 0;
  uint32_t date = 0;
  for (int i = 0; i < 4; ++i) code |= static_cast<uint32_t>(r.data[i]) << (8 * i);
  for (int i = 0; i < 4; ++i) date |= static_cast<uint32_t>(r.data[6 + i]) << (8 * i);
  out.code = static_cast<int32_t>(code);
  out.period = r.data[4];
  out.days = r.data[5];
  out.date = static_cast<int32_t>(date);
  return out;
}

void SetZwxResultsShower(TZwxResultsShower shower) { Shower() = std::move(shower); }
const TZwxResultsShower& ZwxResultsShower() { return Shower(); }

int32_t CustomLineDays(const std::string& name) {
  return TConfigItem_ZWX_ZDY_DLYSS::ParsePrefixedNumber(TrimmedName(name), 'Z');
}

// counts gets one entry per name in row order even when a check then fails, so use it only if the
// returned text is empty. Format comes before duplicates: two malformed names both count as 0 and
// would otherwise be reported as repeated.
std::string CheckCustomLineNames(const std::vector<std::string>& names, std::vector<int32_t>& counts) {
  counts.clear();
  if (names.empty()) return "请设置指标名称!";
  for (const std::string& n : names) counts.push_back(CustomLineDays(n));
  if (!TConfigItem_ZWX_ZDY_DLYSS::AllPositive(counts)) return "指标名称命名格式错误!";
  if (!TConfigItem_ZWX_ZDY_DLYSS::NoDuplicates(counts)) return "指标名称不能重复!";
  return {};
}

// ---- the engine -------------------------------------------------------------------------------

TStockSeek_ZWX_ZDY_DLYSS::TStockSeek_ZWX_ZDY_DLYSS() { SetAllStocks(true); }

// The lines are calculated over the whole bar list, not just the date range, because an RSI value
// depends on the bars before it. An empty list, no counts or a reversed range gives no hits.
void TStockSeek_ZWX_ZDY_DLYSS::Scan(int32_t code, const TDayList& bars) {
  if (bars.empty() || counts_.empty() || begin_ > end_) return;
  TValueSeries series;
  if (!CalcIndicatorColumns(bars, counts_, static_cast<int>(counts_.size()) - 1, series, true)) return;
  int32_t b = 0;
  (void)FindDayByDate(bars, begin_, b);
  b = std::max(b, 0);
  int32_t e = 0;
  (void)FindDayByDate(bars, end_, e);
  e = std::min(e, static_cast<int32_t>(bars.size()) - 1);
  for (int32_t i = b; i <= e; ++i) {
    const int32_t date = bars[static_cast<size_t>(i)]->key_date;
    // The lookups' return values are dropped, so the clamps above keep the loop inside the list
    // and this test on the bar's own date decides what is in range.
    if (date < begin_ || date > end_) continue;
    if (!ConditionGroupsHold(series, i, days_)) continue;
    // The record has one byte for the custom day count, so 300 is stored as 255; the bars
    // themselves were made with the unclamped number.
    if (results_ != nullptr) {
      (void)results_->Add(EncodeZwxResult(
          {code, period_, static_cast<uint8_t>(std::clamp(custom_days_, 0, 255)), date}));
    }
  }
}

bool TStockSeek_ZWX_ZDY_DLYSS::Test(TSeekStock& stock) {
  const TDayList& days = stock.Days();
  if (days.empty()) return false;
  Scan(stock.Code(), MakePeriodBars(days, period_, custom_days_, false, 0));
  // False even after hits, so Execute is not told to take the stock into its own list.
  return false;
}

// ---- 子午线自定义参数 -------------------------------------------------------------------------------

TFrmZWX_ZDY_CS::TFrmZWX_ZDY_CS(const std::vector<int32_t>& days, TScreen* screen) : TForm(screen) {
  SetName("FrmZWX_ZDY_CS");
  SetCaption("子午线自定义参数");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(360, 260);
  TLabel& note = Add<TLabel>();
  note.SetName("lblNote");
  note.SetCaption("注意：参数以“,”隔开。");
  note.SetBounds(12, 8, 336, 14);
  memo_ = &Add<TMemo>();
  memo_->SetName("mmoDays");
  std::string text;
  for (int32_t d : days) {
    // Zero and negative counts are left out, and a comma is written only once text exists: 5, 0,
    // 10 shows as "5,10".
    if (d <= 0) continue;
    if (!text.empty()) text += ",";
    text += std::to_string(d);
  }
  memo_->SetText(text);
  memo_->SetBounds(12, 28, 336, 150);
  count_ = &Add<TSpinEdit>();
  count_->SetName("seCount");
  count_->SetRange(1, 300);
  count_->SetValue(1);
  count_->SetBounds(12, 188, 70, 21);
  TButton& generate = Add<TButton>();
  generate.SetName("btnGenerate");
  generate.SetCaption("生成参数");
  generate.SetBounds(90, 186, 75, 25);
  generate.SetOnClick([this](TControl&) { Generate(); });
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确  定");
  ok.SetBounds(192, 226, 75, 25);
  ok.SetOnClick([this](TControl&) { (void)Confirm(); });
  TButton& close = Add<TButton>();
  close.SetName("btnClose");
  close.SetCaption("关  闭");
  close.SetBounds(273, 226, 75, 25);
  close.SetCancel(true);
  close.SetModalResult(kMrCancel);
}

// Replaces whatever the memo held; a count of 3 writes "1,2,3". Nothing is taken over until
// Confirm.
void TFrmZWX_ZDY_CS::Generate() {
  std::string text;
  for (int i = 1; i <= count_->Value(); ++i) {
    if (i > 1) text += ",";
    text += std::to_string(i);
  }
  memo_->SetText(text);
}

bool TFrmZWX_ZDY_CS::Confirm() {
  std::string text = memo_->Text();
  std::replace(text.begin(), text.end(), '\n', ',');
  std::replace(text.begin(), text.end(), '\r', ',');
  std::vector<int32_t> days = TConfigItem_ZWX_ZDY_DLYSS::ParseDays(text);
  if (days.empty()) {
    ErrorBox("请设置正确的子午线参数!");
    return false;
  }
  // Set before the modal result, since EditDays reads Result() once ShowModal has returned OK.
  result_ = std::move(days);
  SetModalResult(kMrOk);
  return true;
}

// ---- 子午线自定义队列云搜索 ----------------------------------------------------------------------------

TFrmZWX_ZDY_DLYSS::TFrmZWX_ZDY_DLYSS(TScreen* screen) : TForm(screen) {
  SetName("FrmZWX_ZDY_DLYSS");
  SetCaption("子午线自定义队列云搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(720, 470);
  TLabel& note = Add<TLabel>();
  note.SetName("lblNote");
  note.SetCaption(
      "注意：\n指标名称必须以\"Z + 天数\"命名，如“Z1”，天数必须大于0，即指标名称不能为“Z0”。");
  note.SetWordWrap(true);
  note.SetBounds(8, 6, 704, 30);
  editor_ = &Add<TFrmZWX_DLYSS_CS>(TFrmZWX_DLYSS_CS::TCustomRows{});
  editor_->SetBounds(8, 40, 350, 420);
  period_ = &Add<TFrmPeriod>();
  period_->SetName("rgJSZQ");
  period_->SetBounds(366, 40, 346, 90);
  TGroupBox& range = Add<TGroupBox>();
  range.SetName("grpDates");
  range.SetCaption("日期范围");
  range.SetBounds(366, 134, 346, 76);
  auto picker = [&range](const char* label_name, const char* label, const char* name, int y) {
    TLabel& l = range.Add<TLabel>();
    l.SetName(label_name);
    l.SetCaption(label);
    l.SetBounds(10, y + 3, 70, 14);
    TDateTimePicker& p = range.Add<TDateTimePicker>();
    p.SetName(name);
    p.SetBounds(84, y, 120, 21);
    return &p;
  };
  begin_ = picker("lblBegin", "开始日期：", "dtpBegin", 20);
  end_ = picker("lblEnd", "结束日期：", "dtpEnd", 46);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(366, 214, 346, 185);
  struct ButtonRow {
    const char* name;
    const char* caption;
    int x, y;
  };
  // Four buttons a row under the right column (x 366 to 712).
  constexpr int kButtonWidth = 84, kButtonStep = kButtonWidth + 3;
  auto button = [this](const ButtonRow& b) -> TButton& {
    TButton& btn = Add<TButton>();
    btn.SetName(b.name);
    btn.SetCaption(b.caption);
    btn.SetBounds(b.x, b.y, kButtonWidth, 25);
    return btn;
  };
  button({"btnDefault", "全部恢复缺省", 366, 406}).SetOnClick([this](TControl&) {
    editor_->ResetDefaults();
  });
  button({"btnParams", "重置参数范围", 366 + kButtonStep, 406}).SetOnClick([this](TControl&) { EditDays(); });
  button({"btnUp", "方向全部向上", 366 + 2 * kButtonStep, 406}).SetOnClick([this](TControl&) {
    editor_->SetAllDirections(1);
  });
  button({"btnDown", "方向全部向下", 366 + 3 * kButtonStep, 406}).SetOnClick([this](TControl&) {
    editor_->SetAllDirections(3);
  });
  TButton& close = button({"btnClose", "关  闭", 366 + 2 * kButtonStep, 438});
  close.SetCancel(true);
  close.SetModalResult(kMrCancel);
  TButton& search = button({"btnSearch", "搜  索", 366 + 3 * kButtonStep, 438});
  search.SetDefault(true);
  search.SetOnClick([this](TControl&) { (void)SearchClicked(); });
  // Drops the time of day: 45293.75 becomes 45293. Both pickers start on today, a range of one
  // day.
  const TDateTime today = static_cast<double>(static_cast<int64_t>(Now()));
  begin_->SetDateTime(today);
  end_->SetDateTime(today);
  plate_->Init();
  editor_->BuildRows(ConfiguredDays());
}

void TFrmZWX_ZDY_DLYSS::DoShow() {
  editor_->ShowFirstDay();
  TForm::DoShow();
}

// Building the rows blanks the conditions of each day, because they are matched to rows by
// position. The open tab is kept, and ShowDay then loads its blank record into the new controls.
void TFrmZWX_ZDY_DLYSS::ApplyDays(const std::vector<int32_t>& days) {
  GetSysConfig().GetZWX_ZDY_DLYSS().SetDays(days);
  editor_->BuildRows(days);
  editor_->ShowDay(editor_->CurrentDay());
}

void TFrmZWX_ZDY_DLYSS::EditDays() {
  TFrmZWX_ZDY_CS dialog(ConfiguredDays(), Screen());
  if (dialog.ShowModal() == kMrOk) ApplyDays(dialog.Result());
}

bool TFrmZWX_ZDY_DLYSS::SearchClicked() {
  std::vector<std::string> names;
  // Read from the edits, so a row the user renamed to "Z8" is searched with 8 days.
  for (int r = 0; r < editor_->RowCount(); ++r) names.push_back(editor_->NameEdit(r)->Text());
  std::vector<int32_t> counts;
  const std::string error = CheckCustomLineNames(names, counts);
  if (!error.empty()) {
    ErrorBox(error);
    return false;
  }
  // RunSearch takes its counts from the settings, so they must be saved first. They stay saved
  // even if the next check fails.
  GetSysConfig().GetZWX_ZDY_DLYSS().SetDays(counts);
  // Moves the open tab from the controls into the day records, which the check below and RunSearch
  // look at.
  editor_->StoreDay();
  const TQueueDays& days = editor_->Days();
  if (std::none_of(days.begin(), days.end(), [](const RDataRecord_ZWX_DLYSS_ZDY& d) { return d.on; })) {
    ErrorBox("请设置搜索选项!");
    return false;
  }
  RunSearch();
  ShowResults();
  SetModalResult(kMrOk);
  return true;
}

void TFrmZWX_ZDY_DLYSS::RunSearch() {
  results_.Clear();
  TStockSeek_ZWX_ZDY_DLYSS seek;
  seek.Days() = editor_->Days();
  seek.Counts() = GetSysConfig().GetZWX_ZDY_DLYSS().GetDays();
  seek.SetPeriod(period_->GetPeriod());
  seek.SetCustomDays(period_->GetDays());
  seek.SetRange(conv::DateToYmd(begin_->DateTime()), conv::DateToYmd(end_->DateTime()));
  // The engine keeps a bare pointer; results_ belongs to the dialog and outlives the local engine.
  seek.SetResults(&results_);
  plate_->ConfigureSeek(seek);
  // The stock manager's busy mark keeps two searches from running together. On refusal the mark
  // belongs to the other search, so it is left alone.
  if (!GetStockManager().SetBusy(true)) {
    WriteLog("子午线自定义队列云搜索: 另一个搜索正在进行");
    return;
  }
  std::vector<TStock*> scratch;
  // A standard exception ends the search with a log entry, keeps the hits found so far and lets
  // the busy mark be released below.
  try {
    (void)seek.Execute(&scratch);
  } catch (const std::exception& e) {
    WriteLog(std::string("TFrmZWX_ZDY_DLYSS.RunSearch 出现错误：") + e.what());
  }
  (void)GetStockManager().SetBusy(false);
}

std::vector<TZwxResult> TFrmZWX_ZDY_DLYSS::ResultRows() const {
  std::vector<TZwxResult> out;
  for (int i = 0; i < results_.Count(); ++i) out.push_back(DecodeZwxResult(*results_.Items(i)));
  return out;
}

void TFrmZWX_ZDY_DLYSS::ShowResults() {
  std::vector<RDataRecords_ZWX_SSJG> rows;
  for (int i = 0; i < results_.Count(); ++i) rows.push_back(*results_.Items(i));
  if (const TZwxResultsShower& show = ZwxResultsShower()) {
    show(rows);
  } else {
    WriteLog("子午线自定义队列云搜索: 没有结果窗口");
  }
}

namespace {

// The dialog runs its search and shows its results itself; the main
// window's list stays as it was.
class ZdyDialogFrm final : public TResultSearchFrm {
 public:
  // The dialog and its list end with this call; the shower has already been given its own copy of
  // the records inside SearchClicked.
  bool ShowModal(int /*tag*/) override {
    TFrmZWX_ZDY_DLYSS frm(TScreen::Current());
    (void)frm.ShowModal();
    return false;
  }
  void FillResult(TSearchResultList& /*list*/) override {}
};

}  // namespace

void InstallZwxCustomQueueSearch() {
  RegisterResultSearchMaker("TFrmZWX_ZDY_DLYSS", [] { return std::make_unique<ZdyDialogFrm>(); });
}

}  // namespace qa::search
