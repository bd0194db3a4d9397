// The keyboard wizard: typing digits or letters in the main window or a
// dialog lists the matching short commands (a fixed table of 36 codes) and
// the matching stocks, by code or by the pinyin initials of their names.
//
// FillKeyboardWizard writes the lines into a reusable vector (its strings
// keep their storage from one call to the next, so typing does not
// allocate once the lines have grown); UpdateWizardList shows them in a
// list box. GUI thread only (it walks the stock manager).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

class TControl;
class TListBox;
class TStock;

// One short command of the wizard (RDataRecord_JPJL).
struct RDataRecord_JPJL {
  std::string_view code;
  std::string_view name;
};
// The 36 commands in table order.
std::span<const RDataRecord_JPJL> KeyboardWizardEntries();

// One line of the wizard: the text shown and the stock (nullptr for a
// command).
struct TWizardLine {
  std::string text;
  TStock* stock = nullptr;
};
// The lines in use are the first `count`; the vector only grows.
struct TWizardLines {
  std::vector<TWizardLine> lines;
  size_t count = 0;
  void Clear() { count = 0; }
  TWizardLine& Next();
  std::span<const TWizardLine> View() const { return {lines.data(), count}; }
};

// Fills out with the matches of text, in this order:
// 1. nothing for an empty text;
// 2. unless stocks_only or the text is letters (it does not read as an
//    integer or starts with "X"), the commands whose code starts with it,
//    as "%-2s %s" of code and name;
// 3. the stocks in the manager's order, derived index series skipped, as
//    "%s %s" of display code and name: digits (and every code with a letter
//    prefix) match when the display code starts or ends with the text
//    (letter case ignored); letters match the pinyin initials of the name,
//    and letter-prefixed codes fall back to them too.
void FillKeyboardWizard(TWizardLines& out, std::string_view text, bool stocks_only);

// Fills the list box with the wizard's lines (stocks as item objects) and,
// for a non-empty text, shows it with its bottom edge at bottom, in front
// and focused; hides it for an empty text.
void UpdateWizardList(TListBox& list, std::string_view text, int bottom);
// -1 for an empty list; for a text reading as an integer above 0 the first
// item whose stock has that code text; else the selected item, or 0.
int WizardSelectedIndex(const TListBox& list, std::string_view text);
// Clears the status text (status may be nullptr) and hides the list.
void HideWizard(TListBox& list, TControl* status);
// Clears the status text, empties and hides the list.
void ResetWizard(TListBox& list, TControl* status);

}  // namespace qa
