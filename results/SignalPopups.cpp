/*
 * Builds and drives four small pop-up forms: two radar lists, a bar of shortcut buttons and a list
 * of minute signs. Each form lives in a static Holder that makes it on first use and forgets it
 * when the form is destroyed, so the next use makes a new one. On new data a switched-on radar
 * rebuilds its rows from the data manager's list together with a parallel list of stock codes,
 * which a double click uses to open the chart. SetActive is the one switch: the icons, the stored
 * setting and the methods that show a radar go through it, and data is ignored while it is off.
 */
#include "results/SignalPopups.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <cstring>
#include <utility>

#include "app/MainFrm.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/Log.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/ToolBars.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/PickProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/StockProtocols.h"
#include "quote/VoiceAlerts.h"
#include "results/FrmJG.h"
#include "results/ResultLaunchers.h"
#include "results/ResultMainSide.h"
#include "results/SignalRecordCells.h"

namespace qa::results {
namespace popups_detail {

// One window of a class, owned by the screen of its first use.
template <class T>
class Holder {
 public:
  // Returns the living form or makes one. With a current screen the screen becomes the owner and
  // form_ is just a view of it; without one own_ keeps the form.
  T& Get() {
    if (form_ == nullptr) {
      auto made = std::make_unique<T>(TScreen::Current());
      T* form = made.get();
      // The callback compares against the form it was made for, so an old form that is destroyed
      // late cannot clear the pointer to a newer one.
      form->SetOnDestroyed([this, form] {
        if (form_ == form) form_ = nullptr;
      });
      if (TScreen* screen = TScreen::Current()) {
        screen->Adopt(std::move(made));
        // A pop-up must not stay the screen's main form: MainOf would then return the pop-up
        // itself as the window to be placed against.
        if (screen->MainForm() == form) screen->SetMainForm(nullptr);
      } else {
        own_ = std::move(made);
      }
      form_ = form;
    }
    return *form_;
  }
  // Looks without making, so null means the window was not used yet or is gone.
  T* IfMade() const { return form_; }
  void Free() {
    if (form_ == nullptr) return;
    T* form = form_;
    // Cleared before the form goes, so a Get that follows makes a new form instead of returning
    // the one on its way out.
    form_ = nullptr;
    if (own_) {
      own_.reset();
    } else {
      // The screen owns this form, so it is released through its own method; deleting it here
      // would leave the screen with a dead object.
      form->Release();
    }
  }

 private:
  T* form_ = nullptr;
  std::unique_ptr<T> own_;
};

Holder<TFrmSCLD>& Scld() {
  static Holder<TFrmSCLD> h;
  return h;
}
Holder<TFrmZXGLD>& Zxgld() {
  static Holder<TFrmZXGLD> h;
  return h;
}
Holder<TFrmJHJN>& Jhjn() {
  static Holder<TFrmJHJN> h;
  return h;
}
Holder<TDisplyaSignFrm>& DisplaySign() {
  static Holder<TDisplyaSignFrm> h;
  return h;
}

// Null when the form has no screen or the screen has no main form; callers test for it before they
// place a window.
TCustomForm* MainOf(const TCustomForm& form) {
  TScreen* screen = form.Screen();
  return screen != nullptr ? screen->MainForm() : nullptr;
}

// Copies the four bytes out, since data is a byte array in a packed record and gives no alignment
// for a float. The offset must leave four bytes inside data; the callers use 0, 4 and 12.
float FloatAt(const RDataRecords_SCLD& r, size_t offset) {
  float v = 0;
  std::memcpy(&v, r.data + offset, sizeof v);
  return v;
}

std::string PriceText(float price) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(price));
  return buf;
}

// Our artwork of the shortcut buttons: the caption on a coloured plate.
TBitmap FxjnArtwork(std::string_view text, TColor plate, TColor ink) {
  TBitmap b;
  b.SetSize(42, 21);
  Canvas& c = b.GetCanvas();
  c.SetBrushColor(plate);
  c.FillRect({0, 0, 42, 21});
  c.SetFontName("宋体");
  c.SetFontHeight(12);
  c.SetFontColor(ink);
  // A clear brush keeps the text from painting its own background over the plate.
  c.SetBrushStyle(BrushStyle::kClear);
  // Centres the caption by its measured width: 30 pixels of text start at (42 - 30) / 2 = 6.
  c.TextOut((42 - c.TextWidth(text)) / 2, 4, text);
  return b;
}

