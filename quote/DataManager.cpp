/*
 * Keeps one program-wide manager that creates caches, timers and tasks on first use. Constructing
 * it registers it in g_manager, switches the timers on and installs the hooks through which tick,
 * label and hint code reaches the caches; destroying it takes the registration and the hooks away.
 * A typical getter is one call of Make on a field, so a null field means that nobody has asked for
 * that object yet. The command getters instead pass on objects of the request command set and give
 * null while there is no set. Callers use DataManager(), which creates the manager if needed, or
 * DataManagerIfAny(), which does not.
 */
#include "quote/DataManager.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/files/DataPaths.h"
#include "quote/ChartRequests.h"
#include "quote/FileCaches.h"
#include <iterator>
#include <vector>

#include "core/StockCode.h"
#include "core/StockManager.h"
#include "quote/HintText.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommandSet.h"
#include "quote/SignalLabels.h"
#include "quote/SignalTextSource.h"

namespace qa {

namespace {

// The hooks read this pointer at each call instead of capturing the manager, so they answer with
// nothing once it is gone.
TDataManager* g_manager = nullptr;

}  // namespace

// ---- the manager ------------------------------------------------------------------------

TDataManager_Base::~TDataManager_Base() {
  while (!owned_.empty()) owned_.pop_back();
}

TDataManager::TDataManager() {
  // A second construction throws before it changes g_manager, so the first manager keeps its
  // registration.
  if (g_manager != nullptr) throw std::runtime_error("Error");
  g_manager = this;
  try {
    StartTimers();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the pointer is
    // cleared by hand. Otherwise the next DataManager() would return a dead object.
    g_manager = nullptr;
    throw;
  }
  // Past ticks come from the tick-history cache (and the files its reply
  // wrote), looked up through the manager that exists when they are asked.
  SetTickHistorySource({
      [](int32_t code, int32_t date) {
        TDataManager* dm = DataManagerIfAny();
        return dm != nullptr && dm->GetStockData_HQ_STK()->Available(code, date);
      },
      [](int32_t code, int32_t date, TStockHqData& into) {
        TDataManager* dm = DataManagerIfAny();
        return dm != nullptr && dm->GetStockData_HQ_STK()->LoadInto(code, date, into);
      },
  });
  SetPastTicksHeldHook([](int32_t code, int32_t date) {
    TDataManager* dm = DataManagerIfAny();
    return dm != nullptr && dm->GetStockData_HQ_STK()->Available(code, date);
  });
  RegisterSignalTextSources();
}

// The signal labels read two of the manager's caches; the alert list and the
// result windows' texts read the labels; the hint texts come from the DYWQ
// information cache.
void TDataManager::RegisterSignalTextSources() {
  SetSignalLabelCaches({
      [](int kind, int32_t date, int32_t code) {
        TDataManager* dm = DataManagerIfAny();
        return dm != nullptr && dm->GetStockData_TGHD()->Contains(kind, date, code);
      },
      [](int32_t code, int32_t date, std::vector<RDataRecords_DYWQ_ZB_C>& out) {
        TDataManager* dm = DataManagerIfAny();
        if (dm == nullptr) return;
        const TDataList_DYWQ_ZB_C& points = dm->GetData_DYWQ_ZB_C()->List();
        for (int i = 0; i < points.Count(); ++i) {
          const RDataRecords_DYWQ_ZB_C& p = *points.Items(i);
          if (p.code == code && p.date == date) out.push_back(p);
        }
      },
  });
  // The labels go to a local list first and are then moved to the end of out, so entries that out
  // already holds stay in front.
  SetDaySignalTextsSource([](int32_t code, TDateTime at, std::vector<std::string>& out) {
    std::vector<std::string> texts;
    SignalLabelTexts(GetStockManager().FindStockByIntCode(code), texts, DateToYmd(at));
    out.insert(out.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
  });
  SetSignalLabelsSource([](int32_t code, int32_t date, uint8_t kind, TDataList_JGXH& out) {
    CollectSignalLabels(FormatCode6(code), date, true, true, out);
    if (kind == 0) return;
    // A kind of 0 has returned above with all labels kept. The loop runs from the end because a
    // deletion moves the later entries down; going forward, the entry after a deleted one would be
    // skipped.
    for (int i = out.Count() - 1; i >= 0; --i) {
      if (out.Items(i)->kind != kind) out.Delete(i);
    }
  });
  SetDywqHintTextSource([](int type, int value, int mode, std::string& text) {
    TDataManager* dm = DataManagerIfAny();
    // The range tests come before the narrowing casts: without them type 256 and value 65536 would
    // both be looked up as 0. Out of range, or without a manager, the answer is false and text is
    // not touched.
    if (dm == nullptr || type < 0 || type > 0xFF || value < 0 || value > 0xFFFF) return false;
    return dm->GetStockData_DYWQ_XX()->GetHintText(static_cast<uint8_t>(type), static_cast<uint16_t>(value), mode,
                                                   text);
  });
}

TDataManager::~TDataManager() {
  FreeRequestCommandObjects();
  // This happens before the base destructor empties owned_ from the back, so by then neither
  // DataManagerIfAny() nor the hooks lead to an object that is being destroyed.
  if (g_manager == this) {
    g_manager = nullptr;
    SetTickHistorySource({});
    SetPastTicksHeldHook(nullptr);
    SetSignalLabelCaches({});
    SetDaySignalTextsSource(nullptr);
    SetSignalLabelsSource(nullptr);
    SetDywqHintTextSource(nullptr);
  }
}

// ---- request commands -------------------------------------------------------------------

namespace {
bool IsCommandSignalType(int type) { return type >= 0 && type < TDataManager::kSignalTypes; }
}  // namespace

// The set is looked up afresh at each call. Null comes back both for a type out of range and while
// no set exists, so callers must test the result.
TRequestCommand_DYWQ_ZB_A* TDataManager::GetRequestCommandDywqZbA(int type) {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr && IsCommandSignalType(type) ? &set->DYWQ_ZB_A(static_cast<uint8_t>(type)) : nullptr;
}
TRequestCommand_DYWQ_ZQTS* TDataManager::GetRequestCommand_DYWQ_ZQTS(int type) {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr && IsCommandSignalType(type) ? &set->DYWQ_ZQTS(static_cast<uint8_t>(type)) : nullptr;
}
TRequestCommand_HLD* TDataManager::GetRequestCommand_HLD() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? &set->HLD() : nullptr;
}
TRequestCommand_JHJJ* TDataManager::GetRequestCommand_JHJJ() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? &set->JHJJ() : nullptr;
}
TRequestCommand_YJJB_CALC* TDataManager::GetRequestCommand_YJJB_CALC() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? &set->YJJB_CALC() : nullptr;
}
// This and the next two getters differ only in the number given to RQTJ. It returns a pointer
// itself, so no address is taken here as in the other command getters.
TDataCommand_RQTJ* TDataManager::GetDataCommand_RQTJ_ZXRQ() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? set->RQTJ(72) : nullptr;
}
TDataCommand_RQTJ* TDataManager::GetDataCommand_RQTJ_YJRQ() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? set->RQTJ(73) : nullptr;
}
TDataCommand_RQTJ* TDataManager::GetDataCommand_RQTJ_GDDRQ() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? set->RQTJ(74) : nullptr;
}
TDataCommand_FYTJ* TDataManager::GetDataCommand_FYTJ() {
  TRequestCommandSet* set = GetRequestCommands();
  return set != nullptr ? &set->FYTJ() : nullptr;
}

