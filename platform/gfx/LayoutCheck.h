// A check that a form's controls fit: what a user would see as a cut or
// overprinted control. Walks the visible control tree of a form (or any
// control) and reports, one line each:
//
//   - a visible child that reaches past its parent's client area (cut off);
//   - a visible child over a group box's caption;
//   - two visible siblings whose rectangles overlap (one paints over the
//     other);
//   - a caption that does not fit its control: a label that does not size
//     itself, a button, a check box or radio button whose text is wider or
//     taller than the control; a word-wrapped label too narrow for two
//     characters, which breaks its text one character a line (whenever its
//     caption was set, before or after the form's layout).
//
//   - a child of a scroll box under the box's scroll bar.
//
// Allowed, because they are made to lie so:
//   - the children of a scroll box below its bottom (they scroll inside
//     it);
//   - the pages of a page control (one shows at a time) and a panel's
//     caption under its own children (a caption is a placeholder text);
//   - a control on the blank lines of a multi-line label (the gap the
//     caption leaves for it, as in "按 [n] 日排序");
//   - controls of zero width or height (they draw nothing).
//
// GUI thread only (text is measured on the measuring canvas).
#pragma once

#include <string>
#include <vector>

namespace qa {

class TControl;

// The faults of `root`'s visible tree, empty when everything fits. Each
// line names the control by its path of names (class names where a control
// has none) from `root`.
std::vector<std::string> LayoutFaults(const TControl& root);

}  // namespace qa
