// The data manager: the one registry of the program's feature data. It owns
// the reply caches that the reply handlers fill, its own tick store (the one
// for after-hours ticks), the two timers that drive periodic refreshing, and
// the computation-state tasks with their SMS alarm. Every object is made on
// first use by its getter and owned by the manager until it is freed.
//
// There is one manager per process, reached through DataManager(); making a
// second one throws std::runtime_error("Error").
//
// Threads: GUI thread only. The timers tick on the GUI thread's loop, the
// tasks run in their ticks, and the caches are filled by handlers there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Observer.h"

namespace qa {

class THqData;
class TConfigItem_JSZT;
class TStockData_XWZX;
class TStockData_STKZX;
class TStockData_SCRQ;
class TStockData_KDJ2_JZTJ;
class TStockData_CLPGC_XX;
class TStockData_CLPGC_JZ;
class TStockData_CLPGC_CG;
class TStockData_CLPGC_JY;
class TStockData_STK_RX_A;
class TStockData_KPL;
class TStockData_PZYG;
class TStockData_TS;
class TStockData_SSXH;
class TStockData_ZTB;
class TStockData_XYJG;
class TStockData_ZNM;
class TStockData_SZXM;
class TStockData_XYJG_SY;
class TStockData_DYWQ_ZB;
class TStockData_DYWQ_ZB_A;
class TStockData_ZWX_XG_A;
class TStockData_KXBZ;
class TStockData_YSS_PZ;
class TData_HLD;
class TData_STK_FJXX;
class TData_JHJJ;
class TRequestCommand_DYWQ_ZB_A;
class TRequestCommand_DYWQ_ZQTS;
class TRequestCommand_HLD;
class TRequestCommand_JHJJ;
class TRequestCommand_YJJB_CALC;
class TDataCommand_RQTJ;
struct TDataCommand_FYTJ;
class TStockData_GPDM_RZRQ;
class TStockData_CQCX;
class TStockData_HQ_STK;
class TStockData_HQ_LSAN;
class TStockData_DYWQ_XX;
class TData_DYWQ_ZB_C;
class TStockData_DYWQ_LSAN;
class TStockData_ZXRQ;
class TStockData_DYWQ_GDDRQ;
class TStockData_TGHD;
class TStockData_SCLD;
class TStockData_JSZT;
class TStockData_GPZT_CS;
class TStockData_DX_QS;
class TStockData_SLTJ_ZDF;
class TStockData_SLTJ_ZDF_A;
class TStockData_TPGP;
class TStockData_ZXSS;
class TStockData_ZWX_DLYSS;
class TStockData_ZXGLD;
class TData_DYWQ_ZQTS;
class TData_NCQL;
class TData_HLD_TX;

// The program's SMS sender. Errors are the sender's to log; nothing returns.
class TTelMessageSender {
 public:
  virtual ~TTelMessageSender() = default;
  virtual void SendTelMessage(std::string_view numbers, std::string_view text) = 0;
};

// What the computation-state tasks need from units that are made after this
// one (the quote service thread, the state reply and its cache, the SMS
// gateway). Registered at start-up, before the manager is made; a missing
// hook makes its step do nothing.
struct TStatusTaskHooks {
  // The quote service thread is connected.
  std::function<bool()> is_connected;
  // Sends the computation-state request without a requester window.
  std::function<void()> request_state;
  // The computation-state cache the alarm task listens to; unset: the data
  // manager's first one (GetStockData_JSZT).
  std::function<TDataSourceE*()> state_cache;
  // The status value of a computation kind in that cache; false when the
  // cache holds no record of the kind.
  std::function<bool(int kind, int32_t& status)> state_of;
  TTelMessageSender* sms = nullptr;  // not owned
};
void SetStatusTaskHooks(TStatusTaskHooks hooks);
const TStatusTaskHooks& GetStatusTaskHooks();
// The [QAJSZT] "State" switch of the main settings store.
bool StatusSwitchOn();

// A listener with a tick counter: every update adds one, and every `period`
// updates it runs its task, swallowing any exception.
class TTask_DS : public TDataSourceE {
 public:
  explicit TTask_DS(int period = 1) : period_(period > 0 ? period : 1) {}
  // Adds the ticks of a timer source (TicksElapsed; 1 from other sources)
  // and runs the task each time the count passes a multiple of the period.
  void Update(TDataSourceE* source) override;
  // The ticks to the count's next multiple of the period.
  int64_t TicksToWait() const override { return period_ - counter_ % period_; }
  virtual void RunTask() = 0;
  int64_t Counter() const { return counter_; }
  int Period() const { return period_; }