// The pattern of the getters below: Make fills the field on first use and gives back the pointer
// kept there, so repeated calls return the same object. The manager keeps it; callers must not
// delete it.
THqData* TDataManager::GetHqData() { return Make(hq_); }

TStockData_STKZX* TDataManager::GetStockData_STKZX(int key) {
  if (key < 0 || key >= static_cast<int>(stkzx_.size())) return nullptr;
  return Make(stkzx_[static_cast<size_t>(key)]);
}

TStockData_XWZX* TDataManager::GetStockData_XWZX(int key) {
  if (key < 0 || key >= static_cast<int>(xwzx_.size())) return nullptr;
  return Make(xwzx_[static_cast<size_t>(key)]);
}

TStockData_DYWQ_ZB* TDataManager::GetStockData_DYWQ_ZB(int type) {
  if (type < 0 || type >= kSignalTypes) return nullptr;
  return Make(dywq_zb_[static_cast<size_t>(type)], static_cast<uint8_t>(type));
}

// A second array of the same class, indexed by the same types. Its objects are separate from those
// of GetStockData_DYWQ_ZB, and ClearCaches does not empty them.
TStockData_DYWQ_ZB* TDataManager::GetStockData_DYWQ_ZB_B(int type) {
  if (type < 0 || type >= kSignalTypes) return nullptr;
  return Make(dywq_zb_b_[static_cast<size_t>(type)], static_cast<uint8_t>(type));
}

