/*
 * Builds and drives a form that lists recommendation records for one date, cut down by stock range
 * and resonance level. The constructor makes the fixed controls; Create must follow, because it
 * makes the view and the hint and then sets options_ready_. User choices end in Query or Refill:
 * both show the records already at hand, and Query also asks for data through RequestData. The
 * reply comes back as kMsgResultDataChanged, which refills a visible form. Two flags keep code
 * that sets controls apart from user clicks: options_ready_ holds back refills and queries, quiet_
 * mutes the date and auto-show click handlers.
 */
#include "results/FrmJG_A.h"

#include <cmath>
#include <map>
#include <utility>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "chart/IndicatorParams.h"
#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Menus.h"
#include "quote/DywqRecords.h"
#include "quote/ListHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RecordHelpers.h"
#include "quote/RequestCommands.h"
#include "results/FrmDJGZ_ZFPM.h"
#include "results/FrmJG.h"
#include "results/PlainResultParts.h"
#include "results/ResultMainSide.h"

namespace qa::results {
namespace {

TButton& JgaAddButton(TWinControl& parent, const char* name, const char* caption, int x, int y, int w) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetBounds(x, y, w, 25);
  return b;
}

// The export menu: caption -> (period, days).
struct JgaExportItem {
  const char* caption;
  uint8_t period;
  // Goes to GetListCodes together with the period; it is 2 for the kPzygPeriodDays entry and 0
  // where the period alone says enough.
  int32_t days;
};
constexpr JgaExportItem kJgaExportItems[] = {
    {"60分钟", kPzygPeriodMin60, 0}, {"日", kPzygPeriodDay, 0}, {"2日", kPzygPeriodDays, 2},
    {"周", kPzygPeriodWeek, 0},      {"月", kPzygPeriodMonth, 0},
};

constexpr int kJgaLabel2Height = 16;
constexpr int kJgaPanel3Height = 82;
// The disclaimer's blank first line and its two wrapped lines of 13 px:
// 39, two more than the frame's 37.
constexpr int kJgaDisclaimerHeight = 3 * 13;
constexpr int kJgaPanel4Height = 20;

}  // namespace

// ---- TPanelEx ---------------------------------------------------------------------------------

TPanelEx::TPanelEx() {
  // Without auto-size the label keeps the bounds it is given, so the centring has an area to work
  // in.
  SetAutoSize(false);
  SetAlignment(TAlignment::kCenter);
  SetLayout(TTextLayout::kCenter);
  SetShowAccelChar(false);
}

// Keeps the own flag and the label's transparency in step; change them through here, not one by
// one.
void TPanelEx::SetSeeThrough(bool on) {
  see_through_ = on;
  SetTransparent(on);
  Invalidate();
}

// ---- TFrmJG_A ---------------------------------------------------------------------------------

