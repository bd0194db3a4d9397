/*
 * Four result windows that list cloud stocks follow one path: RequestData hands the state of a
 * data manager cache and a send function to RequestByRule, a window message later reports new
 * data, and WndProc passes it on to DataArrived. GetRecords then reads the rows from the same
 * cache. The three tip windows share one class and are told apart by a letter, which selects
 * cache, request and accepted messages. Each window sits in a static holder used alike by the
 * accessors, the launcher entries and FreeCloudStockWindows.
 */
#include "results/CloudStockWindows.h"

#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/PickProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "results/ResultLaunchers.h"

namespace qa::results {
namespace {

// The holder is a function-local static, so it is made at the first call and does not depend on
// the order in which other files initialise their statics.
TSingleWindow<TFrmPZYG>& PzygHolder() {
  static TSingleWindow<TFrmPZYG> holder;
  return holder;
}
TSingleWindow<TFrmFXTS>& FxtsHolder() {
  static TSingleWindow<TFrmFXTS> holder;
  return holder;
}
TSingleWindow<TFrmJHTS>& JhtsHolder() {
  static TSingleWindow<TFrmJHTS> holder;
  return holder;
}
TSingleWindow<TFrmQSGTJ>& QsgtjHolder() {
  static TSingleWindow<TFrmQSGTJ> holder;
  return holder;
}

TStockData_PZYG& CloudPzygCache() { return *DataManager().GetStockData_PZYG(); }

// Builds a launcher entry from a holder function. get_form and request go through Get, which makes
// the window if needed; made_form uses IfMade and can answer null. The lambdas copy the function
// pointer, so the entry stays usable after this call and after the window is freed.
template <class T>
TResultWindowClass CloudStockClass(TSingleWindow<T>& (*holder)(), bool (*option)()) {
  TResultWindowClass entry;
  entry.get_form = [holder]() -> TForm& { return holder().Get(); };
  entry.made_form = [holder]() -> TForm* { return holder().IfMade(); };
  entry.request = [holder] { return holder().Get().RequestData(); };
  entry.auto_show = option;
  return entry;
}

}  // namespace

// ---- TFrmPZYG ---------------------------------------------------------------------------------

TFrmPZYG::TFrmPZYG(TScreen* screen) : TFrmJG_A(screen) {
  SetName("FrmPZYG");
  SetCaption("盘中云股");
  Description().SetCaption("盘中云股，统计 60分 日 周 月 分时图。");
}

// The option is read from and written to the settings directly, with no copy in the window, so it
// agrees with what the launcher entry reads.
bool TFrmPZYG::GetAutoShow() { return GetSysConfig().GetZDXS().GetPZYG(); }
void TFrmPZYG::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetPZYG(on); }
int32_t TFrmPZYG::GetNewestDate() { return CloudPzygCache().LastDate(); }

void TFrmPZYG::GetRecords(int32_t date, std::vector<RDataRecords_PZYG>& records) {
  CloudPzygCache().GetRecords(date, records);
}

bool TFrmPZYG::RequestData() {
  TStockData_PZYG& cache = CloudPzygCache();
  // The rule chooses newest and date and passes them to the last function, which sends the request
  // together with this window's handle.
  return RequestByRule(
      cache.IsFresh(), [&cache](int32_t d) { return cache.HasDate(d); },
      [this](uint8_t newest, int32_t date) { ResultQuoteLine().Protocols().PZYG().Request(Handle(), newest, date); });
}

