/*
 * Lists a stock's cached information messages in a draw grid and asks the quote service for newer
 * ones while the grid is visible. The cache and the timer both report through one listener to
 * DataChanged, which either rebuilds the rows or advances a tick counter; once the counter is
 * full, the next tick sends a request carrying the newest message's date and time. Rows are
 * decoded from the cache at each draw or click, so the grid keeps no copies of messages. A click
 * goes to a replaceable opener function, or to the log when none is set.
 */
#include "views/NewsGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "core/RecordTypes.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "quote/DataManager.h"
#include "quote/NewsProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

TNewsWindowOpener g_news_opener;

constexpr TColor kNewsFontColor = 0x80FF;  // orange
constexpr int kNewsColumns = 4;

// Calls the grid's DataChanged with the source that fired.
class NewsListener final : public TDataSourceE {
 public:
  // Only the reference is stored here, because TStockGrid_ZX makes the listener in its member
  // initializer, before the grid's constructor body has run.
  explicit NewsListener(TStockGrid_ZX& grid) : grid_(grid) {}
  void Update(TDataSourceE* source) override { grid_.DataChanged(source); }
  // Going through the virtual method lets a derived grid set its own wait; the base class answers
  // kUntilChange.
  int64_t TicksToWait() const override { return grid_.TimerTicksToWait(); }

 private:
  TStockGrid_ZX& grid_;
};

}  // namespace

void SetNewsWindowOpener(TNewsWindowOpener opener) { g_news_opener = std::move(opener); }
const TNewsWindowOpener& NewsWindowOpener() { return g_news_opener; }

// The range is checked before the table is read, so a category of -1 or 7 from a record gives an
// empty name.
std::string NewsCategoryName(int32_t category) {
  static const char* const kNames[] = {"传闻", "实时解盘", "各股股评", "新闻", "公告", "研报", "操作提示"};
  return category >= 0 && category < 7 ? kNames[category] : "";
}

TNewsMessage DecodeNewsMessage(const RStockInfos_STKZX& record) {
  TNewsMessage m;
  m.Id = record.id;
  const char* title = reinterpret_cast<const char*>(record.data);
  // strnlen stops at the field's end, so a title that fills the field without a terminating zero
  // is not read past it.
  m.Title = Trim(GbkToUtf8(std::string_view(title, strnlen(title, sizeof record.data))));
  // A zero or negative date_time leaves Date and Time at 0.
  if (record.date_time > 0) {
    m.Date = conv::DateToYmd(record.date_time);
    m.Time = conv::TimeToHns(record.date_time);
  }
  int32_t category = 0;
  std::memcpy(&category, record.tail, sizeof category);
  m.Category = category;
  return m;
}

std::string NewsTitleOf(const TNewsMessage& message) {
  if (!message.Title.empty()) return message.Title;
  return "股票最新" + NewsCategoryName(message.Category);
}

// ---- TDrawGridEx2 -------------------------------------------------------------------------

void TDrawGridEx2::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TDrawGrid::MouseUp(button, shift, x, y);
  if (button != TMouseButton::kLeft) return;
  int col = -1, row = -1;
  MouseToCell(x, y, col, row);
  // Negative indexes mean no cell and are dropped here, so CellClicked overrides get a real column
  // and row from a mouse click.
  if (col >= 0 && row >= 0) CellClicked(col, row);
}

// ---- TStockGrid_ZX ------------------------------------------------------------------------

TStockGrid_ZX::TStockGrid_ZX() : listener_(std::make_unique<NewsListener>(*this)) {
  SetColor(kColorBlack);
  SetOptions(kGoRowSelect | kGoThumbTracking);
  SetScrollBars(TScrollStyle::kVertical);
  // The DrawCell override of the compact list paints the whole cell itself, so the grid's own cell
  // drawing is turned off.
  SetDefaultDrawing(false);
  SetFixedRows(0);
  SetFixedCols(0);
  SetColCount(kNewsColumns);
  SetGridLineWidth(0);
  Font font;
  font.name = "宋体";
  font.SetSize(9);
  font.color = kNewsFontColor;
  SetFont(font);
  SetVisible(false);
}

