// Edits and memos: limits in characters, read-only, case, the key filter,
// selection keys, the clipboard keys, the appending memo and input methods.
#include "platform/gfx/Edits.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Sinks.h"
#include "platform/gfx/ControlDraw.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// Drives an edit and memos through the screen's simulated keys, mouse and input method calls, then
// checks the text, caret, selection and clipboard that result. The fixture shows a form with one
// focused edit and installs a recording clipboard, which the tests both preset and read back. The
// form sits at the screen's origin, so click positions are the edit's bounds plus an offset inside
// it. Memo tests add their own memo and must focus it before sending keys.
class EditsTest : public test::GuiTest {
 protected:
  EditsTest() {
    SetClipboard(&clipboard_);
    form_.SetBounds(0, 0, 400, 300);
    edit_ = &form_.Add<TEdit>();
    edit_->SetBounds(10, 10, 200, 21);
    form_.Show();
    edit_->SetFocus();
  }
  // Runs before clipboard_ is destroyed, so the installed pointer does not outlive the object.
  ~EditsTest() override { SetClipboard(nullptr); }
  // Widens each byte to one character, so the input must be ASCII; a Chinese character would
  // arrive as several wrong ones.
  void Type(const std::string& ascii) {
    for (char c : ascii) screen_.KeyPress(static_cast<char32_t>(c));
  }
  RecordingClipboard clipboard_;
  TForm form_;
  TEdit* edit_;
};

TEST_F(EditsTest, TypedTextObeysLimitsCaseAndFilter) {
  struct Case {
    const char* name;
    int max_length;
    bool read_only;
    TEditCharCase char_case;
    bool digits_only;
    std::string start, input, want;
  };
  const Case cases[] = {
      {"plain", 0, false, TEditCharCase::kNormal, false, "", "ab1", "ab1"},
      {"max length counts characters", 4, false, TEditCharCase::kNormal, false, "中文", "abc", "中文ab"},
      {"read-only", 0, true, TEditCharCase::kNormal, false, "x", "abc", "x"},
      {"upper case", 0, false, TEditCharCase::kUpperCase, false, "", "sh600", "SH600"},
      {"key filter", 0, false, TEditCharCase::kNormal, true, "", "6a0b1", "601"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one edit, so every setting is written again, the null filter included, or it
    // would carry over from the case before.
    edit_->SetMaxLength(c.max_length);
    edit_->SetReadOnly(false);
    edit_->SetCharCase(c.char_case);
    edit_->SetKeyFilter(c.digits_only ? TCustomEdit::KeyFilter([](char32_t ch) { return ch >= '0' && ch <= '9'; })
                                      : nullptr);
    edit_->SetText(c.start);
    // 100 lies past the end of each start text and leaves the caret at the end, so input is
    // appended: "中文" with a limit of 4 takes only "ab" of "abc".
    edit_->SetSelStart(100);
    edit_->SetReadOnly(c.read_only);
    Type(c.input);
    EXPECT_EQ(edit_->Text(), c.want);
    // A paste goes through the same rules.
    edit_->SetText(c.start);
    edit_->SetSelStart(100);
    // The expected text is the same as for typing, so the line break and what follows it must not
    // reach the edit.
    clipboard_.SetText(c.input + "\nsecond line");
    screen_.PressKey('V', kSsCtrl);
    EXPECT_EQ(edit_->Text(), c.want);
  }
}

TEST_F(EditsTest, SelectionAndClipboardKeys) {
  edit_->SetText("hello world");
  struct Step {
    uint16_t key;
    TShiftState shift;
    const char* text;
    const char* clip;
    int sel_start, sel_len;
  };
  // Each step starts from the state the one before left, so their order matters. After End at 11,
  // two Shift+Left select 9 to 11, "ld", and sel_start is the lower end although the caret moved
  // left.
  const Step steps[] = {
      {kVkEnd, 0, "hello world", "", 11, 0},
      {kVkLeft, kSsShift, "hello world", "", 10, 1},
      {kVkLeft, kSsShift, "hello world", "", 9, 2},
      {'C', kSsCtrl, "hello world", "ld", 9, 2},
      {kVkDelete, kSsShift, "hello wor", "ld", 9, 0},  // cut
      {kVkHome, 0, "hello wor", "ld", 0, 0},
      {kVkInsert, kSsShift, "ldhello wor", "ld", 2, 0},  // paste
      {kVkBack, 0, "lhello wor", "ld", 1, 0},
      {kVkDelete, 0, "lello wor", "ld", 1, 0},
      {'A', kSsCtrl, "lello wor", "ld", 0, 9},
      {'X', kSsCtrl, "", "lello wor", 0, 0},
      {'V', kSsCtrl, "lello wor", "lello wor", 9, 0},
      {kVkHome, kSsShift, "lello wor", "lello wor", 0, 9},
      {kVkInsert, kSsCtrl, "lello wor", "lello wor", 0, 9},
      {kVkRight, 0, "lello wor", "lello wor", 9, 0},  // collapses to the end
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    screen_.PressKey(s.key, s.shift);
    EXPECT_EQ(edit_->Text(), s.text);
    EXPECT_EQ(clipboard_.GetText(), s.clip);
    EXPECT_EQ(edit_->SelStart(), s.sel_start);
    EXPECT_EQ(edit_->SelLength(), s.sel_len);
  }
  // A password edit never gives its text away.
  edit_->SetPasswordChar(U'*');
  edit_->SelectAll();
  screen_.PressKey('C', kSsCtrl);
  screen_.PressKey('X', kSsCtrl);
  EXPECT_EQ(clipboard_.GetText(), "lello wor");
  EXPECT_EQ(edit_->Text(), "lello wor");
}

TEST_F(EditsTest, MouseSetsTheCaretAndDragSelects) {
  edit_->SetText("abcdef");  // 6 pixels a character from x 4 inside the edit
  // x is 27, one pixel into the third character, so the caret goes before "c".
  screen_.Click(10 + 4 + 6 * 2 + 1, 15);
  EXPECT_EQ(edit_->SelStart(), 2);
  // Pressed just inside "b" (1) and released just inside "e" (4), which selects 4 - 1 = 3
  // characters.
  screen_.Drag({10 + 4 + 6 * 1 + 1, 15}, {10 + 4 + 6 * 4 + 1, 15});
  EXPECT_EQ(edit_->SelStart(), 1);
  EXPECT_EQ(edit_->SelLength(), 3);
  EXPECT_EQ(edit_->SelText(), "bcd");
}

TEST_F(EditsTest, InputMethodPreeditAndCommit) {
  edit_->SetText("ab");
  edit_->SetSelStart(1);
  ImeClient* ime = dynamic_cast<ImeClient*>(screen_.ActiveControl());
  ASSERT_NE(ime, nullptr);
  EXPECT_EQ(ime->ImeCaretRect(), Bounds(10 + 4 + 6, 10 + 3, 1, 14));
  ime->ImeSetPreedit("zhong", 5);
  EXPECT_EQ(edit_->Text(), "ab");  // composing is not typing
  ime->ImeCommit("中");
  EXPECT_EQ(edit_->Text(), "a中b");
  EXPECT_EQ(edit_->Preedit(), "");
  // Positions count characters, not bytes: the three UTF-8 bytes of "中" move the caret from 1 to
  // 2.
  EXPECT_EQ(edit_->SelStart(), 2);
}

TEST_F(EditsTest, AppendingMemoKeepsItsLastLines) {
  auto& memo = form_.Add<TMemo>();
  memo.SetBounds(10, 50, 200, 4 + 2 + 14 * 3);  // three lines
  memo.SetReadOnly(true);
  memo.SetMaxLines(4);
  for (int i = 1; i <= 6; ++i) memo.Append("line " + std::to_string(i));
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"line 3", "line 4", "line 5", "line 6"}));
  // Four lines are kept and three fit, so the top line is 4 - 3 = 1.
  EXPECT_EQ(memo.TopLine(), 1);  // the last line shows
  memo.SetFocus();
  screen_.KeyPress(U'x');
  EXPECT_EQ(memo.LineCount(), 4);  // read-only: the user adds nothing
  memo.SetReadOnly(false);
  screen_.PressKey(kVkUp);
  screen_.PressKey(kVkHome);
  screen_.PressKey(kVkReturn);
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"line 3", "line 4", "", "line 5", "line 6"}));
}

