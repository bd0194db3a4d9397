// The stock-message marks of a pane: "◆" over each visible day bar that has
// information messages in the process-wide store of the quote client.
#include <algorithm>

#include "chart/StockCalculate.h"
#include "chart/StockImageProperty.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "quote/MessageManage.h"

namespace qa {
namespace {

constexpr std::string_view kMark = "◆";

// The yyyymmdd of a message's date-time.
int32_t MessageDate(const RDataRecord_STK_XX& m) {
  // Drops the time of day so that the result compares directly with a bar's key_date: 5 March 2024
  // becomes 20240000 + 300 + 5 = 20240305.
  int year = 0, month = 0, day = 0;
  conv::DecodeDate(m.DateTime, year, month, day);
  return year * 10000 + month * 100 + day;
}

// The store's list of the stock, or null (codes of other markets have none).
const TStockMessageManage* MessagesOfStock(std::string_view code) {
  if (code.empty() || IsPrefixedCode(code)) return nullptr;
  // The store is keyed by number, so leading zeros vanish: "000001" looks up 1. Text that is no
  // number falls back to 0 and is turned away below.
  const int32_t number = conv::StrToIntDef(code, 0);
  if (number <= 0) return nullptr;
  return GetStockMessages(kMessageChannelInfo).Find(number);
}

}  // namespace

// The column counts from the first visible bar, not from the start of the list. With a centre of
// 100 and a mark width of 12, grow 0 spans 94 to 106 and grow 1 spans 94 to 107, with one pixel
// more above and below.
TRect TStockCalculate::MarkRect(int column, int grow) const {
  const int center = BarCenterX(column);
  TRect r;
  r.left = center - mark_width_ / 2;
  r.right = center + mark_width_ / 2 + grow;
  r.top = pane_rect_.top + 2 - grow;
  r.bottom = pane_rect_.top + 2 + mark_height_ - 1 + grow;
  return r;
}

void TStockCalculate::DrawMessageMark(int column) {
  Canvas& c = ImageCanvas();
  const TRect r = MarkRect(column, 0);
  c.Save();
  c.SetFontName("宋体");
  c.SetFontSize(9);
  c.SetFontBold(false);
  c.SetFontColor(kColorWhite);
  // The clear brush keeps the text background from covering what is already drawn there; Save and
  // Restore keep these settings from leaking into later drawing.
  c.SetBrushStyle(BrushStyle::kClear);
  c.TextOut(r.left, r.top, kMark);
  c.Restore();
}

void TStockCalculate::DrawMessageMarks() {
  const TDayList* bars = DisplayedBars();
  const TStockMessageManage* messages = MessagesOfStock(StockCode());
  if (bars == nullptr || messages == nullptr || messages->Count() == 0) return;
  const int32_t count = DisplayedCount();
  const int32_t first = std::max(FirstIndex(), 0);
  const int32_t end = std::min(EndIndex(), count);
  if (first >= end) return;
  const auto begin_it = bars->begin() + first;
  const auto end_it = bars->begin() + end;
  for (int i = 0; i < messages->Count(); ++i) {
    const int32_t date = MessageDate(messages->Items(i));
    // The binary search relies on bars in ascending key_date order. It finds the first bar not
    // earlier than the message, so the equality test below is what drops messages from days
    // without a visible bar.
    const auto it = std::lower_bound(begin_it, end_it, date,
                                     [](const auto& bar, int32_t d) { return bar->key_date < d; });
    if (it != end_it && (*it)->key_date == date) DrawMessageMark(static_cast<int>(it - begin_it));
  }
  // News dated after the newest bar belongs to it.
  if (EndIndex() == count && BarHasMessages(count - 1)) DrawMessageMark(count - 1 - FirstIndex());
}

// Returns pointers to the store's records, not copies, so they must not be kept beyond a change of
// that list.
std::vector<const RDataRecord_STK_XX*> TStockCalculate::MessagesOfBar(int index) const {
  std::vector<const RDataRecord_STK_XX*> out;
  const TDayList* bars = DisplayedBars();
  const TStockMessageManage* messages = MessagesOfStock(StockCode());
  const int32_t count = DisplayedCount();
  if (bars == nullptr || messages == nullptr || index < 0 || index >= count) return out;
  const int32_t key = (*bars)[static_cast<size_t>(index)]->key_date;
  const bool last = index == count - 1;
  for (int i = 0; i < messages->Count(); ++i) {
    const RDataRecord_STK_XX& m = messages->Items(i);
    const int32_t date = MessageDate(m);
    // If the newest bar is Friday 20240308, a message of 20240309 counts for it; an older bar
    // takes only its own date.
    if (last ? date >= key : date == key) out.push_back(&m);
  }
  return out;
}

bool TStockCalculate::BarHasMessages(int index) const { return !MessagesOfBar(index).empty(); }

// On a miss, bar is still overwritten with the index found under x, so callers must go by the
// return value.
bool TStockCalculate::HitMessageMark(int x, int y, int& bar) {
  bar = BarIndexAtX(x);
  if (bar < 0) return false;
  const int32_t first = FirstIndex();
  auto hits = [&](int b) { return BarHasMessages(b) && MarkRect(b - first, 1).Contains({x, y}); };
  if (hits(bar)) return true;
  const double pitch = BarPitch();
  // A mark can be wider than its bar and reach over the neighbours: width 12 at pitch 3 gives 2
  // bars to try on each side, while pitch 30 rounds to 0.
  const int n = pitch > 0 ? static_cast<int>(conv::Round(mark_width_ / pitch / 2)) : 0;
  const int count = DisplayedCount();
  const int center = bar;
  // Nearest bars come first, and the right side is tried before the left, which decides between
  // overlapping marks.
  for (int b = center + 1; b <= center + n && b < count; ++b) {
    if (hits(b)) {
      bar = b;
      return true;
    }
  }
  for (int b = center - 1; b >= center - n && b >= 0; --b) {
    if (hits(b)) {
      bar = b;
      return true;
    }
  }
  return false;
}

}  // namespace qa
