/*
 * Shows the values of one K-line bar in a small floating window that follows the chart cursor. A
 * chart view reaches it through the registered provider, which makes the single form on first use
 * and passes the bar and date to ShowBarDetail. That call fills the labels, then hides the form
 * when there was nothing to fill, or places and shows it when it was hidden. Keys that reach the
 * form are handed back to the owner's form, so the chart stays in control. The position goes to
 * the settings on closing and on destruction, but only once the form has been placed.
 */
#include "views/BarDetailFrm.h"

#include <cstdio>
#include <memory>

#include "core/FyStats.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "views/GraphText.h"

namespace qa {

namespace {

// Indexed by HqmxRow in the constructor: the order and the number of captions (13) must match the
// enum, or labels and values no longer belong together.
constexpr const char* kRowCaptions[] = {"时间",   "开盘价", "最高价", "最低价", "收盘价", "成交量", "成交额",
                                        "涨幅",   "振幅",   "换手率", "流通股", "圆图数", "方图数"};
constexpr int kRowHeight = 20;
constexpr int kCaptionWidth = 56;
constexpr int kValueWidth = 130;

std::string Pair(const std::string& a, const std::string& b) { return a + "(" + b + ")"; }

// Holds the one form of the process. FrmHQMX fills it, FreeFrmHQMX empties it, and a later FrmHQMX
// call makes a new form.
std::unique_ptr<TFrmHQMX>& Instance() {
  static std::unique_ptr<TFrmHQMX> form;
  return form;
}

class BarDetailProvider final : public IBarDetailWindow {
 public:
  void ShowBarDetail(TWinControl* owner, TBaseImageView* view, const RDataRecord_STK_DAY* bar,
                     int32_t date) override {
    FrmHQMX().ShowBarDetail(owner, view, bar, date);
  }
  void HideBarDetail() override {
    // Asks for the form only if it exists, so hiding does not create a window just to hide it.
    if (TFrmHQMX* f = FrmHQMXIfMade()) f->Hide();
  }
};

}  // namespace

std::string BarTimeText(const RDataRecord_STK_DAY* bar, int32_t date) {
  char buf[32];
  // A bar with date 20240105, time 93500 and key date 20240108, asked for 20240108, gives
  // "20240105/0935": the division by 100 drops the last two digits of the time. Without a bar, or
  // with any condition unmet, the text is "20240108".
  if (bar != nullptr && bar->date > 0 && bar->time > 0 && bar->date != bar->key_date && bar->key_date == date) {
    std::snprintf(buf, sizeof buf, "%.8d/%.4d", static_cast<int>(bar->date), static_cast<int>(bar->time / 100));
  } else {
    std::snprintf(buf, sizeof buf, "%.8d", static_cast<int>(date));
  }
  return buf;
}

TPoint PlaceBarDetail(int saved_left, int saved_top, int width, int height, const TRect& work_area,
                      const TRect& owner) {
  // For a 198 x 268 window in a 1024 x 768 work area, a saved left of 900 is kept (900 + 99 =
  // 999), while 950 is refused (1049). With an owner covering that same area the window then goes
  // to 30, 400.
  if (saved_left >= 0 && saved_top >= 0 && saved_left + width / 2 <= work_area.right &&
      saved_top + height / 2 <= work_area.bottom) {
    return {saved_left, saved_top};
  }
  return {owner.left + 30, owner.top + owner.Height() - height - 100};
}

TFrmHQMX::TFrmHQMX(TScreen* screen) : TForm(screen) {
  SetCaption("行情明细");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetColor(kColorBlack);
  const int rows = static_cast<int>(HqmxRow::kCount);
  // 13 rows give a client area of 56 + 130 + 12 = 198 by 13 * 20 + 8 = 268.
  SetClientSize(kCaptionWidth + kValueWidth + 12, rows * kRowHeight + 8);
  for (int i = 0; i < rows; ++i) {
    auto caption = std::make_unique<TLabel>();
    caption->SetCaption(kRowCaptions[i]);
    caption->SetBounds(4, 4 + i * kRowHeight, kCaptionWidth, kRowHeight - 2);
    Font f = caption->GetFont();
    f.color = kColorSilver;
    caption->SetFont(f);
    InsertControl(std::move(caption));
    auto value = std::make_unique<TLabel>();
    value->SetAutoSize(false);
    value->SetBounds(kCaptionWidth + 8, 4 + i * kRowHeight, kValueWidth, kRowHeight - 2);
    value->SetAlignment(TAlignment::kRightJustify);
    Font vf = value->GetFont();
    vf.color = kColorWhite;
    value->SetFont(vf);
    // The form owns the label; values_ keeps a plain pointer, valid as long as the label stays
    // inserted.
    values_[static_cast<size_t>(i)] = static_cast<TLabel*>(InsertControl(std::move(value)));
  }
  SetOnClose([this](TCustomForm&, TCloseAction&) { Closed(); });
  // The window takes no keys of its own: a key that reaches it (a desktop
  // gave it the focus when it appeared) goes back to the chart's form, which
  // becomes the active form again, so the cursor keys keep moving the chart.
  SetKeyPreview(true);
  SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) {
    if (TCustomForm* owner = HandFocusBack()) {
      (void)owner->Screen()->KeyDown(key, shift);
      // Cleared after the key was passed on, so this form does not act on it as well. When no form
      // can take the key, it stays unchanged and is handled here.
      key = 0;
    }
  });
  SetOnKeyUp([this](TControl&, uint16_t& key, TShiftState shift) {
    if (TCustomForm* owner = HandFocusBack()) {
      (void)owner->Screen()->KeyUp(key, shift);
      key = 0;
    }
  });
  SetOnKeyPress([this](TControl&, char32_t& key) {
    if (TCustomForm* owner = HandFocusBack()) {
      (void)owner->Screen()->KeyPress(key);
      key = 0;
    }
  });
}