// Keeps a radar's on/off for the next start. The login's refresh sets what
// was read and writes nothing; a setting that cannot be written (a folder
// turned read-only) costs that, never the radar's request.
void KeepRadarSetting(bool on, bool (TConfigItem_XTZT::*get)() const, void (TConfigItem_XTZT::*set)(bool)) {
  try {
    TConfigItem_XTZT& state = GetSysConfig().GetXTZT();
    if ((state.*get)() != on) (state.*set)(on);
  } catch (const EIniFileException& e) {
    // Just the ini file's own exception stops here; other exceptions pass on to the caller of
    // SetActive.
    WriteLog(std::string("雷达设置不能保存：") + e.what());
  }
}

}  // namespace popups_detail

using namespace popups_detail;

// The result has the order of the input. Four records A 9:31, A 9:31, B 9:32, A 9:35 give 2, 2, 1,
// 3: both early A records see each other, and the last one sees all three.
std::vector<int> RadarHitCounts(const std::vector<RDataRecords_SCLD>& records) {
  // Records in time order (equal times together); a running count per
  // stock, where records of one time all see the count after their time.
  std::vector<size_t> order(records.size());
  // Positions are sorted instead of records, so each count can be written back to the place of its
  // record.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return records[a].date_time < records[b].date_time; });
  std::unordered_map<int32_t, int> seen;
  std::vector<int> counts(records.size(), 0);
  for (size_t i = 0; i < order.size();) {
    // Marks the group of equal times from i up to j. The first record of the group passes its own
    // test, so j moves beyond i and the outer loop comes to an end.
    size_t j = i;
    const double t = records[order[i]].date_time;
    // The records are packed: their fields are copied, never bound.
    while (j < order.size() && !(records[order[j]].date_time > t)) {
      const int32_t code = records[order[j++]].code;
      ++seen[code];
    }
    // Counts are handed out after the whole group was added; doing both in one loop would give
    // equal times different numbers.
    for (size_t k = i; k < j; ++k) {
      const int32_t code = records[order[k]].code;
      counts[order[k]] = seen[code];
    }
    i = j;
  }
  return counts;
}

std::string SignFlagText(int32_t bits) {
  std::string out;
  // The shift binds tighter than the &, so this tests one bit at a time from the left. Higher bits
  // are dropped: 37 prints as 00101, just as 5 does.
  for (int bit = 4; bit >= 0; --bit) out += (bits >> bit & 1) != 0 ? '1' : '0';
  return out;
}

// ---- TFrmRadar -----------------------------------------------------------------------------

TFrmRadar::TFrmRadar(TScreen* screen, const char* name, const char* caption, const char* start_hint,
                     const char* stop_hint)
    : TForm(screen) {
  SetName(name);
  SetCaption(caption);
  SetBorderStyle(TFormBorderStyle::kNone);
  SetColor(4408131);
  title_ = &Add<TLabel>();
  title_->SetName("lblTitle");
  title_->SetAutoSize(false);
  title_->SetCaption(std::string(" ") + caption);
  Font f;
  f.name = "宋体";
  f.height = 16;
  f.color = 33023;
  title_->SetParentFont(false);
  title_->SetFont(f);
  title_->SetColor(4408131);
  title_->SetBounds(0, 0, 300, 22);
  title_->SetOnMouseDown([this](TControl&, TMouseButton b, TShiftState, int x, int y) { drag_.MouseDown(b, x, y); });
  title_->SetOnMouseMove([this](TControl&, TShiftState, int x, int y) {
    // A mouse move during a drag marks the window as placed by hand, and Place leaves it alone
    // from then on. A press without a move does not count.
    if (drag_.Dragging()) user_moved_ = true;
    drag_.MouseMove(*this, x, y);
  });
  title_->SetOnMouseUp([this](TControl&, TMouseButton, TShiftState, int, int) { drag_.MouseUp(); });
  auto icon = [&](const char* n, const char* text, const char* hint) {
    TLabel& l = Add<TLabel>();
    l.SetName(n);
    l.SetParentFont(false);
    l.SetFont(f);
    l.SetCaption(text);
    l.SetHint(hint);
    l.SetShowHint(true);
    return &l;
  };
  // The icons get no bounds here; the derived constructors set them, because the two radars differ
  // in width.
  close_ = icon("lblClose", "╳", "关闭");
  start_ = icon("imgStart", "▶", start_hint);
  stop_ = icon("imgStop", "■", stop_hint);
  // Closing does not switch the radar off: active_ and the stored setting stay as they are, so
  // later data can bring a hidden window back.
  close_->SetOnClick([this](TControl&) { Close(); });
  // SetActive is virtual, so a click reaches the derived version with its setting and, for the
  // market radar, its request to the server.
  start_->SetOnClick([this](TControl&) { SetActive(true); });
  stop_->SetOnClick([this](TControl&) { SetActive(false); });
  list_ = &Add<TListView>();
  list_->SetName("ListView1");
  list_->SetRowSelect(true);
  // The start icon shows first, which matches active_ starting as false.
  start_->SetVisible(true);
  stop_->SetVisible(false);
}

