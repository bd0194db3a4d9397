// The groups of the personal-settings exchange and the section that says
// which of them take part. A group's number is its type on the wire.
//
//   0 "ZDXS" auto-show states    1 "ZXG" own stocks     2 "ZXBK" own plates
//   3 "XTSZ" system settings     4 "JSZB" indicator parameters
//   5 "Whitelist"                6 "Blacklist"
//
// Group 3 records carry the section "XTSZ" and the INI key name as their key.
// GUI thread only.
#pragma once

#include <string_view>

#include "core/settings/ConfigItem.h"

namespace qa {

inline constexpr int kSyncGroupCount = 7;
inline constexpr std::string_view kSyncSectionXTSZ = "XTSZ";

// The group's code ("ZDXS" ... "Blacklist"); empty outside 0..6.
std::string_view SyncGroupCode(int group);

// Section "GXHSJTB": one boolean per group, keyed by the group's code,
// default true.
class TConfigItem_GXHSJTB : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  // False for a number outside 0..6.
  bool GetGroupEnabled(int group) const;
  // Ignores a number outside 0..6.
  void SetGroupEnabled(int group, bool enabled);
};

}  // namespace qa
