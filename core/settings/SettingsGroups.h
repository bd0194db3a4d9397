// Export and import of the two settings groups made of settings-exchange
// records: "XTSZ" (group 3: network, K-line, intraday, grid, appearance and
// search-line colours, image index, data update, favourite indicators) and
// "JSZB" (group 4: ZBX, ZWX, QKX, CJJ, CJL). Each section builds its own
// array; a group is the arrays appended in the group's section order. An
// import hands the whole array to every section of the group in the same
// order. GUI thread only.
#pragma once

#include "core/settings/SyncRecords.h"

namespace qa {

class TConfigFile_XM;

inline constexpr int kSyncGroupXTSZ = 3;
inline constexpr int kSyncGroupJSZB = 4;

// False (and nothing out) for a group other than 3 and 4.
[[nodiscard]] bool ExportSettingsGroup(TConfigFile_XM& file, int group, TSyncRecords& out);
// False for a group other than 3 and 4; an empty array changes nothing.
[[nodiscard]] bool ImportSettingsGroup(TConfigFile_XM& file, int group, const TSyncRecords& records);

}  // namespace qa
