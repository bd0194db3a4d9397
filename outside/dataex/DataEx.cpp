// "QaDataEx.so": our other-market store. It keeps everything pushed into it
// in memory for the life of the process (no files) and answers reads.
//
// Root object: NewDataEx("dataobject", ""). Reading its "pointer" field
// "newdata" + type code ("SSHQ", "FSHQ", "FBHQ", "RXHQ", "FZXHQ") makes a
// data object of that type; setting its "pointer" field "freedata" to a data
// object frees it. A data object carries "stockcode" (and "datetype", the
// letter name of the period, for "FZXHQ"; "D" is taken for "RXHQ"). Reading
// its "datacount" takes a snapshot of the stored records of that code, type
// and period, which "stockrecord" (232 bytes, type "a") then answers by
// index; "timeinfo" (46 bytes) answers the code's sessions.
//
// HandleDataEx(root, "hq", object, second) with an object of kind:
// - "<type>_TEMP", "operatetype" "Update": stores the record last set in
//   "stockrecord" under "stockcode". "datatype" a single type code stores
//   into that series (records of the same date and time replace each other;
//   for ticks the cumulative volume is part of the key); with "dellocaldata"
//   the series is emptied when element 0 is stored. A "timezones" text
//   ("0930-1200,1300-1600") sets the code's sessions. A "datatype" list
//   ("SSHQ,FSHQ,...") stores the record and "stockname" as the code's quote;
//   a quote with a date and a price is also the code's day bar of that date.
// - "SSHQ_TEMP", "operatetype" "read": writes the code's quote into the
//   object ("stocknamelen", "stockname", "stockrecord" 0); 0 without one.
// - "timeinfo": writes the code's 46-byte session record to "stockrecord".
//   Sessions come from the pushed time zones, else from the code's market
//   (hk: 09:30-12:00 and 13:00-16:00, us: 09:30-16:00, zs/QQ: 09:00-17:00),
//   else the defaults of the record (09:30-11:30, 13:00-15:00).
// - "FSHQ" or "FBHQ" with a data object as second: copies the stored trend
//   or ticks of that object's code into the object.
//
// Threads: every entry may be called from any thread; one lock guards the
// stored series and each object has its own.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "outside/QaOutside.h"
#include "outside/common/FieldObjects.h"
#include "outside/common/MarketRecords.h"

using namespace qa_outside;

