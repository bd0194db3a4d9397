/*
 * Answers the HTTP requests of one loopback server from an in-memory fixture. Start ties a handler
 * to a path; a request then goes through Answer, which counts it and picks up a scripted fault
 * under the lock, and on to Normal, which filters the fixture by the query, unless the fault
 * replaces the reply. The fault and hit maps are shared between the server's thread and the test,
 * so both are touched only under mu_; the fixture needs no lock because nothing here changes it
 * after construction.
 */
#include "tests/support/WebApiTestPeer.h"

#include <nettle/des.h>
#include <nlohmann/json.hpp>

#include <cstdio>

#include "platform/Http.h"
#include "platform/Text.h"

namespace qa::test {
namespace {

using json = nlohmann::json;

// Splits a yyyymmdd number by division: 20240603 gives 2024, then 202406 % 100 = 6, then 3, so
// "2024-06-03 09:35:00". The parts are not checked to form a real date.
std::string DateText(int32_t ymd, const char* time = "09:35:00") {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %s", ymd / 10000, ymd / 100 % 100, ymd % 100, time);
  return buf;
}

// Reads the part after '?' into decoded name and value pairs. A name without '=' is kept with an
// empty value, a pair with an empty name is dropped, and the last of several equal names wins.
std::map<std::string, std::string> QueryOf(const std::string& target) {
  std::map<std::string, std::string> q;
  const size_t qm = target.find('?');
  if (qm == std::string::npos) return q;
  const std::string rest = target.substr(qm + 1);
  size_t start = 0;
  while (start <= rest.size()) {
    // The last pair has no '&' after it, so end becomes the length and start then passes it, which
    // ends the loop.
    size_t end = rest.find('&', start);
    if (end == std::string::npos) end = rest.size();
    const std::string pair = rest.substr(start, end - start);
    const size_t eq = pair.find('=');
    std::string name, value;
    (void)UrlDecode(pair.substr(0, eq), name);
    if (eq != std::string::npos) (void)UrlDecode(pair.substr(eq + 1), value);
    if (!name.empty()) q[name] = value;
    start = end + 1;
  }
  return q;
}

// A missing or non-numeric value gives 0, so callers cannot tell it from a real 0.
int32_t IntOf(const std::map<std::string, std::string>& q, const char* key) {
  auto it = q.find(key);
  return it == q.end() ? 0 : std::atoi(it->second.c_str());
}

// The document is dumped as UTF-8 and converted as a whole, so fixture texts must stay UTF-8 until
// here; converting them earlier would make dump() throw on invalid UTF-8.
HttpTestResponse JsonReply(const json& doc) {
  HttpTestResponse r;
  r.body = Utf8ToGbk(doc.dump());
  r.headers.emplace_back("Content-Type", "application/json; charset=gbk");
  return r;
}

json Refusal(const std::string& message) {
  json doc = {{"Result", false}};
  // An empty message leaves the field out altogether instead of sending "", which is what the
  // refusal without a message relies on.
  if (!message.empty()) doc["Message"] = message;
  return doc;
}

json Plate() { return {{"KindCode", "880301"}, {"KindName", "银行"}, {"RealPrice", 1234.5}, {"RealProfit", 0.0123}}; }

}  // namespace

WebFixture WebFixture::Standard() {
  WebFixture f;
  // The NOSUCHCODE row passes whatever Signal is asked for (see Normal), so a client also meets a
  // code it did not request. The second row has no plate, so its reply lacks BaseKind.
  f.signals = {
      {"600000", 20240603, "QAAI", "突破平台。", 3, "D", true},
      {"600004", 20240604, "QAAI", "放量上攻.", 2, "C30", false},
      {"000001", 20240605, "NOSUCHCODE", "回踩确认。.", 1, "X", true},
      {"600007", 20240611, "QAAI", "趋势延续", 5, "W", true},
  };
  // The two trailing prices are left at their defaults, so the reply derives the latest price:
  // 10.52 x 1.05 = 11.046 for the first row. The row without max20 goes out with no MaxProfit20
  // field.
  f.regions = {
      {1, "600000", 20240603, 10.52, 4, 2, true},
      {1, "600004", 20240606, 8.15, 3, 1, false},
      {2, "000001", 20240604, 12.3, 5, 3, true},
      {2, "600007", 20240612, 20.01, 2, 1, true},
  };
  // The open trade is consistent in itself: 1000 shares x 10.6 = 10600 of security asset, with
  // nothing sold. The closed one has a sell amount of 8400 and no shares left.
  f.trades = {
      {"600000", 20240603, false, 10000, 5, 5, 0, 0, 10600, 1000, 10.6},
      {"600004", 20240605, true, 8000, 4, 4, 8400, 0, 0, 0, 8.4},
  };
  // 0610 is listed twice with different flags on purpose of order: both entries are sent, the flag
  // 1 first and the flag 0 last.
  f.holidays = {{"2024", "0610", 1}, {"2024", "0617", 0}, {"2024", "0618", 2}, {"2024", "0610", 0}};
  return f;
}

WebApiTestPeer::WebApiTestPeer(WebFixture fixture) : fixture_(std::move(fixture)) {}

bool WebApiTestPeer::Start() {
  for (const char* path : {"/Token", "/DYWQ", "/DYWQ/Profit", "/RegionStock/Base", "/RegionStock/Plus",
                           "/RegionStock/Base/Profit", "/RegionStock/Plus/Profit", "/UserStockPool",
                           "/data/holiday.json"}) {
    // The handler outlives this loop, so it holds its own copy of the path; it also holds this, so
    // the peer must stay in place while the server runs.
    const std::string p = path;
    server_.SetPage(p, [this, p](const HttpTestRequest& req) { return Answer(p, req); });
  }
  return server_.Start();
}

// Replaces the path's earlier fault together with its remaining count. It applies from the next
// request on; one already past the lookup in Answer keeps its own copy.
void WebApiTestPeer::SetFault(const std::string& path, WebFaultSpec spec) {
  std::lock_guard<std::mutex> hold(mu_);
  faults_[path] = std::move(spec);
}

int WebApiTestPeer::Hits(const std::string& path) const {
  std::lock_guard<std::mutex> hold(mu_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

// Works on the GBK bytes of the password, not the UTF-8 ones. Only the first 8 key bytes count,
// and a shorter key is filled with zeros. A password of 4 bytes makes one block and 16 hex digits;
// one of exactly 8 bytes gets no extra padding block. An empty password gives an empty string.
std::string WebApiTestPeer::ExpectedPassword(const std::string& key, const std::string& password_utf8) {
  const std::string data = Utf8ToGbk(password_utf8);
  if (data.empty()) return {};
  uint8_t k[8] = {0};
  for (size_t i = 0; i < 8 && i < key.size(); ++i) k[i] = static_cast<uint8_t>(key[i]);
  des_ctx ctx;
  (void)des_set_key(&ctx, k);
  std::string out;
  char hex[3];
  for (size_t off = 0; off < data.size(); off += 8) {
    // The block is zeroed anew in each round, so a short last block is padded with zeros and not
    // with bytes of the block before.
    uint8_t block[8] = {0}, enc[8];
    for (size_t i = 0; i < 8 && off + i < data.size(); ++i) block[i] = static_cast<uint8_t>(data[off + i]);
    des_encrypt(&ctx, 8, enc, block);
    for (uint8_t b : enc) {
      std::snprintf(hex, sizeof hex, "%02x", b);
      out += hex;
    }
  }
  return out;
}

HttpTestResponse WebApiTestPeer::Answer(const std::string& path, const HttpTestRequest& req) {
  WebFaultSpec spec;
  {
    // The lock covers only the count and the copy of the fault; the reply is built after it is
    // released, so a large or slow one does not hold up SetFault or Hits.
    std::lock_guard<std::mutex> hold(mu_);
    ++hits_[path];
    auto it = faults_.find(path);
    if (it != faults_.end()) {
      spec = it->second;
      // The count is lowered in the stored fault, not in the copy, so it lasts across requests.
      // With count 2 the first two requests see 2 and 1 and get a 500; the third sees 0 and is
      // served normally, as are those after it.
      if (spec.fault == WebFault::kFailThenServe && it->second.count-- <= 0) spec.fault = WebFault::kNone;
    }
  }
  HttpTestResponse r;
  switch (spec.fault) {
    case WebFault::kNone: break;
    case WebFault::kDelay: {
      r = Normal(path, QueryOf(req.target));
      r.delay_ms = spec.delay_ms;
      return r;
    }
    // Here delay_ms is the gap between single bytes, not a wait before the answer.
    case WebFault::kTrickle: {
      r = Normal(path, QueryOf(req.target));
      r.chunk_bytes = 1;
      r.chunk_gap_ms = spec.delay_ms;
      return r;
    }
    case WebFault::kSilence: r.silent = true; return r;
    case WebFault::kClose: r.close_only = true; return r;
    case WebFault::kStatus500:
    case WebFault::kFailThenServe: r.status = 500; r.body = "error"; return r;
    case WebFault::kNotJson: r.body = "<html>维护中</html>"; return r;
    case WebFault::kRefusedWithMessage: return JsonReply(Refusal("用户名或密码错误"));
    case WebFault::kRefusedWithoutMessage: return JsonReply(Refusal(""));
    case WebFault::kNoToken: return JsonReply({{"Result", true}});
    case WebFault::kBadDate:
      return JsonReply({{"Result", true},
                        {"DataValue", json::array({{{"StockCode", "600000"}, {"BuyDate", "2024-13-45 99:00:00"}}})}});
    // 70 << 20 is 73,400,320 bytes of blanks.
    case WebFault::kHugeBody: r.body = std::string(70u << 20, ' '); return r;
    case WebFault::kRedirect:
      r.status = 302;
      r.headers.emplace_back("Location", spec.location);
      return r;
  }
  return Normal(path, QueryOf(req.target));
}

// The order of the branches matters: the holiday file, the login and the user pool are answered
// before the token check, and the paths below it need the token. A path that matches no branch is
// treated as a region list.
HttpTestResponse WebApiTestPeer::Normal(const std::string& path, const std::map<std::string, std::string>& q) {
  const WebFixture& f = fixture_;
  // An absent parameter and an empty one look the same to the checks below.
  auto get = [&q](const char* key) {
    auto it = q.find(key);
    return it == q.end() ? std::string() : it->second;
  };
  if (path == "/data/holiday.json") {
    json years = json::array();
    std::map<std::string, json> by_year;
    for (const WebFixtureHoliday& h : f.holidays) {
      // A new year starts as a null value, which push_back turns into an array. Years come out
      // sorted by the map, while dates keep the fixture's order, duplicates included.
      by_year[h.year].push_back({{"Date", h.mmdd}, {"Flag", h.flag}});
    }
    for (auto& [year, dates] : by_year) years.push_back({{"Year", year}, {"Date", dates}});
    HttpTestResponse r;
    r.body = json{{"Data", years}}.dump();  // UTF-8, as the file server sends it
    return r;
  }
  if (path == "/Token") {
    if (get("UserID") != f.user_id || get("Password") != ExpectedPassword(f.key, f.password)) {
      return JsonReply(Refusal("用户名或密码错误"));
    }
    return JsonReply({{"Result", true}, {"DataValue", {{"Token", f.token}, {"UserID", f.user_id}}}});
  }
  const int32_t from = IntOf(q, "FromDate"), to = IntOf(q, "ToDate");
  // Both ends are included. A missing ToDate reads as 0 and so lets no fixture date through, while
  // a missing FromDate leaves the lower end open.
  auto in_range = [&](int32_t ymd) { return ymd >= from && ymd <= to; };
  json data = json::array();
  if (path == "/UserStockPool") {
    // The user travels as Base64; the peer knows the fixture account's form.
    static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    const std::string& id = f.user_id;
    // Takes three bytes at a time as four 6-bit digits, with '=' for digits that have no byte
    // behind them. "demo" gives "ZGVt" for "dem" and "bw==" for the lone "o".
    for (size_t i = 0; i < id.size(); i += 3) {
      uint32_t v = static_cast<uint8_t>(id[i]) << 16;
      if (i + 1 < id.size()) v |= static_cast<uint8_t>(id[i + 1]) << 8;
      if (i + 2 < id.size()) v |= static_cast<uint8_t>(id[i + 2]);
      b64 += kB64[(v >> 18) & 63];
      b64 += kB64[(v >> 12) & 63];
      b64 += i + 1 < id.size() ? kB64[(v >> 6) & 63] : '=';
      b64 += i + 2 < id.size() ? kB64[v & 63] : '=';
    }
    if (get("UserID") != b64) return JsonReply(Refusal("用户不存在"));
    for (const WebFixtureTrade& t : f.trades) {
      if (!in_range(t.buy_ymd) || (!get("StockCode").empty() && get("StockCode") != t.code)) continue;
      // An unsold trade still carries a SellDate, 1899-12-30, which is day zero of OLE dates; a
      // sold one is closed on its buy day at 14:55.
      data.push_back({{"IsHistory", t.sold},
                      {"PackageID", 7},
                      {"StrategyID", 3},
                      {"DateType", "D"},
                      {"SignalInfo", "顾问建仓"},
                      {"StockCode", t.code},
                      {"BuyDate", DateText(t.buy_ymd)},
                      {"BuyPrice", t.real_price},
                      {"BuyFree", t.buy_fee},
                      {"BuyAmount", t.buy_amount},
                      {"SellDate", t.sold ? DateText(t.buy_ymd, "14:55:00") : "1899-12-30 00:00:00"},
                      {"SellFree", t.sell_fee},
                      {"SellAmount", t.sell_amount},
                      {"ShareAmount", t.share_amount},
                      {"TotalQty", t.qty},
                      {"RealPrice", t.real_price},
                      {"RealProfit", 0.01},
                      {"SecurityAsset", t.security_asset},
                      {"BaseKind", Plate()},
                      {"StockProfit", json::array({{{"Profit", 0.02}, {"IsHistory", 1}},
                                                   {{"Profit", 0.059}, {"IsHistory", t.sold ? 1 : 0}}})},
                      {"StockComment", json::array({{{"CreateTime", DateText(t.buy_ymd, "10:00:00")},
                                                     {"Comment", "持有观察"},
                                                     {"UserID", "adv1"},
                                                     {"RealName", "王顾问"}}})},
                      {"StockAdvisor", json::array({{{"UserID", "adv1"}, {"RealName", "王顾问"}}})}});
    }
    return JsonReply({{"Result", true}, {"DataValue", data}});
  }
  if (get("Token") != f.token) return JsonReply(Refusal("认证信息无效"));
  if (path == "/DYWQ" || path == "/DYWQ/Profit") {
    const bool profit = path == "/DYWQ/Profit";
    for (const WebFixtureSignal& s : f.signals) {
      if (!in_range(s.buy_ymd)) continue;
      // With Signal=QAAI and a range over June 2024 the standard fixture gives four rows, the
      // NOSUCHCODE one among them; with an unknown signal only that row is left.
      if (s.signal != get("Signal") && s.signal != "NOSUCHCODE") continue;
      json e = {{"StockCode", s.code},   {"RealPrice", 10.5},     {"RealProfit", 0.021},
                {"DateType", s.date_type}, {"BuyDate", DateText(s.buy_ymd)}, {"SignalInfo", s.info},
                {"SignalType", s.signal}, {"SignalValue", s.value}, {"MainBusiness", "银行业务"}};
      if (s.with_plate) e["BaseKind"] = Plate();
      if (profit) {
        e["BuyPrice"] = 10.0;
        e["MaxProfit3"] = 0.03;
        e["MaxProfit30"] = 0.3;
      }
      data.push_back(e);
    }
    return JsonReply({{"Result", true}, {"DataValue", data}});
  }
  const bool plus = path.rfind("/RegionStock/Plus", 0) == 0;
  // The length test comes first because size() - 7 would wrap round on a shorter path.
  const bool history = path.size() > 7 && path.compare(path.size() - 7, 7, "/Profit") == 0;
  const int32_t pool = IntOf(q, "StockPool");
  for (const WebFixtureRegion& r : f.regions) {
    // The row's pool must agree with both the path and the StockPool parameter, so asking the Plus
    // path for pool 1, or leaving StockPool out, gives an empty list and not a refusal.
    if (r.pool != (plus ? 2 : 1) || r.pool != pool || !in_range(r.buy_ymd)) continue;
    if (!get("StockCode").empty() && get("StockCode") != r.code) continue;
    json e = {{"StockCode", r.code},       {"RealPrice", r.real_price > 0 ? r.real_price : r.buy_price * 1.05}, {"RealProfit", r.real_profit},
              {"BuyDate", DateText(r.buy_ymd)}, {"BuyPrice", r.buy_price},  {"DateType", "D"},
              {"StarValue", r.star},       {"LevelValue", 2},               {"RegionValue", 3},
              {"SignalName", "域加突破"},  {"SignalValue", r.signal_value}, {"MainBusiness", "制造"},
              {"BaseKind", Plate()}};
    // History rows carry the profit fields, and current rows carry the advisor and comment lists
    // instead; no row has both.
    if (history) {
      e["MaxDays"] = 12;
      e["MaxProfit"] = 0.25;
      e["MaxProfit3"] = 0.03;
      e["MaxProfit5"] = 0.05;
      e["MaxProfit10"] = 0.1;
      if (r.with_max20) e["MaxProfit20"] = 0.2;
      e["MaxProfit30"] = 0.25;
    } else {
      e["StockAdvisor"] = json::array({{{"Advisor", "adv1"}, {"RealName", "王顾问"}, {"NikeName", "老王"}}});
      e["StockComment"] = json::array({{{"CreateTime", DateText(r.buy_ymd, "10:00:00")}, {"Comment", "稳健持有"}}});
    }
    data.push_back(e);
  }
  return JsonReply({{"Result", true}, {"DataValue", data}});
}

}  // namespace qa::test
