/*
 * Keeps an editable UTF-8 text with a caret and an anchor, both counted in characters, and draws
 * it as lines cut from that text. Typing, pasting, committed input and deleting meet in
 * InsertText, which filters, applies the length limit, places the caret and stores the caption;
 * TextChanged then marks the line cache stale, clamps both positions and reports the change.
 * Scrolling, hit testing and painting read the cache through ShownLines, so whatever alters text,
 * font, size, wrapping or password character must mark it stale. The memo narrows the virtual
 * TextArea for its scroll bar, and wrapping and clipping follow.
 */
#include "platform/gfx/Edits.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Sinks.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Fonts.h"

namespace qa {

namespace {

constexpr int kEdge = 2;    // the sunken edge
// Applied at the left and right; TextArea leaves a single pixel above and below, so a 121 x 21
// edit has 113 x 15 for text.
constexpr int kMargin = 2;  // text inside it

// Counts decoded characters, not bytes: NextUtf8Char moves i past each one.
int CharLen(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    NextUtf8Char(s, i);
    ++n;
  }
  return n;
}

// Turns a character index into a byte offset. An index past the end gives s.size(), and zero or
// less gives 0, so the result can go straight to substr or resize.
size_t ByteAt(std::string_view s, int ch) {
  size_t i = 0;
  while (ch-- > 0 && i < s.size()) NextUtf8Char(s, i);
  return i;
}

// Encodes one code point in one to four bytes. U+00E9 takes the second branch: 0xE9 >> 6 is 3,
// giving C3, and the low six bits 0x29 give A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Folds ASCII letters and returns other characters as they are. One character stays one character,
// so the caret and selection still fit after the present text is folded.
char32_t Fold(char32_t c, TEditCharCase cc) {
  if (cc == TEditCharCase::kUpperCase && c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (cc == TEditCharCase::kLowerCase && c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  return c;
}

std::string FoldText(std::string_view s, TEditCharCase cc) {
  if (cc == TEditCharCase::kNormal) return std::string(s);
  std::string out;
  for (size_t i = 0; i < s.size();) AppendUtf8(out, Fold(NextUtf8Char(s, i), cc));
  return out;
}

}  // namespace

// ============================================================================
// TCustomEdit
// ============================================================================

TCustomEdit::TCustomEdit() {
  SetBounds(0, 0, 121, 21);
  SetColor(kColorWindow);
  SetTabStop(true);
  SetCursor(kCrIBeam);
}

int TCustomEdit::TextLength() const { return CharLen(Text()); }

// Code may set what a user could not type: the text is folded, but read-only, MaxLength and the
// key filter are not consulted. The positions are reset before SetCaption so that an OnChange
// handler already finds the caret at 0.
void TCustomEdit::SetText(std::string text) {
  caret_ = anchor_ = 0;
  scroll_x_ = 0;
  top_line_ = 0;
  SetCaption(FoldText(text, char_case_));
}

// Raises the flag that TextChanged checks before calling the handler. The earlier value is put
// back, not false, so a call made from inside an OnChange handler does not lift that handler's own
// guard.
void TCustomEdit::SetTextSilently(std::string text) {
  bool was = changing_;
  changing_ = true;
  SetText(std::move(text));
  changing_ = was;
}

void TCustomEdit::SetPasswordChar(char32_t c) {
  password_char_ = c;
  // The cached lines hold the password characters in place of the text, so they must be built
  // again.
  lines_stale_ = true;
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase c) {
  char_case_ = c;
  SetCaption(FoldText(Text(), c));
}

void TCustomEdit::FontChanged() {
  lines_stale_ = true;
  TCustomControl::FontChanged();
}

void TCustomEdit::Resize() {
  lines_stale_ = true;
  TCustomControl::Resize();
}

void TCustomEdit::TextChanged() {
  lines_stale_ = true;
  int len = TextLength();
  // The new text may be shorter than the old; every later ByteAt and line lookup expects positions
  // within 0..len.
  caret_ = std::clamp(caret_, 0, len);
  anchor_ = std::clamp(anchor_, 0, len);
  Invalidate();
  // A handler that changes the text again comes back here with changing_ set, so that inner change
  // is stored and shown but not reported, which stops endless recursion.
  if (on_change_ && !changing_) {
    changing_ = true;
    on_change_(*this);
    changing_ = false;
  }
}

// Collapses the selection, so a caller selecting a range sets the start first and the length after
// it.
void TCustomEdit::SetSelStart(int pos) {
  MoveCaret(std::clamp(pos, 0, TextLength()), false);
}

// Keeps the start and puts the caret at the far end. With start 2, len 10 and a text of 5
// characters the caret lands on 5, a selection of 3; a negative len selects nothing.
void TCustomEdit::SetSelLength(int len) {
  int start = SelStart();
  anchor_ = start;
  caret_ = std::clamp(start + std::max(len, 0), 0, TextLength());
  ScrollToCaret();
  Invalidate();
}

std::string TCustomEdit::SelText() const {
  size_t a = ByteAt(Text(), SelStart());
  size_t b = ByteAt(Text(), SelStart() + SelLength());
  return Text().substr(a, b - a);
}

void TCustomEdit::SetSelText(const std::string& text) { InsertText(text, false); }

// Does not call ScrollToCaret, so a memo keeps its top line although the caret goes to the end.
void TCustomEdit::SelectAll() {
  anchor_ = 0;
  caret_ = TextLength();
  Invalidate();
}

void TCustomEdit::CopyToClipboard() {
  // A password edit never hands out its text, and an empty selection leaves the clipboard as it
  // was.
  if (SelLength() > 0 && password_char_ == 0) Clipboard().SetText(SelText());
}

void TCustomEdit::CutToClipboard() {
  // The password check is repeated here because CopyToClipboard would silently copy nothing and
  // the deletion below would then lose the text.
  if (read_only_ || SelLength() == 0 || password_char_ != 0) return;
  CopyToClipboard();
  InsertText("", false);
}

void TCustomEdit::PasteFromClipboard() {
  if (Clipboard().HasText()) InsertText(Clipboard().GetText(), false);
}

std::string TCustomEdit::Filter(const std::string& text, bool typed) const {
  (void)typed;
  std::string out;
  std::string_view s = text;
  for (size_t i = 0; i < s.size();) {
    char32_t c = NextUtf8Char(s, i);
    // Dropping the carriage return turns CR LF into the single '\n' the line code splits on:
    // "ab\r\ncd" becomes "ab\ncd" in a memo and "ab" in a one-line edit.
    if (c == '\r') continue;
    if (c == '\n' && !multi_line_) break;  // one line keeps the first line of a paste
    if (c < 32 && c != '\n' && c != '\t') continue;
    // Folding comes before the key filter, so the filter judges the character that would really be
    // stored. Newlines skip the filter; a memo takes them whatever it allows.
    c = Fold(c, char_case_);
    if (key_filter_ && c != '\n' && !key_filter_(c)) continue;
    AppendUtf8(out, c);
  }
  return out;
}

// The common path for user edits and deletions. An empty text with a selection deletes the
// selection, which is how Back, Delete, Cut and ClearSelection work.
bool TCustomEdit::InsertText(const std::string& text, bool typed) {
  if (read_only_) return false;
  std::string in = Filter(text, typed);
  int start = SelStart();
  int sel = SelLength();
  if (max_length_ > 0) {
    // The selected characters are about to go, so they count as room: limit 5, text of 4 with 2
    // selected leaves 5 - (4 - 2) = 3. A text already over the limit gives 0, not a negative room.
    int room = std::max(max_length_ - (TextLength() - sel), 0);
    // ByteAt puts the cut on a character boundary; cutting at `room` bytes could split a
    // multi-byte character.
    in.resize(ByteAt(in, room));
  }
  // Nothing to put in and nothing to remove: leave before SetCaption, so no change is reported.
  if (in.empty() && sel == 0) return false;
  const std::string& old = Text();
  size_t a = ByteAt(old, start);
  size_t b = ByteAt(old, start + sel);
  // `old` refers to the stored caption itself, so the new string is built completely before
  // SetCaption replaces it.
  std::string now = old.substr(0, a) + in + old.substr(b);
  // Set before SetCaption so that an OnChange handler sees the caret behind the inserted text.
  // Scrolling waits until afterwards because it needs the new lines.
  caret_ = anchor_ = start + CharLen(in);
  SetCaption(std::move(now));
  ScrollToCaret();
  return true;
}

// With extend the anchor stays put and the selection grows or shrinks towards pos; without it the
// selection collapses.
void TCustomEdit::MoveCaret(int pos, bool extend) {
  caret_ = std::clamp(pos, 0, TextLength());
  if (!extend) anchor_ = caret_;
  ScrollToCaret();
  Invalidate();
}

// ---- geometry -------------------------------------------------------------------

TRect TCustomEdit::TextArea() const { return ClientRect().Inflate(-(kEdge + kMargin), -(kEdge + 1)); }

int TCustomEdit::LineHeightPx() const { return LineHeight(GetFont()); }

// Counts whole lines only, and at least one, so paging moves even in a very low control. The inner
// max guards the division against a zero line height.
int TCustomEdit::VisibleLines() const { return std::max(TextArea().Height() / std::max(LineHeightPx(), 1), 1); }

// Rebuilds the cache when stale and returns a reference to it, valid until the next rebuild.
// One-line edits get a single Line; memos split at '\n' and, with wrapping, at the width of
// TextArea.
const std::vector<TCustomEdit::Line>& TCustomEdit::ShownLines() const {
  if (!lines_stale_) return lines_;
  lines_stale_ = false;
  lines_.clear();
  std::string_view s = Text();
  bool wrap = multi_line_ && word_wrap_;
  int width = TextArea().Width();
  Canvas& canvas = MeasureCanvas();
  if (wrap) canvas.SetFont(GetFont());
  Line cur;
  int cur_w = 0;
  int pos = 0;
  // The last blank of the line being built: its byte end, character count
  // and width up to there.
  size_t blank_bytes = 0;
  int blank_chars = 0, blank_w = 0;
  std::string one;
  for (size_t i = 0; i < s.size();) {
    char32_t c = NextUtf8Char(s, i);
    if (c == '\n' && multi_line_) {
      lines_.push_back(std::move(cur));
      cur = Line{};
      // The newline belongs to neither line but still takes a position: "ab\ncd" gives lines
      // starting at 0 and 3.
      cur.start = ++pos;
      cur_w = 0;
      blank_chars = 0;
      continue;
    }
    char32_t shown = password_char_ != 0 ? password_char_ : c;
    if (wrap) {
      one.clear();
      AppendUtf8(one, shown);
      int w = canvas.TextWidth(one);
      // The length test lets a character wider than the whole area stand alone on its line instead
      // of producing empty lines before it.
      if (cur_w + w > width && cur.length > 0) {
        Line next;
        // With 10 pixels a character and a width of 80, "hello wor" overflows at the 'r':
        // blank_chars is 6, so "hello " stays and "wo" moves down with start 6 and cur_w 80 - 60 =
        // 20. When the blank is the line's last character nothing is left to move, and the other
        // branch starts the new line at the current character.
        if (blank_chars > 0 && blank_chars < cur.length) {
          // Break after the last blank; the rest moves down.
          next.text = cur.text.substr(blank_bytes);
          next.length = cur.length - blank_chars;
          next.start = cur.start + blank_chars;
          cur.text.resize(blank_bytes);
          cur.length = blank_chars;
          cur_w -= blank_w;
        } else {
          next.start = pos;
          cur_w = 0;
        }
        lines_.push_back(std::move(cur));
        cur = std::move(next);
        if (cur.length == 0) cur_w = 0;
        // The part moved down follows the last blank, so the new line has no break point yet.
        blank_chars = 0;
      }
      cur_w += w;
    }
    AppendUtf8(cur.text, shown);
    ++cur.length;
    ++pos;
    // Tests the real character, not the shown one, so masked text wraps at the same blanks. The
    // blank itself is counted into the line it ends.
    if (wrap && (c == ' ' || c == '\t')) {
      blank_bytes = cur.text.size();
      blank_chars = cur.length;
      blank_w = cur_w;
    }
  }
  // Pushed even when empty, so there is at least one line and callers may use front() or index 0
  // unchecked. A text ending in '\n' gets an empty last line for the caret.
  lines_.push_back(std::move(cur));
  return lines_;
}

// Finds the last line starting at or before pos. At a wrap the position belongs to the lower line:
// with starts 0 and 6, position 6 is on the second.
int TCustomEdit::LineOf(int pos, const std::vector<Line>& lines) const {
  int l = 0;
  while (l + 1 < static_cast<int>(lines.size()) && lines[l + 1].start <= pos) ++l;
  return l;
}

// Moves the scroll offset just far enough to show the caret: in a width of 100, a caret at 130
// makes it 30, and a later caret at 20 makes it 20. Measures with the font the canvas already
// holds, so callers set it first.
int TCustomEdit::ScrollX(const Line& line, Canvas& canvas) const {
  if (multi_line_) return 0;
  int w = TextArea().Width();
  int cx = canvas.TextWidth(std::string_view(line.text).substr(0, ByteAt(line.text, caret_)));
  if (cx - scroll_x_ > w) scroll_x_ = cx - w;
  if (cx < scroll_x_) scroll_x_ = cx;
  scroll_x_ = std::max(scroll_x_, 0);
  return scroll_x_;
}

void TCustomEdit::ScrollToCaret() {
  if (multi_line_) {
    const auto& lines = ShownLines();
    int l = LineOf(caret_, lines);
    int page = VisibleLines();
    if (l < top_line_) top_line_ = l;
    if (l >= top_line_ + page) top_line_ = l - page + 1;
  } else {
    Canvas& c = MeasureCanvas();
    c.SetFont(GetFont());
    ScrollX(ShownLines().front(), c);
  }
}

// Gives the position nearest a point by comparing it with the middle of each character. With
// 10-pixel characters a target of 14 is left of the second one's middle, 15, and gives 1; 16 gives
// 2. Points outside the text give the nearest line and its start or end.
int TCustomEdit::PosAt(int x, int y) const {
  const auto& lines = ShownLines();
  TRect area = TextArea();
  int l = 0;
  if (multi_line_) {
    l = std::clamp(top_line_ + (y - area.top) / std::max(LineHeightPx(), 1), 0, static_cast<int>(lines.size()) - 1);
  }
  const Line& line = lines[l];
  Canvas& c = MeasureCanvas();
  c.SetFont(GetFont());
  int target = x - area.left + (multi_line_ ? 0 : scroll_x_);
  int prev = 0;
  for (int k = 1; k <= line.length; ++k) {
    int w = c.TextWidth(std::string_view(line.text).substr(0, ByteAt(line.text, k)));
    if (target < (prev + w) / 2) return line.start + k - 1;
    prev = w;
  }
  return line.start + line.length;
}

TRect TCustomEdit::ImeCaretRect() const {
  const auto& lines = ShownLines();
  int l = LineOf(caret_, lines);
  const Line& line = lines[l];
  Canvas& c = MeasureCanvas();
  c.SetFont(GetFont());
  TRect area = TextArea();
  // The preedit's width is not added, so the rectangle stays where the composition begins.
  int x = area.left + c.TextWidth(std::string_view(line.text).substr(0, ByteAt(line.text, caret_ - line.start))) -
          (multi_line_ ? 0 : scroll_x_);
  int y = area.top + (l - top_line_) * LineHeightPx();
  TPoint p = ClientToScreen({x, y});
  return Bounds(p.x, p.y, 1, LineHeightPx());
}

// ---- input methods -------------------------------------------------------------

void TCustomEdit::ImeSetPreedit(const std::string& text, int cursor) {
  if (read_only_) return;
  // The preedit stays out of Text() and raises no OnChange; Paint splices it in for display.
  preedit_ = text;
  preedit_cursor_ = cursor;
  Invalidate();
}

void TCustomEdit::ImeCommit(const std::string& text) {
  // Cleared before the insertion so an OnChange handler no longer finds the composition. The
  // Invalidate below is needed when InsertText takes nothing and the preedit must still vanish.
  preedit_.clear();
  InsertText(text, true);
  Invalidate();
}

// ---- keys and mouse ---------------------------------------------------------------

void TCustomEdit::KeyDown(uint16_t& key, TShiftState shift) {
  // The base class goes first and may consume the key by setting it to 0.
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  bool ext = shift & kSsShift;
  // Ctrl with Alt is excluded because AltGr can arrive as that pair, and it must type a character
  // rather than run a shortcut.
  bool ctrl = (shift & kSsCtrl) && !(shift & kSsAlt);
  // Stays valid while the caret moves, since MoveCaret does not change the text. The cases that
  // edit the text do not use it afterwards.
  const auto& lines = ShownLines();
  int l = LineOf(caret_, lines);
  auto to_line = [&](int target) {
    target = std::clamp(target, 0, static_cast<int>(lines.size()) - 1);
    // Keeps the column, cut to the target's length: column 10 going to a line of 4 characters
    // lands on 4.
    int col = std::min(caret_ - lines[l].start, lines[target].length);
    MoveCaret(lines[target].start + col, ext);
  };
  // A case that breaks has used the key, and it is zeroed at the end; one that returns leaves it
  // for others, such as Up and Down in a one-line edit.
  switch (key) {
    case kVkLeft:
      // Without Shift, a selection collapses to the side the arrow points at instead of moving the
      // caret by one.
      if (SelLength() > 0 && !ext) {
        MoveCaret(SelStart(), false);
      } else {
        MoveCaret(caret_ - 1, ext);
      }
      break;
    case kVkRight:
      if (SelLength() > 0 && !ext) {
        MoveCaret(SelStart() + SelLength(), false);
      } else {
        MoveCaret(caret_ + 1, ext);
      }
      break;
    case kVkHome: MoveCaret(ctrl ? 0 : lines[l].start, ext); break;
    case kVkEnd: MoveCaret(ctrl ? TextLength() : lines[l].start + lines[l].length, ext); break;
    case kVkUp:
      if (!multi_line_) return;
      to_line(l - 1);
      break;
    case kVkDown:
      if (!multi_line_) return;
      to_line(l + 1);
      break;
    case kVkPrior:
      if (!multi_line_) return;
      to_line(l - VisibleLines());
      break;
    case kVkNext:
      if (!multi_line_) return;
      to_line(l + VisibleLines());
      break;
    case kVkBack:
      // Selects the character before the caret and lets InsertText remove it. Read-only is checked
      // here as well, or the refused deletion would leave that character selected.
      if (SelLength() == 0 && caret_ > 0 && !read_only_) anchor_ = caret_ - 1;
      InsertText("", false);
      break;
    case kVkDelete:
      if (shift & kSsShift) {
        CutToClipboard();
        break;
      }
      // At the end of the text the min leaves the selection empty, and InsertText then changes
      // nothing.
      if (SelLength() == 0 && !read_only_) anchor_ = std::min(caret_ + 1, TextLength());
      InsertText("", false);
      break;
    case kVkInsert:
      if (ctrl) {
        CopyToClipboard();
      } else if (shift & kSsShift) {
        PasteFromClipboard();
      } else {
        return;
      }
      break;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
      if (!ctrl) return;
      if (key == 'A') SelectAll();
      if (key == 'C') CopyToClipboard();
      if (key == 'V') PasteFromClipboard();
      if (key == 'X') CutToClipboard();
      break;
    default: return;
  }
  key = 0;
}

void TCustomEdit::KeyPress(char32_t& key) {
  TCustomControl::KeyPress(key);
  if (key == 0) return;
  char32_t c = key;
  // Consumed before the checks below, so a character this edit refuses does not travel on either.
  key = 0;
  if (c == '\r' || c == '\n') {
    if (multi_line_) InsertText("\n", true);
    return;
  }
  if (c == '\t' && !WantTabs()) return;
  if (c < 32 && c != '\t') return;  // control characters (Back, Ctrl+letters)
  std::string s;
  AppendUtf8(s, c);
  InsertText(s, true);
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft) {
    if (shift & kSsDouble) {
      SelectAll();
    } else {
      MoveCaret(PosAt(x, y), shift & kSsShift);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y) {
  // Needs the capture, so a drag begun in another control does not select here. The anchor from
  // MouseDown stays, and the caret follows the pointer.
  if ((shift & kSsLeft) && MouseCapture()) MoveCaret(PosAt(x, y), true);
  TCustomControl::MouseMove(shift, x, y);
}

void TCustomEdit::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

void TCustomEdit::DoExit() {
  // Leaving the edit drops an unfinished composition without inserting it.
  preedit_.clear();
  Invalidate();
  TCustomControl::DoExit();
}

// ---- painting -------------------------------------------------------------------

void TCustomEdit::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  DrawSunkenEdge(canvas, r);
  canvas.SetBrushColor(EffectiveEnabled() ? Color() : kColorBtnFace);
  canvas.FillRect(r);
  TRect area = TextArea();
  canvas.Save();
  // Keeps the partly visible last line and horizontally scrolled text off the edge.
  canvas.IntersectClipRect(area);
  const auto& lines = ShownLines();
  int lh = LineHeightPx();
  bool focused = Focused();
  int caret_line = LineOf(caret_, lines);
  int sel_a = SelStart();
  int sel_b = SelStart() + SelLength();
  int sx = ScrollX(lines[caret_line], canvas);
  int first = multi_line_ ? top_line_ : 0;
  // One line more than fits whole, so the strip at the bottom shows the upper part of the next
  // line.
  int last = multi_line_ ? std::min(static_cast<int>(lines.size()), top_line_ + VisibleLines() + 1) : 1;
  for (int l = first; l < last; ++l) {
    // A copy, because the preedit may be spliced in and the cached line must stay as it is.
    Line line = lines[l];
    int y = area.top + (l - first) * lh;
    int x0 = area.left - sx;
    std::string_view t = line.text;
    auto width_to = [&](int chars) { return canvas.TextWidth(t.substr(0, ByteAt(t, chars))); };
    // The preedit text shows at the caret, underlined.
    int pre_x = -1, pre_w = 0;
    if (!preedit_.empty() && l == caret_line) {
      size_t at = ByteAt(t, caret_ - line.start);
      pre_x = x0 + canvas.TextWidth(t.substr(0, at));
      pre_w = canvas.TextWidth(preedit_);
      line.text = std::string(t.substr(0, at)) + preedit_ + std::string(t.substr(at));
      // The view has to follow the new string, as the old buffer may be gone. width_to captures t
      // by reference and so measures the new text too.
      t = line.text;
    }
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.SetFontColor(EffectiveEnabled() ? GetFont().color : kColorGrayText);
    canvas.TextOut(x0, y, line.text);
    // Skipped on the line with the preedit, whose spliced text no longer matches the selection's
    // character positions.
    if (focused && sel_b > sel_a && pre_x < 0) {
      // Cuts the selection to this line: 4 to 9 on a line starting at 6 with 5 characters gives a
      // = 0 and b = 3.
      int a = std::clamp(sel_a - line.start, 0, line.length);
      int b = std::clamp(sel_b - line.start, 0, line.length);
      if (b > a) {
        std::string_view part = t.substr(ByteAt(t, a), ByteAt(t, b) - ByteAt(t, a));
        int xa = x0 + width_to(a);
        canvas.SetBrushColor(kColorHighlight);
        canvas.FillRect({xa, y, xa + canvas.TextWidth(part), y + lh});
        canvas.SetBrushStyle(BrushStyle::kClear);
        canvas.SetFontColor(kColorHighlightText);
        canvas.TextOut(xa, y, part);
      }
    }
    if (pre_x >= 0) {
      canvas.SetPen(Pen{GetFont().color});
      canvas.MoveTo(pre_x, y + lh - 1);
      canvas.LineTo(pre_x + pre_w, y + lh - 1);
    }
    if (focused && l == caret_line) {
      int cx = pre_x >= 0 ? pre_x + canvas.TextWidth(std::string_view(preedit_).substr(
                                         0, ByteAt(preedit_, preedit_cursor_)))
                          : x0 + width_to(caret_ - line.start);
      canvas.SetPen(Pen{kColorWindowText});
      canvas.MoveTo(cx, y);
      canvas.LineTo(cx, y + lh);
    }
  }
  canvas.Restore();
}

// ============================================================================
// TEdit, TMemo
// ============================================================================

TEdit::TEdit() = default;

TMemo::TMemo() {
  multi_line_ = true;
  word_wrap_ = true;
  SetBounds(0, 0, 185, 89);
}

// Splits at '\n' only, so wrapped lines do not count. An empty text gives one empty string, and a
// trailing newline gives an empty last entry.
std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> out;
  const std::string& s = Text();
  size_t start = 0;
  for (;;) {
    size_t nl = s.find('\n', start);
    out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) s += '\n';
    s += lines[i];
  }
  SetText(std::move(s));
}

