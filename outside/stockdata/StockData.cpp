// "QaStockData.so": our other-market provider. It serves the synthetic
// markets of SyntheticMarket.h and answers requests on a thread of its own
// through the program's callback; it never touches the network.
//
// Root object: NewDataEx("dataobject", "") starts the provider's thread;
// FreeDataEx of the root stops and joins it (queued answers are dropped).
// Root fields: "onhandledata" (pointer, QaHandleDataProc) receives every
// answer; "apphandle" is accepted and ignored; the integers "marketdate"
// (yyyymmdd) and "markettime" (hhnnss), when set, fix the provider's clock
// (tests, demos); otherwise it runs on the system clock in China time.
//
// HandleDataEx(root, "hq", data, param), with "operate" and "datatype" of
// the param object:
// - "read" "DMLB" with "market" ("HK", "USA", "QQ"): fills data at once with
//   "marketcode", "datacount" and per element "stockcode", "stocknamelen",
//   "stockname", "stockkindlen" and "stockkind" (the board code).
// - "read" "RXHQ" with "stockcode" and "datetype" (letter name "D", "M5",
//   ...): fills data at once with the bars (300 days; minute bars of the
//   last two trading days) as an answer below.
// - "request" "SSHQ" ("stockcode" a comma-separated list, or "market" and
//   optional "stockkind" for a whole board; "datastyle" "Simple" leaves the
//   book levels out), "RXHQ" ("stockcode", "datetype" the display name "日",
//   "5分钟", ..., "begindate", "enddate", "days", "dellocaldata",
//   "curdate", "curtime"), "FSHQ" and "FBHQ" ("stockcode", "dellocaldata",
//   "curdate", "curtime"): queued; answered on the provider's thread.
//   "autorefresh", "delold", "cursumvolume" and "pagesize" are accepted and
//   not used (each request is answered once).
// - "request" with only "datatype": asks the last request of that type again;
//   that answer comes no sooner than three seconds later (a program that
//   asks again after every answer gets one answer every three seconds).
// The trend and the ticks are those of the day the quote shows: before the
// day's session opens (and on a day off) the last trading day's, whole.
// Unknown codes are answered with no records.
//
// An answer is an object with "datatype", "stockcode", "datacount",
// "stockrecord" (232 bytes per element) and, per type: "SSHQ" per element
// "stockcode", "stocknamelen", "stockname"; "RXHQ" "datetype" (letter name)
// and "dellocaldata"; "FSHQ" "timezones" ("0930-1200,1300-1600") and
// "dellocaldata"; "FBHQ" "dellocaldata". It lives until the callback
// returns.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/QaOutside.h"
#include "outside/common/FieldObjects.h"
#include "outside/stockdata/SyntheticMarket.h"

using namespace qa_outside;

namespace {

ObjectTable& Table() {
  static ObjectTable t;
  return t;
}

struct Provider;

// The periods by code: display names and letter names.
constexpr const char* kPeriodNames[] = {"日", "周", "月", "自定义", "5分钟", "10分钟", "15分钟",
                                        "30分钟", "60分钟", "1分钟", "90分钟", "120分钟", "80分钟"};
constexpr const char* kPeriodLetters[] = {"D", "W", "M", "C", "M5", "M10", "M15",
                                          "M30", "M60", "M1", "M90", "M120", "M80"};
constexpr int kPeriodMinutes[] = {0, 0, 0, 0, 5, 10, 15, 30, 60, 1, 90, 120, 80};

int PeriodOf(std::string_view text) {
  for (int i = 0; i < 13; ++i)
    if (SameText(text, kPeriodNames[i]) || SameText(text, kPeriodLetters[i])) return i;
  return -1;
}

std::vector<std::string> SplitCodes(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string code = text.substr(start, comma - start);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\r' || code.back() == '\n')) code.pop_back();
    while (!code.empty() && code.front() == ' ') code.erase(code.begin());
    if (!code.empty()) out.push_back(code);
    start = comma + 1;
  }
  return out;
}

void SetRecords(Object& obj, const std::vector<StockRecord>& recs) {
  for (size_t i = 0; i < recs.size(); ++i) obj.SetBytes("stockrecord", static_cast<int>(i), &recs[i], sizeof(StockRecord));
  obj.SetInt("datacount", static_cast<int32_t>(recs.size()));
}

struct Request {
  std::string type;
  std::shared_ptr<Object> param;  // a copy of the caller's param object's fields
  std::chrono::steady_clock::time_point due{};
};
constexpr std::chrono::seconds kAgainDelay{3};

struct Provider {
  std::shared_ptr<Object> root;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Request> queue;
  std::deque<Request> delayed;  // asked again, answered when due
  std::map<std::string, Request> last;
  bool stop = false;
  std::thread thread;

  void Now(int32_t& ymd, int32_t& hhnnss) const {
    ymd = root->Int("marketdate");
    hhnnss = root->Int("markettime");
    if (ymd > 0) return;
    const std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    ymd = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    hhnnss = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
  }

