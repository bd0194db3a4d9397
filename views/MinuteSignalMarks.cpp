// The signal pictures of the intraday chart: which marks a stock's day has
// (region levels, the maker's signal types, intraday highs and lows), where
// their pictures sit, where their text boxes fit, and the hover hint.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chart/ChartServices.h"
#include "core/Period.h"
#include "core/RecordConverters.h"
#include "core/RegionLevelSignals.h"
#include "core/SignalList.h"
#include "core/SignalTypeSets.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/FrmImage.h"
#include "quote/HqData.h"
#include "quote/ReplyCaches.h"
#include "quote/TextFit.h"
#include "quote/VoiceAlerts.h"
#include "quote/outside/DywqDll.h"
#include "views/MinuteOverlays.h"

namespace qa {

namespace {

// Splits the first row of a hint, a run of stars or the signal's name, from the text under it.
constexpr const char* kMarkLineBreak = "\r\n";

// The maker's signal types drawn on the chart, with their mark codes.
struct SignalTypeMark {
  int type;
  // Goes into the mark as its signal_code, which is part of the order marks_ is kept in.
  const char* code;
};
// Type 114 gets a hint built from its periods and value; the other three share one fixed sentence,
// so a type added here gets that sentence too unless AddSignalTypeMarks is extended.
constexpr SignalTypeMark kSignalTypeMarks[] = {{114, "JJDB"}, {141, "YJGPC_B"}, {149, "YJGPC_C"}, {150, "YJGPC_A"}};

// The picture of a signal type: the chart's hook when installed, else the
// built-in one.
const TBitmap* MarkPictureOf(int signal_type) {
  // The result can be null when the hook or the built-in lookup has no picture; the callers then
  // draw no marks of that type.
  const auto& hook = ChartServices().SignalPicture;
  return hook ? hook(signal_type) : SignalPicture(signal_type);
}

// The pointer leads into the form's own image, so a mark that stores it does not own the bitmap.
// An unknown name gives null.
const TBitmap* FrmPicture(const char* name) {
  TImage* img = GetFrmImage().FindPicture(name);
  return img != nullptr ? &img->Bitmap() : nullptr;
}

// The lookup takes 8 bits of the type and 16 bits of the value, so a value of 65537 would be
// looked up as 1. A failed lookup clears the text, so callers can treat empty as "no hint".
std::string HintTextOf(int type, int32_t value) {
  TDataManager* dm = DataManagerIfAny();
  TStockData_DYWQ_XX* xx = dm != nullptr ? dm->GetStockData_DYWQ_XX() : nullptr;
  std::string out;
  if (xx == nullptr || !xx->GetHintText(static_cast<uint8_t>(type), static_cast<uint16_t>(value), 0, out)) out.clear();
  return out;
}

// Risk levels are stored 10 higher than they are shown: level 17 reads as 7 in the text. A level
// of another kind returns an empty string, and its mark then keeps its picture but shows no hint.
std::string RegionLevelText(int32_t level, int32_t stars) {
  std::string text;
  switch (LevelKind(level)) {
    case kLevelHighSafeUp:
      text = "该股已进入短线上涨行情，后市具备较大上涨空间，短期预计将展开阶段性上涨，系统给出的上涨级别为" +
             std::to_string(level) + "级，支持度为" + std::to_string(stars) +
             "星,建议买入。如果加速上涨请及时参考本系统的操作建议，以便获取此次波段行情的最佳收益。";
      break;
    case kLevelHighRiskDown:
      text = "该股己进入短线下跌行情区域，后市存在较大下跌空间，短期进入新一波段下跌，系统给出的风险级别为" +
             std::to_string(level - 10) + "级，支持度为" + std::to_string(stars) +
             "星度，系统建议卖出；如对该股情有独钟，请继续参考本系统的跟踪提示，该股仍有可能不断出现短线买入机会，但只是短线机会。";
      break;
    default:
      break;
  }
  // Puts a row of stars above the text: a support of 3 gives "★★★" and then the line break. The
  // row has at least one star, even for a support of 0.
  if (!text.empty() && level > 0) {
    std::string prefix;
    for (int i = 0; i < std::max(1, stars); ++i) prefix += "★";
    text = prefix + kMarkLineBreak + text;
  }
  return text;
}

// Edges that only touch do not count as an overlap: with a.right and b.left both 100 the test 100
// < 100 fails, so two boxes may stand side by side.
bool Overlaps(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// ---- building the marks -----------------------------------------------------------------------

TMinuteSignalMarks::TMinuteSignalMarks(TMinuteLineStockGraph& chart) : chart_(chart) {}

void TMinuteSignalMarks::AddRegionLevelMarks(int32_t code, int32_t date) {
  const TStockRegionLevelSignal* holder = GetRegionLevelSignalManager().FindHolder(code);
  if (holder == nullptr) return;
  for (const TRegionLevelSignal& s : holder->GetSignals()) {
    if (s.date != date) continue;
    const int32_t level = s.value1;
    const TBitmap* picture = nullptr;
    // The picture follows the range of the level: 5 to 10 takes one, 15 to 20 the other. Levels
    // outside both, such as 12, leave no mark.
    if (level >= 5 && level <= 10) {
      picture = FrmPicture("SmillImage");
    } else if (level >= 15 && level <= 20) {
      picture = FrmPicture("CryImage");
    } else {
      continue;
    }
    if (picture == nullptr) continue;
    RDataRecord_TXXH m;
    m.date = date;
    m.time = s.time;
    m.signal_code = kRegionLevelCode;
    m.picture = picture;
    const uint8_t kind = LevelKind(level);
    // Colours are in blue-green-red order, so 255 is pure red; kinds other than 1 and 2 get black.
    m.hint_color = kind == 1 || kind == 2 ? 255 : 0;
    m.hint_text = RegionLevelText(level, s.value2);
    // Without a box the text appears only on hover. Place 1 puts the picture under the price
    // point; PictureRect treats other values as above.
    m.show_box = false;
    m.place = 1;
    marks_.Update(m);
  }
}

// Leaves one mark per signal type and minute. Records are sorted by time, value and period, then
// walked from the last one back, so where a minute has several values the highest one supplies the
// mark.
void TMinuteSignalMarks::AddSignalTypeMarks(int32_t code, int32_t date) {
  TDataManager* dm = DataManagerIfAny();
  if (dm == nullptr) return;
  for (const SignalTypeMark& t : kSignalTypeMarks) {
    const TBitmap* picture = MarkPictureOf(t.type);
    if (picture == nullptr) continue;
    const std::string name(GetSignalName(t.type, false));
    // The first of the two caches that holds this stock's day.
    std::vector<const RDataRecord_DYWQ_ZB*> recs;
    // The caches are alternatives and are not merged: the second is read only when the first has
    // no record of this stock and day with a time above 0.
    for (TStockData_DYWQ_ZB* cache : {dm->GetStockData_DYWQ_ZB(t.type), dm->GetStockData_DYWQ_ZB_B(t.type)}) {
      if (cache == nullptr) continue;
      const TStockList_DYWQ_ZB& list = cache->List();
      for (int i = 0; i < list.Count(); ++i) {
        const RDataRecord_DYWQ_ZB* r = list.Items(i);
        if (r->StockCode == code && r->ReportDate == date && r->ReportTime > 0) recs.push_back(r);
      }
      if (!recs.empty()) break;
    }
    // The walk below needs this order: equal times must be neighbours for the skip to work, and
    // equal values within a time must be neighbours for their periods to be joined.
    std::sort(recs.begin(), recs.end(), [](const RDataRecord_DYWQ_ZB* a, const RDataRecord_DYWQ_ZB* b) {
      if (a->ReportTime != b->ReportTime) return a->ReportTime < b->ReportTime;
      if (a->SignalValue != b->SignalValue) return a->SignalValue < b->SignalValue;
      if (a->DateType != b->DateType) return a->DateType < b->DateType;
      return a->DateDays < b->DateDays;
    });
    // No kept record has this time, since records with a time of 0 or less were left out above.
    int32_t walked_time = -1;
    for (int i = static_cast<int>(recs.size()) - 1; i >= 0; --i) {
      const RDataRecord_DYWQ_ZB& r = *recs[static_cast<size_t>(i)];
      // The mark of this minute is already made. With values 3, 5 and 5 at one time, the last 5
      // makes the mark, its loop collects the other 5, and both earlier records are skipped here.
      if (r.ReportTime == walked_time) continue;
      walked_time = r.ReportTime;
      RDataRecord_TXXH m;
      m.date = date;
      m.time = r.ReportTime;
      m.signal_code = t.code;
      m.picture = picture;
      // 255 is red and 0xFF0000 is blue; other signs give black.
      m.hint_color = r.SignalSign == 1 ? 255 : r.SignalSign == 2 ? 0xFF0000 : 0;
      if (t.type == 114) {
        m.title = name;
        const std::string h = HintTextOf(t.type, r.SignalValue);
        if (!h.empty()) {
          std::string periods = PeriodName(r.DateType, r.DateDays);
          // Gathers the periods of the records that share this time and value. The walk goes
          // backwards and puts each name in front, so the joined list runs in ascending sort
          // order.
          for (int k = i - 1; k >= 0; --k) {
            const RDataRecord_DYWQ_ZB& o = *recs[static_cast<size_t>(k)];
            if (o.ReportTime != r.ReportTime || o.SignalValue != r.SignalValue) break;
            periods = PeriodName(o.DateType, o.DateDays) + "、" + periods;
          }
          m.hint_text = name + kMarkLineBreak + "AI系统基于\"" + periods + "\"为周期的预测如下：\"" + h + "\"（仅供参考）。";
        }
      } else {
        m.hint_text = "\"" + name + "\"提醒：\"可以适当买入\"（仅供参考）。";
      }
      m.show_box = false;
      m.place = 1;
      marks_.Update(m);
    }
  }
}

// Groups a day's high and low records by minute and joins the levels of a minute into one text. A
// source set by SetHighLowSource takes the place of the global cache, which is then not asked for.
void TMinuteSignalMarks::AddHighLowMarks(int32_t code, int32_t date) {
  const TDataList_DYWQ_ZB_C* list = high_low_source_;
  if (list == nullptr) {
    TDataManager* dm = DataManagerIfAny();
    TData_DYWQ_ZB_C* cache = dm != nullptr ? dm->GetData_DYWQ_ZB_C() : nullptr;
    if (cache == nullptr) return;
    list = &cache->List();
  }
  int first = 0, last = -1;
  if (list->Count() == 0 || !FindDywqZbCRange(*list, code, date, first, last)) return;
  for (int kind = 0; kind <= 1; ++kind) {
    const TBitmap* picture = MarkPictureOf(kind);
    if (picture == nullptr) continue;
    std::vector<const RDataRecords_DYWQ_ZB_C*> recs;
    for (int i = first; i < list->Count(); ++i) {
      const RDataRecords_DYWQ_ZB_C* r = list->Items(i);
      // The scan starts at the range's first record and ends at the first one of another stock or
      // day, so it relies on the list keeping a stock's day together.
      if (r->code != code || r->date != date) break;
      if (r->signal_type == kind && r->time > 0) recs.push_back(r);
    }
    std::sort(recs.begin(), recs.end(), [](const RDataRecords_DYWQ_ZB_C* a, const RDataRecords_DYWQ_ZB_C* b) {
      if (a->time != b->time) return a->time < b->time;
      if (a->signal_value != b->signal_value) return a->signal_value < b->signal_value;
      if (a->period != b->period) return a->period < b->period;
      return a->days < b->days;
    });
    // Takes the sorted records in groups of equal time, latest first, with end exclusive. For
    // times 935, 935 and 1010 the first group is [2, 3) and the next is [0, 2).
    size_t end = recs.size();
    while (end > 0) {
      const int32_t time = recs[end - 1]->time;
      size_t begin = end;
      while (begin > 0 && recs[begin - 1]->time == time) --begin;
      // Per level of this time: its periods, sorted and without repeats.
      std::map<int, std::set<std::string>> periods;
      for (size_t k = begin; k < end; ++k) {
        periods[recs[k]->signal_value].insert(PeriodName(recs[k]->period, recs[k]->days));
      }
      // The set orders the lines by their text, not by level, and merges lines that come out the
      // same.
      std::set<std::string> lines;
      for (const auto& [level, names] : periods) {
        std::string joined;
        for (const std::string& n : names) joined += (joined.empty() ? "" : "、") + n;
        const std::string c = IndexToLetterCode(level);
        const std::string h = HintTextOf(kind, level);
        lines.insert(h.empty() ? "【" + joined + "】" + c + "；"
                               : "【" + joined + "】" + c + " 建议\"" + h + "\"（仅供参考）；");
      }
      RDataRecord_TXXH m;
      m.date = date;
      m.time = time;
      m.signal_code = kind == 0 ? kHighCode : kLowCode;
      m.picture = picture;
      // Highs are blue and sit above the price point, since 255 is not 1; lows are red and sit
      // below it. These are the marks that ask for a text box.
      m.hint_color = kind == 0 ? 0xFF0000 : 255;
      m.place = kind == 0 ? 255 : 1;
      m.show_box = true;
      // The lines follow one another without a break, as each already ends in "；".
      for (const std::string& l : lines) m.hint_text += l;
      marks_.Update(m);
      end = begin;
    }
  }
}

void TMinuteSignalMarks::BuildMarks(int32_t code, int32_t date) {
  AddRegionLevelMarks(code, date);
  AddSignalTypeMarks(code, date);
  AddHighLowMarks(code, date);
}

// ---- placing and drawing ------------------------------------------------------------------------

bool TMinuteSignalMarks::PictureRect(int i, TRect& out) const {
  const RDataRecord_TXXH& m = *marks_.Items(i);
  const TBitmap* pic = PictureOf(m);
  if (pic == nullptr) return false;
  const int k = chart_.TimeToIndex(m.date, m.time, true);
  // A minute without a price has no point to hang the picture on, so its mark stays in the list
  // but is not placed.
  if (k < 0 || chart_.Minutes()[k].price <= 0) return false;
  const int x = chart_.IndexToX(k);
  if (x < 0) return false;
  const bool below = m.place == 1;
  int y = chart_.PriceToY(chart_.Minutes()[k].price) + (below ? 5 : -5);
  // Stacks marks of one minute and side away from the price. With pictures 16 high, the first
  // starts 5 pixels from the point and the second 5 + 16 + 5 = 26. It relies on marks_ being
  // sorted by time, as the walk stops at the first mark that differs.
  for (int j = i - 1; j >= 0; --j) {
    const RDataRecord_TXXH& o = *marks_.Items(j);
    if (o.date != m.date || o.time != m.time || o.place != m.place) break;
    const int step = (PictureOf(o) != nullptr ? PictureOf(o)->Height() : 0) + 5;
    y += below ? step : -step;
  }
  const int w = pic->Width(), h = pic->Height();
  // Centres the picture on the minute: a width of 15 spans x - 7 to x + 8, with right and bottom
  // exclusive.
  out.left = x - w / 2;
  out.right = out.left + w;
  out.top = below ? y : y - h;
  out.bottom = out.top + h;
  return true;
}

// Searches for a free place by fit, side, width and sideways shift, and takes the first that
// works. If none does, the mark gets no box, though its text can still be shown on hover.
void TMinuteSignalMarks::DrawTextBox(Canvas& c, const RDataRecord_TXXH& mark, const TRect& picture) {
  if (!mark.show_box || mark.hint_text.empty()) return;
  const TRect& area = chart_.PriceRect;
  const int half = area.Width() / 2;
  if (half <= kMinHalfWidth) return;
  const RDataRecord_ZBCS& style = chart_.Style();
  c.SetFontName("宋体");
  c.SetFontSize(10);
  c.SetFontBold(false);
  c.SetFontItalic(false);
  c.SetFontUnderline(false);
  c.SetFontColor(style.DywqInfoColor);
  c.SetBrush(Brush{style.DywqInfoBackColor, BrushStyle::kClear});
  const int line_h = c.TextHeight("中");
  // Widths grow in steps of 40 from 120 up to this limit. A half width of 170 allows 120 and 160;
  // from 240 on the limit stays at 240.
  const int max_w = std::min(240, half);
  const bool below_first = mark.place == 1;
  const int centre = (picture.left + picture.right) / 2;
  // The whole-text fit is tried on both sides and at all widths before the second kind of fit is
  // accepted anywhere, so a box on the far side with the full text beats a lesser fit on the near
  // side.
  for (const int wanted : {static_cast<int>(textfit::kFitWhole), static_cast<int>(textfit::kFitLines)}) {
    for (int side = 0; side < 2; ++side) {
      // Side 0 is the mark's own side of the price and side 1 the opposite one.
      const bool below = (side == 0) == below_first;
      // The 8 pixels hold the frame's margin and the pointer. With the picture's bottom at 100,
      // the box starts at 108, its frame at 106, and the pointer fills 100 to 105.
      const int anchor = below ? picture.bottom + 8 : picture.top - 8;
      const int space = below ? area.bottom - anchor : anchor - area.top;
      if (space < line_h) continue;
      for (int w = 120; w <= max_w; w += 40) {
        // Goes in as the space on offer and comes back as the size the text takes, which is the
        // size the box is given.
        TRect measured{0, 0, w, space};
        if (textfit::DrawFittedText(c, mark.hint_text, 0, true, true, measured) != wanted) continue;
        const int mw = measured.Width(), mh = measured.Height();
        TRect box;
        box.top = below ? anchor : anchor - mh;
        box.bottom = box.top + mh;
        bool placed = false;
        // Starts centred on the picture and then tries 10 pixels left and right, 20 left and
        // right, and so on. A box 160 wide goes up to j = 9, a shift of 90.
        for (int j = 0; j <= (mw / 2) / 10 + 1 && !placed; ++j) {
          for (int s = -1; s <= 1 && !placed; ++s) {
            box.left = centre + 10 * j * s - mw / 2;
            box.right = box.left + mw;
            // A box shifted past the picture's centre is pulled back until its edge touches it. At
            // width 160 and a shift of -90 the right edge would lie at centre - 10, so the box
            // becomes centre - 160 to centre.
            if (box.right < centre) {
              box.right = centre;
              box.left = centre - mw;
            } else if (box.left > centre) {
              box.left = centre;
              box.right = centre + mw;
            }
            if (box.left < area.left + 1 || box.right > area.right - 1) continue;
            placed = std::none_of(boxes_.begin(), boxes_.end(), [&](const TRect& b) { return Overlaps(box, b); });
          }
        }
        // No free spot at this width; a wider box is usually lower and may still fit, so the
        // search goes on.
        if (!placed) continue;
        // Kept inside the price area on every side, so boxes never leave it.
        TRect frame{std::max(box.left - 2, area.left + 1), std::max(box.top - 2, area.top),
                    std::min(box.right + 2, area.right - 1), std::min(box.bottom + 2, area.bottom)};
        textfit::FillRectAlpha(c, frame, style.DywqInfoBackColor, textfit::kFillRect);
        // The pointer is 10 pixels wide and is left out where it would stick out past a corner of
        // a shifted box.
        if (frame.Width() > 20 && box.left < centre - 5 && centre + 5 < box.right) {
          if (below) {
            textfit::FillRectAlpha(c, TRect{centre - 5, frame.top - 6, centre + 5, frame.top - 1},
                                   style.DywqInfoBackColor, textfit::kFillUp);
          } else {
            textfit::FillRectAlpha(c, TRect{centre - 5, frame.bottom + 1, centre + 5, frame.bottom + 6},
                                   style.DywqInfoBackColor, textfit::kFillDown);
          }
        }
        // Set again after the fills, so the text does not depend on the canvas state they leave.
        c.SetFontColor(style.DywqInfoColor);
        c.SetBrushStyle(BrushStyle::kClear);
        textfit::DrawTextInRect(c, mark.hint_text, box, wanted);
        // Later marks test against this frame, so marks earlier in the list get the first choice
        // of place.
        boxes_.push_back(frame);
        text_rects_.push_back(box);
        return;
      }
    }
  }
}

void TMinuteSignalMarks::Paint(Canvas& c) {
  // Cleared before the compact test, so a chart turned compact keeps no marks from an earlier
  // paint for HoverTest to find.
  marks_.Clear();
  rects_.clear();
  boxes_.clear();
  text_rects_.clear();
  if (chart_.Compact) return;
  const TStockHqData& hq = chart_.HqData();
  int32_t code = CodeOfText(chart_.Code());
  // The chart's code text comes first; the tick store's own code stands in when the text gives no
  // number.
  if (code <= 0) code = hq.Code();
  const int32_t date = TickDate();
  if (code > 0 && date > 0) BuildMarks(code, date);
  // Sized to the marks so that one index serves both lists. A mark that is not placed keeps an
  // empty rectangle, which HoverTest passes over by its width of 0.
  rects_.assign(static_cast<size_t>(marks_.Count()), TRect{});
  for (int i = 0; i < marks_.Count(); ++i) {
    TRect r;
    if (!PictureRect(i, r)) continue;
    rects_[static_cast<size_t>(i)] = r;
    const RDataRecord_TXXH& m = *marks_.Items(i);
    c.Draw(r.left, r.top, *PictureOf(m));
    if (chart_.Style().DywqInfoDisplayed) DrawTextBox(c, m, r);
  }
}

// ---- hover hint ------------------------------------------------------------------------------------

void TMinuteSignalMarks::HoverTest(int x, int y) {
  if (!chart_.OnSignalHint || (marks_.Count() == 0)) return;
  int hit = -1;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const TRect& r = rects_[i];
    if (r.Width() > 0 && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      hit = static_cast<int>(i);
      break;
    }
  }
  if (hit >= 0 && !marks_.Items(hit)->hint_text.empty()) {
    // The hint of this mark is already up, so further moves over it do not call the handler again.
    if (hit == hint_index_) return;
    hint_index_ = hit;
    const RDataRecord_TXXH& m = *marks_.Items(hit);
    const TPoint screen = chart_.Image().ClientToScreen(TPoint{x, y});
    chart_.OnSignalHint(chart_, screen.x, m.title, m.hint_color, m.hint_text, screen.y);
    return;
  }
  // Forgetting the index lets the same mark show its hint again when the mouse comes back to it.
  hint_index_ = -1;
  if (chart_.OnHideHint) chart_.OnHideHint();
}

void TMinuteSignalMarks::HideHint() {
  if (chart_.OnHideHint) chart_.OnHideHint();
}

}  // namespace qa
