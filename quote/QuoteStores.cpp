/*
 * Keeps the process's quote stores in one object behind a mutex-guarded pointer. The accessors
 * reach it through Stores(), which builds the set when the pointer is null and then registers two
 * callbacks through which the stock model reads it. A store picked by kind or bar length is found
 * by scanning a constant table whose index is also the index in the matching array. A reset
 * empties stores in place, so references to them stay good; freeing ends the objects, so a
 * reference taken earlier must not be used afterwards.
 */
#include "quote/QuoteStores.h"

#include <array>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "core/Globals.h"
#include "core/Log.h"
#include "core/RegionLevelSignals.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "quote/MessageManage.h"
#include "quote/MinData.h"
#include "quote/MinFeed.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"

namespace qa {

namespace {

// Entry i is the kind of sort[i], and below of up_sort[i]. The getters scan the same tables, so a
// new kind needs the table, the array size and the getter's loop bound changed together.
constexpr int32_t kSortKinds[4] = {81, 83, 82, 84};
constexpr int32_t kUpSortKinds[6] = {31, 60, 61, 63, 62, 64};

// Members are made in declaration order and freed in reverse.
struct QuoteStores {
  // Has to stay the first member: the five-minute store, the minute feed and the minute caches are
  // given its address and must be freed before it.
  TRealTimeData real_time;
  THqData hq;
  TStockUpDownCount up_down;
  TLastFiveMinuteHqData five_minute{&real_time};
  std::array<std::unique_ptr<TStockSortData>, 4> sort;
  std::array<std::unique_ptr<TStockUpSortData>, 6> up_sort;
  TMinFeed minute_feed{&real_time};  // notified before the caches, freed after them
  std::array<std::unique_ptr<TMinData>, 9> minutes;
  TMinSign signs;

  QuoteStores() {
    for (size_t i = 0; i < sort.size(); ++i) sort[i] = std::make_unique<TStockSortData>(kSortKinds[i]);
    for (size_t i = 0; i < up_sort.size(); ++i) {
      up_sort[i] = std::make_unique<TStockUpSortData>(kUpSortKinds[i]);
    }
    for (size_t i = 0; i < minutes.size(); ++i) {
      minutes[i] = std::make_unique<TMinData>(&real_time, kMinDataMinutes[i], &minute_feed);
    }
  }
  ~QuoteStores() {
    // A destructor body runs before the members are destroyed, so the caches go here, from 120
    // minutes down to 1, while the feed and the real-time store they point to still exist.
    for (auto it = minutes.rbegin(); it != minutes.rend(); ++it) it->reset();
  }
};

// Guards the pointer g_stores only, not what the stores hold.
std::mutex g_mu;
QuoteStores* g_stores = nullptr;

// The stock model's lookups into these stores, registered while the stores
// exist: names of the real-time records (chart titles, lists) and the bar
// counts of the minute caches.
bool RealTimeName(std::string_view code_text, std::string& name) {
  RRealTimeRecord record;
  if (!GetRealTimeData().GetRecordByText(code_text, record)) return false;
  name = ReadFixedField(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(record.name), sizeof record.name));
  return true;
}

int MinuteBars(int period, std::string_view code_text) {
  // An unknown period and a stock the cache does not have both come out as 0 bars.
  const TMinData* cache = GetMinData(period);
  const TStockMinData* bars = cache != nullptr ? cache->FindByCode(code_text) : nullptr;
  return bars != nullptr ? bars->Count() : 0;
}

void RegisterStoreLookups() {
  SetRealTimeNameLookup(&RealTimeName);
  SetMinuteBarCountProvider(&MinuteBars);
}

void UnregisterStoreLookups() {
  SetRealTimeNameLookup(nullptr);
  SetMinuteBarCountProvider(nullptr);
}

QuoteStores& Stores() {
  bool made = false;
  QuoteStores* stores;
  {
    std::lock_guard<std::mutex> guard(g_mu);
    if (g_stores == nullptr) {
      g_stores = new QuoteStores();
      made = true;
    }
    stores = g_stores;
  }
  // Runs with g_mu released: the callbacks come back through Stores(), and a std::mutex must not
  // be locked twice by one thread.
  if (made) RegisterStoreLookups();
  return *stores;
}

}  // namespace