 private:
  int period_;
  int64_t counter_ = 0;
};

// Every 60 ticks of the 2000 ms timer (120 s): with the [QAJSZT] "State"
// switch on, inside the trading window and connected, asks the server for the
// computation states.
class TTask_JSZT : public TTask_DS {
 public:
  TTask_JSZT() : TTask_DS(60) {}
  void RunTask() override;
};

// After each refill of the first computation-state cache: with the switch on
// and inside the trading window, checks the alarms (RunStatusAlarmCheck).
class TTask_JSZT_BJ : public TTask_DS {
 public:
  TTask_JSZT_BJ() : TTask_DS(1) {}
  void RunTask() override;
};

// The alarm check of the computation states. For each alarm at 09:00:00 or
// later with a positive lag whose time passed since the last check (the last
// check counts as midnight on a new day): the kinds (the alarm's kind when
// 0..130, else all) whose status value lies below the alarm time less the
// lag (minutes) are sent, as "计算异常:" and their names joined by ",", to the alarm's
// numbers. A threshold before midnight is taken as 000000 (nothing is late).
// The check time is stored as now at the end, whatever happens.
void RunStatusAlarmCheck(TConfigItem_JSZT& section, const TStatusTaskHooks& hooks);

class TDataManager_Base {
 public:
  TDataManager_Base() = default;
  virtual ~TDataManager_Base();
  TDataManager_Base(const TDataManager_Base&) = delete;
  TDataManager_Base& operator=(const TDataManager_Base&) = delete;

  // Objects made so far (each once).
  size_t OwnedCount() const { return owned_.size(); }

 protected:
  // When `slot` is empty, makes T(args...), keeps it in the owning list and
  // remembers it in slot.
  template <class T, class... Args>
  T* Make(T*& slot, Args&&... args) {
    if (slot == nullptr) {
      auto made = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
      slot = &made->value;
      owned_.push_back(std::move(made));
    }
    return slot;
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    template <class... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };
  std::vector<std::unique_ptr<HolderBase>> owned_;  // freed newest first
};

class TDataManager : public TDataManager_Base {
 public:
  static constexpr int kSignalTypes = 156;

  // Throws std::runtime_error("Error") when a manager exists already. Starts
  // the timers and, with the [QAJSZT] "State" switch on, the status tasks;
  // registers its tick-history cache as the source of past ticks
  // (SetTickHistorySource, SetPastTicksHeldHook), undone when it goes.
  TDataManager();
  ~TDataManager() override;

  // The manager's own tick store.
  THqData* GetHqData();

  // Keyed caches: nullptr for a key outside the range given.
  TStockData_STKZX* GetStockData_STKZX(int key);      // 0 or 1
  TStockData_XWZX* GetStockData_XWZX(int key);        // 0 to 3
  TStockData_DYWQ_ZB* GetStockData_DYWQ_ZB(int type);    // 0 to 155
  TStockData_DYWQ_ZB* GetStockData_DYWQ_ZB_B(int type);  // 0 to 155, the second set
  TStockData_TS* GetStockData_TS_C();
  TStockData_TS* GetStockData_TS_D();
  TStockData_TS* GetStockData_TS_E();

  TStockData_SCRQ* GetStockData_SCRQ();
  TStockData_KDJ2_JZTJ* GetStockData_KDJ2_JZTJ();
  TStockData_CLPGC_XX* GetStockData_CLPGC_XX();
  TStockData_CLPGC_JZ* GetStockData_CLPGC_JZ();
  TStockData_CLPGC_CG* GetStockData_CLPGC_CG();
  TStockData_CLPGC_JY* GetStockData_CLPGC_JY();
  TStockData_STK_RX_A* GetStockData_STK_RX_A();
  TStockData_KPL* GetStockData_KPL();
  TStockData_PZYG* GetStockData_PZYG();
  TStockData_SSXH* GetStockData_SSXH();
  TStockData_ZTB* GetStockData_ZTB();
  TStockData_XYJG* GetStockData_XYJG();
  TStockData_ZNM* GetStockData_ZNM();
  TStockData_SZXM* GetStockData_SZXM();
  TStockData_XYJG_SY* GetStockData_XYJG_SY();
  TStockData_DYWQ_ZB_A* GetStockData_DYWQ_ZB_A();
  TStockData_ZWX_XG_A* GetStockData_ZWX_XG_A();
  TStockData_KXBZ* GetStockData_KXBZ();
  TStockData_YSS_PZ* GetStockData_YSS_PZ();
  TData_HLD* GetData_HLD();
  TData_STK_FJXX* GetData_STK_FJXX();
  TData_JHJJ* GetData_JHJJ();