TFrmJG_A::TFrmJG_A(TScreen* screen) : TForm(screen) {
  SetName("FrmJG_A");
  SetCaption("荐股");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(723, 439);
  // 500 x 450 with the frame; headless forms have none.
  SetMinSize(500, 420);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);

  // The bottom rows, the lowest first.
  panel4_ = &AddPlainResultPanel(*this, "Panel4", TAlign::kBottom, kJgaPanel4Height);
  TLabel& label1 = panel4_->Add<TLabel>();
  label1.SetName("Label1");
  label1.SetCaption("说明：通过键盘上的上、下翻页或箭头按键滚动股票列表。");
  label1.SetBounds(6, 4, 400, 14);
  chk_auto_show_ = &panel4_->Add<TCheckBox>();
  chk_auto_show_->SetName("chkAutoShow");
  chk_auto_show_->SetCaption("自动弹出");
  chk_auto_show_->SetBounds(panel4_->Width() - 84, 2, 80, 16);
  chk_auto_show_->SetAnchors(kAkTop | kAkRight);
  // Ticked before the handler is attached, so this first value cannot reach SetAutoShow.
  chk_auto_show_->SetChecked(true);
  chk_auto_show_->SetOnClick([this](TControl&) { chkAutoShowClick(); });

  frm_jsxx_ = &AddResultDisclaimer(*this, kJgaDisclaimerHeight);

  panel3_ = &AddPlainResultPanel(*this, "Panel3", TAlign::kBottom, kJgaPanel3Height);
  pages_ = &panel3_->Add<TPageControl>();
  pages_->SetName("PageControl1");
  pages_->SetBounds(0, 0, 376, kJgaPanel3Height);
  pages_->SetAlign(TAlign::kLeft);
  TTabSheet& ts_lsgz = pages_->AddPage("历史跟踪");
  ts_lsgz.SetName("tsLSGZ");
  rb_date_ = &ts_lsgz.Add<TRadioButton>();
  rb_date_->SetName("rbDate");
  rb_date_->SetCaption("自定义");
  rb_date_->SetBounds(8, 8, 64, 18);
  rb_new_ = &ts_lsgz.Add<TRadioButton>();
  rb_new_->SetName("rbNew");
  rb_new_->SetCaption("最近");
  rb_new_->SetBounds(8, 30, 64, 18);
  // Must come before the handlers are attached: rbDateClick leads to UpdateDateControls, which
  // uses the picker, the query button and the check box made further down.
  rb_date_->SetChecked(true);
  rb_date_->SetOnClick([this](TControl&) { rbDateClick(); });
  rb_new_->SetOnClick([this](TControl&) { rbDateClick(); });
  dtp_date_ = &ts_lsgz.Add<TDateTimePicker>();
  dtp_date_->SetName("dtpDate");
  dtp_date_->SetBounds(76, 6, 110, 22);
  // The floor drops the time of day, leaving a whole date.
  dtp_date_->SetDateTime(std::floor(Now()));
  dtp_date_->SetOnChange([this](TControl&) { dtpDateChange(); });
  btn_history_ = &JgaAddButton(ts_lsgz, "btnHistory", "查询", 192, 5, 56);
  btn_history_->SetOnClick([this](TControl&) { btnHistoryClick(); });
  chk_auto_query_ = &ts_lsgz.Add<TCheckBox>();
  chk_auto_query_->SetName("chkAutoQuery");
  chk_auto_query_->SetCaption("选择日期后自动查询");
  chk_auto_query_->SetBounds(76, 32, 150, 18);
  chk_auto_query_->SetChecked(true);

  ts_gpfw_ = &pages_->AddPage("股票范围");
  ts_gpfw_->SetName("tsGPFW");
  rg_gpfw_ = &ts_gpfw_->Add<TRadioGroup>();
  rg_gpfw_->SetName("rgGPFW");
  rg_gpfw_->SetCaption("");
  rg_gpfw_->SetBounds(4, 2, 360, 46);
  rg_gpfw_->SetColumns(5);
  rg_gpfw_->SetItems(std::vector<std::string>(std::begin(kGpfwCaptions), std::end(kGpfwCaptions)));
  // Index 0 means no range filter in GetFilteredRecords. Create moves the choice to 1.
  rg_gpfw_->SetItemIndex(0);
  rg_gpfw_->SetOnClick([this](TControl&) { rgGPFWClick(); });

  ts_djgz_ = &pages_->AddPage("多级共振");
  ts_djgz_->SetName("tsDJGZ");
  rg_djgz_ = &ts_djgz_->Add<TRadioGroup>();
  rg_djgz_->SetName("rgDJGZ");
  rg_djgz_->SetCaption("");
  rg_djgz_->SetBounds(4, 2, 360, 46);
  rg_djgz_->SetColumns(5);
  rg_djgz_->SetItems(std::vector<std::string>(std::begin(kDjgzCaptions), std::end(kDjgzCaptions)));
  // Index i asks for level i + 1, so index 0 is level 1, which filters nothing.
  rg_djgz_->SetItemIndex(0);
  rg_djgz_->SetOnClick([this](TControl&) { rgDJGZClick(); });

  btn_hfmr_ = &JgaAddButton(*panel3_, "btnHFMR", "恢复默认选项", 386, 12, 100);
  btn_hfmr_->SetOnClick([this](TControl&) { btnHFMRClick(); });
  btn_djgz_zfpm_ = &JgaAddButton(*panel3_, "btnDJGZ_ZFPM", "多级共振涨幅排名", 494, 12, 130);
  btn_djgz_zfpm_->SetOnClick([this](TControl&) { btnDJGZ_ZFPMClick(); });
  btn_export_ = &JgaAddButton(*panel3_, "btnExportList", "在列表中显示", 386, 46, 100);
  // The plain button does the same as the "日" entry of the menu beside it.
  btn_export_->SetOnClick([this](TControl&) { ExportList(kPzygPeriodDay, 0); });
  btn_export_d_ = &JgaAddButton(*panel3_, "btnExportListD", "▼", 486, 46, 20);
  btn_export_d_->SetOnClick([this](TControl&) { btnExportListDClick(); });
  bt_close_ = &JgaAddButton(*panel3_, "btClose", "关  闭", 544, 46, 80);
  bt_close_->SetOnClick([this](TControl&) { btCloseClick(); });

  label2_ = &Add<TLabel>();
  label2_->SetName("Label2");
  label2_->SetAutoSize(false);
  label2_->SetWordWrap(true);
  label2_->SetCaption("");
  label2_->SetBounds(0, 0, Width(), kJgaLabel2Height);
  label2_->SetAlign(TAlign::kBottom);

  popup_ = std::make_unique<TPopupMenu>();
  for (const JgaExportItem& item : kJgaExportItems) {
    const uint8_t period = item.period;
    const int32_t days = item.days;
    // The handler holds its own copies of period and days, as it runs long after the loop has
    // ended.
    popup_->Items().Add(item.caption, [this, period, days](TMenuItem&) { ExportList(period, days); });
  }
}