namespace {

constexpr const char* kTypeCodes[] = {"", "DMLB", "SSHQ", "FSHQ", "FBHQ", "RXHQ", "FZXHQ"};

int TypeOfCode(std::string_view code) {
  for (int i = 1; i <= 6; ++i)
    if (SameText(code, kTypeCodes[i])) return i;
  return 0;
}

using Key = std::tuple<int32_t, int32_t, double>;  // date, time, volume (ticks only)

struct Quote {
  std::string name;
  StockRecord rec;
};

struct Store {
  std::mutex mu;
  std::map<std::string, std::map<Key, StockRecord>> series;  // "CODE|type|period"
  std::map<std::string, Quote> quotes;                       // upper-case code
  std::map<std::string, SessionRecord> sessions;
};

Store& TheStore() {
  static Store s;
  return s;
}

ObjectTable& Table() {
  static ObjectTable t;
  return t;
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string SeriesKey(std::string_view code, int type, std::string_view period) {
  return Upper(code) + "|" + std::to_string(type) + "|" + Upper(type == 5 ? std::string_view("D") : period);
}

SessionRecord SessionOf(std::string_view code) {
  Store& s = TheStore();
  {
    std::lock_guard lock(s.mu);
    auto it = s.sessions.find(Upper(code));
    if (it != s.sessions.end()) return it->second;
  }
  SessionRecord r;
  ParseTimeZones(MarketTimeZones(MarketOfCode(code)), r);
  return r;
}

std::vector<StockRecord> ReadSeries(std::string_view code, int type, std::string_view period) {
  Store& s = TheStore();
  std::lock_guard lock(s.mu);
  std::vector<StockRecord> out;
  auto it = s.series.find(SeriesKey(code, type, period));
  if (it == s.series.end()) return out;
  out.reserve(it->second.size());
  for (const auto& [k, r] : it->second) out.push_back(r);
  return out;
}

void WriteRecords(Object& obj, const std::vector<StockRecord>& recs) {
  obj.Erase("stockrecord");
  for (size_t i = 0; i < recs.size(); ++i) obj.SetBytes("stockrecord", static_cast<int>(i), &recs[i], sizeof(StockRecord));
  obj.SetInt("datacount", static_cast<int32_t>(recs.size()));
}

struct DataObject : Object {
  DataObject(int t) : Object("data", kTypeCodes[t]), type(t) {}
  int type;
};

bool LastRecord(const Object& obj, StockRecord& rec) {
  const int i = obj.LastIndex("stockrecord");
  std::vector<uint8_t> b;
  if (i < 0 || !obj.Bytes("stockrecord", i, b) || b.size() < sizeof rec) return false;
  std::memcpy(&rec, b.data(), sizeof rec);
  return true;
}

bool Update(Object& obj) {
  const std::string code = obj.Text("stockcode");
  if (code.empty()) return false;
  StockRecord rec;
  if (!LastRecord(obj, rec)) return false;
  const std::string types = obj.Text("datatype");
  Store& s = TheStore();
  if (types.find(',') != std::string::npos || SameText(types, "SSHQ")) {
    std::lock_guard lock(s.mu);
    Quote& q = s.quotes[Upper(code)];
    const std::string name = obj.Text("stockname");
    if (!name.empty()) q.name = name;
    q.rec = rec;
    if (rec.date > 0 && rec.last > 0) {  // the quote is the day bar of its date
      StockRecord day = rec;
      day.time = 0;
      s.series[SeriesKey(code, 5, "D")][Key(rec.date, 0, 0.0)] = day;
    }
    return true;
  }
  const int type = TypeOfCode(types);
  if (type < 3 || type > 6) return false;
  const std::string zones = obj.Text("timezones");
  SessionRecord session;
  const bool has_zones = !zones.empty() && ParseTimeZones(zones, session);
  std::lock_guard lock(s.mu);
  auto& series = s.series[SeriesKey(code, type, obj.Text("datetype"))];
  if (obj.LastIndex("stockrecord") == 0 && obj.Bool("dellocaldata")) series.clear();
  series[Key(rec.date, rec.time, type == 4 ? rec.volume : 0.0)] = rec;
  if (has_zones) s.sessions[Upper(code)] = session;
  return true;
}

bool ReadQuote(Object& obj) {
  Store& s = TheStore();
  Quote q;
  {
    std::lock_guard lock(s.mu);
    auto it = s.quotes.find(Upper(obj.Text("stockcode")));
    if (it == s.quotes.end()) return false;
    q = it->second;
  }
  obj.SetInt("stocknamelen", static_cast<int32_t>(q.name.size()));
  obj.SetText("stockname", q.name);
  obj.SetBytes("stockrecord", 0, &q.rec, sizeof q.rec);
  return true;
}

int32_t Handle(QaObject target, const char* function, QaObject first, QaObject second) {
  auto root = Table().Find(target);
  auto obj = Table().Find(first);
  if (root == nullptr || obj == nullptr || function == nullptr || !SameText(function, "hq") ||
      !SameText(root->Name(), "dataobject"))
    return 0;
  const std::string kind = obj->Kind();
  if (kind.size() > 5 && SameText(std::string_view(kind).substr(kind.size() - 5), "_TEMP")) {
    const std::string op = obj->Text("operatetype");
    if (SameText(op, "Update")) return Update(*obj) ? 1 : 0;
    if (SameText(op, "read") && SameText(kind, "SSHQ_TEMP")) return ReadQuote(*obj) ? 1 : 0;
    return 0;
  }
  if (SameText(kind, "timeinfo")) {
    const std::string code = obj->Text("stockcode");
    if (code.empty()) return 0;
    const SessionRecord r = SessionOf(code);
    obj->SetBytes("stockrecord", 0, &r, sizeof r);
    return 1;
  }
  if (SameText(kind, "FSHQ") || SameText(kind, "FBHQ")) {
    auto data = Table().Find(second);
    if (data == nullptr) return 0;
    WriteRecords(*obj, ReadSeries(data->Text("stockcode"), TypeOfCode(kind), ""));
    return 1;
  }
  return 0;
}

// Reads of a data object that the store answers from its series.
bool GetData(DataObject& obj, const char* field, const char* type, void* buffer, int32_t size, int32_t index) {
  if (SameText(field, "datacount")) {
    const std::string period = obj.type == 6 ? obj.Text("datetype") : std::string();
    WriteRecords(obj, ReadSeries(obj.Text("stockcode"), obj.type, period));
  } else if (SameText(field, "timeinfo")) {
    const SessionRecord r = SessionOf(obj.Text("stockcode"));
    obj.SetBytes("timeinfo", 0, &r, sizeof r);
  }
  return obj.GetEntry(field, type, buffer, size, index);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) QaObject NewDataEx(const char* name, const char* kind, int32_t) {
  try {
    if (name == nullptr) return 0;
    return Table().Add(std::make_shared<Object>(name, kind != nullptr ? kind : ""));
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) void FreeDataEx(QaObject object) {
  try {
    Table().Remove(object);
  } catch (...) {
  }
}

__attribute__((visibility("default"))) int32_t GetDataEx(QaObject object, const char* field, const char* type,
                                                        void* buffer, int32_t size, int32_t index, int32_t) {
  try {
    auto obj = Table().Find(object);
    if (obj == nullptr || field == nullptr) return 0;
    if (SameText(obj->Name(), "dataobject") && Lower(field).rfind("newdata", 0) == 0) {
      const int t = TypeOfCode(std::string_view(field).substr(7));
      if (t < 2 || buffer == nullptr || size < static_cast<int32_t>(sizeof(QaObject))) return 0;
      const QaObject h = Table().Add(std::make_shared<DataObject>(t));
      std::memcpy(buffer, &h, sizeof h);
      return 1;
    }
    if (auto* data = dynamic_cast<DataObject*>(obj.get())) return GetData(*data, field, type, buffer, size, index) ? 1 : 0;
    return obj->GetEntry(field, type, buffer, size, index) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t SetDataEx(QaObject object, const char* field, const char* type,
                                                        void* buffer, int32_t size, int32_t index, int32_t) {
  try {
    auto obj = Table().Find(object);
    if (obj == nullptr || field == nullptr) return 0;
    if (SameText(obj->Name(), "dataobject") && SameText(field, "freedata")) {
      auto freed = Table().Find(reinterpret_cast<QaObject>(buffer));
      if (dynamic_cast<DataObject*>(freed.get()) == nullptr) return 0;
      Table().Remove(reinterpret_cast<QaObject>(buffer));
      return 1;
    }
    return obj->SetEntry(field, type, buffer, size, index) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t HandleDataEx(QaObject target, const char* function, QaObject first,
                                                           QaObject second, int32_t) {
  try {
    return Handle(target, function, first, second);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
