/*
 * Runs one stock search page, from the choice of dates to live prices in a list. Request() checks
 * the range and starts the fetch; its data handler moves the records into records_, and FillList()
 * turns those that pass the filters into tree rows, which SortList() orders. RefreshQuotes()
 * writes prices into the same records, and DrawCell() paints from them. Rows hold plain pointers
 * to the records, so the tree must be cleared before records_ changes. What differs between pools,
 * such as fetching, columns and comparing, comes from the spec.
 */
#include "results/PoolPage.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/MyStocks.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "results/PoolRequest.h"
#include "results/ResultMainSide.h"
#include "web/Holidays.h"
#include "web/HttpPool.h"
#include "web/QaGraphics.h"
#include "web/QaMiscFuncs.h"
#include "web/QaTheme.h"

namespace qa::results {
namespace {

using namespace qa::web;

constexpr int kPoolDateBarHeight = 44;
constexpr int kPoolFilterBarHeight = 36;
constexpr TColor kPoolBarColor = Rgb(250, 250, 250);
constexpr TColor kPoolEmptyTextColor = Rgb(157, 157, 157);
constexpr int kPoolWaitMs = 60;

// Counts calendar days and drops the time of day, so 10.9 to 11.1 is one day.
int PoolDaysBetween(TDateTime from, TDateTime to) {
  return static_cast<int>(std::floor(to) - std::floor(from));
}

// `size` is always a height here, which suits top and bottom panels only.
TPanel& PoolPanel(TWinControl& parent, const char* name, TAlign align, int size, TColor color) {
  TPanel& p = parent.Add<TPanel>();
  p.SetName(name);
  p.SetCaption("");
  p.SetBevelOuter(TBevelCut::kNone);
  p.SetColor(color);
  if (align != TAlign::kClient) p.SetBounds(0, 0, parent.Width(), size);
  p.SetAlign(align);
  return p;
}

// Values that are neither smaller nor greater, NaN included, count as equal.
int PoolCompareDouble(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::string PoolTwoLineTime(TDateTime t) {
  // Zero or less stands for a time that is not set.
  if (t <= 0) return "--";
  return conv::FormatDateTime("yyyy-mm-dd", t) + "\n" + conv::FormatDateTime("hh:nn:ss", t);
}

}  // namespace

TDateTime PoolIncMonth(TDateTime day, int months) {
  int y = 0, m = 0, d = 0;
  conv::DecodeDate(day, y, m, d);
  // Counts months from year 0 so that a step across a year needs no special case. January 2024
  // less one month is 24288 - 1 = 24287, which splits into year 2023 and remainder 11, December.
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) last = 29;
  // A day the target month lacks becomes its last day: 31 March 2023 less one month gives 28
  // February. The time of day is added back afterwards.
  d = std::min(d, last);
  return conv::EncodeDate(y, m, d) + (day - std::floor(day));
}

bool PoolChoiceRange(TPoolDateChoice choice, TDateTime latest, TDateTime& from, TDateTime& to) {
  // Yesterday and the day before step back with IncTradeDay, while the week is seven calendar
  // days. For kCustom the function returns false and leaves `from` and `to` untouched, so the
  // caller must fill them.
  switch (choice) {
    case TPoolDateChoice::kToday: from = to = latest; return true;
    case TPoolDateChoice::kYesterday: from = to = IncTradeDay(-1, latest); return true;
    case TPoolDateChoice::kBeforeday: from = to = IncTradeDay(-2, latest); return true;
    case TPoolDateChoice::kWeek: to = latest; from = latest - 7; return true;
    case TPoolDateChoice::kMonth: to = latest; from = PoolIncMonth(latest, -1); return true;
    case TPoolDateChoice::kCustom: return false;
  }
  return false;
}

// An empty result means the range is fine. Both limits are inclusive: the same day twice passes,
// and so does a distance of exactly kPoolMaxRangeDays. The time of day plays no part.
std::string PoolRangeError(TDateTime from, TDateTime to) {
  if (std::floor(from) > std::floor(to)) return kPoolTextFromAfterTo;
  if (PoolDaysBetween(from, to) > kPoolMaxRangeDays) return kPoolTextRangeTooLong;
  return {};
}

// ---- TQaPoolPage -----------------------------------------------------------------------

TQaPoolPage::TQaPoolPage(TSpec spec) : spec_(std::move(spec)) {
  // The filter bar is built while list_ is still null, and checking its first box can already call
  // FillList(), which returns early for that reason.
  SetName("pnlViewer" + spec_.name);
  SetCaption("");
  SetBevelOuter(TBevelCut::kNone);
  SetColor(kColorWhite);
  SetBounds(0, 0, 980, 760);
  BuildDateBar();
  BuildFilterBar();
  // The date bar above the filter bar.
  filter_bar_->SetTop(date_bar_->Top() + date_bar_->Height());
  // Each footer line takes 20 px, starting at y = 6: two lines make a footer 52 px high. Without
  // lines an 8 px strip remains, and the form may still put its popup box there.
  footer_ = &PoolPanel(*this, ("pnlFooter" + spec_.name).c_str(), TAlign::kBottom,
                       spec_.footer_lines.empty() ? 8 : 12 + 20 * static_cast<int>(spec_.footer_lines.size()),
                       kPoolBarColor);
  int y = 6;
  for (const std::string& line : spec_.footer_lines) {
    TLabel& l = footer_->Add<TLabel>();
    l.SetCaption(line);
    l.SetBounds(12, y, 900, 18);
    y += 20;
  }
  BuildList();
  wait_timer_ = std::make_unique<TTimer>();
  wait_timer_->SetEnabled(false);
  wait_timer_->SetInterval(kPoolWaitMs);
  // SetBusy() switches this timer on and off; a tick only asks for a repaint.
  wait_timer_->SetOnTimer([this] { list_->Invalidate(); });
}

// The request's handlers capture this page, so they must be cut off before it is gone.
TQaPoolPage::~TQaPoolPage() { DetachPending(); }

void TQaPoolPage::BuildDateBar() {
  date_bar_ = &PoolPanel(*this, ("pnlDate" + spec_.name).c_str(), TAlign::kTop, kPoolDateBarHeight, kPoolBarColor);
  TLabel& label = date_bar_->Add<TLabel>();
  label.SetCaption("搜索日期");
  label.SetBounds(12, 14, 64, 18);
  struct ChoiceDef {
    const char* name;
    const char* caption;
    TPoolDateChoice kind;
    int width;
  };
  // History pages offer longer ranges and have no single-day choices. The date inside the today
  // caption is overwritten by SetTodayCaption().
  const std::vector<ChoiceDef> defs =
      spec_.history ? std::vector<ChoiceDef>{{"rbS2Week", "近一周", TPoolDateChoice::kWeek, 72},
                                             {"rbS2Month", "近一月", TPoolDateChoice::kMonth, 72},
                                             {"rbS2Custom", "自定义", TPoolDateChoice::kCustom, 72}}
                    : std::vector<ChoiceDef>{{"rbS1Today", "今天(01月01日)", TPoolDateChoice::kToday, 120},
                                             {"rbS1Yesterday", "昨天", TPoolDateChoice::kYesterday, 60},
                                             {"rbS1Beforeday", "前天", TPoolDateChoice::kBeforeday, 60},
                                             {"rbS1Week", "近一周", TPoolDateChoice::kWeek, 72},
                                             {"rbS1Custom", "自定义", TPoolDateChoice::kCustom, 72}};
  // Buttons are laid out from left to right with 4 px between them. The three history choices end
  // with x = 308 and the five others with x = 484, and the date panel and search button follow
  // from there.
  int x = 80;
  for (const ChoiceDef& d : defs) {
    TRadioButton& rb = date_bar_->Add<TRadioButton>();
    rb.SetName(d.name);
    rb.SetCaption(d.caption);
    rb.SetBounds(x, 13, d.width, 20);
    rb.SetOnClick([this](TControl&) { ChoiceClicked(); });
    x += d.width + 4;
    // choices_ and choice_kinds_ run in parallel: the same index gives the button and its meaning,
    // so both must grow together.
    choices_.push_back(&rb);
    choice_kinds_.push_back(d.kind);
  }
  date_panel_ = &date_bar_->Add<TPanel>();
  date_panel_->SetName(spec_.history ? "pnlS2HistoryDate" : "pnlS1HistoryDate");
  date_panel_->SetCaption("");
  date_panel_->SetBevelOuter(TBevelCut::kNone);
  date_panel_->SetColor(kPoolBarColor);
  date_panel_->SetBounds(x, 8, 236, 28);
  from_ = &date_panel_->Add<TDateTimePicker>();
  from_->SetName(spec_.history ? "edtS2FromDate" : "edtS1FromDate");
  from_->SetBounds(0, 2, 104, 24);
  TLabel& dash = date_panel_->Add<TLabel>();
  dash.SetCaption("--");
  dash.SetBounds(110, 6, 16, 18);
  to_ = &date_panel_->Add<TDateTimePicker>();
  to_->SetName(spec_.history ? "edtS2ToDate" : "edtS1ToDate");
  to_->SetBounds(130, 2, 104, 24);
  x += 244;
  btn_search_ = &date_bar_->Add<TButton>();
  btn_search_->SetName(spec_.history ? "btnS2Search" : "btnS1Search");
  btn_search_->SetCaption("立即搜索");
  btn_search_->SetBounds(x, 9, 80, 26);
  btn_search_->SetOnClick([this](TControl&) { (void)Request(); });
  if (!spec_.go_caption.empty()) {
    btn_go_ = &date_bar_->Add<TButton>();
    btn_go_->SetName(spec_.history ? "btnS2GoViewer" : "btnS1GoViewer");
    btn_go_->SetCaption(spec_.go_caption);
    btn_go_->SetBounds(980 - 12 - 130, 9, 130, 26);
    btn_go_->SetAnchors(kAkTop | kAkRight);
    btn_go_->SetOnClick([this](TControl&) {
      if (on_go) on_go();
    });
  }
  // The date fields start disabled; ChoiceClicked() enables them for the custom choice only.
  for (TControl* c : {static_cast<TControl*>(date_panel_), static_cast<TControl*>(from_),
                      static_cast<TControl*>(to_)}) {
    c->SetEnabled(false);
  }
}

void TQaPoolPage::BuildFilterBar() {
  filter_bar_ = &PoolPanel(*this, ("pnlFilter" + spec_.name).c_str(), TAlign::kTop, kPoolFilterBarHeight, kColorWhite);
  TLabel& label = filter_bar_->Add<TLabel>();
  label.SetCaption("过滤：");
  label.SetBounds(12, 10, 44, 18);
  struct FilterDef {
    const char* suffix;
    const char* caption;
    int width;
  };
  // Passes() reads these boxes by index, 0 for ST up to 4 for own stocks only. Changing the order
  // here means changing it there too.
  const FilterDef defs[] = {{"STG", "ST及退市股", 96}, {"BJS", "北交所", 70}, {"KCB", "科创板", 70},
                            {"CYB", "创业板", 70}, {"ZXG", "仅看自选", 84}};
  int x = 60;
  for (const FilterDef& d : defs) {
    TCheckBox& box = filter_bar_->Add<TCheckBox>();
    box.SetName("chk" + spec_.name + d.suffix);
    box.SetCaption(d.caption);
    box.SetBounds(x, 8, d.width, 20);
    // A filter change rebuilds the rows from the records already held; nothing is fetched again.
    box.SetOnClick([this](TControl&) { FillList(); });
    x += d.width + 6;
    filters_.push_back(&box);
  }
  filters_[0]->SetChecked(true);
  // The box is hidden but stays in filters_, so the indexes hold on all pages.
  if (!spec_.my_filter) filters_[4]->SetVisible(false);
  btn_grid_ = &filter_bar_->Add<TButton>();
  btn_grid_->SetName(spec_.history ? "btnS2AddToMyGrid" : "btnS1AddToMyGrid");
  btn_grid_->SetCaption("在列表中显示");
  // Leaves room for the second button: this one starts at 768 and the other at 872, with 8 px
  // between them. Both keep their distance to the right edge.
  btn_grid_->SetBounds(980 - 12 - 96 - 8 - 96, 5, 96, 26);
  btn_grid_->SetAnchors(kAkTop | kAkRight);
  btn_grid_->SetOnClick([this](TControl&) { ShowCheckedInList(); });
  btn_my_ = &filter_bar_->Add<TButton>();
  btn_my_->SetName(spec_.history ? "btnS2AddToMyList" : "btnS1AddToMyList");
  btn_my_->SetCaption("加到自选股");
  btn_my_->SetBounds(980 - 12 - 96, 5, 96, 26);
  btn_my_->SetAnchors(kAkTop | kAkRight);
  btn_my_->SetOnClick([this](TControl&) { AddCheckedToMyStocks(); });
}

// Sets up the tree and all its handlers. The tree's data stays with the page: each node carries a
// TQaPoolRow, and the handlers reach the record through it.
void TQaPoolPage::BuildList() {
  list_ = &Add<TVirtualDrawTree>();
  list_->SetName(spec_.history ? "vdtS2Stock" : "vdtS1Stock");
  list_->SetAlign(TAlign::kClient);
  // Row heights, selection colours, header and columns.
  list_->SetDefaultNodeHeight(kPoolRowHeight);
  TVTSelectionColors sel;
  sel.focused = sel.unfocused = sel.focused_border = sel.unfocused_border = sel.rect_blend = sel.rect_border =
      kQaSelectedRowColor;
  list_->SetSelectionColors(sel);
  TVTHeader& h = list_->Header();
  h.SetHeight(32);
  h.SetOptions(kHoOwnerDraw | kHoVisible);
  for (const TQaPoolColumn& c : spec_.columns) h.AddColumn(c.caption, c.width);
  list_->SetOnMeasureItem([this](TVirtualDrawTree&, TVTNode& node, int& height) {
    const TQaPoolRow* row = node.DataAs<TQaPoolRow>();
    height = kPoolRowHeight;
    // A spec may make a row taller for its own cells, but never lower than the standard height.
    if (row != nullptr && spec_.measure) height = std::max(spec_.measure(*row->record), kPoolRowHeight);
  });
  list_->SetOnCompareNodes(
      [this](TVirtualDrawTree&, const TVTNode& a, const TVTNode& b, int column) { return CompareRows(a, b, column); });
  list_->SetOnBeforeItemErase([](TVirtualDrawTree& tree, Canvas&, TVTNode& node, const TRect&, TColor& color) {
    color = QaRowBackground(tree.Selected() == &node, node.Index());
  });
  list_->SetOnAfterItemPaint([](TVirtualDrawTree& tree, Canvas& canvas, TVTNode& node, const TRect& row) {
    // The last row gets a closing line of its own; DrawCell() keeps one pixel free for it.
    if (node.Index() == tree.RootNodeCount() - 1) QaDrawLastRowLine(canvas, row);
  });
  list_->SetOnDrawCell([this](TVirtualDrawTree&, const TVirtualDrawTree::TPaintInfo& pi) {
    DrawCell(pi.canvas, pi.node, pi.column, pi.cell_rect);
  });
  list_->SetOnDrawHeader([](TVirtualDrawTree& tree, Canvas& canvas, int column, const TRect& r) {
    TQaHeaderCell cell;
    // kNoColumn marks the header area that belongs to no column, so it is drawn as filler without
    // caption or sort arrow.
    if (column == kNoColumn) {
      cell.filler = true;
    } else {
      const TVTHeader& hd = tree.Header();
      cell.caption = hd.Column(column).caption;
      cell.first_column = column == 0;
      cell.has_check_box = column == 0;
      cell.check_picture =
          &ThemePicture(hd.CheckState() == TCheckState::kChecked ? kPicChecked : kPicUnchecked);
      cell.sorted = hd.SortColumn() == column;
      cell.sort_picture =
          &ThemePicture(hd.SortDirection() == TSortDirection::kAscending ? kPicSortAsc : kPicSortDesc);
      const std::vector<int> vis = hd.VisibleColumns();
      // The last column is looked up among the visible ones, as a column further right may be
      // hidden.
      cell.last_column = !vis.empty() && vis.back() == column;
    }
    QaDrawHeaderCell(canvas, r, cell, kQaHeaderColor, kColorBlack, kQaLineColor, 10);
  });
  list_->SetOnPaintBackground([this](TVirtualDrawTree& tree, Canvas& canvas, const TRect& r) {
    canvas.SetBrushColor(kColorWhite);
    canvas.FillRect(r);
    // With no rows the text depends on busy_: a finished search shows the empty picture, a running
    // one the waiting text.
    if (tree.RootNodeCount() == 0 && !busy_) {
      QaDrawEmptyBackground(canvas, r, 8, 0, 10, kQaFontName, kPoolEmptyTextColor, kPoolTextEmpty,
                            ThemePicture(kPicEmptyList));
    } else if (tree.RootNodeCount() == 0) {
      // A slow or silent web service must not look like a hung window.
      QaDrawText(canvas, kPoolTextWaiting, r, kQaHCenter, kQaVCenter, 10, kQaFontName,
                 kPoolEmptyTextColor);
    }
    return true;
  });
  list_->SetOnHeaderClick([this](TVirtualDrawTree&, int column, TMouseButton button, TShiftState shift) {
    HeaderClick(column, button, shift);
  });
  list_->SetOnNodeClick([](TVirtualDrawTree& tree, TVTNode& node, int column) {
    // Only a click in the first column toggles the check mark; clicks elsewhere leave it alone.
    if (column != 0 || node.CheckType() != TCheckType::kCheckBox) return;
    tree.SetCheckState(node, node.CheckState() == TCheckState::kChecked ? TCheckState::kUnchecked
                                                                       : TCheckState::kChecked);
  });
  list_->SetOnNodeDblClick([](TVirtualDrawTree&, TVTNode& node, int) {
    const TQaPoolRow* row = node.DataAs<TQaPoolRow>();
    // A row without a positive code has no chart to open.
    if (row != nullptr && row->code > 0) ResultMainSide().ShowStockChart(IntCodeDisplayText(row->code, false));
  });
}

TRadioButton& TQaPoolPage::ChoiceButton(TPoolDateChoice c) const {
  for (size_t i = 0; i < choices_.size(); ++i) {
    if (choice_kinds_[i] == c) return *choices_[i];
  }
  // A choice this page does not offer falls back to the first button, so kToday on a history page
  // gives the week button.
  return *choices_.front();
}

void TQaPoolPage::SetChoice(TPoolDateChoice choice) {
  ChoiceButton(choice).SetChecked(true);
  // Called directly so that the date fields follow the new choice without relying on a click event
  // from SetChecked().
  ChoiceClicked();
}

TPoolDateChoice TQaPoolPage::Choice() const {
  for (size_t i = 0; i < choices_.size(); ++i) {
    if (choices_[i]->Checked()) return choice_kinds_[i];
  }
  // With no button checked the first choice counts, so a range can always be worked out.
  return choice_kinds_.front();
}

void TQaPoolPage::ChoiceClicked() {
  const TPoolDateChoice c = Choice();
  // The latest trade day can move on while the window is open, so the caption is renewed on each
  // click.
  if (c == TPoolDateChoice::kToday) SetTodayCaption(LatestTradeDay());
  const bool custom = c == TPoolDateChoice::kCustom;
  date_panel_->SetEnabled(custom);
  from_->SetEnabled(custom);
  to_->SetEnabled(custom);
}

// The date fields get values even though they are disabled: a user who switches to the custom
// choice starts from the last 7 days, or the last 90 on a history page.
void TQaPoolPage::FirstShow(TDateTime latest) {
  SetChoice(spec_.history ? TPoolDateChoice::kWeek : TPoolDateChoice::kToday);
  to_->SetDateTime(std::floor(latest));
  from_->SetDateTime(std::floor(latest) - (spec_.history ? 90 : 7));
  if (!spec_.history) SetTodayCaption(latest);
}

void TQaPoolPage::SetTodayCaption(TDateTime day) {
  // Needed because ChoiceButton() would return the week button here, whose caption would then be
  // overwritten.
  if (spec_.history) return;
  ChoiceButton(TPoolDateChoice::kToday).SetCaption("今天(" + conv::FormatDateTime("mm月dd日", day) + ")");
}

void TQaPoolPage::GetRange(TDateTime& from, TDateTime& to) const {
  // Fixed choices are worked out anew from the latest trade day on each call; the date fields are
  // read only for the custom choice.
  if (!PoolChoiceRange(Choice(), LatestTradeDay(), from, to)) {
    from = from_->DateTime();
    to = to_->DateTime();
  }
}

bool TQaPoolPage::Request() {
  TDateTime from = 0, to = 0;
  GetRange(from, to);
  // A refused range returns before anything changes, so the old rows and a running request are
  // kept.
  if (const std::string why = PoolRangeError(from, to); !why.empty()) {
    ShowErrorBox(why);
    return false;
  }
  // A request still running is left to finish on its own.
  DetachPending();
  const int32_t f = conv::DateToYmd(from), t = conv::DateToYmd(to);
  // The fetch function and the context are copied into the request and do not touch the page, so a
  // detached request can finish after the page is gone. The context is read here, once, before the
  // request starts.
  auto fetch = spec_.fetch;
  std::string context = spec_.request_context ? spec_.request_context() : std::string();
  pending_ = StartPoolRequest(
      [fetch, f, t, context](TQaPoolObjects& list, std::string& error) { return fetch(f, t, context, list, error); },
      spec_.file_signal,
      [this](TQaPoolRequest& req) {
        req.SetOnData([this](TQaPoolRequest&, TQaPoolObjects& list) {
          // The order matters: rows point into records_, so they go before TakeData() replaces it.
          // SetBusy(false) comes before FillList(), so a result without rows paints the empty
          // picture and not the waiting text.
          list_->Clear();
          SetBusy(false);
          TakeData(list);
          FillList();
        });
        req.SetOnError([this](TQaPoolRequest&, const std::string& error) {
          SetBusy(false);
          // The finished request is dropped before the message is shown, so from here on
          // DetachPending() finds nothing to do. An empty error text is replaced by a general one.
          pending_.reset();
          ShowErrorBox(error.empty() ? std::string(web::kTextUnknownError) : error);
        });
        req.SetOnTerminate([this](TQaPoolRequest&) {
          // Repeats the cleanup for a request that ended without data or error handling. After
          // DetachPendingResults() this is the handler that clears pending_, which the window's
          // delayed close waits for.
          SetBusy(false);
          pending_.reset();
          if (on_busy_changed) on_busy_changed();
        });
      });
  // The old rows disappear at once, and the waiting text shows in the emptied list.
  list_->Clear();
  SetBusy(true);
  return true;
}

void TQaPoolPage::TakeData(TQaPoolObjects& list) {
  // New data replaces the old and is not appended. Ownership of each record moves here, and the
  // emptied shells in `list` are cleared.
  records_.clear();
  for (auto& r : list) records_.push_back(std::move(r));
  list.clear();
}

void TQaPoolPage::DetachPendingResults() {
  // pending_ is kept on purpose: the page still counts as waiting until the request's thread ends.
  // DetachPending() in contrast forgets the request right away.
  if (pending_) pending_->DetachResults();
}

void TQaPoolPage::DetachPending() {
  if (!pending_) return;
  pending_->Detach();
  pending_.reset();
}

void TQaPoolPage::SetBusy(bool on) {
  busy_ = on;
  // The search button is off while a request runs. Code can still call Request(), which then
  // detaches the running one first.
  btn_search_->SetEnabled(!on);
  wait_timer_->SetEnabled(on);
  list_->Invalidate();
}

// The first four boxes drop a stock when checked, and the last one keeps only the user's own
// stocks. `stock` must not be null, since its name is read; FillList() makes sure of that.
bool TQaPoolPage::Passes(const std::string& code_text, TStock* stock) const {
  if (filters_[3]->Checked() && IsChiNextCodeText(code_text)) return false;
  if (filters_[2]->Checked() && IsStarCodeText(code_text)) return false;
  if (filters_[1]->Checked() && IsBjCodeText(code_text)) return false;
  if (filters_[0]->Checked() && IsSpecialTreatmentName(stock->Name())) return false;
  if (spec_.my_filter && filters_[4]->Checked() && !app::IsInMyStocks(stock)) return false;
  return true;
}

void TQaPoolPage::FillList() {
  if (list_ == nullptr) return;  // the filter boxes are set while the page is built
  list_->BeginUpdate();
  list_->Clear();
  // New rows take the header's check state. A rebuild therefore loses marks set on single rows,
  // and with the header checked all rows come back checked.
  const TCheckState header_check = list_->Header().CheckState();
  for (auto& rec : records_) {
    const TQaPoolRecordView v = spec_.view(*rec);
    TStock* stock = GetStockManager().FindStockByCode(v.code_text);
    // Records whose code the stock manager does not know get no row, though they stay in records_.
    if (stock == nullptr || !Passes(v.code_text, stock)) continue;
    TQaPoolRow row;
    row.code = stock->Code();
    // The row borrows the record and does not own it; records_ must outlive the row.
    row.record = rec.get();
    TVTNode* node = list_->AddChild(row);
    node->SetCheckType(TCheckType::kCheckBox);
    list_->SetCheckState(*node, header_check);
  }
  list_->EndUpdate();
  SortList();
}

void TQaPoolPage::SortList() {
  TVTHeader& h = list_->Header();
  if (h.SortColumn() == kNoColumn) {
    // Until the user clicks a header, the spec's default column is sorted with the largest values
    // first.
    list_->SortTree(spec_.default_sort, TSortDirection::kDescending);
  } else {
    list_->SortTree(h.SortColumn(), h.SortDirection());
  }
}

int TQaPoolPage::CompareRows(const TVTNode& a, const TVTNode& b, int column) const {
  const TQaPoolRow* ra = a.DataAs<TQaPoolRow>();
  const TQaPoolRow* rb = b.DataAs<TQaPoolRow>();
  if (ra == nullptr || rb == nullptr) return 0;
  const TQaPoolRecordView va = spec_.view(*ra->record);
  const TQaPoolRecordView vb = spec_.view(*rb->record);
  // Brings the text comparison down to -1, 0 or 1, so that it can be negated below.
  const int by_code = va.code_text.compare(vb.code_text) < 0 ? -1 : (va.code_text == vb.code_text ? 0 : 1);
  int c = 0;
  // Bit n of the mask allows sorting by column n: a mask of 24 (8 + 16) allows columns 3 and 4.
  // The range test comes first because shifting by a negative count or by 32 and more is
  // undefined.
  const bool sortable = column >= 0 && column < 32 && (spec_.sortable & (1u << column)) != 0;
  if (sortable) {
    switch (column) {
      case 1: return by_code;  // the code text itself, in the sort's direction
      case 2:
        // A record without a plate sorts as if its plate had not moved.
        c = PoolCompareDouble(va.plate != nullptr ? va.plate->RealProfit : 0, vb.plate != nullptr ? vb.plate->RealProfit : 0);
        break;
      case 3: c = PoolCompareDouble(*va.real_profit, *vb.real_profit); break;
      case 4: c = PoolCompareDouble(va.buy_date, vb.buy_date); break;
      default:
        if (spec_.compare) c = spec_.compare(*ra->record, *rb->record, column);
        break;
    }
  }
  if (c != 0) return c;
  // Ties end in ascending code order whichever way the list is sorted.
  const TVTHeader& h = list_->Header();
  // The tree turns the result round for a descending sort, so the code order is negated to cancel
  // that. For 000001 against 600000 by_code is -1; descending returns 1, and the tree's reversal
  // puts 000001 first again. No sort column counts as descending, as in SortList().
  const bool descending = h.SortColumn() == kNoColumn || h.SortDirection() == TSortDirection::kDescending;
  return descending ? -by_code : by_code;
}

void TQaPoolPage::HeaderClick(int column, TMouseButton button, TShiftState shift) {
  TVTHeader& h = list_->Header();
  if (column == 0) {
    // Comes before the button test, so any mouse button and any modifier key toggles all check
    // marks.
    const TCheckState s = h.CheckState() == TCheckState::kChecked ? TCheckState::kUnchecked : TCheckState::kChecked;
    h.SetCheckState(s);
    if (s == TCheckState::kChecked) {
      CheckAllNodes(*list_);
    } else {
      UncheckAllNodes(*list_);
    }
  }
  if (button != TMouseButton::kLeft || (shift & (kSsShift | kSsCtrl | kSsAlt)) != 0) return;
  // Columns outside the mask do not sort, and the test also keeps the shift within 0 to 31.
  if (column < 0 || column >= 32 || (spec_.sortable & (1u << column)) == 0) return;
  // A second click on the same column turns the direction; a new column starts descending.
  if (h.SortColumn() == column) {
    h.SetSortDirection(h.SortDirection() == TSortDirection::kAscending ? TSortDirection::kDescending
                                                                       : TSortDirection::kAscending);
  } else {
    h.SetSortColumn(column);
    h.SetSortDirection(TSortDirection::kDescending);
  }
  SortList();
}

// Looks only at rows in the tree, so stocks removed by a filter are left out. A stock with several
// records appears once for each checked row.
std::vector<int32_t> TQaPoolPage::CheckedCodes() const {
  std::vector<int32_t> out;
  for (int i = 0; i < list_->RootNodeCount(); ++i) {
    const TVTNode* n = list_->Node(i);
    if (n->CheckState() == TCheckState::kChecked) out.push_back(n->DataAs<TQaPoolRow>()->code);
  }
  return out;
}

void TQaPoolPage::AddCheckedToMyStocks() {
  std::vector<std::string> codes;
  for (int32_t c : CheckedCodes()) codes.push_back(IntCodeDisplayText(c, false));
  // With nothing checked the user gets a message and the stock list is not touched.
  if (codes.empty()) {
    ShowInfoBox(kPoolTextNoneChecked);
    return;
  }
  ResultMainSide().AddToMyStocks(codes);
}

void TQaPoolPage::ShowCheckedInList() {
  std::vector<std::string> codes;
  for (int32_t c : CheckedCodes()) codes.push_back(IntCodeDisplayText(c, false));
  ResultMainSide().ShowCodeList(codes);
  // Must stay the last step: closing the window can free this page, and nothing of it is used
  // afterwards.
  if (on_close_window) on_close_window();
}

std::vector<std::string> TQaPoolPage::RowCodeTexts() const {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (int i = 0; i < list_->RootNodeCount(); ++i) {
    const TQaPoolRow* row = list_->Node(i)->DataAs<TQaPoolRow>();
    std::string text = spec_.view(*row->record).code_text;
    // insert() reports whether the text is new, so a stock with several records is listed once, at
    // its first place. The quote subscription uses this list.
    if (seen.insert(text).second) out.push_back(std::move(text));
  }
  return out;
}

// Returns the first row of that code, or null when it is absent or filtered out. The pointer lasts
// only until the list is filled again.
TQaPoolRow* TQaPoolPage::RowOfCode(int32_t code) const {
  for (int i = 0; i < list_->RootNodeCount(); ++i) {
    TQaPoolRow* row = list_->Node(i)->DataAs<TQaPoolRow>();
    if (row->code == code) return row;
  }
  return nullptr;
}

void TQaPoolPage::RefreshQuotes() {
  TRealTimeData& store = GetRealTimeData();
  for (int i = 0; i < list_->RootNodeCount(); ++i) {
    TVTNode& node = *list_->Node(i);
    // Rows out of sight are skipped unless the spec asks for all; they catch up on the first pass
    // after they scroll into view.
    if (!spec_.refresh_all_rows && !list_->IsRowVisible(node)) continue;
    TQaPoolRow* row = node.DataAs<TQaPoolRow>();
    const TQaPoolRecordView v = spec_.view(*row->record);
    const RRealTimeRecord* rt = spec_.refresh_all_rows ? store.FindByCodeText(v.code_text) : store.FindByCode(row->code);
    // Without a usable quote the record keeps the price it had.
    if (rt == nullptr || rt->last <= 0) continue;
    // Quotes hold prices in thousandths: 12340 becomes 12.34. The change is kept as a fraction of
    // the previous close, so 10500 against 10000 gives 0.05.
    const double price = rt->last / 1000.0;
    if (price != *v.real_price) {
      // Compared with the price shown so far and not with the previous close: a falling stock
      // flashes as up when it recovers a little. The colours must be picked before the new price
      // is written.
      const bool up = price > *v.real_price;
      row->strong = up ? kPoolFlashUpStrong : kPoolFlashDownStrong;
      row->light = up ? kPoolFlashUpLight : kPoolFlashDownLight;
      // A spec with its own setter takes over the write, for instance to update values that depend
      // on the price.
      if (spec_.set_price) {
        spec_.set_price(*row->record, price);
      } else {
        *v.real_price = price;
      }
      *v.real_profit = rt->prev_close > 0 ? (rt->last - rt->prev_close) / static_cast<double>(rt->prev_close) : 0;
      row->flashing = true;
      list_->InvalidateNode(node);
    } else if (row->flashing) {
      // The price did not change since the last pass, so the flash ends. It thus lasts from one
      // pass to the next, about a second with the form's timer.
      row->flashing = false;
      list_->InvalidateNode(node);
    }
    // The plate is quoted from the same store under its own code. A missing quote keeps the old
    // values, and a previous close of zero gives no change instead of a division by zero.
    if (v.plate != nullptr && !v.plate->KindCode.empty()) {
      if (const RRealTimeRecord* p = store.FindByCodeText(v.plate->KindCode); p != nullptr && p->last > 0) {
        v.plate->RealPrice = p->last / 1000.0;
        v.plate->RealProfit =
            p->prev_close > 0 ? (p->last - p->prev_close) / static_cast<double>(p->prev_close) : 0;
      }
    }
  }
  const int sorted = list_->Header().SortColumn();
  // Sorts again only when the user's sort column is one the spec lists, so an order by other
  // columns is left alone.
  if (std::find(spec_.resort_columns.begin(), spec_.resort_columns.end(), sorted) != spec_.resort_columns.end()) {
    SortList();
  }
}

void TQaPoolPage::DrawCell(Canvas& canvas, TVTNode& node, int column, const TRect& r) {
  TQaPoolRow* row = node.DataAs<TQaPoolRow>();
  if (row == nullptr) return;
  const TQaPoolRecordView v = spec_.view(*row->record);
  const bool last_row = node.Index() == list_->RootNodeCount() - 1;
  const std::vector<int> vis = list_->Header().VisibleColumns();
  // The separator is left out at the last visible column.
  if (!vis.empty() && vis.back() != column) QaDrawLine(canvas, {r.right - 1, r.top}, {r.right - 1, r.bottom}, 255, 1, kQaLineColor);
  // The cell gives up one pixel on the right for the separator and, in the last row, one at the
  // bottom for the closing line, so that fills do not cover them.
  const TRect cell{r.left, r.top, r.right - 1, last_row ? r.bottom - 1 : r.bottom};
  switch (column) {
    case 0:
      // From index 999, the thousandth row, the number is drawn one size smaller to fit.
      QaDrawRowNumberCell(canvas, cell, node.Index(), ThemePicture(kPicUnchecked), ThemePicture(kPicChecked),
                          node.CheckState() == TCheckState::kChecked, node.CheckType() == TCheckType::kCheckBox,
                          kQaTextColor, node.Index() >= 999 ? 9 : 10, kQaFontName);
      break;
    case 1: {
      TStock* stock = GetStockManager().FindStockByCode(v.code_text);
      const std::string& name = GetStockManager().GetStockNameByIntCode(row->code);
      // The user's own stocks stand out by colour. This is looked up at each paint, so a stock
      // just added changes colour with the next repaint.
      const TColor color = stock != nullptr && app::IsInMyStocks(stock) ? kPoolMyStockNameColor : kQaTextColor;
      QaDrawNameCellText(canvas, v.code_text, name, color, 10, kQaFontName, cell, ThemePicture(kPicMarginBadge));
      break;
    }
    case 2:
      if (v.plate == nullptr || v.plate->KindCode.empty()) {
        QaDrawText(canvas, "--", cell, kQaHCenter, kQaVCenter, 10, kQaFontName, kQaTextColor);
      } else {
        QaDrawPlateCell(canvas, v.plate->KindName, kQaDownColor, kQaUpColor, kQaTextColor, 10, kQaFontName, cell,
                        v.plate->RealProfit, v.plate->RealPrice);
      }
      break;
    case 3:
      // The gradient goes first, since the price is drawn over it.
      if (row->flashing) QaGradientFill(canvas, cell, row->light, row->strong);
      QaDrawPriceCell(canvas, cell, kQaFontName, kQaDownColor, kQaUpColor, 10, *v.real_profit, *v.real_price);
      break;
    case 4:
      QaDrawText(canvas, PoolTwoLineTime(v.buy_date), cell, kQaHCenter, kQaVCenter, 10, kQaFontName, kQaTextColor);
      break;
    default:
      // Columns from 5 on belong to the spec; without a drawing function they stay blank.
      if (spec_.draw_cell) spec_.draw_cell(canvas, *row->record, column, cell);
      break;
  }
}

}  // namespace qa::results
