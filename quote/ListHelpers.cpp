#include "quote/ListHelpers.h"

#include "core/RecordList.h"
#include "core/StockCode.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "quote/DataManager.h"
#include "quote/FeatureRoutines.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyCaches.h"

namespace qa {

namespace {
constexpr int kJhjjDataKind = 79;
}

void CopyJhjjList(const TDataList_JHJJ& source, TDataList_JHJJ& target, bool clear) {
  if (clear) target.Clear();
  for (const RDataRecords_JHJJ* r : source.Entries()) target.Update(*r);
}

bool LoadJhjjOfCode(int32_t code, TDataList_JHJJ& list) {
  list.Clear();
  bool found = false;
  if (TDataManager* dm = DataManagerIfAny()) found = dm->GetData_JHJJ()->Get(code, list) && list.Count() > 0;
  if (!found) {
    const std::string path = GetStkKindFileName(kJhjjDataKind, FormatCode6(code), false, "");
    found = !path.empty() && LoadJhjjFile(path, list, true) && list.Count() > 0;
  }
  const int32_t rt_date = GetRealTimeData().Date();
  const THqData& ticks = GetHqDataStore();
  if (rt_date > 0 && rt_date == ticks.Date()) {
    RDataRecords_JHJJ today{};
    if (JhjjRecordOfCode(ticks, code, rt_date, today)) list.Update(today);
  }
  return found;
}

}  // namespace qa