  void Run() {
    for (;;) {
      Request r;
      {
        std::unique_lock lock(mu);
        for (;;) {
          if (stop) return;
          if (!queue.empty()) {
            r = std::move(queue.front());
            queue.pop_front();
            break;
          }
          if (!delayed.empty() && delayed.front().due <= std::chrono::steady_clock::now()) {
            r = std::move(delayed.front());
            delayed.pop_front();
            break;
          }
          if (delayed.empty())
            cv.wait(lock);
          else
            cv.wait_until(lock, delayed.front().due);
        }
      }
      auto answer = std::make_shared<Object>("hq", "data");
      Answer(r, *answer);
      const auto proc = reinterpret_cast<QaHandleDataProc>(root->Pointer("onhandledata"));
      if (proc == nullptr) continue;
      const QaObject h = Table().Add(answer);
      proc(0, 0, 0, h, 0);
      Table().Remove(h);
    }
  }

  void Answer(const Request& r, Object& out) {
    const Object& p = *r.param;
    int32_t ymd, now;
    Now(ymd, now);
    if (p.Int("curdate") > 0) {
      ymd = p.Int("curdate");
      now = p.Int("curtime");
    }
    out.SetText("datatype", r.type);
    const std::string code = p.Text("stockcode");
    out.SetText("stockcode", code);
    out.SetBool("dellocaldata", p.Bool("dellocaldata"));
    if (SameText(r.type, "SSHQ")) {
      std::vector<std::string> codes = SplitCodes(code);
      if (codes.empty()) {
        const std::string board = p.Text("stockkind");
        for (const ListEntry& e : MarketList(p.Text("market")))
          if (board.empty() || SameText(board, e.board)) codes.push_back(e.code);
      }
      const bool simple = SameText(p.Text("datastyle"), "Simple");
      int n = 0;
      for (const std::string& c : codes) {
        const ListEntry* e = FindListEntry(c);
        if (e == nullptr) continue;
        const StockRecord q = QuoteAt(c, ymd, now, simple);
        out.SetText("stockcode", e->code, n);
        out.SetInt("stocknamelen", static_cast<int32_t>(e->name.size()), n);
        out.SetText("stockname", e->name, n);
        out.SetBytes("stockrecord", n, &q, sizeof q);
        ++n;
      }
      out.SetInt("datacount", n);
      return;
    }
    const bool known = FindListEntry(code) != nullptr;
    const int32_t day = TradingDayAtOrBefore(ymd);
    const int32_t until = day == ymd ? now : 0;
    if (SameText(r.type, "RXHQ")) {
      const int period = PeriodOf(p.Text("datetype"));
      out.SetText("datetype", period >= 0 ? kPeriodLetters[period] : "");
      if (!known || period < 0) return SetRecords(out, {});
      SetRecords(out, Bars(code, period, p.Int("begindate"), p.Int("enddate") > 0 ? p.Int("enddate") : day,
                           p.Int("days"), day, until));
      return;
    }
    // The trend and the ticks of the day the quote shows (before the
    // session opens, the last trading day's).
    int32_t served_until = now;
    const int32_t served = ServedDay(code, ymd, served_until);
    if (SameText(r.type, "FSHQ")) {
      out.SetText("timezones", MarketTimeZones(MarketOfCode(code)));
      return SetRecords(out, known ? Trend(code, served, served_until) : std::vector<StockRecord>());
    }
    if (SameText(r.type, "FBHQ"))
      return SetRecords(out, known ? Ticks(code, served, served_until) : std::vector<StockRecord>());
    SetRecords(out, {});
  }

  static std::vector<StockRecord> Bars(const std::string& code, int period, int32_t first, int32_t last,
                                       int32_t days, int32_t today, int32_t until) {
    if (period == 0) return DayBars(code, first, last, days > 0 ? days : 300);
    const int minutes = kPeriodMinutes[period];
    if (minutes == 0) return {};
    return MinuteHistory(code, minutes, first, last, days, today, until);
  }