// The order matters: on_destroyed_ runs while the form is still whole, then the pause is cancelled
// so its callback cannot touch a button that is gone. The view goes next, while resonance_ and the
// level group, which its highlight test reads, still exist.
TFrmJG_A::~TFrmJG_A() {
  if (on_destroyed_) on_destroyed_();
  pause_.Cancel();
  view_.reset();
}

// Works once; later calls return at the top. With options_ready_ off, the range and date set below
// change captions and controls without a query, until ResetDate at the end turns it on. The list
// itself is filled by DoShow.
void TFrmJG_A::Create() {
  if (created_) return;
  created_ = true;
  options_ready_ = false;
  // The view fills the client area above the bottom rows.
  view_ = CreateResultView();
  view_->SetOnSelectStock([](TBaseView&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
  view_->SetHighlightTest([this](int32_t date, int32_t code) { return IsResonant(date, code); });
  view_->SetVisible(true);
  // The hint: see-through text over the lists.
  hint_ = &Add<TPanelEx>();
  hint_->SetName("pnlHint");
  hint_->SetCaption(kHintNoData);
  hint_->SetColor(GlobalIndicatorParams().GridBackColor);
  Font hf;
  hf.name = "楷体";
  hf.SetSize(26);
  hf.color = kColorSilver;
  hint_->SetParentFont(false);
  hint_->SetFont(hf);
  hint_->SetBounds(0, 0, 140, 50);
  hint_->SetSeeThrough(true);
  hint_->SetVisible(false);
  PlaceHint();
  pages_->SetActivePageIndex(0);
  rg_gpfw_->SetItemIndex(1);
  // Called directly so that the tab caption follows the index just set.
  rgGPFWClick();
  SetPickerDate(LatestDataDate(GetNewestDate()));
  ResetDate();
}

// These defaults stand for a form without data: auto-show off and not stored, a newest date of 0,
// no records.
bool TFrmJG_A::GetAutoShow() { return false; }
void TFrmJG_A::SetAutoShow(bool) {}
int32_t TFrmJG_A::GetNewestDate() { return 0; }
void TFrmJG_A::GetRecords(int32_t, std::vector<RDataRecords_PZYG>& records) { records.clear(); }

std::unique_ptr<TStockView_PZYG> TFrmJG_A::CreateResultView() {
  return CreateView<TStockView_PZYG>(this, std::make_unique<TGridStyle_PZYG_B>());
}

int32_t TFrmJG_A::PickerDate() const { return conv::DateToYmd(dtp_date_->DateTime()); }

// A number that is no valid date falls back to today, so the picker holds a real date afterwards.
void TFrmJG_A::SetPickerDate(int32_t ymd) {
  const std::optional<TDateTime> d = conv::YmdToDate(ymd);
  dtp_date_->SetDateTime(d ? *d : std::floor(Now()));
}

// The date the list is made for. Under "自定义" it is the picker's date; under "最近" it is the newer
// bound of GetDateRangeBounds, and the older one is dropped.
int32_t TFrmJG_A::EffectiveDate() {
  if (rb_date_->Checked()) return PickerDate();
  int32_t newest = 0, oldest = 0;
  GetDateRangeBounds(1, GetNewestDate(), PickerDate(), newest, oldest);
  return newest;
}

// Range 0 and min_level 1 each switch their filter off. The range goes first, so the level filter
// sees just the records left by it and counts within the chosen stocks. An empty result at either
// stage returns at once.
std::vector<RDataRecords_PZYG> TFrmJG_A::GetFilteredRecords(int32_t date, int range, int min_level) {
  std::vector<RDataRecords_PZYG> records;
  GetRecords(date, records);
  if (records.empty()) return records;
  if (range != 0) {
    records = FilterPzygByRange(static_cast<uint8_t>(range), records);
    if (records.empty()) return records;
  }
  if (min_level != 1) records = KeepCodesInAtLeast(records, min_level);
  return records;
}

void TFrmJG_A::Fill() {
  const int32_t date = EffectiveDate();
  const std::vector<RDataRecords_PZYG> records =
      GetFilteredRecords(date, rg_gpfw_->ItemIndex(), rg_djgz_->ItemIndex() + 1);
  // Built before the view gets the records, so that the highlight test answers for the new date
  // and list as soon as the view asks.
  resonance_.Build(date, records);
  view_->SetRecords(date, records);
  view_->Refresh();
}

// Does nothing while the form is hidden or before Create has made the view. A failure in Fill is
// logged and ends here, so callers such as Query and DataArrived carry on with their remaining
// steps.
void TFrmJG_A::Refill() {
  if (!Visible() || !view_) return;
  try {
    Fill();
  } catch (const std::exception& e) {
    WriteLog(std::string("TFrmJG_A.Fill出现错误：") + e.what());
  }
}

// Highlights only at level index 0. With a higher level chosen the list has already been cut down
// by level, and a mark would no longer tell stocks apart.
bool TFrmJG_A::IsResonant(int32_t date, int32_t code) const {
  return rg_djgz_->ItemIndex() == 0 && resonance_.Contains(date, code);
}

// Shows what is at hand first, then asks for more. The loading hint appears only if the date has
// no records yet, since ShowHint checks that itself.
void TFrmJG_A::Query() {
  Refill();
  if (RequestData()) {
    ShowHint(kHintLoading);
  } else {
    HideHint();
  }
}

// Dropped while hidden, because DoShow refills anyway. The second hint call puts up the no-data
// text only if the date is still empty after the new data.
void TFrmJG_A::DataArrived() {
  if (!Visible()) return;
  HideHint();
  Refill();
  ShowHint(kHintNoData);
  if (rb_new_->Checked()) PickNewestDate();
}

// Looks at the records before range and level are applied, so a list emptied by the filters alone
// does not bring up the hint.
bool TFrmJG_A::HasData() {
  std::vector<RDataRecords_PZYG> records;
  GetRecords(EffectiveDate(), records);
  return !records.empty();
}

// The text is a request, not an order: if the date has records, the hint is hidden instead. It is
// brought to the front because it lies over the view.
void TFrmJG_A::ShowHint(const std::string& text) {
  if (hint_ == nullptr) return;
  const bool show = !HasData();
  hint_->SetVisible(show);
  if (!show) return;
  hint_->SetCaption(text);
  hint_->Invalidate();
  hint_->BringToFront();
}

void TFrmJG_A::HideHint() {
  if (hint_ != nullptr) hint_->SetVisible(false);
}

// Null until Create, while size changes can call this earlier through BoundsChanged.
void TFrmJG_A::PlaceHint() {
  if (hint_ == nullptr) return;
  // Halves rounded toward zero, as integer division does.
  const int left = (ClientWidth() - hint_->Width()) / 2;
  // Centres the hint in the space the bottom rows leave free. With a client height of 439: 439 -
  // 82 - 39 - 16 - 20 - 50 = 232, so top is 116; a width of 723 gives left (723 - 140) / 2 = 291.
  const int top = (ClientHeight() - panel3_->Height() - frm_jsxx_->Height() - label2_->Height() -
                   panel4_->Height() - hint_->Height()) /
                  2;
  hint_->SetBounds(left, top, hint_->Width(), hint_->Height());
}

// Leaves the picker alone when the newest date is unknown or invalid; SetPickerDate by itself
// would jump to today.
void TFrmJG_A::PickNewestDate() {
  const int32_t newest = GetNewestDate();
  if (newest > 0 && conv::YmdToDate(newest)) SetPickerDate(newest);
}

void TFrmJG_A::UpdateDateControls() {
  const bool custom = rb_date_->Checked();
  dtp_date_->SetEnabled(custom);
  btn_history_->SetEnabled(custom);
  chk_auto_query_->SetEnabled(custom);
}

// Switches to "最近" without a query: quiet_ makes rbDateClick return at once, so the controls are
// updated here by hand. Turning on options_ready_ is what lets the handlers fill and query from
// now on.
void TFrmJG_A::ResetDate() {
  quiet_ = true;
  rb_new_->SetChecked(true);
  quiet_ = false;
  UpdateDateControls();
  options_ready_ = true;
}

// Decides whether data must be requested and returns true only after calling send. Dates are
// yyyymmdd numbers, so they compare in time order. With q = 20240105, a picked 20240105 depends on
// cache_current, 20240104 on cache_has, and 20240106 is not requested. While q is still 0, a
// picked date counts as later and is not requested, but "最近" can go out with today's date.
bool TFrmJG_A::RequestByRule(bool cache_current, const std::function<bool(int32_t)>& cache_has,
                             const std::function<void(uint8_t newest, int32_t date)>& send) {
  const int32_t q = GetRealTimeData().Date();
  const bool newest = rb_new_->Checked();
  int32_t date = q > 0 ? q : TodayYmd();
  if (newest) {
    if (cache_current) return false;
  } else {
    const int32_t d = PickerDate();
    if (d == q) {
      if (cache_current) return false;
    } else if (d < q) {
      if (cache_has(d)) return false;
    } else {
      return false;
    }
    date = d;
  }
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  send(newest ? 1 : 0, date);
  return true;
}

// ---- handlers -------------------------------------------------------------------------------

void TFrmJG_A::rbDateClick() {
  if (quiet_) return;
  UpdateDateControls();
  if (rb_new_->Checked()) PickNewestDate();
  // Before the options are ready just the controls follow the choice.
  if (options_ready_) {
    Query();
    pause_.Start(100, nullptr);
  }
}

void TFrmJG_A::dtpDateChange() {
  const int32_t date = PickerDate();
  // Repeated change events for one date query once. The date is remembered only when a query
  // follows, so one picked with the auto-query box off does not block a later query for it.
  if (date == last_picker_date_ || !options_ready_ || !chk_auto_query_->Checked()) return;
  last_picker_date_ = date;
  Query();
  pause_.Start(100, nullptr);
}

void TFrmJG_A::btnHistoryClick() {
  // Disabled until the 200 ms pause ends, which spaces out repeated clicks. The catch is needed so
  // that the pause starts, and the button comes back, even when Query throws; Refill handles its
  // own failures, but the request and the hint check do not.
  btn_history_->SetEnabled(false);
  try {
    Query();
  } catch (const std::exception& e) {
    WriteLog(std::string("TFrmJG_A.btnHistoryClick出现错误：") + e.what());
  }
  pause_.Start(200, [this] { btn_history_->SetEnabled(true); });
}

void TFrmJG_A::rgGPFWClick() {
  // The tab caption names the active filter, so it can be read from another page. Index 0, no
  // choice or an index past the five captions gives the plain caption.
  const int i = rg_gpfw_->ItemIndex();
  ts_gpfw_->SetCaption(i > 0 && i < 5 ? std::string("股票范围(") + kGpfwCaptions[i] + ")" : std::string("股票范围"));
  if (options_ready_) Refill();
}

void TFrmJG_A::rgDJGZClick() {
  const int i = rg_djgz_->ItemIndex();
  ts_djgz_->SetCaption(i > 0 && i < 5 ? std::string("多级共振(") + kDjgzCaptions[i] + ")" : std::string("多级共振"));
  if (options_ready_) Refill();
}

void TFrmJG_A::btnHFMRClick() {
  // Held off so that the changes below do not each refill the list; a single Refill follows at the
  // end. The picker keeps its date, and no data is requested.
  options_ready_ = false;
  chk_auto_query_->SetChecked(true);
  rb_date_->SetChecked(true);
  UpdateDateControls();
  rg_gpfw_->SetItemIndex(1);
  rg_djgz_->SetItemIndex(0);
  rgGPFWClick();
  rgDJGZClick();
  options_ready_ = true;
  Refill();
}

void TFrmJG_A::chkAutoShowClick() {
  // quiet_ is set while DoShow loads the stored value, which must not be written back as a user's
  // choice.
  if (!quiet_) SetAutoShow(chk_auto_show_->Checked());
}

void TFrmJG_A::btCloseClick() { Close(); }

void TFrmJG_A::btnExportListDClick() {
  const TPoint p = btn_export_d_->ClientToScreen(TPoint{0, btn_export_d_->Height() + 1});
  popup_->Popup(p.x, p.y, Screen());
}

// The codes are taken from the view, so they follow the filters in force. They are handed to the
// main side before the form closes.
void TFrmJG_A::ExportList(uint8_t period, int32_t days) {
  std::vector<std::string> codes;
  view_->GetListCodes(period, days, codes);
  ResultMainSide().ShowCodeList(codes);
  Close();
}

// Matches by the caption in kJgaExportItems; an unknown caption changes nothing.
void TFrmJG_A::HideExportItem(const std::string& caption) {
  if (TMenuItem* item = popup_->Items().Find(caption)) item->SetVisible(false);
}

void TFrmJG_A::btnDJGZ_ZFPMClick() {
  auto form = std::make_unique<TFrmDJGZ_ZFPM>(Screen());
  // The level is fixed at 2 whatever the level page says, while the date and the range are the
  // form's own.
  form->SetPickRecords(GetFilteredRecords(EffectiveDate(), rg_gpfw_->ItemIndex(), 2));
  (void)form->ShowModal();
}

// Handles the data notice itself and passes everything else to TForm.
int64_t TFrmJG_A::WndProc(Message& m) {
  if (m.msg == kMsgResultDataChanged) {
    DataArrived();
    return 0;
  }
  return TForm::WndProc(m);
}

void TFrmJG_A::DoShow() {
  pages_->SetActivePageIndex(0);
  quiet_ = true;
  chk_auto_show_->SetChecked(GetAutoShow());
  quiet_ = false;
  // Colour and style are read again at each showing, as the indicator settings may have changed
  // since Create.
  if (hint_ != nullptr) hint_->SetColor(GlobalIndicatorParams().GridBackColor);
  if (view_) view_->ApplyStyle();
  HideHint();
  TForm::DoShow();
  // Picks up records that arrived while the form was hidden. It shows what is at hand and sends no
  // request.
  Refill();
}

void TFrmJG_A::BoundsChanged(const TRect& old_bounds) {
  TForm::BoundsChanged(old_bounds);
  // After the base call, so that the hint is placed by the new client size.
  PlaceHint();
}

}  // namespace qa::results
