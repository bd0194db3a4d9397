/*
 * Passes visibility, stacking, position and size calls on to the window control that GetControl
 * supplies, and turns a subject's notification into a repaint. Update runs the observer's own
 * part, then Redraw, which reaches the control through Paint. The control is asked for again on
 * each call because there may be none: the setters then do nothing and the position and size
 * getters give 0.
 */
#include "views/GridGraphBase.h"

#include "platform/gfx/Control.h"

namespace qa {

TGridGraphBase::TGridGraphBase(TSubjectData* subject1, TSubjectData* subject2) : TObserver(subject1, subject2) {}

TGridGraphBase::~TGridGraphBase() = default;

void TGridGraphBase::Update() {
  TObserver::Update();
  if (IsShowing()) Redraw();
}

// Tests only the control's own flag; IsShowing also climbs the parents, and Update asks that
// first.
void TGridGraphBase::Paint() {
  TControl* c = GetControl();
  if (c != nullptr && c->Visible()) c->Refresh();
}

void TGridGraphBase::Redraw() { Paint(); }

void TGridGraphBase::SetStyle(const RDataRecord_ZBCS& block) {
  // Stored before Redraw, which is virtual, so an override already finds the new block in style_.
  style_ = block;
  Redraw();
}

void TGridGraphBase::SetVisible(bool visible) {
  if (TControl* c = GetControl()) c->SetVisible(visible);
}

bool TGridGraphBase::GetVisible() const {
  TControl* c = GetControl();
  return c != nullptr && c->Visible();
}

void TGridGraphBase::BringToFront() {
  if (TControl* c = GetControl()) c->BringToFront();
}

bool TGridGraphBase::IsShowing() const {
  const TControl* c = GetControl();
  if (c == nullptr) return false;
  for (; c != nullptr; c = c->Parent()) {
    if (!c->Visible()) return false;
  }
  return true;
}

void TGridGraphBase::SetAlign(TAlign align) {
  if (TControl* c = GetControl()) c->SetAlign(align);
}
void TGridGraphBase::SetLeft(int x) {
  if (TControl* c = GetControl()) c->SetLeft(x);
}
void TGridGraphBase::SetTop(int y) {
  if (TControl* c = GetControl()) c->SetTop(y);
}
void TGridGraphBase::SetWidth(int w) {
  if (TControl* c = GetControl()) c->SetWidth(w);
}
void TGridGraphBase::SetHeight(int h) {
  if (TControl* c = GetControl()) c->SetHeight(h);
}
int TGridGraphBase::GetLeft() const { return GetControl() != nullptr ? GetControl()->Left() : 0; }
int TGridGraphBase::GetTop() const { return GetControl() != nullptr ? GetControl()->Top() : 0; }
int TGridGraphBase::GetWidth() const { return GetControl() != nullptr ? GetControl()->Width() : 0; }
int TGridGraphBase::GetHeight() const { return GetControl() != nullptr ? GetControl()->Height() : 0; }

}  // namespace qa
