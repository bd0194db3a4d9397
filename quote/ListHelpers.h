// Helpers over the record lists and stock lists that the result windows,
// chart items, caches and reply handlers share.
//
// GUI thread; no lock of their own.
#pragma once

#include <cstdint>

namespace qa {

class TDataList_JHJJ;

// Copies the records of the source into the target (emptied first when
// `clear`).
void CopyJhjjList(const TDataList_JHJJ& source, TDataList_JHJJ& target, bool clear);
// The call-auction records of a code: the data manager's call-auction cache
// when it holds that code, else the code's ".jhjj" file; then, when the
// real-time date is that of the tick store, today's record from the ticks.
// True when the cache or the file gave records.
bool LoadJhjjOfCode(int32_t code, TDataList_JHJJ& list);

}  // namespace qa