TFrmRadar::~TFrmRadar() {
  // Runs in the base destructor, when the derived part is already gone. The callback may compare
  // the form's address, as Holder does, but must not use the form.
  if (on_destroyed_) on_destroyed_();
}

// Changes the flag and the icons alone. The overrides call this first and add what each radar
// needs.
void TFrmRadar::SetActive(bool on) {
  active_ = on;
  stop_->SetVisible(on);
  start_->SetVisible(!on);
}

void TFrmRadar::Place(const TControl& main) {
  if (user_moved_) return;
  // Measured from the main window's far corner: a 340 x 200 radar on a main window of 1000 x 700
  // at (0, 0) goes to (640, 450).
  SetBounds(main.Left() + main.Width() - Width() - 20, main.Top() + main.Height() - Height() - 50, Width(), Height());
}

void TFrmRadar::ShowBeside(TCustomForm* main) {
  ShowBesideMain(*this, main, true);
}

// ---- TFrmSCLD ------------------------------------------------------------------------------

TFrmSCLD::TFrmSCLD(TScreen* screen) : TFrmRadar(screen, "FrmSCLD", "市场雷达", "启动市场雷达", "关闭市场雷达") {
  SetClientSize(340, 200);
  title_->SetWidth(280);
  close_->SetBounds(320, 3, 16, 16);
  // Start and stop share one rectangle, which works because SetActive shows exactly one of them.
  start_->SetBounds(300, 3, 16, 16);
  stop_->SetBounds(300, 3, 16, 16);
  list_->SetBounds(0, 22, 340, 178);
  // The first column is the item's caption, and the other five are SubItems 0 to 4 as Refill
  // writes them. A change of order here needs the same change there.
  list_->AddColumn("名称", 60);
  list_->AddColumn("次数", 40);
  list_->AddColumn("时间", 45);
  list_->AddColumn("价格", 55);
  list_->AddColumn("涨幅", 55);
  list_->AddColumn("5分钟涨幅", 80);
  list_->SetOnDblClick([this](TControl&) {
    if (TListItem* item = list_->Selected()) RowDoubleClicked(item->Index());
  });
}

void TFrmSCLD::SetActive(bool on) {
  TFrmRadar::SetActive(on);
  KeepRadarSetting(on, &TConfigItem_XTZT::GetSCLD, &TConfigItem_XTZT::SetSCLD);
  IResultQuoteLine& line = ResultQuoteLine();
  // Without a connection the switch and the setting are still kept, but no request goes out.
  // LoadActive sends it when it is called with a connection.
  if (!line.IsConnected()) return;
  TCustomForm* main = MainOf(*this);
  line.Protocols().SCLD().RequestValue(main != nullptr ? main->Handle() : 0, on ? 1 : 0);
}

// Takes the whole path of SetActive, so a connected line gets the subscription request again with
// the stored value.
void TFrmSCLD::LoadActive() { SetActive(GetSysConfig().GetXTZT().GetSCLD()); }

