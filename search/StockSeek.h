// The stock search engine: a chain of classes that walks a set of stocks,
// asks a per-search test of each one, collects the stocks that pass into a
// caller's list and reports progress, either by message 1274 to the window
// that started it or on the main window's status bar.
//
// An engine object lives for one run: created, configured, executed once,
// freed. The result list holds the stock manager's own stocks (never
// copies). Tests never read or change the manager's stock: each works on a
// TSeekStock, a free-standing copy of the stock's day history loaded from
// the local files under the global data lock (see TSeekStock), so that a
// run can test on a worker thread while every other view keeps its
// histories (TSeekRun, SeekRun.h).
//
// Threads: CreateIterator, BeforeRun (Prepare), Progress and AfterRun
// (Finish) run on the GUI thread; Test runs on the GUI thread with Execute
// and on the run's worker thread with TSeekRun.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListBase.h"
#include "core/StockType.h"
#include "platform/Loop.h"

namespace qa {
class TStock;
class TStockManager;
}  // namespace qa

namespace qa::search {

// The window message a search sends before each stock: wParam the index of
// the run's last stock (count - 1), lParam the 1-based position of the
// stock about to be tested; an answer below 0 stops the run after it.
inline constexpr uint32_t kWmSeekProgress = 1274;

// ---- iterators --------------------------------------------------------------------------

class TStockIterator : public TBaseIterator {
 public:
  // Number of stocks; the base has none.
  virtual int32_t Count() const { return 0; }
  // The stock at the current position.
  virtual TStock* Current() const = 0;
  // With the flag set: the current position moves to the last index, so the
  // walk ends after the stock in hand.
  void Stop(bool flag) noexcept {
    if (flag) SetCurrent(LastIndex());
  }
};

// Over a list of stocks it does not own.
class TStockListIterator : public TStockIterator {
 public:
  explicit TStockListIterator(const std::vector<TStock*>& list);
  int32_t Count() const override;
  TStock* Current() const override;

 private:
  const std::vector<TStock*>& list_;
};

// Over every stock of the manager, in its order (by code text).
class TStockManagerIterator : public TStockIterator {
 public:
  explicit TStockManagerIterator(const TStockManager& manager);
  int32_t Count() const override;
  TStock* Current() const override;

 private:
  const TStockManager& manager_;
};

// ---- what a test sees of a stock ---------------------------------------------------------

// The identity of a stock as a loader needs it.
struct TSeekStockId {
  int32_t code = 0;
  std::string code_text;
  uint8_t market_group = 0;
};

// Loads a stock's day history into `out` (empty on entry); false when
// nothing was found. Called on whichever thread tests.
using TSeekDayLoader = std::function<bool(const TSeekStockId& id, TDayList& out)>;

// The default loader: the stock's day records from the local files (block
// store and per-stock file), read into a stock object of its own under the
// global data lock.
bool LoadSeekDaysFromFiles(const TSeekStockId& id, TDayList& out);
// Every data kind of the stock (TStock::LoadAllData), read into a copy of
// its own in the same way.
bool LoadAllSeekDays(const TSeekStockId& id, TDayList& out);

// One stock of a run. Made on the GUI thread (it notes the manager stock's
// identity and a copy of its last day in memory, which may be newer than
// the files: today's quotes); the history is loaded on first use by the
// engine's loader and freed with the object.
class TSeekStock {
 public:
  TSeekStock(TStock& stock, TSeekDayLoader loader);
  TSeekStock(const TSeekStock&) = delete;
  TSeekStock& operator=(const TSeekStock&) = delete;

  // The manager's stock: for the result list; not to be read off the GUI
  // thread.
  TStock* Stock() const { return stock_; }
  const TSeekStockId& Id() const { return id_; }
  int32_t Code() const { return id_.code; }

  // The day history: the loaded records, with the in-memory last day laid
  // over the record of its date or appended when it is newer. Sorted by key
  // date.
  const TDayList& Days();
  // The same list for a calculation that writes its results into the
  // records (this stock's own copy; the manager's stock is untouched).
  TDayList& MutableDays() {
    (void)Days();
    return days_;
  }

 private:
  TStock* stock_;
  TSeekStockId id_;
  std::unique_ptr<RDataRecord_STK_DAY> last_in_memory_;
  TSeekDayLoader loader_;
  TDayList days_;
  bool loaded_ = false;
};

// ---- the engine chain ----------------------------------------------------------------------

class TCustomStockSeek {
 public:
  TCustomStockSeek();
  virtual ~TCustomStockSeek();
  TCustomStockSeek(const TCustomStockSeek&) = delete;
  TCustomStockSeek& operator=(const TCustomStockSeek&) = delete;