int64_t TStockGrid_ZX::TimerTicksToWait() const { return TDataSourceE::kUntilChange; }

// The listener goes first: its links end with it.
TStockGrid_ZX::~TStockGrid_ZX() { listener_.reset(); }

// ---- TStockGrid_STKZX ---------------------------------------------------------------------

TStockGrid_STKZX::TStockGrid_STKZX(int32_t kind) : kind_(kind) {
  TDataManager& manager = DataManager();
  messages_ = manager.GetStockData_STKZX(kind == 3 ? 0 : 1);
  timer_ = manager.GetTimer1000();
  // Either source may be null. Without a cache, MessageOfRow finds nothing and TimerTick sends
  // nothing.
  if (messages_ != nullptr) Listener().AddSource(messages_);
  if (timer_ != nullptr) Listener().AddSource(timer_);
}

void TStockGrid_STKZX::SetCode(int32_t code) {
  if (messages_ != nullptr && code != messages_->Code()) messages_->SetCode(code);
  if (Visible()) RefreshList();
}

bool TStockGrid_STKZX::MessageOfRow(int row, TNewsMessage& out) const {
  if (messages_ == nullptr) return false;
  const int count = messages_->List().Count();
  if (row < 0 || row >= count) return false;
  // Row 0 maps to the last cache item: with 12 messages, row 0 reads item 11 and row 11 reads item
  // 0.
  out = DecodeNewsMessage(*messages_->List().Items(count - 1 - row));
  return true;
}

void TStockGrid_STKZX::DataChanged(TDataSourceE* source) {
  // Events that come while the grid is hidden are dropped, so the tick count stands still until it
  // is shown.
  if (!Visible()) return;
  if (source != nullptr && source == messages_) {
    RefreshList();
  } else if (source != nullptr && source == timer_) {
    // Ticks the timer slept through (TimerTicksToWait) count as they came.
    const auto* timer = dynamic_cast<const TDataSource_Timer*>(timer_);
    const int64_t skipped = timer != nullptr ? timer->TicksElapsed() - 1 : 0;
    // If TicksElapsed gives 301, skipped is 300 and a count of 0 becomes 300, so the TimerTick
    // below sends the request at once. The cap keeps the count from passing the period.
    if (skipped > 0) tick_count_ = static_cast<int>(std::min<int64_t>(refresh_period_, tick_count_ + skipped));
    TimerTick();
  }
}

int64_t TStockGrid_STKZX::TimerTicksToWait() const {
  // TimerTick counts up to the period and asks on the tick after.
  if (!Visible()) return TDataSourceE::kUntilChange;
  // With period 300 and count 0 the answer is 301: 300 ticks to count and one to send. A full
  // count gives 1.
  return std::max<int64_t>(1, int64_t{refresh_period_} - tick_count_ + 1);
}

void TStockGrid_STKZX::TimerTick() {
  if (tick_count_ < refresh_period_) {
    ++tick_count_;
    return;
  }
  // Both stay 0 when the cache is empty, as there is no newest message to continue from.
  int32_t date = 0, time = 0;
  if (messages_ != nullptr && messages_->List().Count() > 0) {
    const TNewsMessage newest = DecodeNewsMessage(*messages_->List().Last());
    date = newest.Date;
    time = newest.Time;
  }
  if (service_thread_ != nullptr && messages_ != nullptr) {
    service_thread_->Protocols().STKZX().Request(Handle(), messages_->Code(), request_size_, date, time, kind_);
  }
  // From here on requests carry size 0 and the period is 300 again, which ends the short period
  // and the size of 10 that TStockGrid_STKZX_X::SetCode sets for a new code.
  request_size_ = 0;
  refresh_period_ = 300;
  tick_count_ = 0;
}