void TFrmSCLD::Refill() {
  const TStockList_SCLD& cache = DataManager().GetStockData_SCLD()->List();
  std::vector<RDataRecords_SCLD> records;
  records.reserve(static_cast<size_t>(cache.Count()));
  for (int i = 0; i < cache.Count(); ++i) records.push_back(*cache.Items(i));
  // Counted over all cached records before any row is cut off, so a count can include hits that
  // have no row.
  const std::vector<int> counts = RadarHitCounts(records);
  list_->BeginUpdate();
  // Sizes the list for every record at once so that existing items are reused; the rows left over
  // after an early stop are deleted at the end.
  SetListViewCount(*list_, static_cast<int>(records.size()));
  row_codes_.clear();
  int row = 0;
  // The cache ends with the newest record, so walking backwards puts it in row 0.
  for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) {
    const RDataRecords_SCLD& r = records[static_cast<size_t>(i)];
    const TStock* stock = GetStockManager().FindStockByIntCode(r.code);
    // Ends the list instead of skipping one record: older records of known stocks are not shown
    // either.
    if (stock == nullptr) break;
    TListItem* item = list_->Item(row++);
    item->SetCaption(stock->Name());
    std::vector<std::string>& sub = item->SubItems();
    sub.resize(5);
    sub[0] = std::to_string(counts[static_cast<size_t>(i)]);
    sub[1] = conv::FormatDateTime("hh:nn", r.date_time);
    // The raw price stays in thousandths for the percent cells below; just the price cell is
    // divided, so 12340 shows as 12.34.
    const float price = FloatAt(r, 0);
    sub[2] = PriceText(price / 1000.0F);  // the wire's prices are in thousandths
    sub[3] = FormatChangePercent(FloatAt(r, 4), price);
    sub[4] = FormatChangePercent(FloatAt(r, 12), price);
    item->Changed();
    const int32_t code = r.code;  // a packed field: copied, never bound
    // One code is pushed for each row filled, so an index into row_codes_ is the row number.
    row_codes_.push_back(code);
  }
  while (list_->ItemCount() > row) list_->DeleteItem(list_->ItemCount() - 1);
  list_->EndUpdate();
}

int32_t TFrmSCLD::RowCode(int row) const {
  return row >= 0 && row < static_cast<int>(row_codes_.size()) ? row_codes_[static_cast<size_t>(row)] : 0;
}

void TFrmSCLD::RowDoubleClicked(int row) {
  // Code 0 is RowCode's answer for a row outside the list, so such a click does nothing.
  if (const int32_t code = RowCode(row); code != 0) ResultMainSide().ShowStockChart(FormatCode6(code));
}

void TFrmSCLD::DataArrived(TCustomForm* main) {
  // Data that comes while the radar is off is neither shown nor counted as an arrival.
  if (!active_) return;
  Refill();
  ++arrivals_;
  // The count is not reset when the radar is switched off and on. After the second arrival, every
  // further one with rows shows the window again if it was hidden.
  if (arrivals_ >= 2 && list_->ItemCount() > 0 && !Visible()) {
    if (main != nullptr) Place(*main);
    ShowBeside(main);
  }
}

void TFrmSCLD::ShowRadar(TCustomForm* main) {
  // A visible window is left entirely as it is, even when its radar is switched off.
  if (Visible()) return;
  SetActive(true);
  Refill();
  if (main != nullptr) Place(*main);
  ShowBeside(main);
}

void TFrmSCLD::ShowAt(TCustomForm* main, TPoint point) {
  if (Visible()) return;
  SetActive(true);
  Refill();
  // The point becomes the top left corner, unless the user has dragged the window; then it opens
  // where it was left.
  if (!user_moved_) SetBounds(point.x, point.y, Width(), Height());
  ShowBeside(main);
}

// ---- TFrmZXGLD -----------------------------------------------------------------------------

TFrmZXGLD::TFrmZXGLD(TScreen* screen) : TFrmRadar(screen, "FrmZXGLD", "自选股雷达", "启动雷达", "关闭雷达") {
  SetClientSize(280, 200);
  title_->SetWidth(220);
  close_->SetBounds(260, 3, 16, 16);
  start_->SetBounds(240, 3, 16, 16);
  stop_->SetBounds(240, 3, 16, 16);
  list_->SetBounds(0, 22, 280, 178);
  // Caption first, then SubItems 0 to 2 in the order Refresh passes them to AddItem.
  list_->AddColumn("名称", 60);
  list_->AddColumn("时间", 45);
  list_->AddColumn("信号", 110);
  list_->AddColumn("周期", 60);
  list_->SetOnDblClick([this](TControl&) {
    TListItem* item = list_->Selected();
    if (item == nullptr) return;
    const int row = item->Index();
    if (row >= 0 && row < static_cast<int>(row_codes_.size())) {
      ResultMainSide().ShowStockChart(FormatCode6(row_codes_[static_cast<size_t>(row)]));
    }
  });
}