TRealTimeData& GetRealTimeData() { return Stores().real_time; }
THqData& GetHqDataStore() { return Stores().hq; }
TStockUpDownCount& GetStockUpDownCount() { return Stores().up_down; }
TLastFiveMinuteHqData& GetLastFiveMinuteHqData() { return Stores().five_minute; }
TMinSign& GetMinSign() { return Stores().signs; }

TStockSortData* GetStockSortData(int32_t kind) {
  for (size_t i = 0; i < 4; ++i) {
    // Kind 82 matches at index 2 and gives sort[2]. An unknown kind returns without making the
    // stores.
    if (kSortKinds[i] == kind) return Stores().sort[i].get();
  }
  return nullptr;
}

TStockUpSortData* GetStockUpSortData(int32_t kind) {
  for (size_t i = 0; i < 6; ++i) {
    if (kUpSortKinds[i] == kind) return Stores().up_sort[i].get();
  }
  return nullptr;
}

TMinData* GetMinDataByMinutes(int minutes) {
  for (size_t i = 0; i < 9; ++i) {
    if (kMinDataMinutes[i] == minutes) return Stores().minutes[i].get();
  }
  return nullptr;
}

TMinData* GetMinData(int period_code) {
  // Code 132 gives 132 % 128 = 4, the 5-minute cache. The remainder of a negative code is zero or
  // negative in C++, so such a code ends in the default.
  switch (period_code % 128) {
    case 4: return GetMinDataByMinutes(5);
    case 5: return GetMinDataByMinutes(10);
    case 6: return GetMinDataByMinutes(15);
    case 7: return GetMinDataByMinutes(30);
    case 8: return GetMinDataByMinutes(60);
    case 9: return GetMinDataByMinutes(1);
    case 10: return GetMinDataByMinutes(90);
    case 11: return GetMinDataByMinutes(120);
    case 12: return GetMinDataByMinutes(80);
    default: return nullptr;
  }
}

void MakeQuoteStores() { (void)Stores(); }

void ResetQuoteData() {
  // Each step has its own try block, so an exception skips only the rest of that step. `what`
  // names the step in the log.
  auto step = [](const char* what, auto&& run) {
    try {
      run();
    } catch (const std::exception& e) {
      WriteLog(std::string("ResetQuoteData ") + what + ": " + e.what());
    }
  };
  step("real-time", [] {
    // Only contents are dropped here. The rankings, up/down counts and minute signs are left as
    // they are, and the five-minute store empties itself when it is notified with a date other
    // than its own.
    QuoteStores& stores = Stores();
    stores.real_time.Clear();
    stores.real_time.SetDate(0);
    stores.hq.Clear();
    for (auto& minutes : stores.minutes) minutes->Clear();
  });
  step("signals", [] { GetRegionLevelSignalManager().Clear(); });
  step("messages", [] { ClearMessageStores(); });
  step("data manager", [] {
    if (TDataManager* dm = DataManagerIfAny()) dm->ResetCaches();
  });
  step("stocks", [] {
    // Held over both the loop and the reload, so a thread that takes this lock cannot find stocks
    // already emptied but their history not yet read again.
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    TStockManager& manager = GetStockManager();
    for (int i = 0; i < manager.Count(); ++i) {
      TStock* stock = manager.Items(i);
      stock->ClearAllData();
      stock->ResetKindStatus();
    }
    manager.LoadMarketHistoryFiles();
  });
}

void FreeQuoteStores() {
  // Comes first because the callbacks use Stores(): one called after the pointer is cleared would
  // build a new set.
  UnregisterStoreLookups();
  QuoteStores* old;
  {
    std::lock_guard<std::mutex> guard(g_mu);
    old = g_stores;
    g_stores = nullptr;
  }
  // Deleted outside the lock, so a destructor that reached an accessor would not block on g_mu.
  // Without stores this deletes null, which does nothing.
  delete old;
}

}  // namespace qa
