// Text entry: TEdit (one line) and TMemo (lines, wrapped at its width by
// default; read-only memos that the program appends to serve as logs), with the caret and a selection moved by
// the arrows, Home and End (Shift extends), the mouse (drag selects), Back
// and Delete, and the clipboard keys: Ctrl+C / Ctrl+Insert copy, Ctrl+X /
// Shift+Delete cut, Ctrl+V / Shift+Insert paste, Ctrl+A selects all. The
// clipboard is platform/Sinks.h's.
//
// Text limits count characters, not bytes: MaxLength, SelStart and
// SelLength are character positions in the UTF-8 text. Typed, pasted and
// committed input goes through the same filter: read-only edits take none,
// CharCase folds it, the key filter drops characters, MaxLength cuts it.
//
// Input methods (Chinese entry) reach the focused edit through ImeClient:
// the caret rectangle to place the candidate window, the preedit text drawn
// at the caret and the committed text. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Control.h"

namespace qa {

// What an input method needs of the control that has the focus.
class ImeClient {
 public:
  virtual ~ImeClient() = default;
  // The caret's rectangle in screen coordinates.
  virtual TRect ImeCaretRect() const = 0;
  // Text being composed, shown at the caret (cursor: its own caret, in
  // characters); an empty text ends the composition.
  virtual void ImeSetPreedit(const std::string& text, int cursor) = 0;
  // Composed text, inserted as if typed.
  virtual void ImeCommit(const std::string& text) = 0;
};

enum class TEditCharCase : uint8_t { kNormal, kUpperCase, kLowerCase };

class TCustomEdit : public TCustomControl, public ImeClient {
 public:
  // Whether a character may go in (false drops it).
  using KeyFilter = std::function<bool(char32_t ch)>;

  TCustomEdit();

  const std::string& Text() const { return Caption(); }
  void SetText(std::string text);
  int MaxLength() const { return max_length_; }
  // 0: no limit. A shorter limit does not cut the present text.
  void SetMaxLength(int chars) { max_length_ = std::max(chars, 0); }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on) { read_only_ = on; }
  char32_t PasswordChar() const { return password_char_; }
  void SetPasswordChar(char32_t c);
  TEditCharCase CharCase() const { return char_case_; }
  // Folding also applies to the present text.
  void SetCharCase(TEditCharCase c);
  void SetKeyFilter(KeyFilter f) { key_filter_ = std::move(f); }

  // ---- selection (characters) ---------------------------------------------------
  int SelStart() const { return std::min(anchor_, caret_); }
  int SelLength() const { return std::abs(caret_ - anchor_); }
  void SetSelStart(int pos);
  void SetSelLength(int len);
  std::string SelText() const;
  // Replaces the selection by text (filtered as typed input).
  void SetSelText(const std::string& text);
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  int CaretPos() const { return caret_; }
  int TextLength() const;  // characters

  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // The text typed but not yet committed by an input method.
  const std::string& Preedit() const { return preedit_; }

  // The text changed (by the user or by code).
  void SetOnChange(TNotifyEvent h) { on_change_ = std::move(h); }

  // ImeClient
  TRect ImeCaretRect() const override;
  void ImeSetPreedit(const std::string& text, int cursor) override;
  void ImeCommit(const std::string& text) override;

 protected:
  void Paint(Canvas& canvas) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void TextChanged() override;
  void FontChanged() override;
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;

  bool multi_line_ = false;
  bool word_wrap_ = false;
  int top_line_ = 0;

  // Lines of the shown text (password characters in place), with the
  // character index each starts at.
  struct Line {
    std::string text;
    int start = 0;
    int length = 0;
  };
  // Cached until the text, the font or the size changes.
  const std::vector<Line>& ShownLines() const;
  void LinesChanged() { lines_stale_ = true; }
  int LineOf(int pos, const std::vector<Line>& lines) const;
  virtual TRect TextArea() const;
  // SetText without OnChange.
  void SetTextSilently(std::string text);
  int LineHeightPx() const;
  int PosAt(int x, int y) const;
  void MoveCaret(int pos, bool extend);
  void ScrollToCaret();
  // Inserts text in place of the selection; false when nothing went in.
  bool InsertText(const std::string& text, bool typed);
  int VisibleLines() const;

 private:
  std::string Filter(const std::string& text, bool typed) const;
  int ScrollX(const Line& line, Canvas& canvas) const;

  int max_length_ = 0;
  bool read_only_ = false;
  char32_t password_char_ = 0;
  TEditCharCase char_case_ = TEditCharCase::kNormal;
  KeyFilter key_filter_;
  int caret_ = 0;
  int anchor_ = 0;
  mutable int scroll_x_ = 0;
  std::string preedit_;
  int preedit_cursor_ = 0;
  mutable std::vector<Line> lines_;
  mutable bool lines_stale_ = true;
  bool changing_ = false;
  TNotifyEvent on_change_;
};

class TEdit : public TCustomEdit {
 public:
  TEdit();
};

class TMemo : public TCustomEdit {
 public:
  TMemo();

  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  int LineCount() const { return static_cast<int>(Lines().size()); }
  // Appends a line at the end and shows it (the caret goes to the end);
  // with MaxLines the oldest lines go. Works on read-only memos too.
  void Append(const std::string& line);
  int MaxLines() const { return max_lines_; }
  void SetMaxLines(int n) { max_lines_ = std::max(n, 0); }
  // Return makes a new line (else it goes to the form's default button).
  bool WantReturns() const { return want_returns_; }
  void SetWantReturns(bool on) { want_returns_ = on; }
  int TopLine() const { return top_line_; }
  // Long lines break at the memo's width (at a blank when there is one).
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on);
  // A vertical scroll bar at the right.
  bool ScrollBar() const { return scroll_bar_; }
  void SetScrollBar(bool on);

  bool WantsKey(uint16_t key, TShiftState shift) const override;

 protected:
  bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
  TRect TextArea() const override;
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  bool scroll_bar_ = false;
  int max_lines_ = 0;
  bool want_returns_ = true;
};

}  // namespace qa