  // The request commands, kept by the process-wide command set
  // (quote/RequestCommandSet.h) and made on first use: nullptr while the
  // set has no service host yet, or for a signal type outside 0 to 155. The
  // manager frees them at its end.
  TRequestCommand_DYWQ_ZB_A* GetRequestCommandDywqZbA(int type);
  TRequestCommand_DYWQ_ZQTS* GetRequestCommand_DYWQ_ZQTS(int type);
  TRequestCommand_HLD* GetRequestCommand_HLD();
  TRequestCommand_JHJJ* GetRequestCommand_JHJJ();
  TRequestCommand_YJJB_CALC* GetRequestCommand_YJJB_CALC();
  // The date-statistics commands of kinds 72, 73 and 74.
  TDataCommand_RQTJ* GetDataCommand_RQTJ_ZXRQ();
  TDataCommand_RQTJ* GetDataCommand_RQTJ_YJRQ();
  TDataCommand_RQTJ* GetDataCommand_RQTJ_GDDRQ();
  TDataCommand_FYTJ* GetDataCommand_FYTJ();
  // The caches that keep files (quote/FileCaches.h).
  TStockData_GPDM_RZRQ* GetStockData_GPDM_RZRQ();
  TStockData_CQCX* GetStockData_CQCX();
  TStockData_HQ_STK* GetStockData_HQ_STK();
  TStockData_HQ_LSAN* GetStockData_HQ_LSAN();
  TStockData_DYWQ_XX* GetStockData_DYWQ_XX();
  TData_DYWQ_ZB_C* GetData_DYWQ_ZB_C();
  TStockData_DYWQ_LSAN* GetStockData_DYWQ_LSAN();
  TStockData_ZXRQ* GetStockData_ZXRQ_YJRQ();  // GetYjrqFileName
  TStockData_ZXRQ* GetStockData_ZXRQ_ZXRQ();  // GetZxrqFileName
  TStockData_DYWQ_GDDRQ* GetStockData_DYWQ_GDDRQ();

  // The caches with logic of their own (quote/LogicCaches.h).
  TStockData_TGHD* GetStockData_TGHD();
  TStockData_SCLD* GetStockData_SCLD();
  TStockData_JSZT* GetStockData_JSZT();    // filled by the computation-state reply
  TStockData_JSZT* GetStockData_JSZT_B();  // filled by the data-notice reply
  TStockData_GPZT_CS* GetStockData_GPZT_CS();
  TStockData_DX_QS* GetStockData_DX_QS(int key);  // 0 to 2
  TStockData_SLTJ_ZDF* GetStockData_SLTJ_ZDF();
  TStockData_SLTJ_ZDF_A* GetStockData_SLTJ_ZDF_A();
  TStockData_TPGP* GetStockData_TPGP();
  TStockData_ZXSS* GetStockData_ZXSS(int type);  // type and 0x7F
  TStockData_ZWX_DLYSS* GetStockData_ZWX_DLYSS();
  // Made listening to the 1000 ms timer.
  TStockData_ZXGLD* GetStockData_ZXGLD();
  TData_DYWQ_ZQTS* GetData_DYWQ_ZQTS();
  TData_NCQL* GetData_NCQL();

  // Reads the three caches a data download renews again from their files:
  // the two date lists and the DYWQ high/low dates.
  void RefreshDownloadCaches();
  // After the quote service thread reconnected by itself: RefreshDownloadCaches,
  // and the keep-in-memory lists are emptied.
  void ResetCaches();
  TData_HLD_TX* GetData_HLD_TX();
  // Each of the three short-term caches holds at least one record.
  bool ShortTermDataReady();
  // The three short-term caches, kinds 0, 1, 2, load the date.
  void CalcShortTermSearchData(int32_t date);

  TDataSource_Timer* GetTimer1000();
  TDataSource_Timer* GetTimer2000();
  // The state task, listening to the 2000 ms timer.
  TTask_JSZT* GetTaskJSZT();
  // The alarm task, listening to the first computation-state cache
  // (GetStockData_JSZT, or the cache the state_cache hook names).
  TTask_JSZT_BJ* GetTaskJSZTAlarm();

  // Enables the 1000 ms timer, then the 2000 ms timer, then StartStatusTasks.
  void StartTimers();
  // With the [QAJSZT] "State" switch on, makes both status tasks.
  void StartStatusTasks();
  // Whether both status tasks exist.
  bool StatusTasksMade() const { return task_jszt_ != nullptr && task_jszt_alarm_ != nullptr; }
  // Empties every cache that exists (none is made or freed), in the order
  // the main window relies on.
  void ClearCaches();

