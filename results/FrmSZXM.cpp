/*
 * Feeds a dated result window from one stock cache. The overrides tell the base form which date to
 * start on, which rows a date has and whether the server has to be asked. A request goes out only
 * for a date the cache lacks, and the arrival message then passes control to the base's
 * DataArrived.
 */
#include "results/FrmSZXM.h"

#include <memory>

#include "core/SignalList.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/PickProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmSZXM>& SzxmHolder() {
  static TSingleWindow<TFrmSZXM> holder;
  return holder;
}

}  // namespace

TFrmSZXM::TFrmSZXM(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmSZXM");
  SetCaption("四只小猫");
}

TFrmSZXM::~TFrmSZXM() = default;

bool TFrmSZXM::GetAutoShow() { return GetSysConfig().GetZDXS().GetSZXM(); }
void TFrmSZXM::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetSZXM(on); }

int32_t TFrmSZXM::GetDefaultDate() { return LatestDataDate(DataManager().GetStockData_SZXM()->LastDate()); }

void TFrmSZXM::GetRecords(int32_t date, RDataRecords_TS_& rows) {
  rows.clear();
  TDataList_TS list;
  DataManager().GetStockData_SZXM()->GetAsTS(date, list);
  // Rows are copied out one by one, because the list is local and ends with this call.
  for (int i = 0; i < list.Count(); ++i) rows.push_back(*list.Items(i));
}

bool TFrmSZXM::RequestData() {
  const int32_t date = PickerDate();
  // False covers both a held date and a missing connection; true means a request was sent.
  if (DataManager().GetStockData_SZXM()->HasDate(date)) return false;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  line.Protocols().SZXM().Request(Handle(), date);
  return true;
}

int64_t TFrmSZXM::WndProc(Message& m) {
  if (m.msg == kMsgSzxmArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG::WndProc(m);
}

TFrmSZXM& GetFrmSZXM() { return SzxmHolder().Get(); }
TFrmSZXM* FrmSZXMIfMade() { return SzxmHolder().IfMade(); }
void FreeFrmSZXM() { SzxmHolder().Free(); }

}  // namespace qa::results