void TStockGrid_STKZX::CellClicked(int /*col*/, int row) {
  TNewsMessage m;
  if (!MessageOfRow(row, m)) return;
  const std::string title = NewsTitleOf(m);
  if (g_news_opener) {
    g_news_opener(1, m.Id, title);
  } else {
    WriteLog("资讯窗口未就绪：" + title);
  }
}

// ---- TStockGrid_STKZX_X -------------------------------------------------------------------

TStockGrid_STKZX_X::TStockGrid_STKZX_X(int32_t kind) : TStockGrid_STKZX(kind) { SetRowCount(0); }

void TStockGrid_STKZX_X::SetCode(int32_t code) {
  // Returning early for the same code keeps the running count and period, so repeated calls do not
  // bring the next request forward.
  if (messages_ != nullptr && code == messages_->Code()) return;
  TStockGrid_STKZX::SetCode(code);
  // Period 1 with count 0 lets the first tick count and the second one send.
  refresh_period_ = 1;
  tick_count_ = 0;
  request_size_ = 10;
}

void TStockGrid_STKZX_X::RefreshList() {
  const int count = messages_ != nullptr ? messages_->List().Count() : 0;
  // 25 messages give 10 rows. Invalidate is still needed, because a new message can shift the
  // contents while the row count stays at 10.
  SetRowCount(std::min(count, kMaxRows));
  Invalidate();
}

void TStockGrid_STKZX_X::CellClicked(int col, int row) {
  // Column 3 does not open the news window, even when no handler is set.
  if (col == 3) {
    if (on_more_click_) on_more_click_(*this, row);
    return;
  }
  TStockGrid_STKZX::CellClicked(col, row);
}

void TStockGrid_STKZX_X::DrawCell(Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) {
  TStockGrid_STKZX::DrawCell(canvas, col, row, rect, state);
  // The fill covers what the base class drew and comes before the message lookup, so a row without
  // a message ends up blank.
  canvas.SetBrushColor(Color());
  canvas.FillRect(rect);
  TNewsMessage m;
  if (!MessageOfRow(row, m)) return;
  std::string text;
  uint32_t align = kDtLeft;
  switch (col) {
    case 0: {
      char buf[16];
      // Date 20240315 gives 20240315 / 100 % 100 = 3 and 20240315 % 100 = 15, shown as 03-15; a
      // message without a date shows 00-00.
      std::snprintf(buf, sizeof buf, "%02d-%02d", m.Date / 100 % 100, m.Date % 100);
      text = buf;
      align = kDtCenter;
      break;
    }
    case 1:
      text = "[" + NewsCategoryName(m.Category) + "]";
      align = kDtCenter;
      break;
    case 2:
      text = NewsTitleOf(m);
      break;
    default:
      text = "查看更多...";
      break;
  }
  Font font = GetFont();
  if (state & kGdSelected) font.color = kColorHighlight;
  canvas.SetFont(font);
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.DrawText(text, rect, align | kDtVCenter | kDtSingleLine | kDtNoPrefix);
}

void TStockGrid_STKZX_X::Resize() {
  TStockGrid_STKZX::Resize();
  SetColWidths(0, 32);
  SetColWidths(1, 50);
  // The title takes the rest: at width 400 it gets 400 - 182 = 218, and the four columns cover
  // 380. Below 182 the max keeps the width from going negative.
  SetColWidths(2, std::max(Width() - 32 - 50 - 100, 0));
  SetColWidths(3, 80);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Registration runs during static initialization, but the lambda tests the opener when it is
// called, so it reports the state at that moment.
[[maybe_unused]] const bool kHookSlotsOfNewsGrid = RegisterHookSlots({
    {"NewsWindowOpener", THookOwner::kStartUp, +[] { return static_cast<bool>(g_news_opener); }, ""},
});
}  // namespace
}  // namespace qa