TStockData_TS* TDataManager::GetStockData_TS_C() { return Make(ts_c_, 'C'); }
TStockData_TS* TDataManager::GetStockData_TS_D() { return Make(ts_d_, 'D'); }
TStockData_TS* TDataManager::GetStockData_TS_E() { return Make(ts_e_, 'E'); }
TStockData_SCRQ* TDataManager::GetStockData_SCRQ() { return Make(scrq_); }
TStockData_KDJ2_JZTJ* TDataManager::GetStockData_KDJ2_JZTJ() { return Make(kdj2_jztj_); }
TStockData_CLPGC_XX* TDataManager::GetStockData_CLPGC_XX() { return Make(clpgc_xx_); }
TStockData_CLPGC_JZ* TDataManager::GetStockData_CLPGC_JZ() { return Make(clpgc_jz_); }
TStockData_CLPGC_CG* TDataManager::GetStockData_CLPGC_CG() { return Make(clpgc_cg_); }
TStockData_CLPGC_JY* TDataManager::GetStockData_CLPGC_JY() { return Make(clpgc_jy_); }
TStockData_STK_RX_A* TDataManager::GetStockData_STK_RX_A() { return Make(stk_rx_a_); }
TStockData_KPL* TDataManager::GetStockData_KPL() { return Make(kpl_); }
TStockData_PZYG* TDataManager::GetStockData_PZYG() { return Make(pzyg_); }
TStockData_SSXH* TDataManager::GetStockData_SSXH() { return Make(ssxh_); }
TStockData_ZTB* TDataManager::GetStockData_ZTB() { return Make(ztb_); }
TStockData_XYJG* TDataManager::GetStockData_XYJG() { return Make(xyjg_); }
TStockData_ZNM* TDataManager::GetStockData_ZNM() { return Make(znm_); }
TStockData_SZXM* TDataManager::GetStockData_SZXM() { return Make(szxm_); }
TStockData_XYJG_SY* TDataManager::GetStockData_XYJG_SY() { return Make(xyjg_sy_); }
TStockData_DYWQ_ZB_A* TDataManager::GetStockData_DYWQ_ZB_A() { return Make(dywq_zb_a_); }
TStockData_ZWX_XG_A* TDataManager::GetStockData_ZWX_XG_A() { return Make(zwx_xg_a_); }
TStockData_KXBZ* TDataManager::GetStockData_KXBZ() { return Make(kxbz_); }
TStockData_YSS_PZ* TDataManager::GetStockData_YSS_PZ() { return Make(yss_pz_); }
TData_HLD* TDataManager::GetData_HLD() { return Make(hld_); }
TData_STK_FJXX* TDataManager::GetData_STK_FJXX() { return Make(stk_fjxx_); }
TData_JHJJ* TDataManager::GetData_JHJJ() { return Make(jhjj_); }

TStockData_GPDM_RZRQ* TDataManager::GetStockData_GPDM_RZRQ() { return Make(gpdm_rzrq_); }
TStockData_CQCX* TDataManager::GetStockData_CQCX() { return Make(cqcx_); }
TStockData_HQ_STK* TDataManager::GetStockData_HQ_STK() { return Make(hq_stk_); }
TStockData_HQ_LSAN* TDataManager::GetStockData_HQ_LSAN() { return Make(hq_lsan_); }
TStockData_DYWQ_XX* TDataManager::GetStockData_DYWQ_XX() { return Make(dywq_xx_); }
TData_DYWQ_ZB_C* TDataManager::GetData_DYWQ_ZB_C() { return Make(dywq_zb_c_); }
TStockData_DYWQ_LSAN* TDataManager::GetStockData_DYWQ_LSAN() { return Make(dywq_lsan_); }
TStockData_ZXRQ* TDataManager::GetStockData_ZXRQ_YJRQ() { return Make(zxrq_yjrq_, GetYjrqFileName()); }
TStockData_ZXRQ* TDataManager::GetStockData_ZXRQ_ZXRQ() { return Make(zxrq_zxrq_, GetZxrqFileName()); }
TStockData_DYWQ_GDDRQ* TDataManager::GetStockData_DYWQ_GDDRQ() { return Make(dywq_gddrq_, GetGddrqFileName()); }
TStockData_TGHD* TDataManager::GetStockData_TGHD() { return Make(tghd_); }
TStockData_SCLD* TDataManager::GetStockData_SCLD() { return Make(scld_); }
TStockData_JSZT* TDataManager::GetStockData_JSZT() { return Make(jszt_); }
TStockData_JSZT* TDataManager::GetStockData_JSZT_B() { return Make(jszt_b_); }
TStockData_GPZT_CS* TDataManager::GetStockData_GPZT_CS() { return Make(gpzt_cs_); }

