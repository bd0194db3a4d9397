/*
 * Lays out a group of choice buttons and keeps one of them down. SetButtons rebuilds the controls
 * and picks the first; after that a real click and Click both go through SetCurrent before the
 * callback, so the callback sees the new choice. The button and count lists only point at controls
 * the group box holds.
 */
#include "results/SearchButtonBar.h"

#include <algorithm>

#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"

namespace qa::results {
namespace {

constexpr int kBarLeft = 5;
constexpr int kBarTop = 18;
constexpr int kBarRight = 1;
constexpr int kBarBottom = 1;
constexpr int kBarButtonHeight = 22;
constexpr int kBarCountWidth = 30;

}  // namespace

TSearchButtonBar::TSearchButtonBar(TWinControl& parent, const char* name, const char* caption,
                                   const char* label_name) {
  box_ = &parent.Add<TGroupBox>();
  box_->SetName(name);
  box_->SetCaption(caption);
  label_ = &box_->Add<TLabel>();
  label_->SetName(label_name);
  label_->SetCaption("");
  label_->SetBounds(70, 1, 160, 14);
}

void TSearchButtonBar::SetButtons(const std::vector<std::string>& captions, int columns, int width, bool counts) {
  for (TSpeedButton* b : buttons_) (void)box_->RemoveControl(b);
  for (TLabel* l : counts_) (void)box_->RemoveControl(l);
  buttons_.clear();
  counts_.clear();
  const int n = static_cast<int>(captions.size());
  columns = std::max(columns, 1);
  // Rounded up so that all captions fit: 7 captions in 3 columns give 3 rows, filled 3, 3 and 1.
  // Button 5 then lands in column 1, row 2.
  rows_ = (n + columns - 1) / columns;
  const int cell = width + (counts ? kBarCountWidth : 0);
  for (int i = 0; i < n; ++i) {
    const int col = rows_ > 0 ? i / rows_ : 0;
    const int row = rows_ > 0 ? i % rows_ : 0;
    TSpeedButton& b = box_->Add<TSpeedButton>();
    b.SetName("btn" + std::to_string(i));
    b.SetCaption(captions[static_cast<size_t>(i)]);
    b.SetGroupIndex(1);
    b.SetBounds(kBarLeft + col * cell, kBarTop + row * kBarButtonHeight, width, kBarButtonHeight);
    // The handler keeps this pointer, so the bar must stay at its address for as long as its
    // buttons can be clicked.
    b.SetOnClick([this, i](TControl&) {
      SetCurrent(i);
      if (on_click_) on_click_(i);
    });
    buttons_.push_back(&b);
    if (counts) {
      TLabel& l = box_->Add<TLabel>();
      l.SetName("lblCount" + std::to_string(i));
      l.SetCaption("");
      l.SetBounds(kBarLeft + col * cell + width + 2, kBarTop + row * kBarButtonHeight + 4, kBarCountWidth - 2, 14);
      counts_.push_back(&l);
    }
  }
  // Filling downwards can leave columns empty: 4 captions in 3 columns give 2 rows and use only 2
  // columns. With width 50 and counts a cell is 80, so the box needs 5 + 160 + 1 = 166 and gets
  // the minimum of 240.
  const int used_columns = rows_ > 0 ? (n + rows_ - 1) / rows_ : 0;
  box_->SetBounds(box_->Left(), box_->Top(), std::max(kBarLeft + used_columns * cell + kBarRight, 240),
                  NeededHeight());
  current_ = -1;
  if (n > 0) SetCurrent(0);
}

// Depends on the rows from the last SetButtons; 3 rows need 18 + 66 + 1 + 2 = 87.
int TSearchButtonBar::NeededHeight() const { return kBarTop + rows_ * kBarButtonHeight + kBarBottom + 2; }

void TSearchButtonBar::SetCurrent(int i) {
  if (buttons_.empty()) return;
  if (i < 0 || i >= Count()) i = 0;
  current_ = i;
  for (int k = 0; k < Count(); ++k) buttons_[static_cast<size_t>(k)]->SetDown(k == i);
  label_->SetCaption("(" + buttons_[static_cast<size_t>(i)]->Caption() + ")");
}

// Without counts the list is empty, so every index is ignored.
void TSearchButtonBar::SetCountText(int i, const std::string& text) {
  if (i < 0 || i >= static_cast<int>(counts_.size())) return;
  counts_[static_cast<size_t>(i)]->SetCaption(text);
}

std::string TSearchButtonBar::CountText(int i) const {
  if (i < 0 || i >= static_cast<int>(counts_.size())) return "";
  return counts_[static_cast<size_t>(i)]->Caption();
}

// Unlike SetCurrent, an index out of range does nothing here instead of choosing the first button.
void TSearchButtonBar::Click(int i) {
  if (i < 0 || i >= Count()) return;
  SetCurrent(i);
  if (on_click_) on_click_(i);
}

}  // namespace qa::results