  bool Handle(Object& data, Object& param) {
    const std::string op = param.Text("operate"), type = param.Text("datatype");
    if (SameText(op, "read")) {
      if (SameText(type, "DMLB")) {
        const std::string market = param.Text("market");
        const auto& list = MarketList(market);
        if (list.empty()) return false;
        data.SetText("datatype", "DMLB");
        data.SetText("marketcode", market);
        for (size_t i = 0; i < list.size(); ++i) {
          const int k = static_cast<int>(i);
          data.SetText("stockcode", list[i].code, k);
          data.SetInt("stocknamelen", static_cast<int32_t>(list[i].name.size()), k);
          data.SetText("stockname", list[i].name, k);
          data.SetInt("stockkindlen", static_cast<int32_t>(list[i].board.size()), k);
          data.SetText("stockkind", list[i].board, k);
        }
        data.SetInt("datacount", static_cast<int32_t>(list.size()));
        return true;
      }
      if (SameText(type, "RXHQ")) {
        Request r{"RXHQ", std::make_shared<Object>("hq", "param")};
        r.param->SetText("stockcode", param.Text("stockcode"));
        r.param->SetText("datetype", param.Text("datetype"));
        for (const char* f : {"begindate", "enddate", "days"})
          if (param.Has(f)) r.param->SetInt(f, param.Int(f));
        Answer(r, data);
        return FindListEntry(param.Text("stockcode")) != nullptr;
      }
      return false;
    }
    if (!SameText(op, "request")) return false;
    if (!SameText(type, "SSHQ") && !SameText(type, "RXHQ") && !SameText(type, "FSHQ") && !SameText(type, "FBHQ"))
      return false;
    std::lock_guard lock(mu);
    if (stop) return false;
    Request r;
    if (!param.Has("stockcode") && !param.Has("market") && !param.Has("datastyle") &&
        !param.Has("autorefresh")) {  // ask again
      auto it = last.find(Lower(type));
      if (it == last.end()) return false;
      r = it->second;
      r.due = std::chrono::steady_clock::now() + kAgainDelay;
      delayed.push_back(std::move(r));
      cv.notify_one();
      return true;
    } else {
      r = {type, std::make_shared<Object>("hq", "param")};
      for (const char* f : {"stockcode", "datetype", "market", "stockkind", "datastyle"})
        if (param.Has(f)) r.param->SetText(f, param.Text(f));
      for (const char* f : {"begindate", "enddate", "days", "curdate", "curtime"})
        if (param.Has(f)) r.param->SetInt(f, param.Int(f));
      r.param->SetBool("dellocaldata", param.Bool("dellocaldata"));
      last[Lower(type)] = r;
    }
    queue.push_back(std::move(r));
    cv.notify_one();
    return true;
  }

  void Stop() {
    {
      std::lock_guard lock(mu);
      stop = true;
      queue.clear();
      delayed.clear();
    }
    cv.notify_all();
    if (thread.joinable()) thread.join();
  }
};

std::mutex g_providers_mu;
std::map<QaObject, std::shared_ptr<Provider>> g_providers;

std::shared_ptr<Provider> FindProvider(QaObject root) {
  std::lock_guard lock(g_providers_mu);
  auto it = g_providers.find(root);
  return it == g_providers.end() ? nullptr : it->second;
}

// Joins the threads of roots never freed before the library unloads.
struct Finaliser {
  // The object table is made first, so that it is destroyed only after the
  // joins below (the threads add and remove their answers there).
  Finaliser() { (void)Table(); }
  ~Finaliser() {
    std::map<QaObject, std::shared_ptr<Provider>> left;
    {
      std::lock_guard lock(g_providers_mu);
      left.swap(g_providers);
    }
    for (auto& [h, p] : left) p->Stop();
  }
} g_finaliser;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) QaObject NewDataEx(const char* name, const char* kind, int32_t) {
  try {
    if (name == nullptr) return 0;
    auto obj = std::make_shared<Object>(name, kind != nullptr ? kind : "");
    const QaObject h = Table().Add(obj);
    if (SameText(name, "dataobject")) {
      auto p = std::make_shared<Provider>();
      p->root = obj;
      p->thread = std::thread([raw = p.get()] { raw->Run(); });
      std::lock_guard lock(g_providers_mu);
      g_providers[h] = std::move(p);
    }
    return h;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) void FreeDataEx(QaObject object) {
  try {
    std::shared_ptr<Provider> p;
    {
      std::lock_guard lock(g_providers_mu);
      auto it = g_providers.find(object);
      if (it != g_providers.end()) {
        p = std::move(it->second);
        g_providers.erase(it);
      }
    }
    if (p != nullptr) p->Stop();
    Table().Remove(object);
  } catch (...) {
  }
}

__attribute__((visibility("default"))) int32_t GetDataEx(QaObject object, const char* field, const char* type,
                                                        void* buffer, int32_t size, int32_t index, int32_t) {
  try {
    auto obj = Table().Find(object);
    return obj != nullptr && obj->GetEntry(field, type, buffer, size, index) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t SetDataEx(QaObject object, const char* field, const char* type,
                                                        void* buffer, int32_t size, int32_t index, int32_t) {
  try {
    auto obj = Table().Find(object);
    return obj != nullptr && obj->SetEntry(field, type, buffer, size, index) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t HandleDataEx(QaObject target, const char* function, QaObject first,
                                                           QaObject second, int32_t) {
  try {
    if (function == nullptr || !SameText(function, "hq")) return 0;
    auto p = FindProvider(target);
    auto data = Table().Find(first);
    auto param = Table().Find(second);
    if (p == nullptr || data == nullptr || param == nullptr) return 0;
    return p->Handle(*data, *param) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