  // The slots, in order.
  // An iterator over the stocks of the run, or nullptr for none. Base: all
  // stocks of the manager.
  virtual std::unique_ptr<TStockIterator> CreateIterator();
  // Before each stock is tested. Base: nothing.
  virtual void Progress(TStock* stock);
  // True when the stock meets the conditions. Base: false.
  virtual bool Test(TSeekStock& stock);
  virtual void BeforeRun();
  virtual void AfterRun();

  // False for a null list (nothing else happens). Else clears the list, runs
  // the search on this thread and returns true; the list gets the stocks
  // that passed, in iterator order. A failure inside BeforeRun, Progress or
  // Test leaves at once: AfterRun is not called, the iterator is freed and
  // the failure reaches the caller.
  bool Execute(std::vector<TStock*>* list);

  // The iterator of the run in progress (nullptr outside a run).
  TStockIterator* Iterator() const { return iterator_.get(); }

  // How tests load a stock's days (default: LoadSeekDaysFromFiles).
  const TSeekDayLoader& DayLoader() const { return loader_; }
  void SetDayLoader(TSeekDayLoader loader) { loader_ = std::move(loader); }

 private:
  friend class TSeekRun;
  std::unique_ptr<TStockIterator> iterator_;
  TSeekDayLoader loader_;
};

// Runs `seek` on this thread as the one whole-market scan: the list is
// cleared, the stock manager's busy mark taken, Execute run and the mark
// released, also when the run fails (the failure reaches the caller). When
// another scan holds the mark nothing runs, "WHAT: 另一个搜索正在进行" is
// logged and the answer is false.
bool ExecuteMarked(TCustomStockSeek& seek, std::vector<TStock*>& list, std::string_view what);

class TStockSeek_Data : public TCustomStockSeek {
 public:
  void BeforeRun() override;  // Prepare
  void AfterRun() override;   // Finish
  // Per-run data of a search (empty here).
  virtual void Prepare();
  virtual void Finish();
  virtual TStockSeek_Data& SetNewest(bool newest);
  virtual TStockSeek_Data& SetDate(int32_t ymd);

  bool Newest() const { return newest_ != 0; }
  int32_t Date() const { return date_; }

 private:
  uint8_t newest_ = 0;
  int32_t date_ = 0;
};

class TStockSeek_Plate : public TStockSeek_Data {
 public:
  // All stocks when the all-stocks flag is set; else the stock list, rebuilt
  // from the plate names first unless the caller gave it.
  std::unique_ptr<TStockIterator> CreateIterator() override;

  // Stores the kind; any kind but 0 clears the all-stocks flag.
  void SetPlateKind(uint8_t kind);
  uint8_t PlateKind() const { return plate_kind_; }
  // Clears the stock list; kind 0: the base plate's stocks of the board kinds
  // named; kind 1: the system plates' stocks of the plates named; other
  // kinds nothing. True when the list is not empty.
  bool BuildStockList();

  std::vector<std::string>& PlateNames() { return plate_names_; }
  bool AllStocks() const { return all_stocks_ != 0; }
  void SetAllStocks(bool on) { all_stocks_ = on ? 1 : 0; }
  bool ListGiven() const { return list_given_ != 0; }
  void SetListGiven(bool on) { list_given_ = on ? 1 : 0; }
  // Not owned stocks; clearing the list frees none.
  std::vector<TStock*>& StockList() { return stock_list_; }

 private:
  uint8_t plate_kind_ = 0;
  std::vector<std::string> plate_names_;
  uint8_t all_stocks_ = 0;
  uint8_t list_given_ = 0;
  std::vector<TStock*> stock_list_;
};

// Progress by message 1274 to a window.
class TStockSeek_Progress : public TStockSeek_Plate {
 public:
  // Sends 1274; an answer below 0 stops the run after this stock.
  void Progress(TStock* stock) override;
  // Sets the running flag, stores the window, Execute, clears the flag (also
  // when Execute fails).
  bool ExecuteFor(HWND window, std::vector<TStock*>* list);
  HWND ProgressWindow() const { return window_; }
  // The window of a run started otherwise (TSeekRun).
  void SetProgressWindow(HWND window) { window_ = window; }
  bool Running() const { return running_ != 0; }

 private:
  HWND window_ = 0;
  uint8_t running_ = 0;
};

// Progress on the main window's status bar (cannot be stopped by the user).
class TStockSeek_Progress_ZCT : public TStockSeek_Plate {
 public:
  void Progress(TStock* stock) override;  // StepProgress(position)
  void BeforeRun() override;              // BeginProgress(count), then Prepare
  void AfterRun() override;               // Finish, then EndProgress
};

// The base of the searches that report by message.
class TStockSeek : public TStockSeek_Progress {};

}  // namespace qa::search