TStockData_DX_QS* TDataManager::GetStockData_DX_QS(int key) {
  if (key < 0 || key >= static_cast<int>(dx_qs_.size())) return nullptr;
  return Make(dx_qs_[static_cast<size_t>(key)], key);
}

TStockData_SLTJ_ZDF* TDataManager::GetStockData_SLTJ_ZDF() { return Make(sltj_zdf_); }
TStockData_SLTJ_ZDF_A* TDataManager::GetStockData_SLTJ_ZDF_A() { return Make(sltj_zdf_a_); }
TStockData_TPGP* TDataManager::GetStockData_TPGP() { return Make(tpgp_); }

TStockData_ZXSS* TDataManager::GetStockData_ZXSS(int type) {
  // The mask folds the type into 0 to 127 instead of refusing it, so a type out of range gives
  // another key's cache and not null: 130 becomes 2, and -1 becomes 127. zxss_ must therefore hold
  // 128 entries.
  const int key = type & 0x7F;
  return Make(zxss_[static_cast<size_t>(key)], static_cast<uint8_t>(key));
}

TStockData_ZWX_DLYSS* TDataManager::GetStockData_ZWX_DLYSS() { return Make(zwx_dlyss_); }

TStockData_ZXGLD* TDataManager::GetStockData_ZXGLD() {
  // The timer is attached only when the cache is made. Without the null test each call would add
  // the source again. GetTaskJSZT follows the same rule.
  if (zxgld_ == nullptr) Make(zxgld_)->AddSource(GetTimer1000());
  return zxgld_;
}

TData_DYWQ_ZQTS* TDataManager::GetData_DYWQ_ZQTS() { return Make(dywq_zqts_); }
TData_NCQL* TDataManager::GetData_NCQL() { return Make(ncql_); }
TData_HLD_TX* TDataManager::GetData_HLD_TX() { return Make(hld_tx_); }

// Goes through the getters, so a cache not used before is created and then loaded, where
// ClearCaches would skip it.
void TDataManager::RefreshDownloadCaches() {
  GetStockData_ZXRQ_YJRQ()->Load();
  GetStockData_ZXRQ_ZXRQ()->Load();
  GetStockData_DYWQ_GDDRQ()->Load();
}

void TDataManager::ResetCaches() {
  RefreshDownloadCaches();
  GetData_NCQL()->Clear();
}

// True once each of the three lists has an entry. Dates are not compared, so lists of an earlier
// day count too; CalcShortTermSearchData is the one that checks the date.
bool TDataManager::ShortTermDataReady() {
  for (int k = 0; k < 3; ++k) {
    if (GetStockData_DX_QS(k)->List().Count() == 0) return false;
  }
  return true;
}

void TDataManager::CalcShortTermSearchData(int32_t date) {
  bool current = true;
  // One cache with another date is enough to start the calculation for all three.
  for (int k = 0; k < 3; ++k) current = current && GetStockData_DX_QS(k)->Date() == date;
  if (current) return;
  // The three lists in one pass over the stocks' files.
  std::array<TStockList_DX_QS, 3> lists;
  CollectShortTermStatsAll(lists, date, ShortTermStocks());
  for (int k = 0; k < 3; ++k) {
    TStockData_DX_QS* cache = GetStockData_DX_QS(k);
    // A cache already at this date keeps its own list. If only cache 0 is behind, all three lists
    // have been computed, but 1 and 2 are dropped here.
    if (cache->Date() != date) cache->Take(date, lists[static_cast<size_t>(k)]);
  }
}

// One shared timer for each interval. In this class the 1000 timer feeds the ZXGLD cache and the
// 2000 timer feeds the JSZT task; both deliver only after StartTimers has enabled them.
TDataSource_Timer* TDataManager::GetTimer1000() { return Make(timer1000_, int64_t{1000}); }
TDataSource_Timer* TDataManager::GetTimer2000() { return Make(timer2000_, int64_t{2000}); }

TTask_JSZT* TDataManager::GetTaskJSZT() {
  if (task_jszt_ == nullptr) Make(task_jszt_)->AddSource(GetTimer2000());
  return task_jszt_;
}