// The listener goes with this class's members, before the base destructor runs the destroyed
// callback.
TFrmZXGLD::~TFrmZXGLD() = default;

void TFrmZXGLD::SetActive(bool on) {
  TFrmRadar::SetActive(on);
  // No request to the server here: this radar takes its data from the list that Attach listens to.
  KeepRadarSetting(on, &TConfigItem_XTZT::GetZXGLD, &TConfigItem_XTZT::SetZXGLD);
}

void TFrmZXGLD::Attach() {
  // One listener per form, so repeated calls from ShowRadar and the launchers do not double the
  // updates or their sound.
  if (listener_) return;
  listener_ = std::make_unique<TDataSourceE>();
  // The callback is set before the source is added, so an update cannot meet a listener without
  // one. Capturing this is sound because the form owns the listener.
  listener_->on_update_ = [this](TDataSourceE*) { Updated(); };
  listener_->AddSource(DataManager().GetStockData_ZXGLD());
}

void TFrmZXGLD::Updated() {
  if (!active_) return;
  Refresh(true);
  // Shows itself from the first update with rows on; there is no count of arrivals as in the
  // market radar.
  if (list_->ItemCount() > 0 && !Visible()) {
    TCustomForm* main = MainOf(*this);
    if (main != nullptr) Place(*main);
    ShowBeside(main);
  }
}

void TFrmZXGLD::Refresh(bool with_sound) {
  const TStockList_ZXGLD& cache = DataManager().GetStockData_ZXGLD()->List();
  list_->BeginUpdate();
  // The rows and row_codes_ are emptied together and grow together, which keeps a row number valid
  // as an index into both.
  list_->Clear();
  row_codes_.clear();
  for (int i = cache.Count() - 1; i >= 0; --i) {
    const RDataRecord_ZXGLD& r = *cache.Items(i);
    const TStock* stock = GetStockManager().FindStockByIntCode(r.code);
    // An unknown stock ends the list here too, so older records behind it get no row.
    if (stock == nullptr) break;
    char hm[8];
    // The time is a number of the form HHMMSS: 93105 gives 93105 / 10000 = 9 and 931 % 100 = 31,
    // shown as 09:31.
    std::snprintf(hm, sizeof hm, "%02d:%02d", r.time / 10000 % 100, r.time / 100 % 100);
    list_->AddItem(stock->Name(), {hm, r.text, PeriodName(r.period, r.days)});
    row_codes_.push_back(r.code);
  }
  list_->EndUpdate();
  // The newest record is the last in the cache and its text selects the voice; if that reports
  // failure, one more call is made for the general prompt. The test looks at the cache, not at the
  // rows, so sound can come with an empty list.
  if (with_sound && cache.Count() > 0) {
    if (!PlaySignalVoice(cache.Items(cache.Count() - 1)->text)) (void)PlaySignalVoice("");
  }
}

// Unlike the market radar, this also refreshes and places a window that is already visible. The
// refill is silent, because the user asked for it and no new signal came.
void TFrmZXGLD::ShowRadar(TCustomForm* main) {
  SetActive(true);
  Attach();
  Refresh(false);
  if (main != nullptr) Place(*main);
  ShowBeside(main);
}

// ---- TfrmFXJN / TFrmJHJN -------------------------------------------------------------------

const char* const TfrmFXJN::kActions[5] = {"actJHTS", "actFXTS", "actStockList_PZYG", "actQSGTJ", "actJJDB"};

