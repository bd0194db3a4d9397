/*
 * Turns a group number into its code and uses that code as the INI key of the group's switch.
 */
#include "core/settings/SyncGroups.h"

#include "core/Vocabulary.h"
#include "platform/IniFile.h"

namespace qa {

static_assert(kSyncSettingGroupCodes.size() == kSyncGroupCount);

std::string_view SyncGroupCode(int group) {
  // The check comes before the cast, because -1 as size_t would be a huge index.
  if (group < 0 || group >= kSyncGroupCount) return {};
  return kSyncSettingGroupCodes[static_cast<size_t>(group)];
}

bool TConfigItem_GXHSJTB::GetGroupEnabled(int group) const {
  const std::string_view code = SyncGroupCode(group);
  return !code.empty() && IniFile().ReadBool("GXHSJTB", code, true);
}

void TConfigItem_GXHSJTB::SetGroupEnabled(int group, bool enabled) {
  const std::string_view code = SyncGroupCode(group);
  if (!code.empty()) IniFile().WriteBool("GXHSJTB", code, enabled);
}

}  // namespace qa
