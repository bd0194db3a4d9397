#include "platform/gfx/LayoutCheck.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <typeinfo>

#include "platform/gfx/Buttons.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/StdControls.h"

namespace qa {
namespace {

// The gap between a check box's box (or a radio dot) and its caption.
constexpr int kCheckTextLeft = 17;

std::string ClassNameOf(const TControl& c) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : typeid(c).name();
  std::free(demangled);
  if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

std::string NameOf(const TControl& c) {
  if (!c.Name().empty()) return c.Name();
  if (!c.Caption().empty()) return ClassNameOf(c) + "\"" + c.Caption() + "\"";
  return ClassNameOf(c);
}

std::string BoundsText(const TRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height()) + ")";
}

bool Draws(const TControl& c) { return c.Visible() && c.Width() > 0 && c.Height() > 0; }

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rectangle a caption needs in the control's font: one line, or
// wrapped at `width` when wrap is on.
TSize TextNeed(const TControl& c, bool wrap, int width) {
  Canvas& canvas = MeasureCanvas(c.GetFont());
  TRect r{0, 0, wrap ? width : 0, 0};
  canvas.DrawText(c.Caption(), r, (wrap ? kDtWordBreak : 0u) | kDtExpandTabs | kDtCalcRect);
  return {r.right, r.bottom};
}

// True when the part of `over` that meets `label` lies on blank lines of
// the label's text: a control placed in the gap a multi-line caption
// leaves for it ("按 [n] 日排序").
bool OnBlankLines(const TControl& label, const TControl& over) {
  if (dynamic_cast<const TLabel*>(&label) == nullptr) return false;
  const int top = std::max(over.Top(), label.Top()) - label.Top();
  const int bottom = std::min(over.Top() + over.Height(), label.Top() + label.Height()) - label.Top();
  std::vector<bool> blank;
  std::string_view text = label.Caption();
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    const std::string_view one = text.substr(start, end == std::string_view::npos ? end : end - start);
    blank.push_back(one.find_first_not_of(" \r\t") == std::string_view::npos);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // The label's lines share its height (a label sized to its text).
  const int line = label.Height() / static_cast<int>(blank.size());
  if (line <= 0 || blank.size() < 2) return false;
  for (int row = top / line; row * line < bottom; ++row) {
    if (row >= static_cast<int>(blank.size()) || !blank[static_cast<size_t>(row)]) return false;
  }
  return true;
}

// A caption wider or taller than its control.
void CheckCaption(const TControl& c, const std::string& path, std::vector<std::string>& out) {
  if (c.Caption().empty()) return;
  int room_w = c.Width(), room_h = c.Height();
  bool wrap = false;
  if (const auto* label = dynamic_cast<const TLabel*>(&c)) {
    if (label->AutoSize() && !label->WordWrap()) return;  // it takes its text's size
    wrap = label->WordWrap();
  } else if (dynamic_cast<const TCheckBox*>(&c) != nullptr || dynamic_cast<const TRadioButton*>(&c) != nullptr) {
    room_w -= kCheckTextLeft;
  } else if (dynamic_cast<const TButton*>(&c) != nullptr) {
    room_w -= 4;  // the face's bevels
    room_h -= 2;
  } else {
    return;
  }
  TSize need = TextNeed(c, wrap, room_w);
  bool fits = need.cx <= room_w && need.cy <= room_h;
  if (fits && wrap) {
    // A wrapped label narrower than two characters breaks its text one
    // character a line (an auto-sized label made with an empty caption
    // shrinks to one blank, and a caption set later wraps so).
    const TSize unwrapped = TextNeed(c, false, 0);
    if (unwrapped.cx > room_w && room_w < MeasureText(c.GetFont(), "中中").cx) {
      need = unwrapped;
      fits = false;
    }
  }
  if (!fits) {
    out.push_back(path + ": caption \"" + c.Caption() + "\" needs " + std::to_string(need.cx) + "x" +
                  std::to_string(need.cy) + ", has " + std::to_string(std::max(room_w, 0)) + "x" +
                  std::to_string(room_h));
  }
}

void CheckTree(const TControl& c, const std::string& path, std::vector<std::string>& out) {
  CheckCaption(c, path, out);
  const auto* parent = dynamic_cast<const TWinControl*>(&c);
  if (parent == nullptr) return;
  // Children scroll inside a scroll box; past its client area is allowed.
  const bool scrolls = dynamic_cast<const TScrollBox*>(&c) != nullptr;
  const auto* group = dynamic_cast<const TGroupBox*>(&c);
  TRect caption_band;
  if (group != nullptr && !c.Caption().empty()) {
    const TSize text = MeasureText(c.GetFont(), c.Caption());
    caption_band = {6, 0, 8 + text.cx + 2, text.cy};
  }
  std::vector<const TControl*> shown;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    const TControl& child = *parent->Controls(i);
    if (!Draws(child)) continue;
    const std::string child_path = path + "/" + NameOf(child);
    const TRect r = child.BoundsRect();
    if (!scrolls && (r.left < 0 || r.top < 0 || r.right > c.Width() || r.bottom > c.Height())) {
      out.push_back(child_path + " " + BoundsText(r) + " lies outside its parent " + std::to_string(c.Width()) +
                    "x" + std::to_string(c.Height()));
    }
    if (scrolls) {
      // They scroll up and down, never under the box's scroll bar.
      const int room = static_cast<const TScrollBox&>(c).AlignRect().right;
      if (r.left < 0 || r.right > room) {
        out.push_back(child_path + " " + BoundsText(r) + " lies under the scroll bar of its box (" +
                      std::to_string(room) + " wide)");
      }
    }
    if (!caption_band.IsEmpty() && Overlap(r, caption_band)) {
      out.push_back(child_path + " " + BoundsText(r) + " covers the caption of its group box");
    }
    for (const TControl* other : shown) {
      if (Overlap(r, other->BoundsRect()) && !OnBlankLines(child, *other) && !OnBlankLines(*other, child)) {
        out.push_back(child_path + " " + BoundsText(r) + " overlaps its sibling " + NameOf(*other) + " " +
                      BoundsText(other->BoundsRect()));
      }
    }
    shown.push_back(&child);
    CheckTree(child, child_path, out);
  }
}

}  // namespace

std::vector<std::string> LayoutFaults(const TControl& root) {
  std::vector<std::string> out;
  if (Draws(root)) CheckTree(root, NameOf(root), out);
  return out;
}

}  // namespace qa
