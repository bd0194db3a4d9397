/*
 * Builds the panels, labels and hint that plain result forms share. The parent owns every part,
 * and the functions return references for further setup. The description and disclaimer are made
 * on top of the plain panel helper, while the hint is a panel of its own that starts hidden and
 * off centre.
 */
#include "results/PlainResultParts.h"

#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "results/FrmJG.h"

namespace qa::results {

// Only the dimension that the alignment keeps comes from `size`; the other one is taken from the
// parent. For kClient `size` is ignored.
TPanel& AddPlainResultPanel(TWinControl& parent, const char* name, TAlign align, int size) {
  TPanel& p = parent.Add<TPanel>();
  p.SetName(name);
  p.SetCaption("");
  p.SetBevelOuter(TBevelCut::kNone);
  if (align == TAlign::kLeft || align == TAlign::kRight) {
    p.SetBounds(0, 0, size, parent.Height());
  } else if (align != TAlign::kClient) {
    p.SetBounds(0, 0, parent.Width(), size);
  }
  p.SetAlign(align);
  return p;
}

TLabel& AddResultDescription(TWinControl& parent, const std::string& text) {
  TPanel& top = AddPlainResultPanel(parent, "pnlDescription", TAlign::kTop, 24);
  TLabel& label = top.Add<TLabel>();
  label.SetName("Label2");
  label.SetCaption(text);
  label.SetBounds(8, 6, parent.Width() - 16, 14);
  return label;
}

TPanel& AddResultDisclaimer(TWinControl& parent, int height) {
  TPanel& frame = AddPlainResultPanel(parent, "FrmJSXX1", TAlign::kBottom, height);
  TLabel& text = frame.Add<TLabel>();
  text.SetName("lblInfo");
  text.SetWordWrap(true);
  text.SetAutoSize(false);
  // Word wrap with auto size off lets the text fill the frame's client area.
  Font red;
  red.name = "宋体";
  red.height = 12;
  red.color = kColorRed;
  text.SetParentFont(false);
  text.SetFont(red);
  text.SetCaption(kDisclaimerText);
  text.SetAlign(TAlign::kClient);
  return frame;
}

TPanel& AddResultHint(TWinControl& parent) {
  TPanel& hint = parent.Add<TPanel>();
  hint.SetName("pnlHint");
  hint.SetBevelOuter(TBevelCut::kNone);
  hint.SetColor(kColorBlack);
  Font f;
  f.name = "楷体";
  f.height = 35;
  f.color = kColorSilver;
  hint.SetParentFont(false);
  hint.SetFont(f);
  // The position is only a start value: the caller runs CenterResultHint once the parent has its
  // size, and again when that changes.
  hint.SetBounds(0, 0, 160, 55);
  hint.SetCaption(kHintNoData);
  hint.SetVisible(false);
  return hint;
}

void CenterResultHint(TPanel& hint) {
  const TWinControl* over = hint.Parent();
  // Without a parent there is nothing to centre on, so the hint stays put. Example: a 160 x 55
  // hint on a 500 x 300 parent goes to (170, 122).
  if (over == nullptr) return;
  hint.SetBounds((over->Width() - hint.Width()) / 2, (over->Height() - hint.Height()) / 2, hint.Width(),
                 hint.Height());
}

}  // namespace qa::results
