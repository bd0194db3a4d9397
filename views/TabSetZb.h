// The favourite-indicator tabs under the K-line charts: one horizontal tab
// per favourite indicator the strip offers, and a "设置" label that opens
// the system settings. A click sets that indicator on the active chart of
// the current K-line view (through the main-view host).
//
// GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "views/TabSet.h"

namespace qa {

class TLabel;

inline constexpr int kIndicatorStripHeight = 18;
inline constexpr int kSettingsLabelWidth = 30;

class TTabSet_ZB : public TTabSetEx {
 public:
  TTabSet_ZB();

  // The favourite list of the system settings file.
  void LoadTabs();
  // The names of a comma-separated list (commas only; double quotes group)
  // that are known indicator names of offered indicators; others dropped.
  void LoadTabsFrom(std::string_view list);
  // Selects the tab of the pane type's display name (none when the type is
  // not offered or has no tab).
  void SelectType(int type);
  void Change() override;
  // The "设置" label: the main menu's "系统设置".
  void SettingsClicked();

  TLabel& SettingsLabel() const { return *label_; }

 private:
  TLabel* label_;
  bool selecting_ = false;
};

// Splits on commas only; a double-quoted item may hold commas ("" is a quote).
std::vector<std::string> SplitStrictComma(std::string_view text);

}  // namespace qa