TEST_F(EditsTest, MemoWrapsLongLinesAtItsWidth) {
  auto& memo = form_.Add<TMemo>();
  memo.SetBounds(10, 50, 8 + 60 + kScrollBarSize, 6 + 14 * 2);  // 10 characters, two lines
  memo.SetScrollBar(true);
  memo.SetText("hello world again\n中文字符测试");
  auto shown = [&] {
    std::string s;
    // The caret walks down the shown lines from the start.
    memo.SetSelStart(0);
    for (int i = 0; i < 6; ++i) {
      int from = memo.SelStart();
      screen_.PressKey(kVkEnd, kSsShift);
      s += memo.SelText() + "|";
      // Drops the selection and returns to the line's start, so that Down moves from there; on the
      // last line it moves nothing and the loop ends.
      memo.SetSelStart(from);
      screen_.PressKey(kVkDown);
      if (memo.SelStart() == from) break;
    }
    return s;
  };
  memo.SetFocus();
  // "hello world" is 11 characters and breaks after its space, which stays on the upper line.
  // Chinese characters are 12 pixels wide, so five fill the 60 pixels and the sixth wraps.
  EXPECT_EQ(shown(), "hello |world |again|中文字符测|试|");
  EXPECT_EQ(memo.LineCount(), 2);  // the text's own lines
  EXPECT_EQ(memo.TopLine(), 3);    // the caret's line shows
  memo.SetWordWrap(false);
  EXPECT_EQ(shown(), "hello world again|中文字符测试|");
}

}  // namespace
}  // namespace qa