TfrmFXJN::TfrmFXJN() {
  SetName("frmFXJN");
  SetBounds(0, 0, 259, 36);
  SetColor(kColorRed);
  bar_ = &Add<TToolBar>();
  bar_->SetName("ToolBar1");
  bar_->SetBounds(2, 2, 255, 32);
  bar_->SetColor(kColorWhite);
  bar_->SetFlat(true);
  bar_->SetButtonSize(49, 27);
  // Captions, names, plates and kActions belong together by index; a new button needs an entry in
  // each of them and a higher count in the loops and in ClickButton.
  static constexpr const char* kCaptions[5] = {"机 会", "风 险", "盘中云股", "强势股推荐", "加急电报"};
  static constexpr const char* kNames[5] = {"btnJHTS", "btnFXTS", "btnPZYG", "btnQSGTJ", "btnJJDB"};
  static constexpr TColor kPlates[5] = {0x2020C0, 0x208020, 0xC06020, 0x0080C0, 0x0000FF};
  for (int i = 0; i < 5; ++i) {
    // The pictures are added in button order, since each button below uses its own index as its
    // picture number.
    images_.Add(FxjnArtwork(kCaptions[i], kPlates[i], kColorWhite));
    disabled_.Add(FxjnArtwork(kCaptions[i], 0xC0C0C0, 0x808080));
  }
  bar_->SetImages(&images_);
  for (int i = 0; i < 5; ++i) {
    TToolButton& b = bar_->AddButton(TToolButtonStyle::kButton, kCaptions[i], i);
    b.SetName(kNames[i]);
    b.SetHint(kCaptions[i]);
    b.SetShowHint(true);
    // The index is captured by value, as the loop variable is gone by the time of a click.
    b.SetOnClick([this, i](TControl&) { ClickButton(i); });
  }
}

TfrmFXJN::~TfrmFXJN() = default;

void TfrmFXJN::EnableButtons() {
  for (TToolButton* b : bar_->Buttons()) b->SetEnabled(true);
}

void TfrmFXJN::ClickButton(int index) {
  if (index < 0 || index >= 5) return;
  // Hands the action's name to the handler, for example actStockList_PZYG for index 2. Without a
  // handler the click has no effect.
  if (on_action_) on_action_(kActions[index]);
}

TFrmJHJN::TFrmJHJN(TScreen* screen) : TForm(screen) {
  SetName("FrmJHJN");
  SetCaption("机会锦囊");
  SetBorderStyle(TFormBorderStyle::kNone);
  SetClientSize(259, 36);
  tools_ = &Add<TfrmFXJN>();
  // The tool panel has the size of the whole bar, so its mouse events are the ones to drag by;
  // what moves is the form, not the panel.
  tools_->SetOnMouseDown([this](TControl&, TMouseButton b, TShiftState, int x, int y) { drag_.MouseDown(b, x, y); });
  tools_->SetOnMouseMove([this](TControl&, TShiftState, int x, int y) { drag_.MouseMove(*this, x, y); });
  tools_->SetOnMouseUp([this](TControl&, TMouseButton, TShiftState, int, int) { drag_.MouseUp(); });
  timer_ = std::make_unique<TTimer>();
  // The timer stays off until DoShow, so a bar that was made but not shown does no work.
  timer_->SetEnabled(false);
  timer_->SetInterval(1000);
  timer_->SetOnTimer([this] { Tick(); });
}

TFrmJHJN::~TFrmJHJN() {
  if (on_destroyed_) on_destroyed_();
}

void TFrmJHJN::DoShow() {
  TForm::DoShow();
  timer_->SetEnabled(true);
}

void TFrmJHJN::Tick() {
  // The timer stops itself on the first tick after the bar was hidden, and DoShow starts it again.
  // While the bar is visible, the buttons are enabled anew every second.
  if (!Visible()) {
    timer_->SetEnabled(false);
    return;
  }
  tools_->EnableButtons();
}

void TFrmJHJN::ShowAt(TCustomForm* main, TfrmFXJN::ClickHandler handler) {
  // Each call replaces the handler, even when the bar is visible already.
  tools_->SetOnAction(std::move(handler));
  // There is no mark for a bar moved by hand, so each call with a main window takes a dragged bar
  // back to its place.
  if (main != nullptr) SetBounds(main->Left() + 20, main->Top() + 50, Width(), Height());
  ShowBesideMain(*this, main, true);
}

