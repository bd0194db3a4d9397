/*
 * Shows hint text in a small popup form and creates such popups by class name. CalcHintRect
 * measures a text, ActivateHint takes the final rectangle and keeps the text as the caption, and
 * Paint draws that caption. Measuring and painting must agree on font, wrap flags and margins.
 */
#include "platform/gfx/HintWindow.h"

#include <map>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"

namespace qa {

namespace {

// Built on first call, so registering during static initialisation works in any order.
std::map<std::string, HintWindowFactory>& Registry() {
  static std::map<std::string, HintWindowFactory> r;
  return r;
}


}  // namespace

THintWindow::THintWindow(TScreen* screen) : TCustomForm(screen) {
  SetColor(kColorInfoBk);
  Font f = GetFont();
  f.color = kColorInfoText;
  SetFont(f);
  SetName("hint");
}

void THintWindow::SetBorder(bool on) {
  if (on == border_) return;
  border_ = on;
  Invalidate();
}

TRect THintWindow::CalcHintRect(int max_width, const std::string& hint, const void*) {
  TRect r{0, 0, std::max(max_width, 1), 0};
  MeasureCanvas(GetFont()).DrawText(hint, r, kDtCalcRect | kDtLeft | kDtWordBreak | kDtNoPrefix);
  int frame = border_ ? 2 : 0;
  // With a border, a 50 x 13 text gives 58 x 17; Paint then has 54 x 14 for it, so the wrapping
  // stays as measured.
  return {0, 0, r.Width() + 6 + frame, r.Height() + 2 + frame};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
  SetCaption(hint);
  SetBoundsRect(rect);
  Invalidate();
  if (TScreen* s = Screen()) {
    s->ShowHintPopup(this, "hint " + hint);
  } else {
    Show();
  }
}

void THintWindow::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  canvas.SetBrushColor(Color());
  canvas.FillRect(r);
  if (border_) {
    canvas.SetBrushColor(kColorWindowFrame);
    canvas.FrameRect(r);
    r = r.Inflate(-1, -1);
  }
  TRect text{r.left + 2, r.top + 1, r.right, r.bottom};
  canvas.SetFont(GetFont());
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.DrawText(Caption(), text, kDtLeft | kDtWordBreak | kDtNoPrefix);
}

void RegisterHintWindowClass(const std::string& name, HintWindowFactory factory) {
  Registry()[name] = std::move(factory);
}

bool HintWindowClassRegistered(const std::string& name) {
  // The base name needs no entry, since CreateHintWindow falls back to that class.
  return name == "THintWindow" || Registry().count(name) != 0;
}

std::unique_ptr<THintWindow> CreateHintWindow(const std::string& name, TScreen* screen) {
  std::unique_ptr<THintWindow> w;
  auto it = Registry().find(name);
  if (it != Registry().end() && it->second) w = it->second(screen);
  // Reached for an unknown name, an empty factory or a null result; class_name_ then records the
  // class really built.
  if (w == nullptr) {
    w = std::make_unique<THintWindow>(screen);
    w->class_name_ = "THintWindow";
  } else {
    w->class_name_ = name;
  }
  return w;
}

}  // namespace qa
