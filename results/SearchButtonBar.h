// A bar of choice buttons in a group box, as the online search windows use
// them: "K线周期" (全部 and the periods), "查询周期" (search days) and the
// limit-up window's day counts. The buttons fill columns top to bottom
// (left margin 5, top 18, right and bottom 1); exactly one is down; a label
// beside the group's caption shows "(%s)" with the current button's
// caption. Each button may carry a count beside it (the picks of its
// period).
//
// GUI thread only. The bar's controls belong to the group box, which
// belongs to the parent given at construction.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qa {
class TGroupBox;
class TLabel;
class TSpeedButton;
class TWinControl;
}  // namespace qa

namespace qa::results {

class TSearchButtonBar {
 public:
  // A group box named `name` with `caption` on `parent`, `label_name` its
  // "(%s)" label.
  TSearchButtonBar(TWinControl& parent, const char* name, const char* caption, const char* label_name);

  // Replaces the buttons: `captions` in `columns` columns of `width` pixels
  // (with room for a count beside each when `counts`); the first is down.
  void SetButtons(const std::vector<std::string>& captions, int columns, int width, bool counts);
  int Count() const { return static_cast<int>(buttons_.size()); }
  // The down button (-1 when there is none).
  int Current() const { return current_; }
  // Puts button i down (the first when i is out of range) and shows its
  // caption in the label; no click is raised.
  void SetCurrent(int i);
  // The count beside button i ("" clears it).
  void SetCountText(int i, const std::string& text);
  std::string CountText(int i) const;
  // A button's click: the button is down already.
  void SetOnClick(std::function<void(int)> on_click) { on_click_ = std::move(on_click); }
  // The height the buttons need (group box included).
  int NeededHeight() const;

  TGroupBox& Box() const { return *box_; }
  TLabel& Label() const { return *label_; }
  TSpeedButton& Button(int i) const { return *buttons_[static_cast<size_t>(i)]; }
  // Clicks button i as the user does.
  void Click(int i);

 private:
  TGroupBox* box_ = nullptr;
  TLabel* label_ = nullptr;
  std::vector<TSpeedButton*> buttons_;
  std::vector<TLabel*> counts_;
  std::function<void(int)> on_click_;
  int current_ = -1;
  int rows_ = 0;
};

}  // namespace qa::results