TCustomForm* TFrmHQMX::HandFocusBack() {
  TCustomForm* owner = Owner();
  // An owner that is missing, hidden or without a screen cannot become active, so the caller keeps
  // the key.
  if (owner == nullptr || !owner->Visible() || owner->Screen() == nullptr) return nullptr;
  owner->Show();
  // A modal window keeps the focus: the key stays here then.
  return owner->Screen()->ActiveForm() == owner ? owner : nullptr;
}

// Covers a form that is freed while still open, when OnClose may not have run.
TFrmHQMX::~TFrmHQMX() { SavePosition(); }

void TFrmHQMX::SavePosition() {
  // Before the first placement, Left and Top are not a position chosen for the window; saving them
  // would overwrite the stored one.
  if (!placed_) return;
  TConfigItem_HQMX& hqmx = GetSysConfig().GetHQMX();
  hqmx.SetLeft(Left());
  hqmx.SetTop(Top());
}

void TFrmHQMX::Closed() {
  // The view hides its chart cursor itself; no key press is faked.
  if (view_ != nullptr) view_->HideChartCursor();
  view_ = nullptr;
  SavePosition();
}

// A date of 0 or less returns before any label is touched, so the old texts stay; ShowBarDetail
// hides the window in that case.
bool TFrmHQMX::Fill(const RDataRecord_STK_DAY* bar, int32_t date) {
  if (date <= 0) return false;
  auto set = [this](HqmxRow row, const std::string& text, TColor color) {
    TLabel& l = Value(row);
    l.SetCaption(text);
    Font f = l.GetFont();
    f.color = color;
    l.SetFont(f);
  };
  const TColor plain = kColorWhite;
  set(HqmxRow::kTime, BarTimeText(bar, date), plain);
  // The stock can be missing although the bar exists. The price format then comes from the code
  // text, the caption falls back to the general title, and turnover and float shares stay blank.
  TStock* stock = bar != nullptr ? GetStockManager().FindStockByIntCode(bar->code) : nullptr;
  if (bar != nullptr) {
    const RBaseSection& b = bar->base;
    const std::string code_text = FormatCode6(bar->code);
    const std::string fmt(stock != nullptr ? stock->PriceFormat() : PriceFormatOfCodeText(code_text));
    // Base of the changes and colours below. With 1000 as previous close, a high of 1050 and a low
    // of 990, the amplitude row formats 60 against 1000.
    const int32_t pc = b.prev_close;
    set(HqmxRow::kOpen, Pair(FormatScaledValue(fmt, b.open), FormatChangePercent(pc, b.open)),
        GetUpDownColor(b.open, pc));
    set(HqmxRow::kHigh, FormatScaledValue(fmt, b.high), GetUpDownColor(b.high, pc));
    set(HqmxRow::kLow, FormatScaledValue(fmt, b.low), GetUpDownColor(b.low, pc));
    set(HqmxRow::kClose, FormatScaledValue(fmt, b.close), GetUpDownColor(b.close, pc));
    set(HqmxRow::kVolume, FormatVolumeOfCode(bar->code, true, 0, static_cast<double>(b.volume)), plain);
    set(HqmxRow::kMoney, FormatAmountOfCode(bar->code, true, 0, static_cast<double>(b.amount)), plain);
    set(HqmxRow::kZhangFu, Pair(FormatScaledChange(fmt, pc, b.close), FormatChangePercent(pc, b.close)),
        GetUpDownColor(b.close, pc));
    set(HqmxRow::kZhenFu, Pair(FormatScaledValue(fmt, b.high - b.low), FormatPercentOf(pc, b.high - b.low)), plain);
  } else {
    // Blanks the rows that depend on the bar; otherwise the previous bar's prices would stand
    // beside the new date.
    for (HqmxRow r : {HqmxRow::kOpen, HqmxRow::kHigh, HqmxRow::kLow, HqmxRow::kClose, HqmxRow::kVolume,
                      HqmxRow::kMoney, HqmxRow::kZhangFu, HqmxRow::kZhenFu}) {
      set(r, "", plain);
    }
  }
  // Looked up by date alone, so a date without a bar can still fill the last two rows and keep the
  // window open.
  const TFyStatRecord* fy = DefaultFyStatistic().FindByKey(date);
  set(HqmxRow::kYTS, fy != nullptr ? std::to_string(fy->circle_total) : "", plain);
  set(HqmxRow::kFTS, fy != nullptr ? std::to_string(fy->square_total) : "", plain);

  if (stock != nullptr && !stock->Name().empty()) {
    SetCaption(stock->Name());
  } else {
    SetCaption("行情明细");
  }
  if (stock != nullptr && stock->FloatShares() > 0 && bar != nullptr) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%%", stock->TurnoverRate(static_cast<double>(bar->base.volume)));
    set(HqmxRow::kHSL, buf, plain);
    set(HqmxRow::kLTG, FormatAmountFine(0, stock->FloatShares()), plain);
  } else {
    set(HqmxRow::kHSL, "", plain);
    set(HqmxRow::kLTG, "", plain);
  }
  return bar != nullptr || fy != nullptr;
}