TTask_JSZT_BJ* TDataManager::GetTaskJSZTAlarm() {
  if (task_jszt_alarm_ == nullptr) {
    Make(task_jszt_alarm_);
    // The first computation-state cache, unless a hook names another.
    const TStatusTaskHooks& hooks = GetStatusTaskHooks();
    // A hook that is set decides alone, even when it returns null. The task then exists without a
    // source, and later calls do not try again because the field is no longer null.
    TDataSourceE* cache = hooks.state_cache ? hooks.state_cache() : GetStockData_JSZT();
    if (cache != nullptr) task_jszt_alarm_->AddSource(cache);
  }
  return task_jszt_alarm_;
}

void TDataManager::StartTimers() {
  GetTimer1000()->SetEnabled(true);
  GetTimer2000()->SetEnabled(true);
  StartStatusTasks();
}

void TDataManager::StartStatusTasks() {
  // With the switch off, no task is made here. A later call with it on makes them, and a repeated
  // call finds both fields filled and changes nothing.
  if (!StatusSwitchOn()) return;
  GetTaskJSZT();
  GetTaskJSZTAlarm();
}

// Empties caches that exist and creates none, hence the null tests. The objects stay, so pointers
// handed out earlier remain valid. The list is written by hand and does not cover each field:
// ncql_, for one, is emptied by ResetCaches. A new cache needs its own line here if it is to be
// emptied too.
void TDataManager::ClearCaches() {
  for (auto* c : dx_qs_) if (c) c->Clear();
  for (auto* c : xwzx_) if (c) c->Clear();
  for (auto* c : stkzx_) if (c) c->Clear();
  if (tghd_) tghd_->Clear();
  for (auto* c : dywq_zb_) if (c) c->Clear();
  for (int k = 0; k < 3; ++k) if (zxss_[static_cast<size_t>(k)]) zxss_[static_cast<size_t>(k)]->Clear();
  if (scrq_) scrq_->Clear();
  if (kpl_) kpl_->Clear();
  if (pzyg_) pzyg_->Clear();
  if (ts_d_) ts_d_->Clear();
  if (ts_c_) ts_c_->Clear();
  if (ts_e_) ts_e_->Clear();
  if (scld_) scld_->Clear();
  if (yss_pz_) yss_pz_->Clear();
  if (ssxh_) ssxh_->Clear();
  if (zxgld_) zxgld_->Clear();
  if (szxm_) szxm_->Clear();
  if (xyjg_) xyjg_->Clear();
  if (xyjg_sy_) xyjg_sy_->Clear();
  if (jszt_) jszt_->Clear();
  if (jszt_b_) jszt_b_->Clear();
  if (cqcx_) cqcx_->Clear();
  if (zwx_xg_a_) zwx_xg_a_->Clear();
  if (znm_) znm_->Clear();
  if (dywq_zb_a_) dywq_zb_a_->Clear();
  if (dywq_gddrq_) dywq_gddrq_->Clear();
  if (clpgc_xx_) clpgc_xx_->Clear();
  if (clpgc_jz_) clpgc_jz_->Clear();
  if (clpgc_cg_) clpgc_cg_->Clear();
  if (clpgc_jy_) clpgc_jy_->Clear();
  if (stk_rx_a_) stk_rx_a_->Clear();
  if (tpgp_) tpgp_->Clear();
  if (kdj2_jztj_) kdj2_jztj_->Clear();
  if (hq_stk_) hq_stk_->Clear();
  if (kxbz_) kxbz_->Clear();
  if (zxrq_zxrq_) zxrq_zxrq_->Clear();
  if (zxrq_yjrq_) zxrq_yjrq_->Clear();
  if (gpzt_cs_) gpzt_cs_->Clear();
  if (zwx_dlyss_) zwx_dlyss_->Clear();
  if (ztb_) ztb_->Clear();
  if (dywq_zqts_) dywq_zqts_->Clear();
  if (hq_lsan_) hq_lsan_->Clear();
  if (hq_) hq_->Clear();
  if (stk_fjxx_) stk_fjxx_->Clear();
  if (jhjj_) jhjj_->Clear();
}

TDataManager& DataManager() {
  // The constructor stores the object in g_manager, so the result of new is not needed. If
  // StartTimers throws, g_manager is null again and the exception reaches the caller.
  if (g_manager == nullptr) new TDataManager();  // registers itself
  return *g_manager;
}

// Null before the first DataManager() and after FreeDataManager(). The hooks use this form so that
// a mere lookup does not bring a manager into being.
TDataManager* DataManagerIfAny() { return g_manager; }

// Deleting null does nothing, so a repeated call has no effect. The destructor clears g_manager,
// so a later DataManager() builds a new manager, while references and cache pointers from the old
// one are dead.
void FreeDataManager() { delete g_manager; }

}  // namespace qa
