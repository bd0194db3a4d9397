/*
 * Joins the program's stock, quote and tick stores to two loaded libraries: a provider that
 * fetches records and a store that keeps them. A request fills a parameter object and hands it to
 * the provider; a "read" is answered within the call, a "request" later through OnHandleData,
 * which moves to the GUI thread and picks a Process function by data type. Those functions put the
 * records into the store library or straight into the stock objects. Both libraries and their root
 * objects are made on first use and shared through g_libs; a root of 0 means the calls return
 * empty-handed. Freeing raises a closing flag first, so that late callbacks do nothing.
 */
#include "quote/outside/OtherMarketData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "platform/Clock.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RequestCommands.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarket.h"
#include "core/HookCensus.h"

namespace qa {

// ---- data types and periods ---------------------------------------------------------

namespace {

// The index is the type number, 1 to 6; slot 0 is filler. The switch in HandleOtherMarketData and
// the literal type numbers passed to PushRecords depend on this order, and kTypeNames must keep
// the same one.
constexpr std::string_view kTypeCodes[] = {"", "DMLB", "SSHQ", "FSHQ", "FBHQ", "RXHQ", "FZXHQ"};
constexpr std::string_view kTypeNames[] = {"", "代码", "实时", "分时", "分笔", "日线", "分钟线"};
// Indexed by period number, like kPeriodLetterNames below, so the two tables must grow together:
// period 4 is "5分钟" here and "M5" there. These names go out in provider requests; the letters go
// to the store and into provider reads.
constexpr std::string_view kPeriodRequestNames[] = {"日",     "周",     "月",     "自定义", "5分钟",
                                                    "10分钟", "15分钟", "30分钟", "60分钟", "1分钟",
                                                    "90分钟", "120分钟", "80分钟"};
constexpr std::string_view kPeriodLetterNames[] = {"D",   "W",   "M",  "C",   "M5",   "M10", "M15",
                                                   "M30", "M60", "M1", "M90", "M120", "M80"};

// Folds the letters A to Z and compares other bytes as they are, so multi-byte text must match
// exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// An unknown type gives an empty view, and callers test for that before they touch a library.
std::string_view DataTypeCode(int type) { return type >= 1 && type <= 6 ? kTypeCodes[type] : std::string_view(); }
std::string_view DataTypeName(int type) { return type >= 1 && type <= 6 ? kTypeNames[type] : std::string_view(); }

// Codes match in either letter case, names exactly. The search starts at 1, so empty text does not
// match the filler slot and gives 0, like other unknown text.
int DataTypeOfText(std::string_view text) {
  for (int t = 1; t <= kDataTypeCount; ++t)
    if (SameAscii(text, kTypeCodes[t]) || text == kTypeNames[t]) return t;
  return 0;
}

// Types without a code are skipped, so the list has no empty parts: 2 to 6 gives
// "SSHQ,FSHQ,FBHQ,RXHQ,FZXHQ".
std::string DataTypeList(int first, int last) {
  std::string out;
  for (int t = first; t <= last; ++t) {
    if (DataTypeCode(t).empty()) continue;
    if (!out.empty()) out += ',';
    out += DataTypeCode(t);
  }
  return out;
}

std::string_view PeriodRequestName(uint8_t period) {
  return period < std::size(kPeriodRequestNames) ? kPeriodRequestNames[period] : std::string_view();
}
std::string_view PeriodLetterName(uint8_t period) {
  return period < std::size(kPeriodLetterNames) ? kPeriodLetterNames[period] : std::string_view();
}

int32_t RoundPrice(double v) {
  // NaN and infinities become 0, since converting them to an integer is undefined.
  if (!std::isfinite(v)) return 0;
  // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(v);
  // The limits are tested on the double, before the cast, because casting a value outside the
  // int32 range is undefined. Out-of-range values stick at the nearest limit.
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

int64_t RoundVolume(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::nearbyint(v);
  // 9.2e18 lies a little below 2^63 (about 9.223e18), so whatever passes both tests fits the cast;
  // the narrow band above it is raised to the maximum.
  if (r >= 9.2e18) return INT64_MAX;
  if (r <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

RDataRecords_STK_ORG_K ToOrgRecord(const RStockRecord_QTSC& rec, bool minute_bar) {
  RDataRecords_STK_ORG_K out{};
  // The library's record carries no numeric code; ProcessBars fills in the stock's own code
  // afterwards.
  out.code = 0;
  // A minute bar packs month, day, hour and minute into one number and leaves out the year: date
  // 20240315 with time 93500 gives 315 * 10000 + 935 = 3150935. A day bar keeps its full date.
  out.date = minute_bar ? (rec.date % 10000) * 10000 + rec.time / 100 : rec.date;
  out.base.prev_close = RoundPrice(rec.prev_close);
  out.base.open = RoundPrice(rec.open);
  out.base.close = RoundPrice(rec.last);
  out.base.high = RoundPrice(rec.high);
  out.base.low = RoundPrice(rec.low);
  out.base.volume = RoundVolume(rec.volume);
  out.base.amount = RoundVolume(rec.amount);
  return out;
}

// ---- the libraries ---------------------------------------------------------------------

namespace {

// Each root is an object living inside its library, so it has to be freed before the library is
// released. It stays 0 when the library did not load or gave no object.
struct Libraries {
  std::unique_ptr<TBaseDll> store;
  std::unique_ptr<TBaseDll> provider;
  QaObject store_root = 0;
  QaObject provider_root = 0;
};

// Held while the libraries are made or freed. Readers do not take it; they go by g_libs_made,
// whose release store publishes the finished g_libs.
std::mutex g_libs_mu;
Libraries g_libs;                       // made once, read-only until freed
std::atomic<bool> g_libs_made{false};
std::atomic<bool> g_closing{false};     // callbacks return at once
std::atomic<TStockServiceThread*> g_service_thread{nullptr};

void EnsureLibraries() {
  // The unlocked test is the quick path. Init tests again under the lock, so two threads arriving
  // together still make the libraries once.
  if (!g_libs_made.load(std::memory_order_acquire)) InitOtherMarketLibraries();
}

// The TBaseDll object exists even when its library failed to load, so callers check the root for 0
// rather than this reference. The reference ends with FreeOtherMarketLibraries.
const TBaseDll& Store() {
  EnsureLibraries();
  return *g_libs.store;
}

const TBaseDll& Provider() {
  EnsureLibraries();
  return *g_libs.provider;
}

}  // namespace

void InitOtherMarketLibraries(HWND app_window, std::string store_file, std::string provider_file, bool full_path) {
  std::lock_guard lock(g_libs_mu);
  // A repeated call does nothing, whatever its arguments: the first caller decides the files. An
  // earlier EnsureLibraries counts as that first call, so a call with special files has to come
  // before any use.
  if (g_libs_made.load(std::memory_order_acquire)) return;
  g_libs.store = std::make_unique<TBaseDll>(std::move(store_file), full_path, true);
  if (g_libs.store->Loaded()) g_libs.store_root = g_libs.store->NewObject("dataobject", "");
  g_libs.provider = std::make_unique<TBaseDll>(std::move(provider_file), full_path, true);
  if (g_libs.provider->Loaded()) {
    g_libs.provider_root = g_libs.provider->NewObject("dataobject", "");
    if (g_libs.provider_root != 0) {
      g_libs.provider->SetInteger(g_libs.provider_root, "apphandle", app_window);
      // The callback is handed over as a plain integer property. It is set before g_libs_made is
      // published, so it is in place before the first request can go out.
      g_libs.provider->SetPointer(g_libs.provider_root, "onhandledata", reinterpret_cast<intptr_t>(&OnHandleData));
    }
  }
  // Without them the other markets' lists and quotes stay empty: say so once.
  for (const TBaseDll* lib : {g_libs.store.get(), g_libs.provider.get()}) {
    if (!lib->Loaded()) WriteLog("外部行情库不能加载: " + lib->FileName() + " " + lib->LastError());
  }
  // The minute line of past days takes a fund's own average line.
  SetAverageLineProvider([](const TStockHqDataEx& ext, std::vector<int32_t>& out) {
    // The extension may be of another class; then the cast gives null and the answer is false, as
    // it is when the companion has no averages.
    const auto* fund = dynamic_cast<const TStockHqDataEx_JJ*>(&ext);
    return fund != nullptr && fund->GetAverages(out);
  });
  // Cleared before g_libs_made is set, so that libraries made again after a free accept callbacks
  // from the start.
  g_closing.store(false, std::memory_order_release);
  g_libs_made.store(true, std::memory_order_release);
}

void FreeOtherMarketLibraries() {
  std::lock_guard lock(g_libs_mu);
  if (!g_libs_made.load(std::memory_order_acquire)) return;
  // Raised before anything is freed: a callback already waiting for the GUI thread then returns
  // without touching the stores.
  g_closing.store(true, std::memory_order_release);
  if (g_libs.provider_root != 0) {
    // The provider joins its thread; a callback of that thread may be
    // waiting for the GUI thread, so serve it (it returns at once) meanwhile.
    const QaObject root = g_libs.provider_root;
    const TBaseDll* provider = g_libs.provider.get();
    MessageLoop* loop = MessageLoop::Current();
    std::atomic<bool> done{false};
    // Freeing on this thread could deadlock: the provider would wait for its own thread while that
    // thread waits in Synchronize for this one. The helper takes the blocking call, and sets done
    // before Wake so that the loop sees it when it tests again.
    std::thread freer([&] {
      provider->FreeObject(root);
      done.store(true, std::memory_order_release);
      if (loop != nullptr) loop->Wake();
    });
    if (loop != nullptr) loop->ServeSynchronizeUntil([&] { return done.load(std::memory_order_acquire); });
    // The join is needed even after done is set: the helper uses locals of this block by reference
    // and may still be inside Wake.
    freer.join();
  }
  // The provider goes before the store because its answers are written into the store. Within each
  // pair the root goes before its library.
  g_libs.provider_root = 0;
  g_libs.provider.reset();
  if (g_libs.store_root != 0) g_libs.store->FreeObject(g_libs.store_root);
  g_libs.store_root = 0;
  g_libs.store.reset();
  // Cleared last. FreeStoreObject then ignores late returns, while a later call that needs a
  // library makes both again.
  g_libs_made.store(false, std::memory_order_release);
}

TBaseDll& GetDataExDll() {
  EnsureLibraries();
  return *g_libs.store;
}

TBaseDll& GetStockDataDll() {
  EnsureLibraries();
  return *g_libs.provider;
}

// Gives 0 when the store library did not load or made no root; the store functions below test this
// first and give up.
QaObject DataExRoot() {
  EnsureLibraries();
  return g_libs.store_root;
}

QaObject StockDataRoot() {
  EnsureLibraries();
  return g_libs.provider_root;
}

void SetOtherMarketServiceThread(TStockServiceThread* thread) {
  // The thread is not owned here. With null set, HandleOtherMarketData treats it as not connected
  // and repeats requests itself.
  g_service_thread.store(thread, std::memory_order_release);
}

TStockServiceThread* OtherMarketServiceThread() { return g_service_thread.load(std::memory_order_acquire); }

// ---- store calls --------------------------------------------------------------------------

QaObject NewStoreObject(const void* owner, std::string_view code, int type, uint8_t period) {
  const TBaseDll& dll = Store();
  const QaObject root = DataExRoot();
  if (root == 0 || DataTypeCode(type).empty()) return 0;
  // The new object is obtained by reading a property of the root whose name holds the type code,
  // such as "newdataRXHQ" for type 5. Objects made this way go back through FreeStoreObject.
  const QaObject obj = dll.GetPointer(root, "newdata" + std::string(DataTypeCode(type)));
  if (obj == 0) return 0;
  dll.SetText(obj, "stockcode", code);
  dll.SetPointer(obj, "owner", reinterpret_cast<intptr_t>(owner));
  // Type 6 covers several bar lengths, so the period has to be named as well; the other types need
  // none.
  if (type == 6) dll.SetText(obj, "datetype", PeriodLetterName(period));
  return obj;
}

void FreeStoreObject(QaObject object) {
  // Companions give their objects back when they end, which may be after
  // the libraries were freed: then there is nothing to give back to (and
  // the libraries are not made again for it).
  if (object == 0 || !g_libs_made.load(std::memory_order_acquire) || g_libs.store_root == 0) return;
  // The object came from the root, so it is handed back to the root by setting "freedata" instead
  // of being freed directly.
  g_libs.store->SetPointer(g_libs.store_root, "freedata", object);
}

namespace {

bool ReadRecordsFrom(const TBaseDll& dll, QaObject object, std::vector<RStockRecord_QTSC>& out) {
  out.clear();
  if (object == 0) return false;
  int32_t count = 0;
  if (!dll.GetIntegerChecked(object, "datacount", count) || count <= 0) return false;
  // The count comes from the library, so the advance reservation is capped; a longer list still
  // grows as it is read.
  out.reserve(static_cast<size_t>(count < 100000 ? count : 100000));
  for (int32_t i = 0; i < count; ++i) {
    RStockRecord_QTSC rec;
    // A failed read ends the loop but keeps the records before it, and the result is true when at
    // least one was read.
    if (!dll.GetField(object, "stockrecord", "a", &rec, static_cast<int32_t>(sizeof rec), i)) break;
    out.push_back(rec);
  }
  return !out.empty();
}

}  // namespace

bool ReadStoreRecords(QaObject object, std::vector<RStockRecord_QTSC>& out) {
  try {
    return ReadRecordsFrom(Store(), object, out);
  } catch (...) {
    // On an exception the answer is false, and out may hold the records read so far.
    return false;
  }
}

void PushRecords(std::span<const RDataRecord_SSHQ_A> records, int type, uint8_t period, std::string_view time_zones,
                 bool drop_local) {
  const TBaseDll& dll = Store();
  const QaObject root = DataExRoot();
  if (root == 0 || records.empty() || DataTypeCode(type).empty()) return;
  const QaObject obj = dll.NewObject("hq", std::string(DataTypeCode(type)) + "_TEMP");
  if (obj == 0) return;
  dll.SetText(obj, "operatetype", "Update");
  dll.SetText(obj, "datatype", DataTypeCode(type));
  // The code is set once, from the first record, so all records of a call must belong to one code.
  // PushQuotes is the function for mixed codes.
  dll.SetText(obj, "stockcode", records.front().code);
  dll.SetBoolean(obj, "dellocaldata", drop_local);
  if (type == 6) dll.SetText(obj, "datetype", PeriodLetterName(period));
  if (type == 3 && !time_zones.empty()) dll.SetText(obj, "timezones", time_zones);
  for (size_t i = 0; i < records.size(); ++i) {
    RStockRecord_QTSC rec = records[i].record;
    // One temporary object serves the whole batch, but each record is handed to the root by its
    // own call. A record whose field cannot be set is not handed over.
    if (dll.SetField(obj, "stockrecord", "a", &rec, static_cast<int32_t>(sizeof rec), static_cast<int32_t>(i)))
      dll.HandleCall(root, "hq", obj, 0);
  }
  dll.FreeObject(obj);
}

void PushQuotes(std::span<const RDataRecord_SSHQ_A> records) {
  const TBaseDll& dll = Store();
  const QaObject root = DataExRoot();
  if (root == 0 || records.empty()) return;
  const QaObject obj = dll.NewObject("hq", "SSHQ_TEMP");
  if (obj == 0) return;
  dll.SetText(obj, "operatetype", "Update");
  // A quote is offered under all of types 2 to 6, so the store is told of it for ticks, trends and
  // bars too. ProcessQuotes relies on this when it reads the day record back.
  dll.SetText(obj, "datatype", DataTypeList(2, 6));
  for (size_t i = 0; i < records.size(); ++i) {
    RStockRecord_QTSC rec = records[i].record;
    // Code and name change with each record, so one object can carry quotes of many stocks.
    dll.SetText(obj, "stockcode", records[i].code);
    dll.SetText(obj, "stockname", records[i].name);
    dll.SetField(obj, "stockrecord", "a", &rec, static_cast<int32_t>(sizeof rec), static_cast<int32_t>(i));
    dll.HandleCall(root, "hq", obj, 0);
  }
  dll.FreeObject(obj);
}

bool ReadQuote(std::string_view code, RDataRecord_SSHQ_A& out) {
  const TBaseDll& dll = Store();
  const QaObject root = DataExRoot();
  if (root == 0 || code.empty()) return false;
  const QaObject obj = dll.NewObject("hq", "SSHQ_TEMP");
  if (obj == 0) return false;
  bool found = false;
  // The same object carries the question in and the answer out. The out record is written after
  // the call and the field read both succeed, so on failure the caller's values stay.
  dll.SetText(obj, "operatetype", "read");
  dll.SetText(obj, "stockcode", code);
  if (dll.HandleCall(root, "hq", obj, 0)) {
    RStockRecord_QTSC rec;
    std::string name;
    dll.GetTextOfLength(obj, "stocknamelen", "stockname", name);
    if (dll.GetField(obj, "stockrecord", "a", &rec, static_cast<int32_t>(sizeof rec), 0)) {
      out.code = std::string(code);
      out.name = std::move(name);
      out.record = rec;
      found = true;
    }
  }
  dll.FreeObject(obj);
  return found;
}

bool ReadSessionInfo(std::string_view code, RTimeInfo_QTSC& out) {
  // Cleared first, so a failed read leaves default values and not those of a previous code.
  out = RTimeInfo_QTSC{};
  const TBaseDll& dll = Store();
  const QaObject root = DataExRoot();
  if (root == 0) return false;
  const QaObject obj = dll.NewObject("hq", "timeinfo");
  if (obj == 0) return false;
  bool got = false;
  dll.SetText(obj, "stockcode", code);
  if (dll.HandleCall(root, "hq", obj, 0)) {
    RTimeInfo_QTSC info;
    // The session data comes back under the field name "stockrecord", but with the size of
    // RTimeInfo_QTSC; the object name "timeinfo" selects it.
    if (dll.GetField(obj, "stockrecord", "a", &info, static_cast<int32_t>(sizeof info), 0)) {
      out = info;
      got = true;
    }
  }
  dll.FreeObject(obj);
  return got;
}

bool SessionInfoOf(QaObject data, std::string_view code, RTimeInfo_QTSC& out) {
  // A data object that already knows its sessions answers directly; with no object, or when it has
  // none, the store is asked by code.
  if (data != 0) {
    RTimeInfo_QTSC info;
    if (Store().GetField(data, "timeinfo", "a", &info, static_cast<int32_t>(sizeof info), 0)) {
      out = info;
      return true;
    }
  }
  return ReadSessionInfo(code, out);
}

bool ReadTickObject(int type, QaObject data, std::vector<RStockRecord_QTSC>& out) {
  out.clear();
  const TBaseDll& dll = Store();
  const QaObject root = DataExRoot();
  if (root == 0 || (type != 3 && type != 4)) return false;
  const QaObject obj = dll.NewObject("hq", type == 3 ? "FSHQ" : "FBHQ");
  bool got = false;
  // The root fills the temporary object from the given data object. If that object cannot be made
  // or the call fails, the records are read from the data object itself.
  if (obj != 0 && dll.HandleCall(root, "hq", obj, data))
    got = ReadRecordsFrom(dll, obj, out);
  else
    got = ReadRecordsFrom(dll, data, out);
  if (obj != 0) dll.FreeObject(obj);
  return got;
}

// ---- provider requests ----------------------------------------------------------------------

namespace {

// Requests the provider took to answer later through the callback.
std::atomic<int64_t> g_requests{0};

// queued: the provider answers later, through the callback ("request").
template <class Fill, class Done>
bool ProviderRequest(Fill&& fill, Done&& on_success, bool queued = false) {
  // The shared frame of all provider calls: fill sets the parameters, on_success gets the answer
  // object. That object is freed before the return, so on_success must finish with it and not keep
  // it.
  const TBaseDll& dll = Provider();
  const QaObject root = StockDataRoot();
  if (root == 0) return false;
  const QaObject data = dll.NewObject("hq", "data");
  const QaObject param = dll.NewObject("hq", "param");
  bool ok = false;
  if (data != 0 && param != 0) {
    fill(dll, param);
    ok = dll.HandleCall(root, "hq", data, param);
    // Counted after the provider has accepted the call; refused requests and immediate reads do
    // not count.
    if (ok && queued) g_requests.fetch_add(1, std::memory_order_acq_rel);
    if (ok) on_success(data);
  }
  if (data != 0) dll.FreeObject(data);
  if (param != 0) dll.FreeObject(param);
  return ok;
}

constexpr auto kNothing = [](QaObject) {};

// Usable means that the text is not empty and that a market group can be told from it.
bool CodeUsable(std::string_view code) { return !code.empty() && MarketGroupOfCodeText(code).has_value(); }

}  // namespace

bool ReadOtherStockList(int market_group) {
  // Groups outside 4 to 6 have no list here and give false without a provider call.
  const std::string_view market = market_group >= 4 && market_group <= 6 ? MarketGroupCode(market_group) : "";
  if (market.empty()) return false;
  return ProviderRequest(
      [&](const TBaseDll& dll, QaObject p) {
        dll.SetText(p, "operate", "read");
        dll.SetText(p, "datatype", "DMLB");
        dll.SetText(p, "market", market);
      },
      [](QaObject data) { ProcessStockList(data); });
}

bool RequestOtherQuotes(int market_group, int board, std::span<const std::string> codes) {
  std::vector<std::string> kept(codes.begin(), codes.end());
  DropUnknownCodes(kept);
  return ProviderRequest(
      [&](const TBaseDll& dll, QaObject p) {
        dll.SetText(p, "operate", "request");
        dll.SetText(p, "datatype", "SSHQ");
        dll.SetBoolean(p, "autorefresh", true);
        dll.SetBoolean(p, "delold", true);
        // With codes given, the request names them. With none given it selects by market group and
        // board, and leaves out either one that has no code.
        if (!codes.empty()) {
          if (!kept.empty()) {
            std::string text;
            for (const std::string& c : kept) {
              if (!text.empty()) text += ',';
              text += c;
            }
            dll.SetText(p, "stockcode", text);
            // Up to 9 codes are asked for in the default style; from 10 on, as for whole markets,
            // the simple style is used.
            if (kept.size() > 9) dll.SetText(p, "datastyle", "Simple");
          }
        } else {
          dll.SetText(p, "datastyle", "Simple");
          if (market_group >= 4 && market_group <= 6) dll.SetText(p, "market", MarketGroupCode(market_group));
          if (!OtherBoardCode(board).empty()) dll.SetText(p, "stockkind", OtherBoardCode(board));
        }
      },
      kNothing, true);
}

bool RequestOtherBars(std::string_view code, uint8_t period, int32_t begin, int32_t end, int32_t days,
                      bool drop_local, bool drop_old, bool refresh) {
  if (!CodeUsable(code)) return false;
  int32_t date = 0, time = 0;
  CurrentDataDate(date, time);
  return ProviderRequest(
      [&](const TBaseDll& dll, QaObject p) {
        dll.SetText(p, "operate", "request");
        // Day and minute bars are both asked for as RXHQ; "datetype" tells them apart. ProcessBars
        // therefore sorts them by period name and not by data type.
        dll.SetText(p, "datatype", "RXHQ");
        dll.SetText(p, "stockcode", code);
        dll.SetText(p, "datetype", PeriodRequestName(period));
        dll.SetInteger(p, "begindate", begin);
        dll.SetInteger(p, "enddate", end);
        dll.SetInteger(p, "days", days);
        dll.SetBoolean(p, "dellocaldata", drop_local);
        dll.SetBoolean(p, "delold", drop_old);
        dll.SetBoolean(p, "autorefresh", refresh);
        dll.SetInteger(p, "curdate", date);
        dll.SetInteger(p, "curtime", time);
      },
      kNothing, true);
}

bool RequestOtherTicks(std::string_view code, bool trend, bool drop_local, bool drop_old, bool refresh) {
  if (!CodeUsable(code)) return false;
  int32_t date = TodayYmd(), time = NowHns();
  double sum_volume = 0;
  // Date, time and total volume are taken together from one stored quote, so that they describe
  // the same moment. Without a dated quote the clock's date and time go out with a volume of 0.
  if (!trend) {
    RDataRecord_SSHQ_A q;
    if (ReadQuote(code, q) && q.record.date > 0) {
      date = q.record.date;
      time = q.record.time;
      sum_volume = q.record.volume;
    }
  }
  return ProviderRequest(
      [&](const TBaseDll& dll, QaObject p) {
        dll.SetText(p, "operate", "request");
        dll.SetText(p, "datatype", trend ? "FSHQ" : "FBHQ");
        dll.SetText(p, "stockcode", code);
        dll.SetBoolean(p, "dellocaldata", drop_local);
        dll.SetBoolean(p, "delold", drop_old);
        dll.SetBoolean(p, "autorefresh", refresh);
        if (!trend) {
          dll.SetInteger(p, "curdate", date);
          dll.SetInteger(p, "curtime", time);
          dll.SetDouble(p, "cursumvolume", sum_volume);
          dll.SetInteger(p, "pagesize", 0);
        }
      },
      kNothing, true);
}

bool ReadOtherBars(std::string_view code, uint8_t period) {
  if (code.empty()) return false;
  return ProviderRequest(
      [&](const TBaseDll& dll, QaObject p) {
        dll.SetText(p, "operate", "read");
        dll.SetText(p, "datatype", "RXHQ");
        dll.SetText(p, "stockcode", code);
        // A read names the period by its letters, "M5" for period 4, where RequestOtherBars sends
        // "5分钟".
        dll.SetText(p, "datetype", PeriodLetterName(period));
      },
      [](QaObject data) { ProcessBars(data, false); });
}

bool RequestOtherAgain(int type) {
  if (DataTypeCode(type).empty()) return false;
  return ProviderRequest(
      [&](const TBaseDll& dll, QaObject p) {
        dll.SetText(p, "operate", "request");
        // Just the data type is sent, with no code, market or period.
        dll.SetText(p, "datatype", DataTypeCode(type));
      },
      kNothing, true);
}

void CurrentDataDate(int32_t& date, int32_t& time) {
  date = TodayYmd();
  time = NowHns();
  const TRealTimeData& rt = GetRealTimeData();
  // When the real-time store is ahead of the clock's date, its date and time are taken as a pair.
  // Otherwise the time stays the clock's, and the date may still move forward to the latest data
  // date, but not back.
  if (rt.Date() > date) {
    date = rt.Date();
    time = rt.Time();
    return;
  }
  date = std::max(date, LatestDataDate(date));
}

namespace {
TStockManager* g_list_manager = nullptr;  // the manager a list read fills (GUI thread)
}

void LoadOtherMarketLists(TStockManager& manager) {
  // The previous manager is kept and put back, so a load started inside another one leaves the
  // outer target in place.
  TStockManager* outer = g_list_manager;
  g_list_manager = &manager;
  // The target pointer works because a list read is answered inside the call: ProcessStockList has
  // run before ReadOtherStockList returns.
  for (int group : {4, 5, 6}) ReadOtherStockList(group);
  g_list_manager = outer;
}

// ---- answers ----------------------------------------------------------------------------------

namespace {
std::atomic<int64_t> g_callbacks{0};
std::atomic<int64_t> g_declined{0};
}  // namespace

TOtherMarketCallbackCounts OtherMarketCallbackCounts() {
  // The three counters are loaded one after another, so while callbacks are running they may not
  // belong to the same instant.
  return {g_callbacks.load(std::memory_order_acquire), g_declined.load(std::memory_order_acquire),
          g_requests.load(std::memory_order_acquire)};
}

int32_t OnHandleData(intptr_t, intptr_t, intptr_t, QaObject data, intptr_t) {
  bool handled = false;
  // Tested before Synchronize, so that a callback arriving during closing does not wait for the
  // GUI thread at all.
  if (!g_closing.load(std::memory_order_acquire) && data != 0) {
    Synchronize([data, &handled] {
      // Tested again because closing may have begun while this call was waiting for its turn.
      if (g_closing.load(std::memory_order_acquire)) return;
      HandleOtherMarketData(data);
      handled = true;
    });
  }
  if (!handled) g_declined.fetch_add(1, std::memory_order_acq_rel);
  g_callbacks.fetch_add(1, std::memory_order_acq_rel);  // counted once done
  return handled ? 1 : 0;
}

bool ReadAnswerRecords(QaObject data, std::vector<RDataRecord_SSHQ_A>& out, bool first_code_only) {
  out.clear();
  const TBaseDll& dll = Provider();
  int32_t count = 0;
  if (data == 0 || !dll.GetIntegerChecked(data, "datacount", count) || count <= 0) return false;
  // Read once up front: it stands for the whole answer when first_code_only is set, and otherwise
  // fills in for records that carry no code of their own.
  const std::string first_code = dll.GetFixedText(data, "stockcode", 40, 0);
  for (int32_t i = 0; i < count && i < 1000000; ++i) {
    RDataRecord_SSHQ_A r;
    if (!dll.GetField(data, "stockrecord", "a", &r.record, static_cast<int32_t>(sizeof r.record), i)) break;
    if (first_code_only || i == 0) {
      r.code = first_code;
    } else {
      r.code = dll.GetFixedText(data, "stockcode", 40, i);
      if (r.code.empty()) r.code = first_code;
    }
    // Names are read for quotes but skipped for bars and ticks, whose callers pass first_code_only
    // and do not use them.
    if (!first_code_only) dll.GetTextOfLength(data, "stocknamelen", "stockname", r.name, i);
    out.push_back(std::move(r));
  }
  return !out.empty();
}

namespace {

void ProcessQuotes(QaObject data) {
  std::vector<RDataRecord_SSHQ_A> recs;
  if (!ReadAnswerRecords(data, recs, false)) return;
  // The store gets the quotes first, because the day records merged below are read back from it.
  PushQuotes(recs);
  TStockManager& manager = GetStockManager();
  for (const RDataRecord_SSHQ_A& r : recs) {
    TStock* stock = manager.FindStockByCode(r.code);
    auto* ex = stock != nullptr ? dynamic_cast<TStockDataEx_QTSC*>(stock->DataEx()) : nullptr;
    // Stocks that are unknown, have no such companion or have no day data object are passed over;
    // their quotes are in the store all the same.
    if (ex == nullptr || ex->DataObject() == 0) continue;
    std::vector<RStockRecord_QTSC> days;
    if (!ReadStoreRecords(ex->DataObject(), days)) continue;
    // Just the last day record is merged, since a new quote changes the latest day.
    stock->MergeOrgRecord(ToOrgRecord(days.back(), false), 1);
  }
  GetRealTimeData().SetActive(true);
}

}  // namespace

void HandleOtherMarketData(QaObject data) {
  // Declared outside the try block so that the step after it still knows the type when processing
  // threw.
  int type = 0;
  try {
    type = DataTypeOfText(Provider().GetFixedText(data, "datatype", 20));
    switch (type) {
      case 1: ProcessStockList(data); break;
      case 2: ProcessQuotes(data); break;
      case 3: ProcessTicks(data, true); break;
      case 4: ProcessTicks(data, false); break;
      case 5: ProcessBars(data, true); break;
      // Returns from the function, so unknown types and type 6 skip the repeat request below.
      default: return;
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("OnHandleData: ") + e.what());
  }
  if (type >= 2 && type <= 5) {
    TStockServiceThread* thread = OtherMarketServiceThread();
    // While no connected service thread is there, each answer of types 2 to 5 leads to the next
    // request, which keeps the data coming. Stock lists are not asked for again.
    if (thread == nullptr || !thread->IsConnected()) RequestOtherAgain(type);
  }
}

void ProcessStockList(QaObject data) {
  try {
    const TBaseDll& dll = Provider();
    // During LoadOtherMarketLists the list fills the manager being loaded; a list that arrives at
    // another time goes to the global one.
    TStockManager& manager = g_list_manager != nullptr ? *g_list_manager : GetStockManager();
    const std::optional<int> list_group = MarketGroupOfPrefix(dll.GetFixedText(data, "marketcode", 20));
    // Without a known market the whole list is dropped, since the group of its stocks could not be
    // told.
    if (!list_group) return;
    const int32_t count = dll.GetInteger(data, "datacount");
    for (int32_t i = 0; i < count; ++i) {
      const std::string code = dll.GetFixedText(data, "stockcode", 40, i);
      std::string name;
      dll.GetTextOfLength(data, "stocknamelen", "stockname", name, i);
      if (code.empty() || name.empty()) continue;
      int group = *list_group;
      // A list of group 6 can hold codes of other groups, so there the code's own group wins when
      // it can be told.
      if (group == 6) {
        if (const std::optional<int> own = MarketGroupOfCodeText(code)) group = *own;
      }
      TStock* stock = nullptr;
      // Groups above 3 are the other markets: their stocks are added or updated and given a
      // companion if they lack one. Stocks of the lower groups are looked up by their bare code
      // and not added; they just gain the board.
      if (group > 3) {
        stock = manager.AddOrUpdate(code, name, static_cast<uint8_t>(group));
        if (stock != nullptr && dynamic_cast<TStockDataEx_QTSC*>(stock->DataEx()) == nullptr)
          stock->SetDataEx(std::make_unique<TStockDataEx_QTSC>());
      } else {
        stock = manager.FindStockByCode(StripCodePrefix(code));
      }
      if (stock == nullptr) continue;
      std::string kind;
      dll.GetTextOfLength(data, "stockkindlen", "stockkind", kind, i);
      if (const std::optional<int> board = OtherBoardOfText(kind)) stock->AddOtherBoard(*board);
    }
  } catch (...) {
  }
}

void ProcessBars(QaObject data, bool from_callback) {
  try {
    const TBaseDll& dll = Provider();
    uint8_t period = 0;
    if (!ParsePeriodName(dll.GetFixedText(data, "datetype", 200), period)) return;
    std::vector<RDataRecord_SSHQ_A> recs;
    if (!ReadAnswerRecords(data, recs, true)) return;
    const bool drop = dll.GetBoolean(data, "dellocaldata");
    TStockServiceThread* thread = OtherMarketServiceThread();
    if (IsMinutePeriod(period)) {
      // Minute bars stay in the store library, and a window message tells of the change. Day bars
      // go into the stock object instead. Neither notice is given for a direct read, whose caller
      // is still waiting for the result.
      PushRecords(recs, 6, period, "", drop);
      if (from_callback && thread != nullptr) PostMessage(thread->DefaultWindow(), 1695, 0, 0);
      return;
    }
    if (period != kPeriodDay) return;
    TStock* stock = GetStockManager().FindStockByCode(recs.front().code);
    if (stock == nullptr) return;
    // Has to come before the merge: afterwards it would throw away the bars just received.
    if (drop) stock->KeepLastDayOnly();
    std::vector<RDataRecords_STK_ORG_K> orgs;
    orgs.reserve(recs.size());
    for (const RDataRecord_SSHQ_A& r : recs) {
      RDataRecords_STK_ORG_K o = ToOrgRecord(r.record, false);
      o.code = stock->Code();
      orgs.push_back(o);
    }
    stock->MergeOrgRecords(orgs, 2);
    // The range is taken from the first and last records, so it relies on the answer being in date
    // order.
    stock->SetDataRange(1, recs.front().record.date, recs.back().record.date);
    if (from_callback && thread != nullptr) thread->Protocols().GPGX().RaiseUpdated();
  } catch (...) {
  }
}

void ProcessTicks(QaObject data, bool trend) {
  try {
    const TBaseDll& dll = Provider();
    std::vector<RDataRecord_SSHQ_A> recs;
    if (!ReadAnswerRecords(data, recs, true)) return;
    THqData& hq = GetHqDataStore();
    TStockHqData* store = hq.GetOrCreate(recs.front().code);
    // The companion and its store objects are made before the records are pushed, so they exist
    // when the data arrives. One that is already there is kept.
    if (store != nullptr && dynamic_cast<TStockHqDataEx_QTSC*>(store->Extension()) == nullptr) {
      auto ex = std::make_unique<TStockHqDataEx_QTSC>();
      ex->EnsureObjects(recs.front().code);
      store->SetExtension(std::move(ex));
    }
    const std::string zones = dll.GetFixedText(data, "timezones", 200);
    const bool drop = dll.GetBoolean(data, "dellocaldata");
    // The time zones are passed in both cases, but PushRecords uses them for type 3 alone, which
    // is the trend.
    PushRecords(recs, trend ? 3 : 4, 0, zones, drop);
    if (trend && store != nullptr) store->SetMinuteStamp(Now());
    hq.SetActive(true);
  } catch (...) {
  }
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The variable exists for its initializer, which registers the slot during static initialization.
// The slot's test reports whether a service thread has been set.
[[maybe_unused]] const bool kHookSlotsOfOtherMarketData = RegisterHookSlots({
    {"OtherMarketServiceThread", THookOwner::kMainWindow, +[] { return (OtherMarketServiceThread()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
