/*
 * Presents the cached TGHD forecast of one kind as a result window built on TFrmJG. Records go
 * from the shared cache through CopyAsResultRows into base rows; a date that has to be fetched is
 * requested over the quote line with this window's handle. The arrival message for the kind then
 * leads to DataArrived.
 */
#include "results/FrmLHYC.h"

#include <memory>

#include "core/SignalList.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/PickProtocols.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmLHYC>& LhycHolder() {
  static TSingleWindow<TFrmLHYC> holder;
  return holder;
}

TStockData_TGHD& LhycCache() { return *DataManager().GetStockData_TGHD(); }

}  // namespace

// Clears the output first, so a kind without a list gives an empty result instead of stale rows.
void CopyAsResultRows(int32_t date, RDataRecords_TS_& rows) {
  rows.clear();
  const TDataList_TGHD* list = LhycCache().List(kForecastKind);
  if (list == nullptr) return;
  for (const RDataRecords_TGHD& r : list->RecordsOf(date)) {
    RDataRecords_TS row{};
    row.key1 = r.key1;
    row.key2 = r.key2;
    row.kind = 0;  // 日
    rows.push_back(row);
  }
}

TFrmLHYC::TFrmLHYC(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmLHYC");
  SetCaption("量化预测");
}

TFrmLHYC::~TFrmLHYC() = default;

bool TFrmLHYC::GetAutoShow() { return GetSysConfig().GetZDXS().GetLHYC(); }
void TFrmLHYC::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetLHYC(on); }

int32_t TFrmLHYC::GetDefaultDate() { return LatestDataDate(LhycCache().LastDate(kForecastKind)); }

void TFrmLHYC::GetRecords(int32_t date, RDataRecords_TS_& rows) { CopyAsResultRows(date, rows); }

// Returns true only when a request went out; without a connection nothing is sent.
bool TFrmLHYC::SendRequest() {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  line.Protocols().TGHD_SJ().Request(Handle(), kForecastKind, 0, PickerDate());
  return true;
}

bool TFrmLHYC::RequestData() {
  if (LhycCache().HasDate(kForecastKind, PickerDate())) return false;
  return SendRequest();
}

bool TFrmLHYC::RequestForQuery() {
  // Today's forecast changes during the day: asked again on every query.
  const int32_t date = PickerDate();
  // A cached date other than today stops here, while today fails the first test and is requested
  // even when cached.
  if (date != TodayYmd() && LhycCache().HasDate(kForecastKind, date)) return false;
  return SendRequest();
}

int64_t TFrmLHYC::WndProc(Message& m) {
  // The low byte of wparam is the kind: 0x0104 masks to 4 and matches. Messages of other kinds are
  // consumed here too and do not reach the base.
  if (m.msg == kMsgTghdArrived) {
    if ((m.wparam & 0xFF) == kForecastKind) DataArrived();
    return 0;
  }
  return TFrmJG::WndProc(m);
}

TFrmLHYC& GetFrmLHYC() { return LhycHolder().Get(); }
TFrmLHYC* FrmLHYCIfMade() { return LhycHolder().IfMade(); }
void FreeFrmLHYC() { LhycHolder().Free(); }

}  // namespace qa::results