void TFrmHQMX::ShowBarDetail(TWinControl* owner, TBaseImageView* view, const RDataRecord_STK_DAY* bar,
                             int32_t date) {
  // Stored before Fill, so the view is known to Closed whichever way this call ends.
  view_ = view;
  if (!Fill(bar, date)) {
    Hide();
    return;
  }
  // An open window gets new texts but is not moved, so it stays where the user dragged it.
  if (Visible()) return;
  // The saved position is consulted for the first showing only; a window closed and opened again
  // keeps its own bounds.
  if (!placed_) {
    TConfigItem_HQMX& hqmx = GetSysConfig().GetHQMX();
    TScreen* screen = Screen();
    const TRect work = screen != nullptr ? screen->WorkArea() : TRect{0, 0, 1024, 768};
    TRect owner_rect{0, 0, work.Width(), work.Height()};
    if (owner != nullptr) {
      const TPoint o = owner->ClientToScreen({0, 0});
      owner_rect = {o.x, o.y, o.x + owner->Width(), o.y + owner->Height()};
    }
    const TPoint at = PlaceBarDetail(hqmx.GetLeft(), hqmx.GetTop(), Width(), Height(), work, owner_rect);
    SetBounds(at.x, at.y, Width(), Height());
    placed_ = true;
  }
  // Owned by the owner's form, it stays above it while the focus goes back
  // there.
  TCustomForm* owner_form = nullptr;
  // Climbs from the owner control through its parents to the first one that is a form; owner_form
  // stays null if there is none.
  for (TControl* c = owner; c != nullptr && owner_form == nullptr; c = c->Parent()) owner_form = c->AsForm();
  if (owner_form != nullptr && owner_form != this) SetOwner(owner_form);
  Show();
  // Showing this window may have taken the focus; showing the owner's form again brings it back to
  // the chart.
  if (owner_form != nullptr && owner_form != this && owner_form->Visible()) owner_form->Show();
}

TFrmHQMX& FrmHQMX() {
  std::unique_ptr<TFrmHQMX>& f = Instance();
  if (!f) f = std::make_unique<TFrmHQMX>();
  return *f;
}

TFrmHQMX* FrmHQMXIfMade() { return Instance().get(); }

// Destroying the form writes its position, so the settings must still be usable when this is
// called.
void FreeFrmHQMX() { Instance().reset(); }

void RegisterBarDetailWindow() {
  // Static, because the registered pointer has to stay valid after this function returns.
  static BarDetailProvider provider;
  SetBarDetailWindow(&provider);
}

}  // namespace qa