 private:
  // Registers the signal-label caches, the day's signal texts, the signal
  // labels of the result windows and the DYWQ hint texts; the destructor
  // drops them.
  static void RegisterSignalTextSources();

  THqData* hq_ = nullptr;
  std::array<TStockData_STKZX*, 2> stkzx_{};
  std::array<TStockData_XWZX*, 4> xwzx_{};
  std::array<TStockData_DYWQ_ZB*, kSignalTypes> dywq_zb_{};
  std::array<TStockData_DYWQ_ZB*, kSignalTypes> dywq_zb_b_{};
  TStockData_TS* ts_c_ = nullptr;
  TStockData_TS* ts_d_ = nullptr;
  TStockData_TS* ts_e_ = nullptr;
  TStockData_SCRQ* scrq_ = nullptr;
  TStockData_KDJ2_JZTJ* kdj2_jztj_ = nullptr;
  TStockData_CLPGC_XX* clpgc_xx_ = nullptr;
  TStockData_CLPGC_JZ* clpgc_jz_ = nullptr;
  TStockData_CLPGC_CG* clpgc_cg_ = nullptr;
  TStockData_CLPGC_JY* clpgc_jy_ = nullptr;
  TStockData_STK_RX_A* stk_rx_a_ = nullptr;
  TStockData_KPL* kpl_ = nullptr;
  TStockData_PZYG* pzyg_ = nullptr;
  TStockData_SSXH* ssxh_ = nullptr;
  TStockData_ZTB* ztb_ = nullptr;
  TStockData_XYJG* xyjg_ = nullptr;
  TStockData_ZNM* znm_ = nullptr;
  TStockData_SZXM* szxm_ = nullptr;
  TStockData_XYJG_SY* xyjg_sy_ = nullptr;
  TStockData_DYWQ_ZB_A* dywq_zb_a_ = nullptr;
  TStockData_ZWX_XG_A* zwx_xg_a_ = nullptr;
  TStockData_KXBZ* kxbz_ = nullptr;
  TStockData_YSS_PZ* yss_pz_ = nullptr;
  TData_HLD* hld_ = nullptr;
  TData_STK_FJXX* stk_fjxx_ = nullptr;
  TData_JHJJ* jhjj_ = nullptr;
  TStockData_GPDM_RZRQ* gpdm_rzrq_ = nullptr;
  TStockData_CQCX* cqcx_ = nullptr;
  TStockData_HQ_STK* hq_stk_ = nullptr;
  TStockData_HQ_LSAN* hq_lsan_ = nullptr;
  TStockData_DYWQ_XX* dywq_xx_ = nullptr;
  TData_DYWQ_ZB_C* dywq_zb_c_ = nullptr;
  TStockData_DYWQ_LSAN* dywq_lsan_ = nullptr;
  TStockData_ZXRQ* zxrq_yjrq_ = nullptr;
  TStockData_ZXRQ* zxrq_zxrq_ = nullptr;
  TStockData_DYWQ_GDDRQ* dywq_gddrq_ = nullptr;
  TStockData_TGHD* tghd_ = nullptr;
  TStockData_SCLD* scld_ = nullptr;
  TStockData_JSZT* jszt_ = nullptr;
  TStockData_JSZT* jszt_b_ = nullptr;
  TStockData_GPZT_CS* gpzt_cs_ = nullptr;
  std::array<TStockData_DX_QS*, 3> dx_qs_{};
  TStockData_SLTJ_ZDF* sltj_zdf_ = nullptr;
  TStockData_SLTJ_ZDF_A* sltj_zdf_a_ = nullptr;
  TStockData_TPGP* tpgp_ = nullptr;
  std::array<TStockData_ZXSS*, 128> zxss_{};
  TStockData_ZWX_DLYSS* zwx_dlyss_ = nullptr;
  TStockData_ZXGLD* zxgld_ = nullptr;
  TData_DYWQ_ZQTS* dywq_zqts_ = nullptr;
  TData_NCQL* ncql_ = nullptr;
  TData_HLD_TX* hld_tx_ = nullptr;
  TDataSource_Timer* timer1000_ = nullptr;
  TDataSource_Timer* timer2000_ = nullptr;
  TTask_JSZT* task_jszt_ = nullptr;
  TTask_JSZT_BJ* task_jszt_alarm_ = nullptr;
};

// The process's data manager, made on first use.
TDataManager& DataManager();
// The manager when one exists, else nullptr (never makes one).
TDataManager* DataManagerIfAny();
// Frees the manager (program end; tests).
void FreeDataManager();

}  // namespace qa
