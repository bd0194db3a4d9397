/*
 * Draws and drives a scrolling grid of cells, with one set of code for both directions: axis 0 is
 * columns (x), axis 1 is rows (y). Per axis it keeps the line count, the leading fixed lines that
 * do not scroll, the first scrolled line in view and the line sizes; the setters for counts and
 * sizes change these, then call ClampAll and Invalidate. Painting and hit testing both walk the
 * fixed lines and then jump to the first scrolled one. A mouse gesture starts in MouseDown, is
 * followed in MouseMove through state_ or bar_drag_axis_, and is finished in MouseUp or dropped by
 * CancelMode. Mouse, wheel and key moves of the current cell go through FocusCell, which asks
 * SelectCell and scrolls the cell into view.
 */
#include "platform/gfx/Grids.h"

#include <algorithm>
#include <cstdlib>

namespace qa {

namespace {

constexpr int kSizingZone = 2;  // pixels either side of a border that size it

// A rectangle along axis (0: a0/a1 are x, c0/c1 are y; 1: the other way).
TRect AxisRect(int axis, int a0, int a1, int c0, int c1) {
  return axis == 1 ? TRect{c0, a0, c1, a1} : TRect{a0, c0, a1, c1};
}
// The coordinate that runs along the axis; called with 1 - axis it gives the one across.
int Along(int axis, int x, int y) { return axis == 0 ? x : y; }
int AlongStart(int axis, const TRect& r) { return axis == 0 ? r.left : r.top; }
int AlongEnd(int axis, const TRect& r) { return axis == 0 ? r.right : r.bottom; }

// Keeps an index on the same line after line from was moved to position to. Moving 2 to 5 turns 2
// into 5 and 3..5 into 2..4; moving 5 to 2 turns 5 into 2 and 2..4 into 3..5. Indexes outside that
// span stay.
void MoveAdjust(int& v, int from, int to) {
  if (v == from) {
    v = to;
  } else if (from < v && v <= to) {
    --v;
  } else if (to <= v && v < from) {
    ++v;
  }
}

// The tip lies 2 pixels from the middle of r and the base 1 pixel on the other side, 3 pixels each
// way, whatever the size of r.
void DrawArrow(Canvas& c, const TRect& r, int dir) {  // 0 left, 1 up, 2 right, 3 down
  int cx = (r.left + r.right) / 2;
  int cy = (r.top + r.bottom) / 2;
  c.SetPenColor(kColorBtnText);
  c.SetBrushColor(kColorBtnText);
  switch (dir) {
    case 0: c.Polygon({TPoint{cx - 2, cy}, TPoint{cx + 1, cy - 3}, TPoint{cx + 1, cy + 3}}); break;
    case 1: c.Polygon({TPoint{cx, cy - 2}, TPoint{cx - 3, cy + 1}, TPoint{cx + 3, cy + 1}}); break;
    case 2: c.Polygon({TPoint{cx + 2, cy}, TPoint{cx - 1, cy - 3}, TPoint{cx - 1, cy + 3}}); break;
    default: c.Polygon({TPoint{cx, cy + 2}, TPoint{cx - 3, cy - 1}, TPoint{cx + 3, cy - 1}}); break;
  }
}

void DrawButtonFace(Canvas& c, TRect r) {
  c.SetBrushColor(kColorBtnFace);
  c.FillRect(r);
  Frame3D(c, r, kColorBtnHighlight, kColor3DDkShadow, 1);
  Frame3D(c, r, kColorBtnFace, kColorBtnShadow, 1);
}

}  // namespace

TCustomGrid::TCustomGrid() {
  SetBounds(0, 0, 320, 120);
  SetColor(kColorWindow);
  // The form's SelectNext stops only at controls with TabStop, so this lets Tab reach the grid.
  SetTabStop(true);
}

// ---- sizes and counts -----------------------------------------------------------------

int TCustomGrid::SizeOf(int axis, int i) const {
  // An empty size list means that every line has the default size. Indexes outside the list get
  // the default too, so callers need no range check.
  const auto& s = sizes_[axis];
  return s.empty() || i < 0 || i >= static_cast<int>(s.size()) ? default_size_[axis] : s[i];
}

void TCustomGrid::SetSize(int axis, int i, int v) {
  if (i < 0 || i >= count_[axis]) return;
  v = std::max(v, 0);
  if (SizeOf(axis, i) == v) return;
  if (sizes_[axis].empty()) sizes_[axis].assign(count_[axis], default_size_[axis]);
  sizes_[axis][i] = v;
  ClampAll();
  Invalidate();
}

void TCustomGrid::SetDefaultSize(int axis, int v) {
  v = std::max(v, 0);
  // The same default still has work to do when single lines have their own sizes, since setting it
  // resets them.
  if (v == default_size_[axis] && sizes_[axis].empty()) return;
  default_size_[axis] = v;
  sizes_[axis].clear();  // every line takes the new default
  ClampAll();
  Invalidate();
}

void TCustomGrid::SetCount(int axis, int n) {
  // A grid has at least one line per axis.
  n = std::max(n, 1);
  if (n == count_[axis]) return;
  count_[axis] = n;
  // Added lines get the default size; removed ones lose theirs. An empty list stays empty, as it
  // already stands for any count.
  if (!sizes_[axis].empty()) sizes_[axis].resize(n, default_size_[axis]);
  // At least one line stays unfixed. The clamps of the current cell to fixed_..count_ - 1 rely on
  // this: std::clamp needs its lower bound not to exceed the upper one.
  fixed_[axis] = std::min(fixed_[axis], n - 1);
  ClampAll();
  Invalidate();
}

void TCustomGrid::SetFixed(int axis, int n) {
  n = std::clamp(n, 0, count_[axis] - 1);
  if (n == fixed_[axis]) return;
  fixed_[axis] = n;
  ClampAll();
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(int w) {
  w = std::max(w, 0);
  if (w == line_width_) return;
  line_width_ = w;
  // The line width is part of what each line takes up, so the furthest scroll position may have
  // changed.
  ClampAll();
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions o) {
  if (o == options_) return;
  options_ = o;
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor c) {
  if (c == fixed_color_) return;
  fixed_color_ = c;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle s) {
  if (s == scroll_bars_) return;
  scroll_bars_ = s;
  ClampAll();
  Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool on) {
  if (on == default_drawing_) return;
  default_drawing_ = on;
  Invalidate();
}

// ---- geometry -------------------------------------------------------------------------

int TCustomGrid::FixedExtent(int axis) const {
  // Each line takes its size plus the grid line after it: two fixed lines of 20 with a line width
  // of 1 take 42 pixels. Without single sizes one multiplication is enough.
  if (sizes_[axis].empty()) return fixed_[axis] * (default_size_[axis] + line_width_);
  int e = 0;
  for (int i = 0; i < fixed_[axis]; ++i) e += SizeOf(axis, i) + line_width_;
  return e;
}

// Decides which bars show. Each bar takes room from the other direction, so the order of the three
// tests below matters. It works from the sizes alone and must not use CellAreaExtent, which itself
// calls this method.
void TCustomGrid::BarsNeeded(bool& vert, bool& horz) const {
  bool allow_v = scroll_bars_ == TScrollStyle::kVertical || scroll_bars_ == TScrollStyle::kBoth;
  bool allow_h = scroll_bars_ == TScrollStyle::kHorizontal || scroll_bars_ == TScrollStyle::kBoth;
  // Whether every non-fixed line fits in extent pixels.
  auto fits = [this](int axis, int extent) {
    int avail = extent - FixedExtent(axis);
    int n = count_[axis] - fixed_[axis];
    // In 64 bits, because a large count can pass the int range: 100,000,000 rows of 25 pixels make
    // 2,500,000,000.
    if (sizes_[axis].empty()) return static_cast<int64_t>(n) * (default_size_[axis] + line_width_) <= avail;
    int64_t total = 0;
    for (int i = fixed_[axis]; i < count_[axis]; ++i) {
      total += SizeOf(axis, i) + line_width_;
      // Sizes and line width are not negative, so the total can only grow and the rest need not be
      // added.
      if (total > avail) return false;
    }
    return true;
  };
  vert = allow_v && !fits(1, Height());
  horz = allow_h && !fits(0, Width() - (vert ? kScrollBarSize : 0));
  // The horizontal bar has taken height, so rows that just fitted may no longer fit. The
  // horizontal bar needs no second test: it is already on, and a vertical bar only makes the width
  // smaller.
  if (horz && !vert) vert = allow_v && !fits(1, Height() - kScrollBarSize);
}

bool TCustomGrid::BarShown(int axis) const {
  bool v, h;
  BarsNeeded(v, h);
  return axis == 1 ? v : h;
}

// May be negative when the control is smaller than a scroll bar; CellArea cuts that to 0.
int TCustomGrid::CellAreaExtent(int axis) const {
  bool v, h;
  BarsNeeded(v, h);
  return axis == 0 ? Width() - (v ? kScrollBarSize : 0) : Height() - (h ? kScrollBarSize : 0);
}

TRect TCustomGrid::CellArea() const { return {0, 0, std::max(0, CellAreaExtent(0)), std::max(0, CellAreaExtent(1))}; }

// The furthest first line worth scrolling to: walks back from the last line while the lines after
// the fixed ones still fit whole. With 100 pixels free and ten lines taking 31 each, 9, 8 and 7
// fit (93) and 6 would make 124, so the answer is 7. A last line too large to fit is still an
// answer, and the result is at least fixed_, as SetTopLeft and ClampAll need for their clamps.
int TCustomGrid::MaxFirst(int axis) const {
  int avail = CellAreaExtent(axis) - FixedExtent(axis);
  int i = count_[axis] - 1;
  int acc = SizeOf(axis, i) + line_width_;
  while (i > fixed_[axis] && acc + SizeOf(axis, i - 1) + line_width_ <= avail) {
    --i;
    acc += SizeOf(axis, i) + line_width_;
  }
  return std::max(i, fixed_[axis]);
}

// Counts only the lines that show whole. It is 0 when the first one is already larger than the
// room, which is why paging takes at least 1.
int TCustomGrid::VisibleCount(int axis) const {
  int avail = CellAreaExtent(axis) - FixedExtent(axis);
  int n = 0;
  int acc = 0;
  for (int i = first_[axis]; i < count_[axis]; ++i) {
    acc += SizeOf(axis, i) + line_width_;
    if (acc > avail) break;
    ++n;
  }
  return n;
}

// The pixel where line i starts, or -1 when i does not exist, is scrolled out before first_ or
// starts beyond the cell area. Fixed lines are not tested against the cell area.
int TCustomGrid::LineStart(int axis, int i) const {
  if (i < 0 || i >= count_[axis]) return -1;
  int p = 0;
  if (i < fixed_[axis]) {
    for (int k = 0; k < i; ++k) p += SizeOf(axis, k) + line_width_;
    return p;
  }
  if (i < first_[axis]) return -1;
  p = FixedExtent(axis);
  int extent = CellAreaExtent(axis);
  if (sizes_[axis].empty()) {
    p += (i - first_[axis]) * (default_size_[axis] + line_width_);
  } else {
    // Stops once past the cell area, since the answer is then -1 however far i is.
    for (int k = first_[axis]; k < i && p < extent; ++k) p += SizeOf(axis, k) + line_width_;
  }
  return p < extent ? p : -1;
}

int TCustomGrid::LineAt(int axis, int p, int* start) const {
  if (p < 0 || p >= CellAreaExtent(axis)) return -1;
  int pos = 0;
  for (int i = 0; i < fixed_[axis]; ++i) {
    int next = pos + SizeOf(axis, i) + line_width_;
    if (p < next) {
      if (start != nullptr) *start = pos;
      return i;
    }
    pos = next;
  }
  for (int i = first_[axis]; i < count_[axis]; ++i) {
    int next = pos + SizeOf(axis, i) + line_width_;
    if (p < next) {
      if (start != nullptr) *start = pos;
      return i;
    }
    pos = next;
  }
  return -1;
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  col = LineAt(0, x, nullptr);
  row = LineAt(1, y, nullptr);
  // Both become -1 together, so callers can test just one of them.
  if (col < 0 || row < 0) col = row = -1;
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
  TGridCoord c;
  MouseToCell(x, y, c.x, c.y);
  return c;
}

// The cell without its grid lines, or an empty rectangle when it is not in view. A cell cut off by
// the edge of the cell area keeps its full size.
TRect TCustomGrid::CellRect(int col, int row) const {
  int x = LineStart(0, col);
  int y = LineStart(1, row);
  if (x < 0 || y < 0) return {};
  return {x, y, x + SizeOf(0, col), y + SizeOf(1, row)};
}

// Start and end of the lines first..last - 1 (last excluded), as CellRect would give them at line
// cross of the other axis. One pass serves all of them, where calling LineStart for each would add
// up the sizes again every time.
void TCustomGrid::LineEdges(int axis, int cross, int first, int last, std::vector<std::pair<int, int>>& edges) const {
  first = std::max(first, 0);
  last = std::max(std::min(last, count_[axis]), first);
  // Lines that are scrolled out or beyond the cell area keep this {0, 0}, the same as CellRect's
  // empty answer.
  edges.assign(static_cast<size_t>(last - first), {0, 0});
  if (LineStart(1 - axis, cross) < 0) return;
  // As LineStart: the fixed lines one after the other, then the scrolled
  // part from the first line in view while it starts inside the cell area.
  int p = 0;
  for (int i = 0; i < fixed_[axis] && i < last; ++i) {
    const int size = SizeOf(axis, i);
    if (i >= first) edges[static_cast<size_t>(i - first)] = {p, p + size};
    p += size + line_width_;
  }
  p = FixedExtent(axis);
  const int extent = CellAreaExtent(axis);
  for (int i = std::max(first_[axis], fixed_[axis]); i < last && p < extent; ++i) {
    const int size = SizeOf(axis, i);
    if (i >= first) edges[static_cast<size_t>(i - first)] = {p, p + size};
    p += size + line_width_;
  }
}

// ---- current cell and scrolling ----------------------------------------------------------

TGridRect TCustomGrid::Selection() const {
  // Corners are inclusive. With row selection the columns of anchor and current cell do not count:
  // all unfixed columns are selected.
  if (options_ & kGoRowSelect) {
    return {fixed_[0], std::min(anchor_.y, cur_.y), count_[0] - 1, std::max(anchor_.y, cur_.y)};
  }
  return {std::min(anchor_.x, cur_.x), std::min(anchor_.y, cur_.y), std::max(anchor_.x, cur_.x),
          std::max(anchor_.y, cur_.y)};
}

// Right and bottom become the current cell, left and top the anchor. Unlike FocusCell this does
// not ask SelectCell, so it cannot be refused.
void TCustomGrid::SetSelection(const TGridRect& r) {
  anchor_ = {std::clamp(r.left, fixed_[0], count_[0] - 1), std::clamp(r.top, fixed_[1], count_[1] - 1)};
  cur_ = {std::clamp(r.right, fixed_[0], count_[0] - 1), std::clamp(r.bottom, fixed_[1], count_[1] - 1)};
  ScrollIntoView(cur_.x, cur_.y);
  Invalidate();
}

// Moves the current cell; false when SelectCell refuses, and then nothing has changed. The
// position is clamped to the unfixed cells first, so callers may pass one beyond the edge, and
// SelectCell sees only the clamped cell. It is not asked when the cell is already current.
bool TCustomGrid::FocusCell(int col, int row, bool move_anchor) {
  col = std::clamp(col, fixed_[0], count_[0] - 1);
  row = std::clamp(row, fixed_[1], count_[1] - 1);
  TGridCoord want{col, row};
  if (want != cur_ && !SelectCell(col, row)) return false;
  TGridRect old_sel = Selection();
  TGridCoord old_cur = cur_;
  cur_ = want;
  // When the anchor stays, the selection stretches from it to the new cell.
  if (move_anchor) anchor_ = cur_;
  ScrollIntoView(col, row);
  // The selection is compared as well, because it can shrink while the current cell stays: a plain
  // click on the current cell pulls the anchor to it.
  if (old_cur != cur_ || old_sel != Selection()) Invalidate();
  return true;
}

// Scrolls each axis as little as needed. Fixed lines are always in view, a line before first_
// becomes the first one, and a line after the view is brought in at the end.
void TCustomGrid::ScrollIntoView(int col, int row) {
  int want[2] = {first_[0], first_[1]};
  int target[2] = {col, row};
  for (int axis = 0; axis < 2; ++axis) {
    int i = target[axis];
    if (i < fixed_[axis]) continue;
    if (i < first_[axis]) {
      want[axis] = i;
      continue;
    }
    int avail = CellAreaExtent(axis) - FixedExtent(axis);
    // The latest first line that still shows line i whole.
    int f = i;
    int acc = SizeOf(axis, i) + line_width_;
    while (f > fixed_[axis] && acc + SizeOf(axis, f - 1) + line_width_ <= avail) {
      --f;
      acc += SizeOf(axis, f) + line_width_;
    }
    if (first_[axis] < f) want[axis] = f;
  }
  SetTopLeft(want[0], want[1]);
}

// Callers may pass positions out of range, such as first_ - 1; they are clamped here.
// TopLeftChanged runs only when the position really changed.
void TCustomGrid::SetTopLeft(int col, int row) {
  col = std::clamp(col, fixed_[0], MaxFirst(0));
  row = std::clamp(row, fixed_[1], MaxFirst(1));
  if (col == first_[0] && row == first_[1]) return;
  first_[0] = col;
  first_[1] = row;
  Invalidate();
  TopLeftChanged();
}

// Brings scroll position, current cell and anchor back into range after a change of counts, sizes
// or room. Call it once count_, fixed_ and sizes_ agree. It sets first_ directly, so
// TopLeftChanged does not run.
void TCustomGrid::ClampAll() {
  for (int axis = 0; axis < 2; ++axis) {
    first_[axis] = std::clamp(first_[axis], fixed_[axis], MaxFirst(axis));
  }
  cur_ = {std::clamp(cur_.x, fixed_[0], count_[0] - 1), std::clamp(cur_.y, fixed_[1], count_[1] - 1)};
  anchor_ = {std::clamp(anchor_.x, fixed_[0], count_[0] - 1), std::clamp(anchor_.y, fixed_[1], count_[1] - 1)};
}

void TCustomGrid::MoveLine(int axis, int from, int to) {
  int n = count_[axis];
  // Fixed lines neither move nor give up their place.
  if (from == to || from < fixed_[axis] || to < fixed_[axis] || from >= n || to >= n) return;
  auto& s = sizes_[axis];
  if (!s.empty()) {
    if (from < to) {
      std::rotate(s.begin() + from, s.begin() + from + 1, s.begin() + to + 1);
    } else {
      std::rotate(s.begin() + to, s.begin() + from, s.begin() + from + 1);
    }
  }
  if (axis == 0) {
    // Current cell and anchor follow the lines they were on.
    MoveAdjust(cur_.x, from, to);
    MoveAdjust(anchor_.x, from, to);
  } else {
    MoveAdjust(cur_.y, from, to);
    MoveAdjust(anchor_.y, from, to);
  }
  Invalidate();
  // Only sizes and positions are moved here; what the cells show has to follow in ColumnMoved or
  // RowMoved. They run last, when the grid is already in the new order.
  if (axis == 0) {
    ColumnMoved(from, to);
  } else {
    RowMoved(from, to);
  }
}

// Accepts every cell; a derived class overrides it to refuse some.
bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::TopLeftChanged() {
  if (on_top_left_changed_) on_top_left_changed_(*this);
}

void TCustomGrid::ColumnMoved(int from, int to) {
  if (on_column_moved_) on_column_moved_(*this, from, to);
}

void TCustomGrid::RowMoved(int from, int to) {
  if (on_row_moved_) on_row_moved_(*this, from, to);
}

void TCustomGrid::DrawCell(Canvas&, int, int, const TRect&, TGridDrawState) {}

// ---- painting ---------------------------------------------------------------------------

void TCustomGrid::Paint(Canvas& canvas) {
  // Walks the cells in view row by row with x and y as running pixel positions, then fills the
  // space right of and below them, and last draws the row focus frame and the scroll bars.
  const TRect clip = canvas.ClipRect();
  const TRect area = CellArea();
  const bool focused = Focused();
  const TGridRect sel = Selection();
  const bool row_select = options_ & kGoRowSelect;
  const bool show_focus_selected = options_ & (kGoDrawFocusSelected | kGoRowSelect);
  const int lw = line_width_;
  const Font base_font = GetFont();
  canvas.SetFont(base_font);
  // Cells that meet no damaged part keep their pixels. Not while a sizing or
  // moving line is inverted over the cells, and not on the row the row focus
  // frame inverts: what it inverts must be painted anew.
  const bool by_parts = state_ == TGridState::kNormal || state_ == TGridState::kSelecting;
  const int framed_row = focused && row_select && default_drawing_ ? cur_.y : -1;
  int y = 0;
  int last_y = 0;
  int last_x = 0;
  // Starts at the fixed rows, or at first_ when there are none, and jumps from the last fixed row
  // to first_: with one fixed row and first_ 10 the rows are 0, 10, 11 and so on. The column loop
  // does the same.
  for (int row = fixed_[1] > 0 ? 0 : first_[1]; row < count_[1] && y < area.bottom;
       row = row + 1 == fixed_[1] ? std::max(first_[1], row + 1) : row + 1) {
    const int h = SizeOf(1, row);
    const int y1 = y + h + lw;
    // A row outside the clip is not drawn, but y must still advance or the rows after it would
    // land too high.
    if (y1 <= clip.top || y >= clip.bottom) {
      y = y1;
      last_y = y;
      continue;
    }
    const bool fixed_row = row < fixed_[1];
    int x = 0;
    for (int col = fixed_[0] > 0 ? 0 : first_[0]; col < count_[0] && x < area.right;
         col = col + 1 == fixed_[0] ? std::max(first_[0], col + 1) : col + 1) {
      const int w = SizeOf(0, col);
      const int x1 = x + w + lw;
      if (x1 <= clip.left || x >= clip.right) {
        x = x1;
        continue;
      }
      if (by_parts && row != framed_row && !canvas.RectVisible({x, y, x1, y1})) {
        x = x1;
        continue;
      }
      const bool fixed = fixed_row || col < fixed_[0];
      TGridDrawState state = 0;
      if (fixed) state |= kGdFixed;
      if (!fixed && sel.Contains(col, row)) state |= kGdSelected;
      if (!fixed && focused && col == cur_.x && row == cur_.y) state |= kGdFocused;
      const TRect cell{x, y, x + w, y + h};
      if (default_drawing_) {
        TColor bg = Color();
        TColor fg = base_font.color;
        if (fixed) {
          bg = fixed_color_;
        } else if ((state & kGdSelected) && (!(state & kGdFocused) || show_focus_selected)) {
          // The focused cell keeps the plain colours unless kGoDrawFocusSelected or kGoRowSelect
          // is set, so it stands out from the rest of a selected range.
          bg = kColorHighlight;
          fg = kColorHighlightText;
        }
        canvas.SetBrushColor(bg);
        canvas.FillRect(cell);
        canvas.SetFontColor(fg);
      }
      // Background and font colour are set by now, and the edges come afterwards, over what
      // DrawCell drew. With default drawing off, DrawCell has to paint the cell's background
      // itself.
      DrawCell(canvas, col, row, cell, state);
      if (default_drawing_) {
        if (fixed) {
          TRect e = cell;
          Frame3D(canvas, e, kColorBtnHighlight, kColorBtnShadow, 1);
        }
        if ((state & kGdFocused) && !row_select) {
          // A clear brush leaves the cell's inside alone, and the inverting pen shows on any
          // background. The pen is put back afterwards so that later drawing does not invert.
          canvas.SetBrushStyle(BrushStyle::kClear);
          canvas.SetPen({kColorBlack, 1, PenStyle::kDot, PenMode::kNot});
          canvas.Rectangle(cell);
          canvas.SetPen({});
        }
      }
      if (lw > 0) {
        const bool vert = fixed ? (options_ & kGoFixedVertLine) : (options_ & kGoVertLine);
        const bool horz = fixed ? (options_ & kGoFixedHorzLine) : (options_ & kGoHorzLine);
        const TColor line = fixed ? kColorBlack : kColorSilver;
        const TColor none = fixed ? fixed_color_ : Color();
        // The strips are filled even when their line is switched off, in the background colour, so
        // no old pixels stay between cells. The vertical strip includes the corner; the horizontal
        // one ends before it.
        canvas.SetBrushColor(vert ? line : none);
        canvas.FillRect({x + w, y, x1, y1});
        canvas.SetBrushColor(horz ? line : none);
        canvas.FillRect({x, y + h, x + w, y1});
      }
      x = x1;
    }
    last_x = x;
    y = y1;
    last_y = y;
  }
  canvas.SetBrushColor(Color());
  // Right of the last column, as far down as the rows reach; the next line fills everything below
  // them at full width.
  if (last_x < area.right) canvas.FillRect({last_x, 0, area.right, std::min(last_y, area.bottom)});
  if (last_y < area.bottom) canvas.FillRect({0, last_y, area.right, area.bottom});
  if (focused && row_select && default_drawing_) {
    // Only top and bottom come from this cell. Left and right are replaced, so that one frame
    // spans all the unfixed columns in view.
    TRect a = CellRect(std::max(first_[0], fixed_[0]), cur_.y);
    if (!a.IsEmpty()) {
      a.left = FixedExtent(0);
      a.right = std::min(area.right, last_x);
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.SetPen({kColorBlack, 1, PenStyle::kDot, PenMode::kNot});
      canvas.Rectangle(a);
      canvas.SetPen({});
    }
  }
  bool v, h;
  BarsNeeded(v, h);
  if (v) PaintBar(canvas, 1);
  if (h) PaintBar(canvas, 0);
  if (v && h) {
    // The square where both bars meet belongs to neither of them.
    canvas.SetBrushColor(kColorBtnFace);
    canvas.FillRect({Width() - kScrollBarSize, Height() - kScrollBarSize, Width(), Height()});
  }
}

// Works out the bar, the track between its arrows and the thumb, for painting and mouse alike. All
// are empty when the bar is not shown; the thumb alone is empty when there is nothing to scroll or
// the track is shorter than 8 pixels.
void TCustomGrid::BarParts(int axis, TRect* bar, TRect* track, TRect* thumb) const {
  *bar = *track = *thumb = {};
  bool v, h;
  BarsNeeded(v, h);
  if (axis == 1 ? !v : !h) return;
  int len = axis == 1 ? Height() - (h ? kScrollBarSize : 0) : Width() - (v ? kScrollBarSize : 0);
  int across = axis == 1 ? Width() : Height();
  *bar = AxisRect(axis, 0, len, across - kScrollBarSize, across);
  // The arrow buttons shrink to half the bar each when the bar is too short for both.
  int arrow = std::min(kScrollBarSize, len / 2);
  *track = AxisRect(axis, arrow, len - arrow, across - kScrollBarSize, across);
  int tlen = len - 2 * arrow;
  int range = MaxFirst(axis) - fixed_[axis];
  if (range <= 0 || tlen < 8) return;
  int page = std::max(1, VisibleCount(axis));
  // The thumb takes the page's share of all lines, but at least 8 pixels. A track of 100, a page
  // of 10 and a range of 30 give 100 * 10 / 40 = 25; at position 15 the thumb then starts 75 * 15
  // / 30 = 37 pixels into the track.
  int thumb_len = std::clamp(static_cast<int>(static_cast<int64_t>(tlen) * page / (range + page)), 8, tlen);
  // During a drag the thumb follows the dragged position, even while the cells have not scrolled
  // yet.
  int pos = (bar_drag_axis_ == axis ? bar_drag_first_ : first_[axis]) - fixed_[axis];
  int start = arrow + static_cast<int>(static_cast<int64_t>(tlen - thumb_len) * pos / range);
  *thumb = AxisRect(axis, start, start + thumb_len, across - kScrollBarSize, across);
}

TRect TCustomGrid::VertScrollBarRect() const {
  TRect bar, track, thumb;
  BarParts(1, &bar, &track, &thumb);
  return bar;
}

TRect TCustomGrid::HorzScrollBarRect() const {
  TRect bar, track, thumb;
  BarParts(0, &bar, &track, &thumb);
  return bar;
}

void TCustomGrid::PaintBar(Canvas& canvas, int axis) {
  TRect bar, track, thumb;
  BarParts(axis, &bar, &track, &thumb);
  if (bar.IsEmpty()) return;
  canvas.SetBrushColor(kColorScrollBar);
  canvas.FillRect(track);
  // The two arrow buttons are what is left of the bar before and after the track.
  TRect a1 = AxisRect(axis, AlongStart(axis, bar), AlongStart(axis, track), axis == 1 ? bar.left : bar.top,
                      axis == 1 ? bar.right : bar.bottom);
  TRect a2 = AxisRect(axis, AlongEnd(axis, track), AlongEnd(axis, bar), axis == 1 ? bar.left : bar.top,
                      axis == 1 ? bar.right : bar.bottom);
  DrawButtonFace(canvas, a1);
  DrawArrow(canvas, a1, axis == 1 ? 1 : 0);
  DrawButtonFace(canvas, a2);
  DrawArrow(canvas, a2, axis == 1 ? 3 : 2);
  if (!thumb.IsEmpty()) DrawButtonFace(canvas, thumb);
}

// Draws the feedback of a running gesture: an inverted line where the sized border would go, or a
// thick marker where the moved line would land.
void TCustomGrid::PaintOverlay(Canvas& canvas) {
  TRect area = CellArea();
  canvas.SetPen({kColorBlack, 1, PenStyle::kSolid, PenMode::kNot});
  if (state_ == TGridState::kColSizing) {
    canvas.MoveTo(sizing_pos_, 0);
    canvas.LineTo(sizing_pos_, area.bottom);
  } else if (state_ == TGridState::kRowSizing) {
    canvas.MoveTo(0, sizing_pos_);
    canvas.LineTo(area.right, sizing_pos_);
  } else if (state_ == TGridState::kColMoving || state_ == TGridState::kRowMoving) {
    int axis = state_ == TGridState::kColMoving ? 0 : 1;
    int start = LineStart(axis, move_pos_);
    // No marker while the target is out of view or is the line itself.
    if (start >= 0 && move_pos_ != move_index_) {
      // The marker sits on the side the moved line will land.
      int p = move_pos_ > move_index_ ? start + SizeOf(axis, move_pos_) : start;
      canvas.SetPen({kColorBlack, 2, PenStyle::kSolid, PenMode::kCopy});
      if (axis == 0) {
        canvas.MoveTo(p, 0);
        canvas.LineTo(p, area.bottom);
      } else {
        canvas.MoveTo(0, p);
        canvas.LineTo(area.right, p);
      }
    }
  }
  canvas.SetPen({});
}

// ---- mouse --------------------------------------------------------------------------------

int TCustomGrid::SizingLineAt(int axis, int x, int y, int* border) const {
  // Finds the line whose border is within kSizingZone of the mouse and puts that border's position
  // in *border; -1 when there is none.
  int other = 1 - axis;
  // Columns are sized in the fixed rows, rows in the fixed columns.
  if (Along(other, x, y) >= FixedExtent(other)) return -1;
  int p = Along(axis, x, y);
  int start = 0;
  int i = LineAt(axis, p, &start);
  // Just past the last line LineAt finds nothing. Looking 3 pixels back finds that line, so its
  // border can be taken from outside too: with the border at 100, pixel 102 looks at 99.
  if (i < 0) i = LineAt(axis, p - kSizingZone - 1, &start);
  if (i < 0) return -1;
  // The border after line i, and the one before it (the previous line's).
  int b = start + SizeOf(axis, i);
  if (std::abs(p - b) <= kSizingZone) {
    *border = b;
    return i;
  }
  if (i > 0 && p - start <= kSizingZone) {
    int prev = i == first_[axis] && i >= fixed_[axis] ? fixed_[axis] - 1 : i - 1;
    if (prev >= 0) {
      int ps = LineStart(axis, prev);
      if (ps >= 0) {
        *border = ps + SizeOf(axis, prev);
        return prev;
      }
    }
  }
  return -1;
}

// True when the click was on a bar and is used up. The arrows scroll by one line, the track by a
// page, and the thumb starts a drag.
bool TCustomGrid::BarMouseDown(int x, int y) {
  for (int axis : {1, 0}) {
    TRect bar, track, thumb;
    BarParts(axis, &bar, &track, &thumb);
    if (!bar.Contains({x, y})) continue;
    int p = Along(axis, x, y);
    int page = std::max(1, VisibleCount(axis));
    int first = first_[axis];
    if (p < AlongStart(axis, track)) {
      first -= 1;
    } else if (p >= AlongEnd(axis, track)) {
      first += 1;
    } else if (!thumb.IsEmpty() && thumb.Contains({x, y})) {
      bar_drag_axis_ = axis;
      // Where in the thumb it was taken, so that it does not jump to the mouse on the first move.
      bar_drag_ofs_ = p - AlongStart(axis, thumb);
      bar_drag_first_ = first_[axis];
      return true;
    } else if (!thumb.IsEmpty()) {
      first += p < AlongStart(axis, thumb) ? -page : page;
    }
    if (axis == 0) {
      // first may be out of range here; SetTopLeft clamps it.
      SetTopLeft(first, first_[1]);
    } else {
      SetTopLeft(first_[0], first);
    }
    return true;
  }
  return false;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // After the inherited handling the click is offered in a fixed order: scroll bars, borders to
  // size, fixed lines to move, then cells to select. Borders come before moving because both are
  // taken in the fixed lines.
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft) return;
  if (CanFocus() && !Focused()) SetFocus();
  if (BarMouseDown(x, y)) return;
  int border = 0;
  if (options_ & kGoColSizing) {
    int c = SizingLineAt(0, x, y, &border);
    if (c >= 0) {
      state_ = TGridState::kColSizing;
      sizing_index_ = c;
      // The mouse may be up to kSizingZone pixels off the border; keeping the distance stops the
      // line from jumping.
      sizing_ofs_ = x - border;
      sizing_pos_ = border;
      // With the capture, moves outside the grid still arrive and can go on sizing.
      SetMouseCapture(true);
      Invalidate();
      return;
    }
  }
  if (options_ & kGoRowSizing) {
    int r = SizingLineAt(1, x, y, &border);
    if (r >= 0) {
      state_ = TGridState::kRowSizing;
      sizing_index_ = r;
      sizing_ofs_ = y - border;
      sizing_pos_ = border;
      SetMouseCapture(true);
      Invalidate();
      return;
    }
  }
  int col, row;
  MouseToCell(x, y, col, row);
  if (col < 0) return;
  if (row < fixed_[1] && col >= fixed_[0] && (options_ & kGoColMoving)) {
    state_ = TGridState::kColMoving;
    move_index_ = move_pos_ = col;
    SetMouseCapture(true);
    return;
  }
  if (col < fixed_[0] && row >= fixed_[1] && (options_ & kGoRowMoving)) {
    state_ = TGridState::kRowMoving;
    move_index_ = move_pos_ = row;
    SetMouseCapture(true);
    return;
  }
  if (col >= fixed_[0] && row >= fixed_[1]) {
    // Shift with kGoRangeSelect leaves the anchor where it is, so the selection grows to the
    // clicked cell.
    bool extend = (shift & kSsShift) && (options_ & kGoRangeSelect);
    FocusCell(col, row, !extend);
    state_ = TGridState::kSelecting;
  }
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (bar_drag_axis_ >= 0) {
    int axis = bar_drag_axis_;
    TRect bar, track, thumb;
    BarParts(axis, &bar, &track, &thumb);
    int thumb_len = AlongEnd(axis, thumb) - AlongStart(axis, thumb);
    // The pixels the thumb can travel; they stand for the whole scroll range.
    int span = AlongEnd(axis, track) - AlongStart(axis, track) - thumb_len;
    int range = MaxFirst(axis) - fixed_[axis];
    if (span > 0 && range > 0) {
      int start = Along(axis, x, y) - bar_drag_ofs_ - AlongStart(axis, track);
      // Turns the thumb's position back into a line, the reverse of BarParts, rounded to the
      // nearest. With a span of 75 and a range of 30, start 37 gives (37 * 30 + 37) / 75 = 15.
      int first = fixed_[axis] + static_cast<int>((static_cast<int64_t>(std::clamp(start, 0, span)) * range + span / 2) / span);
      if (first != bar_drag_first_) {
        bar_drag_first_ = first;
        // Without kGoThumbTracking only the thumb moves now, and MouseUp scrolls the cells.
        if (options_ & kGoThumbTracking) {
          if (axis == 0) {
            SetTopLeft(first, first_[1]);
          } else {
            SetTopLeft(first_[0], first);
          }
        }
        Invalidate();
      }
    }
    return;
  }
  switch (state_) {
    case TGridState::kColSizing:
    case TGridState::kRowSizing: {
      int axis = state_ == TGridState::kColSizing ? 0 : 1;
      int start = LineStart(axis, sizing_index_);
      // The border cannot go before the start of its line, and the size itself changes only in
      // MouseUp.
      int p = std::max(Along(axis, x, y) - sizing_ofs_, std::max(start, 0));
      if (p != sizing_pos_) {
        sizing_pos_ = p;
        Invalidate();
      }
      return;
    }
    case TGridState::kColMoving:
    case TGridState::kRowMoving: {
      int axis = state_ == TGridState::kColMoving ? 0 : 1;
      int i = LineAt(axis, Along(axis, x, y), nullptr);
      // Before the grid means the first line that can move; beyond the last line the target stays
      // as it was.
      if (i < 0) i = Along(axis, x, y) < 0 ? fixed_[axis] : move_pos_;
      i = std::clamp(i, fixed_[axis], count_[axis] - 1);  // never into the fixed lines
      if (i != move_pos_) {
        move_pos_ = i;
        Invalidate();
      }
      return;
    }
    case TGridState::kSelecting: {
      int col, row;
      MouseToCell(x, y, col, row);
      // With kGoRangeSelect the anchor stays and dragging stretches the selection; without it the
      // current cell just follows the mouse.
      if (col >= fixed_[0] && row >= fixed_[1]) FocusCell(col, row, !(options_ & kGoRangeSelect));
      return;
    }
    case TGridState::kNormal: {
      int border;
      // With no gesture running, the cursor shows where a border could be sized.
      TCursor c = kCrDefault;
      if ((options_ & kGoColSizing) && SizingLineAt(0, x, y, &border) >= 0) {
        c = kCrHSplit;
      } else if ((options_ & kGoRowSizing) && SizingLineAt(1, x, y, &border) >= 0) {
        c = kCrVSplit;
      }
      SetCursor(c);
      return;
    }
  }
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (bar_drag_axis_ >= 0 && button == TMouseButton::kLeft) {
    int axis = bar_drag_axis_;
    // Ended before scrolling, so that BarParts and a TopLeftChanged handler work from first_
    // again.
    bar_drag_axis_ = -1;
    if (axis == 0) {
      SetTopLeft(bar_drag_first_, first_[1]);
    } else {
      SetTopLeft(first_[0], bar_drag_first_);
    }
    Invalidate();
  }
  // The grid is back to normal before the gesture is applied, so the handlers called below find it
  // at rest.
  TGridState state = state_;
  if (button == TMouseButton::kLeft) state_ = TGridState::kNormal;
  if (button == TMouseButton::kLeft) {
    switch (state) {
      case TGridState::kColSizing:
      case TGridState::kRowSizing: {
        int axis = state == TGridState::kColSizing ? 0 : 1;
        int size = sizing_pos_ - LineStart(axis, sizing_index_);
        // A border dragged to within a pixel of the line's start changes nothing, so a line cannot
        // be lost by sizing it to 0. The size handler below runs in either case.
        if (size > 1) SetSize(axis, sizing_index_, size);
        Invalidate();
        SetCursor(kCrDefault);
        if (axis == 0) {
          ColSizeChanged();
        } else {
          RowSizeChanged();
        }
        break;
      }
      case TGridState::kColMoving:
      case TGridState::kRowMoving:
        Invalidate();
        if (move_pos_ != move_index_) MoveLine(state == TGridState::kColMoving ? 0 : 1, move_index_, move_pos_);
        break;
      default: break;
    }
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// Drops the gesture unapplied: sizes and line order change only in MouseUp. Cells already selected
// or scrolled to during the gesture stay that way.
void TCustomGrid::CancelMode() {
  if (state_ == TGridState::kNormal && bar_drag_axis_ < 0) return;
  state_ = TGridState::kNormal;
  bar_drag_axis_ = -1;
  if (MouseCapture()) SetMouseCapture(false);
  SetCursor(kCrDefault);
  Invalidate();
}

bool TCustomGrid::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
  // A wheel notch counts 120: a delta of 240 moves two rows up, and a smaller step such as 40
  // still moves one. The current cell moves and the view follows it.
  int notches = delta / 120;
  if (notches == 0) notches = delta > 0 ? 1 : -1;
  FocusCell(cur_.x, cur_.y - notches, true);
  return true;
}

// ---- keys -----------------------------------------------------------------------------------

void TCustomGrid::ExtendOrMove(int dcol, int drow, TShiftState shift) {
  bool extend = (shift & kSsShift) && (options_ & kGoRangeSelect);
  FocusCell(cur_.x + dcol, cur_.y + drow, !extend);
}

void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  // The key is passed by reference, so the inherited handling can change it before the switch
  // looks at it.
  TCustomControl::KeyDown(key, shift);
  const bool ctrl = shift & kSsCtrl;
  const bool row_select = options_ & kGoRowSelect;
  switch (key) {
    case kVkUp: ExtendOrMove(0, -1, shift); break;
    case kVkDown: ExtendOrMove(0, 1, shift); break;
    case kVkLeft:
      if (row_select) {
        // With whole rows selected, another current column would not show, so the arrow keys
        // scroll sideways instead.
        SetLeftCol(first_[0] - 1);
      } else {
        ExtendOrMove(-1, 0, shift);
      }
      break;
    case kVkRight:
      if (row_select) {
        SetLeftCol(first_[0] + 1);
      } else {
        ExtendOrMove(1, 0, shift);
      }
      break;
    case kVkPrior:
    case kVkNext: {
      int page = std::max(1, VisibleRowCount());
      int d = key == kVkPrior ? -page : page;
      // View and current cell move by the same page, so the cell keeps its place on screen until
      // an end of the grid is reached.
      SetTopRow(first_[1] + d);
      ExtendOrMove(0, d, shift);
      break;
    }
    case kVkHome:
      if (ctrl || row_select) {
        FocusCell(fixed_[0], fixed_[1], true);
      } else {
        FocusCell(fixed_[0], cur_.y, true);
      }
      break;
    case kVkEnd:
      if (ctrl || row_select) {
        // Row selection keeps the current column, as only the row matters there.
        FocusCell(row_select ? cur_.x : count_[0] - 1, count_[1] - 1, true);
      } else {
        FocusCell(count_[0] - 1, cur_.y, true);
      }
      break;
    case kVkTab:
      // Leaves the key as it is, so the grid does not take it.
      if (!(options_ & kGoTabs) || ctrl) return;
      // Tab goes through the cells row by row and wraps at the row ends; Shift+Tab goes back. At
      // the last or first cell nothing moves, but the key is still taken.
      if (shift & kSsShift) {
        if (cur_.x > fixed_[0]) {
          FocusCell(cur_.x - 1, cur_.y, true);
        } else if (cur_.y > fixed_[1]) {
          FocusCell(count_[0] - 1, cur_.y - 1, true);
        }
      } else if (cur_.x < count_[0] - 1) {
        FocusCell(cur_.x + 1, cur_.y, true);
      } else if (cur_.y < count_[1] - 1) {
        FocusCell(fixed_[0], cur_.y + 1, true);
      }
      key = 0;
      break;
    default: break;
  }
}

bool TCustomGrid::WantsKey(uint16_t key, TShiftState shift) const {
  // Claims Tab for KeyDown. Shift is not tested, so Shift+Tab is claimed as well, while Ctrl and
  // Alt combinations are left to the inherited answer.
  if (key == kVkTab && (options_ & kGoTabs) && !(shift & (kSsCtrl | kSsAlt))) return true;
  return TCustomControl::WantsKey(key, shift);
}

void TCustomGrid::DoEnter() {
  // The focus frame and the colours of the current cell depend on the focus, so gaining or losing
  // it needs a repaint.
  Invalidate();
  TCustomControl::DoEnter();
}

void TCustomGrid::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

void TCustomGrid::Resize() {
  // In a larger grid more lines fit at the end, so first_ may have to come back to avoid empty
  // space after the last line.
  ClampAll();
  Invalidate();
  TCustomControl::Resize();
}

// ---- TCustomDrawGrid ----------------------------------------------------------------------

void TCustomDrawGrid::DrawCell(Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) {
  if (on_draw_cell_) on_draw_cell_(*this, canvas, col, row, rect, state);
}

void TCustomDrawGrid::ColSizeChanged() {
  if (on_col_size_changed_) on_col_size_changed_(*this);
}

void TCustomDrawGrid::RowSizeChanged() {
  if (on_row_size_changed_) on_row_size_changed_(*this);
}

bool TCustomDrawGrid::SelectCell(int col, int row) {
  // Accepted unless the handler clears ok; FocusCell then returns false and the current cell
  // stays.
  bool ok = true;
  if (on_select_cell_) on_select_cell_(*this, col, row, ok);
  return ok;
}

}  // namespace qa