int64_t TFrmPZYG::WndProc(Message& m) {
  if (m.msg == kMsgPzygArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG_A::WndProc(m);
}

// ---- the tips ---------------------------------------------------------------------------------

TFrmTips::TFrmTips(TScreen* screen, char letter, const char* name, const char* caption)
    : TFrmJG_A(screen), letter_(letter) {
  SetName(name);
  SetCaption(caption);
  HideExportItem("2日");
}

// Every letter other than 'C' and 'D' ends at the cache of 'E', so a further tip class needs its
// own branch here.
TStockData_TS& TFrmTips::Cache() const {
  TDataManager& dm = DataManager();
  return letter_ == 'C' ? *dm.GetStockData_TS_C() : letter_ == 'D' ? *dm.GetStockData_TS_D() : *dm.GetStockData_TS_E();
}

int32_t TFrmTips::GetNewestDate() { return Cache().LastDate(); }

void TFrmTips::GetRecords(int32_t date, std::vector<RDataRecords_PZYG>& records) {
  // Cleared first because the loop below appends; without it the rows of an earlier date would
  // stay in the caller's vector.
  records.clear();
  std::vector<RDataRecords_TS> rows;
  Cache().GetRecords(date, rows);
  records.reserve(rows.size());
  // Tip rows are turned into the record type of the intraday window, with 0 as the middle value,
  // so the shared base can treat both kinds alike.
  for (const RDataRecords_TS& r : rows) records.push_back(MakePzygRecord(r.kind, 0, r.key2));
}

std::unique_ptr<TStockView_PZYG> TFrmTips::CreateResultView() {
  return CreateView<TStockView_PZYG>(this, std::make_unique<TGridStyle_PZYG_A>());
}

bool TFrmTips::RequestData() {
  TStockData_TS& cache = Cache();
  return RequestByRule(
      cache.IsFresh(), [&cache](int32_t d) { return cache.HasDate(d); },
      [this](uint8_t newest, int32_t date) {
        ResultQuoteLine().Protocols().TS().Request(Handle(), letter_, newest, date);
      });
}

int64_t TFrmTips::WndProc(Message& m) {
  if (m.msg == kMsgTipsArrived) {
    // The tip windows share one message number, so the low byte of wparam must name this window's
    // letter: 'D' accepts 0x44 and also 0x144. A message for another letter is still consumed with
    // 0 and does not reach the base.
    if ((m.wparam & 0xFF) == static_cast<uint8_t>(letter_)) DataArrived();
    return 0;
  }
  return TFrmJG_A::WndProc(m);
}

// The letter given here is the only link between a tip class and its data; the AutoShow option is
// tied to the class separately and must be kept in step.
TFrmFXTS::TFrmFXTS(TScreen* screen) : TFrmTips(screen, 'C', "FrmFXTS", "风险提示") {}
bool TFrmFXTS::GetAutoShow() { return GetSysConfig().GetZDXS().GetFXTS(); }
void TFrmFXTS::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetFXTS(on); }

TFrmJHTS::TFrmJHTS(TScreen* screen) : TFrmTips(screen, 'D', "FrmJHTS", "机会提示") {}
bool TFrmJHTS::GetAutoShow() { return GetSysConfig().GetZDXS().GetJHTS(); }
void TFrmJHTS::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetJHTS(on); }

TFrmQSGTJ::TFrmQSGTJ(TScreen* screen) : TFrmTips(screen, 'E', "FrmQSGTJ", "强势股推荐") {}
bool TFrmQSGTJ::GetAutoShow() { return GetSysConfig().GetZDXS().GetQSGTJ(); }
void TFrmQSGTJ::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetQSGTJ(on); }

// ---- accessors --------------------------------------------------------------------------------

TFrmPZYG& GetFrmPZYG() { return PzygHolder().Get(); }
TFrmPZYG* FrmPZYGIfMade() { return PzygHolder().IfMade(); }
TFrmFXTS& GetFrmFXTS() { return FxtsHolder().Get(); }
TFrmFXTS* FrmFXTSIfMade() { return FxtsHolder().IfMade(); }
TFrmJHTS& GetFrmJHTS() { return JhtsHolder().Get(); }
TFrmJHTS* FrmJHTSIfMade() { return JhtsHolder().IfMade(); }
TFrmQSGTJ& GetFrmQSGTJ() { return QsgtjHolder().Get(); }
TFrmQSGTJ* FrmQSGTJIfMade() { return QsgtjHolder().IfMade(); }

// Each option function reads the setting when it is called, so a changed setting counts without
// registering again, and no window has to be made to answer it.
void RegisterCloudStockWindows() {
  RegisterResultWindowClass("TFrmPZYG", CloudStockClass(&PzygHolder, +[] { return GetSysConfig().GetZDXS().GetPZYG(); }));
  RegisterResultWindowClass("TFrmFXTS", CloudStockClass(&FxtsHolder, +[] { return GetSysConfig().GetZDXS().GetFXTS(); }));
  RegisterResultWindowClass("TFrmJHTS", CloudStockClass(&JhtsHolder, +[] { return GetSysConfig().GetZDXS().GetJHTS(); }));
  RegisterResultWindowClass("TFrmQSGTJ",
                            CloudStockClass(&QsgtjHolder, +[] { return GetSysConfig().GetZDXS().GetQSGTJ(); }));
}

// Only the holders are emptied here. The launcher entries refer to the holder functions and not to
// a window, so they keep no pointer to a freed one.
void FreeCloudStockWindows() {
  PzygHolder().Free();
  FxtsHolder().Free();
  JhtsHolder().Free();
  QsgtjHolder().Free();
}

}  // namespace qa::results