void TFrmJHJN::SetNewSignalMark(bool on) {
  new_signal_ = on;
  // Switching the mark on again restarts its time; 0 goes with a mark that is off.
  new_signal_time_ = on ? Now() : 0;
}

// ---- TDisplyaSignFrm -----------------------------------------------------------------------

TDisplyaSignFrm::TDisplyaSignFrm(TScreen* screen) : TForm(screen) {
  SetName("DisplyaSignFrm");
  SetCaption("实时信号 ");
  SetClientSize(360, 420);
  list_ = &Add<TListView>();
  list_->SetName("ListView1");
  list_->SetAlign(TAlign::kClient);
  list_->SetRowSelect(true);
  list_->AddColumn("序号", 50);
  list_->AddColumn("时间", 80);
  list_->AddColumn("股票代码", 90);
  list_->AddColumn("标志", 80);
  list_->SetOnDblClick([this](TControl&) {
    // SubItem 1 is the stock code, behind the caption and the time in SubItem 0. The size check
    // protects the index for a row without cells.
    if (TListItem* item = list_->Selected(); item != nullptr && item->SubItems().size() >= 2) {
      ResultMainSide().ShowStockChart(item->SubItems()[1]);
    }
  });
}

TDisplyaSignFrm::~TDisplyaSignFrm() {
  if (on_destroyed_) on_destroyed_();
}

void TDisplyaSignFrm::Fill() {
  const TMinSign& signs = GetMinSign();
  list_->BeginUpdate();
  list_->Clear();
  // Rows keep the stored order and are numbered from 0.
  for (int i = 0; i < signs.Count(); ++i) {
    const TMinSignItem& s = signs.Items(i);
    list_->AddItem(std::to_string(i), {HmsText(s.time), std::to_string(s.code), SignFlagText(s.bits)});
  }
  list_->EndUpdate();
}

void TDisplyaSignFrm::DoShow() {
  TForm::DoShow();
  // The list is filled each time it is shown and does not follow new signs by itself; a visible
  // window needs a call of Fill.
  Fill();
}

// ---- accessors -----------------------------------------------------------------------------

TFrmSCLD& GetFrmSCLD() { return Scld().Get(); }
TFrmSCLD* FrmSCLDIfMade() { return Scld().IfMade(); }
TFrmZXGLD& GetFrmZXGLD() { return Zxgld().Get(); }
TFrmZXGLD* FrmZXGLDIfMade() { return Zxgld().IfMade(); }
TFrmJHJN& GetFrmJHJN() { return Jhjn().Get(); }
TFrmJHJN* FrmJHJNIfMade() { return Jhjn().IfMade(); }
TDisplyaSignFrm& GetDisplyaSignFrm() { return DisplaySign().Get(); }
TDisplyaSignFrm* DisplyaSignFrmIfMade() { return DisplaySign().IfMade(); }

// An accessor called after this makes a fresh window.
void FreeSignalPopups() {
  Scld().Free();
  Zxgld().Free();
  Jhjn().Free();
  DisplaySign().Free();
}

void RegisterRadarWindows() {
  // A registered class has two entries: get_form makes and shows the window if needed, while
  // made_form just looks and may return null.
  TResultWindowClass zxgld;
  zxgld.get_form = []() -> TForm& {
    TFrmZXGLD& form = GetFrmZXGLD();
    // Opening the radar this way also switches it on and stores that, since ShowRadar goes through
    // SetActive.
    if (!form.Visible()) form.ShowRadar(MainOf(form));
    return form;
  };
  zxgld.made_form = []() -> TForm* { return FrmZXGLDIfMade(); };
  RegisterResultWindowClass("TFrmZXGLD", std::move(zxgld));

  TResultWindowClass jhjn;
  jhjn.get_form = []() -> TForm& {
    TFrmJHJN& form = GetFrmJHJN();
    if (!form.Visible()) {
      form.ShowAt(MainOf(form), [](const std::string& action) {
        // The main frame is looked up at each click instead of being captured, so a click without
        // one does nothing.
        if (app::TMainFrm* main = app::MainForm()) (void)main->RunCommand(action);
      });
    }
    return form;
  };
  jhjn.made_form = []() -> TForm* { return FrmJHJNIfMade(); };
  RegisterResultWindowClass("TFrmJHJN", std::move(jhjn));
}

}  // namespace qa::results