void TMemo::Append(const std::string& line) {
  std::string s = Text().empty() ? line : Text() + "\n" + line;
  if (max_lines_ > 0) {
    // Counts the newlines of the whole result, so an appended text of several lines counts as
    // several. With a limit of 3, "a\nb\nc" plus "d" makes 4, and the cut after the first newline
    // leaves "b\nc\nd".
    int count = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
    size_t cut = 0;
    for (; count > max_lines_; --count) cut = s.find('\n', cut) + 1;
    s.erase(0, cut);
  }
  // Goes straight to SetCaption, since InsertText would refuse on a read-only memo. The caret
  // moves afterwards because MoveCaret clamps to the stored text's length.
  SetCaption(std::move(s));
  MoveCaret(TextLength(), false);
}

void TMemo::SetWordWrap(bool on) {
  word_wrap_ = on;
  LinesChanged();
  Invalidate();
}

void TMemo::SetScrollBar(bool on) {
  scroll_bar_ = on;
  // The bar takes its width from TextArea, so wrapped lines break elsewhere.
  LinesChanged();
  Invalidate();
}

TRect TMemo::TextArea() const {
  TRect r = TCustomEdit::TextArea();
  if (scroll_bar_) r.right -= kScrollBarSize;
  return r;
}

void TMemo::Paint(Canvas& canvas) {
  // The base fills the whole client rectangle, so the bar has to be drawn after it.
  TCustomEdit::Paint(canvas);
  if (!scroll_bar_) return;
  TRect bar{Width() - 2 - kScrollBarSize, 2, Width() - 2, Height() - 2};
  DrawVScrollBar(canvas, bar, top_line_, VisibleLines(), static_cast<int>(ShownLines().size()));
}

void TMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (scroll_bar_ && button == TMouseButton::kLeft && x >= Width() - 2 - kScrollBarSize) {
    // Must match the rectangle in Paint, or clicks would miss the drawn bar; y - 2 makes the
    // position relative to the bar's top.
    TRect bar{Width() - 2 - kScrollBarSize, 2, Width() - 2, Height() - 2};
    top_line_ = VScrollBarHit(bar, y - 2, top_line_, VisibleLines(), static_cast<int>(ShownLines().size()));
    Invalidate();
    // Calls TControl's handler directly, past TCustomEdit's, which would move the caret to the
    // click.
    TControl::MouseDown(button, shift, x, y);
    return;
  }
  TCustomEdit::MouseDown(button, shift, x, y);
}

bool TMemo::WantsKey(uint16_t key, TShiftState shift) const {
  if (key == kVkReturn) return want_returns_;
  return TCustomEdit::WantsKey(key, shift);
}

bool TMemo::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TCustomEdit::MouseWheel(shift, delta, pos)) return true;
  int lines = static_cast<int>(ShownLines().size());
  // A delta of 240 scrolls up 6 lines. The upper bound keeps the last page full and is 0 when all
  // lines fit. The caret stays where it is and may scroll out of view.
  top_line_ = std::clamp(top_line_ - delta / 120 * 3, 0, std::max(lines - VisibleLines(), 0));
  Invalidate();
  return true;
}

}  // namespace qa
