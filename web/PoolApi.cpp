/*
 * Talks to the stock-pool web API: gets the access token, sends the list requests and turns GBK
 * JSON replies into typed pool objects. A list request copies the stored token into its query,
 * borrows a pooled connection for the GET and passes the body to one parser that picks the record
 * type by reply kind. Getting a token does not store it, so the caller must hand it to SetWebToken
 * before list requests can go out. Records reach the caller's list only when the whole reply was
 * good; a refused reply leaves the list unchanged.
 */
#include "web/PoolApi.h"

#include <nlohmann/json.hpp>

#include <mutex>

#include "core/Log.h"
#include "core/Period.h"
#include "core/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Http.h"
#include "platform/Text.h"
#include "web/HttpPool.h"
#include "web/ReplyJson.h"
#include "web/WebConfig.h"
#include "web/WebCrypto.h"

namespace qa::web {
namespace {

// Guards g_token, which a login may replace while requests on other threads read it.
std::mutex g_token_mu;
std::string g_token;

using Query = std::vector<std::pair<std::string, std::string>>;

void ParsePlate(const nlohmann::json& entry, TQaStockPlate& plate) {
  const nlohmann::json* kind = JsonMember(entry, "BaseKind");
  // An entry without a "BaseKind" object leaves the plate as it was constructed.
  if (kind == nullptr || !kind->is_object()) return;
  plate.KindCode = JsonText(*kind, "KindCode");
  plate.KindName = JsonText(*kind, "KindName");
  plate.RealPrice = JsonNumber(*kind, "RealPrice");
  plate.RealProfit = JsonNumber(*kind, "RealProfit");
}

void CleanSignalInfo(std::string& info) {
  // At most one ASCII dot is removed, then at most one Chinese full stop. "abc。." loses both and
  // becomes "abc", while "abc.。" loses only the full stop and keeps its dot.
  if (!info.empty() && info.back() == '.') info.pop_back();
  static constexpr std::string_view kFullStop = "\xE3\x80\x82";  // "。"
  // The full stop takes three bytes in UTF-8, so the last three bytes are compared and cut
  // together; removing fewer would leave a broken character.
  if (info.size() >= kFullStop.size() && info.compare(info.size() - kFullStop.size(), kFullStop.size(), kFullStop) == 0) {
    info.resize(info.size() - kFullStop.size());
  }
}

void ParseSignalEntry(const nlohmann::json& e, TQaDYWQData& r, TJsonDates& dates) {
  uint8_t code = 0;
  int32_t days = 0;
  if (!ParsePeriodCode(JsonText(e, "DateType"), code, days)) {
    // An unknown period text does not fail the entry. Both values go back to 0, whatever the
    // failed call may have written into them.
    code = 0;
    days = 0;
  }
  r.Period = code;
  r.DayCount = days;
  // A date that cannot be read is not reported here: it shows up in dates.bad_text, which the
  // reply parser checks at the end and which fails the whole reply.
  dates.Read(e, "BuyDate", r.BuyDate);
  r.StockCode = JsonText(e, "StockCode");
  r.RealPrice = JsonNumber(e, "RealPrice");
  r.RealProfit = JsonNumber(e, "RealProfit");
  r.SignalInfo = JsonText(e, "SignalInfo");
  CleanSignalInfo(r.SignalInfo);
  // An unknown signal type becomes index 1, the fallback of SignalIndexOf, and the entry is kept.
  r.SignalIndex = SignalIndexOf(JsonText(e, "SignalType"));
  r.SignalValue = JsonInt(e, "SignalValue");
  r.MainBusiness = JsonText(e, "MainBusiness");
  ParsePlate(e, r.Plate);
}

// Reads the fields that plain region entries and profit entries have in common. DateType stays
// text here, whereas signal entries turn it into a period code and a day count.
void ParseRegionFields(const nlohmann::json& e, TQaRegionBase& r, TJsonDates& dates) {
  r.StockCode = JsonText(e, "StockCode");
  r.RealPrice = JsonNumber(e, "RealPrice");
  r.RealProfit = JsonNumber(e, "RealProfit");
  dates.Read(e, "BuyDate", r.BuyDate);
  r.BuyPrice = JsonNumber(e, "BuyPrice");
  r.DateType = JsonText(e, "DateType");
  r.StarValue = JsonInt(e, "StarValue");
  r.LevelValue = JsonInt(e, "LevelValue");
  r.RegionValue = JsonInt(e, "RegionValue");
  r.SignalName = JsonText(e, "SignalName");
  r.SignalValue = JsonInt(e, "SignalValue");
  r.MainBusiness = JsonText(e, "MainBusiness");
}

void ParseRegionEntry(const nlohmann::json& e, TQaRegionBase& r, TJsonDates& dates) {
  ParseRegionFields(e, r, dates);
  for (const nlohmann::json& a : JsonArray(e, "StockAdvisor")) {
    // The record is added first and filled in place. The reference is good only until the next
    // emplace_back, which may move the vector's elements.
    TQaRegionAdvisor& adv = r.Advisors.emplace_back();
    adv.Advisor = JsonText(a, "Advisor");
    adv.NikeName = JsonText(a, "NikeName");
    adv.RealName = JsonText(a, "RealName");
    adv.Certificate = JsonText(a, "Certificate");
  }
  for (const nlohmann::json& c : JsonArray(e, "StockComment")) {
    TQaRegionComment& com = r.Comments.emplace_back();
    // Set before the read, so a comment whose time the read leaves alone carries the current time.
    com.CreateTime = Now();
    dates.Read(c, "CreateTime", com.CreateTime);
    com.Comment = JsonText(c, "Comment");
    com.Advisor = JsonText(c, "Advisor");
    com.NikeName = JsonText(c, "NikeName");
    com.RealName = JsonText(c, "RealName");
    com.Certificate = JsonText(c, "Certificate");
  }
  ParsePlate(e, r.Plate);
}

void ParseRegionProfitEntry(const nlohmann::json& e, TQaRegionBaseProfit& r, TJsonDates& dates) {
  // Profit entries take the common fields, the profit figures and the plate; their advisor and
  // comment lists stay empty because nothing here reads them.
  ParseRegionFields(e, r, dates);
  r.MaxDays = JsonInt(e, "MaxDays");
  JsonReadNumber(e, "MaxProfit", r.MaxProfit);
  JsonReadNumber(e, "MaxProfit3", r.MaxProfit3);
  JsonReadNumber(e, "MaxProfit5", r.MaxProfit5);
  JsonReadNumber(e, "MaxProfit10", r.MaxProfit10);
  JsonReadNumber(e, "MaxProfit20", r.MaxProfit20);
  JsonReadNumber(e, "MaxProfit30", r.MaxProfit30);
  ParsePlate(e, r.Plate);
}

void ParseUserStockPoolEntry(const nlohmann::json& e, TQaACPStockPool& r, TJsonDates& dates) {
  r.IsHistory = JsonBool(e, "IsHistory");
  r.PackageID = JsonInt(e, "PackageID");
  r.StrategyID = JsonInt(e, "StrategyID");
  r.DateType = JsonText(e, "DateType");
  r.SignalInfo = JsonText(e, "SignalInfo");
  r.MaxProfit = JsonNumber(e, "MaxProfit");
  r.MaxPosition = JsonNumber(e, "MaxPosition");
  r.StockCode = JsonText(e, "StockCode");
  dates.Read(e, "BuyDate", r.BuyDate);
  r.BuyPrice = JsonNumber(e, "BuyPrice");
  r.BuyFree = JsonNumber(e, "BuyFree");
  r.BuyAmount = JsonNumber(e, "BuyAmount");
  dates.Read(e, "SellDate", r.SellDate);
  r.SellPrice = JsonNumber(e, "SellPrice");
  r.SellFree = JsonNumber(e, "SellFree");
  r.SellAmount = JsonNumber(e, "SellAmount");
  r.ShareAmount = JsonNumber(e, "ShareAmount");
  r.TotalQty = JsonInt(e, "TotalQty");
  r.AvgPrice = JsonNumber(e, "AvgPrice");
  r.SetRealPrice(JsonNumber(e, "RealPrice"));
  // Assigned after SetRealPrice, so the profit the server reports is the one that stands, whatever
  // the setter does to the record.
  r.RealProfit = JsonNumber(e, "RealProfit");
  r.SecurityAsset = JsonNumber(e, "SecurityAsset");
  ParsePlate(e, r.Plate);
  for (const nlohmann::json& p : JsonArray(e, "StockProfit")) {
    r.Profits.push_back({JsonNumber(p, "Profit"), JsonInt(p, "IsHistory")});
  }
  for (const nlohmann::json& c : JsonArray(e, "StockComment")) {
    TQaACPComment& com = r.Comments.emplace_back();
    // Unlike the region comments, no current time is put in first: CreateTime keeps its
    // constructed value when the read leaves it alone.
    dates.Read(c, "CreateTime", com.CreateTime);
    com.Comment = JsonText(c, "Comment");
    com.UserID = JsonText(c, "UserID");
    com.NikeName = JsonText(c, "NikeName");
    com.RealName = JsonText(c, "RealName");
    com.UserTitle = JsonText(c, "UserTitle");
    com.Certificate = JsonText(c, "Certificate");
  }
  for (const nlohmann::json& a : JsonArray(e, "StockAdvisor")) {
    TQaACPAdvisor& adv = r.Advisors.emplace_back();
    adv.UserID = JsonText(a, "UserID");
    adv.NikeName = JsonText(a, "NikeName");
    adv.RealName = JsonText(a, "RealName");
    adv.UserTitle = JsonText(a, "UserTitle");
    adv.Certificate = JsonText(a, "Certificate");
  }
}

// Picks the record type by reply kind and returns it through the common base pointer. Each listed
// kind returns from its own case; null is left for a value outside the enumeration. A caller that
// knows the kind it asked for also knows which derived type the list holds.
std::unique_ptr<TQaPoolObject> ParseEntry(const nlohmann::json& e, TPoolReplyKind kind, TJsonDates& dates) {
  switch (kind) {
    case TPoolReplyKind::kSignalPool: {
      auto r = std::make_unique<TQaDYWQData>();
      ParseSignalEntry(e, *r, dates);
      return r;
    }
    case TPoolReplyKind::kSignalPoolProfit: {
      auto r = std::make_unique<TQaDYWQProfit>();
      // The profit record is filled by the same routine as the plain signal record, then gets its
      // price and profit figures.
      ParseSignalEntry(e, *r, dates);
      r->BuyPrice = JsonNumber(e, "BuyPrice");
      r->MaxProfit3 = JsonNumber(e, "MaxProfit3");
      r->MaxProfit5 = JsonNumber(e, "MaxProfit5");
      r->MaxProfit7 = JsonNumber(e, "MaxProfit7");
      r->MaxProfit10 = JsonNumber(e, "MaxProfit10");
      r->MaxProfit20 = JsonNumber(e, "MaxProfit20");
      r->MaxProfit30 = JsonNumber(e, "MaxProfit30");
      return r;
    }
    case TPoolReplyKind::kRegionPool: {
      auto r = std::make_unique<TQaRegionBase>();
      ParseRegionEntry(e, *r, dates);
      return r;
    }
    case TPoolReplyKind::kRegionProfit: {
      auto r = std::make_unique<TQaRegionBaseProfit>();
      ParseRegionProfitEntry(e, *r, dates);
      return r;
    }
    case TPoolReplyKind::kUserStockPool: {
      auto r = std::make_unique<TQaACPStockPool>();
      ParseUserStockPoolEntry(e, *r, dates);
      return r;
    }
  }
  return nullptr;
}

// A list request of the stock-pool web API: the token goes first in the
// query. Without a token nothing is sent: the server could only refuse.
bool RequestList(std::string_view path, Query rest, TPoolReplyKind kind, TQaPoolObjects& list, std::string& error) {
  error.clear();
  // The host is checked before the token, so with both missing the user sees the general failure
  // text and the log names the host.
  const std::string base = GetPoolServerUrl();
  if (base.empty()) {
    error = kTextRequestFailed;
    WriteLog(std::string(path) + ": the web service has no host ([Web] settings)");
    return false;
  }
  std::string token = GetWebToken();
  if (token.empty()) {
    error = kTextNoToken;
    WriteLog(std::string(path) + ": no access token (the login has not given one), nothing sent");
    return false;
  }
  // rest was taken by value, so the token can be put in front without touching the caller's query.
  rest.insert(rest.begin(), {"Token", std::move(token)});
  std::string body;
  if (!RunPooledGet(BuildQueryUrl(base, path, rest), body, error)) {
    WriteLog(std::string(path) + ": " + error);
    return false;
  }
  // The parser logs the technical reason of an unreadable reply itself; this line adds the request
  // path, so such a failure leaves two log lines.
  if (!ParsePoolReply(body, kind, list, error)) {
    WriteLog(std::string(path) + ": " + error);
    return false;
  }
  return true;
}

std::string Num(int64_t v) { return std::to_string(v); }

// Takes error before list, as the public signal requests do; RequestList and the region helpers
// take them the other way round.
bool SignalList(std::string_view path, TPoolReplyKind kind, uint8_t signal, int32_t from, int32_t to,
                std::string& error, TQaPoolObjects& list) {
  return RequestList(path,
                     {{"Signal", std::string(SignalTypeCode(signal))}, {"FromDate", Num(from)}, {"ToDate", Num(to)}},
                     kind, list, error);
}

bool RegionList(std::string_view path, int32_t pool, int32_t from, int32_t to, const std::string* code,
                TQaPoolObjects& list, std::string& error) {
  Query q = {{"StockPool", Num(pool)}, {"FromDate", Num(from)}, {"ToDate", Num(to)}};
  // A null code asks for the whole pool; otherwise the query names one stock. Base and Plus
  // requests share this helper and the same record type, only the path differs.
  if (code != nullptr) q.emplace_back("StockCode", *code);
  return RequestList(path, std::move(q), TPoolReplyKind::kRegionPool, list, error);
}

bool RegionProfit(std::string_view path, int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list,
                  std::string& error, int32_t page_size, int32_t page_index, int32_t sort_index, bool ascending) {
  // These are the region requests with paging and sorting. The four values go to the server as
  // given: no range check is made here, and the reply is not sorted or cut afterwards.
  return RequestList(path,
                     {{"StockPool", Num(pool)},
                      {"FromDate", Num(from)},
                      {"ToDate", Num(to)},
                      {"PageSize", Num(page_size)},
                      {"PageIndex", Num(page_index)},
                      {"SortIndex", Num(sort_index)},
                      {"Ascending", ascending ? "1" : "0"}},
                     TPoolReplyKind::kRegionProfit, list, error);
}

}  // namespace

// A new record starts with the current time as its buy date, which stays unless the reply's date
// is read over it.
TQaDYWQData::TQaDYWQData() : BuyDate(Now()) {}

void SetWebToken(std::string token) {
  std::lock_guard<std::mutex> hold(g_token_mu);
  g_token = std::move(token);
}

std::string GetWebToken() {
  std::lock_guard<std::mutex> hold(g_token_mu);
  // Returns a copy made under the lock, so a request keeps the token it started with even if a new
  // login replaces it meanwhile.
  return g_token;
}

uint8_t SignalIndexOf(std::string_view code) {
  for (int i = 0; i < kSignalTypeCount; ++i) {
    if (SignalTypeCode(i) == code) return static_cast<uint8_t>(i);
  }
  // There is no failure result: a caller cannot tell an unknown code from the real code of index
  // 1.
  return 1;
}

bool ParseReplyDateTime(std::string_view text, TDateTime& out) { return ParseJsonDateTime(text, out); }

// Only values are encoded; keys, path and base go in as they are, so keys must already be fit for
// a URL. FromDate 20240101 and ToDate 20240131 on "/DYWQ" give the base followed by
// "/DYWQ?FromDate=20240101&ToDate=20240131". An empty query adds no question mark.
std::string BuildQueryUrl(const std::string& base, std::string_view path, const Query& query) {
  std::string url = base;
  url += path;
  char sep = '?';
  for (const auto& [key, value] : query) {
    url += sep;
    url += key;
    url += '=';
    url += UrlEncode(value);
    sep = '&';
  }
  return url;
}

bool RunPooledGet(const std::string& url, std::string& body, std::string& error, const std::atomic<bool>* cancel,
                  size_t max_body_bytes) {
  TQaHttpConnPool& pool = HttpPool();
  TQaHttpConn* conn = pool.Acquire();
  // A full pool fails the request at once; there is no queue and no second attempt.
  if (conn == nullptr) {
    error = kTextRequestFailed;
    WriteLog("web request: every pooled connection is busy");
    return false;
  }
  bool ok = false;
  // The record must go back on every way out, also when the GET throws: one that stayed busy would
  // take up a place in the pool until a clean pass dropped it.
  try {
    ok = HttpGetText(*conn, url, body, error, cancel, max_body_bytes);
  } catch (...) {
    (void)pool.Release(conn);
    throw;
  }
  (void)pool.Release(conn);
  // Callers show or log error after a false result, so it is never left empty here.
  if (!ok && error.empty()) error = kTextRequestFailed;
  return ok;
}

bool ParsePoolReply(std::string_view gbk_body, TPoolReplyKind kind, TQaPoolObjects& list, std::string& error) {
  error.clear();
  std::string why;
  // The dates collector and the parsed list serve the whole reply: a single bad date spoils
  // everything, so nothing goes straight into the caller's list.
  TJsonDates dates;
  TQaPoolObjects parsed;
  nlohmann::json doc;
  // The size is checked on the raw GBK bytes, before the conversion makes a second, possibly
  // longer copy.
  if (gbk_body.size() > kMaxWebReplyBytes) {
    why = "the reply is too large (" + std::to_string(gbk_body.size()) + " bytes)";
  } else {
    const std::string utf8 = GbkToUtf8(gbk_body);
    // The caps are checked over the text before the real parse; when that fails, why is set, no
    // tree is built and doc stays null.
    if (CheckReplyJson(utf8, kListReplyCaps, why)) {
      // The entries of "DataValue" are read one at a time as the parser
      // closes each, and the tree drops them: it never holds the list.
      using Event = nlohmann::json::parse_event_t;
      bool data_key = false;  // the value being parsed at the top is "DataValue"'s
      bool in_list = false;   // inside "DataValue"'s array
      bool too_many = false;
      const nlohmann::json::parser_callback_t entries = [&](int depth, Event event, nlohmann::json& value) {
        // Depth 1 covers the members of the top object, both their keys and the start or value
        // that follows. The elements of a member's array come at depth 2.
        if (depth == 1) {
          if (event == Event::key) {
            data_key = value.is_string() && value.get_ref<const std::string&>() == "DataValue";
          } else if (data_key && (event == Event::array_start || event == Event::object_start ||
                                  event == Event::value)) {
            // A repeated key: the last list counts, as the tree keeps it.
            in_list = event == Event::array_start;
            parsed.clear();
            dates = {};
          }
          return true;
        }
        if (depth != 2 || !in_list) return true;
        if (event == Event::object_end) {
          // Exactly kMaxPoolEntries entries pass. One more sets the flag, and the reply is then
          // refused as a whole rather than cut short.
          if (parsed.size() >= kMaxPoolEntries) {
            // After the first bad date no more records are built, since the reply will fail
            // anyway; the parser still runs on to the end so that the other checks can be made.
            too_many = true;
          } else if (dates.bad_text.empty()) {
            parsed.push_back(ParseEntry(value, kind, dates));
          }
          // False makes the parser throw the finished object away. It has to wait for the object's
          // end: refusing the start would lose the fields before ParseEntry could read them.
          return false;
        }
        // Entries that are no objects are skipped.
        return event != Event::value && event != Event::array_end;
      };
      // With exceptions off, malformed text yields a discarded value instead of a throw, which the
      // next test picks up.
      doc = nlohmann::json::parse(utf8, entries, false);
      if (doc.is_discarded()) {
        why = "the reply is not JSON";
      } else if (!doc.is_object()) {
        why = "the reply is not a JSON object";
      } else if (too_many) {
        why = "the reply lists more than " + std::to_string(kMaxPoolEntries) + " entries";
      }
    }
  }
  // Reasons about the form of the reply are for the log only; the user gets the general text.
  if (!why.empty()) {
    WriteLog("web reply: " + why);
    error = kTextRequestFailed;
    return false;
  }
  // A refusal by the server is looked at before bad dates, so its own message wins when a reply
  // has both. Without a message the unknown-error text stands in.
  if (!JsonBool(doc, "Result")) {
    error = JsonText(doc, "Message");
    if (error.empty()) error = kTextUnknownError;
    return false;
  }
  if (!dates.bad_text.empty()) {
    error = "'" + dates.bad_text + "' is not a valid date and time";
    return false;
  }
  // Appends after every check has passed. Records already in the caller's list stay, so several
  // requests can collect into one list.
  for (auto& r : parsed) list.push_back(std::move(r));
  return true;
}

// Leaves error empty when the reply is unreadable or carries no token, and fills it only with the
// server's own message on a refusal. The reason is logged in each of these cases, so callers need
// not log it again.
bool ParseTokenReply(std::string_view gbk_body, std::string& token, std::string& error) {
  token.clear();
  error.clear();
  nlohmann::json doc;
  std::string why;
  // The size test comes first and short-circuits, so an oversized body is neither converted nor
  // parsed.
  if (gbk_body.size() > kTokenReplyCaps.max_bytes || !ParseReplyJson(GbkToUtf8(gbk_body), kTokenReplyCaps, doc, why) ||
      !doc.is_object()) {
    WriteLog("Token: " + (why.empty() ? std::string("not a JSON reply") : why));
    return false;
  }
  if (!JsonBool(doc, "Result")) {
    error = JsonText(doc, "Message");
    WriteLog(error.empty() ? std::string("Token: refused without a message") : "Token: " + error);
    return false;
  }
  const nlohmann::json* data = JsonMember(doc, "DataValue");
  // A "DataValue" that is absent or no object leaves token empty, and the test below turns that
  // into a failure.
  if (data != nullptr && data->is_object()) token = JsonText(*data, "Token");
  // Success without a token is no success: every later request would go
  // out with an empty token. The caller shows its own default text.
  if (token.empty()) {
    WriteLog("Token: the reply says Result true but carries no token");
    return false;
  }
  return true;
}

bool RequestWebToken(const std::string& user_id, const std::string& password, std::string& token,
                     std::string& error, const std::atomic<bool>* cancel) {
  token.clear();
  error.clear();
  // One copy of the settings serves the whole call, so host, port and password key come from the
  // same state even if the settings change meanwhile.
  const TWebConfig config = WebConfig();
  const std::string base = ServerUrl(config.pool_host, config.pool_port);
  if (base.empty()) {
    // error stays empty here, unlike in RequestList where a missing host sets the general text;
    // the caller has to supply its own words.
    WriteLog("Token: the stock-pool web service has no host ([Web] PoolApiHost)");
    return false;
  }
  // The user ID goes in plain, only URL-encoded, while the password is encrypted first. The
  // finished URL holds both, so it must not be written to the log.
  const std::string url = BuildQueryUrl(
      base, "/Token", {{"UserID", user_id}, {"Password", EncryptWebPassword(config.password_key, password)}});
  std::string body;
  // A token reply is a few hundred bytes: a longer one is refused as it
  // arrives.
  if (!RunPooledGet(url, body, error, cancel, kTokenReplyCaps.max_bytes)) {
    WriteLog("Token: " + error);
    return false;
  }
  // Its size, depth and count of values are looked at before any parse.
  return ParseTokenReply(body, token, error);  // its failures are logged
}

// Asks for one signal type between two dates, both sent as plain integers. The records appended
// are TQaDYWQData.
bool RequestSignalPool(uint8_t signal, int32_t from, int32_t to, std::string& error, TQaPoolObjects& list) {
  return SignalList("/DYWQ", TPoolReplyKind::kSignalPool, signal, from, to, error, list);
}

bool RequestSignalPoolProfit(uint8_t signal, int32_t from, int32_t to, std::string& error, TQaPoolObjects& list) {
  // The records appended are TQaDYWQProfit, which carry the signal fields as well as the profit
  // figures.
  return SignalList("/DYWQ/Profit", TPoolReplyKind::kSignalPoolProfit, signal, from, to, error, list);
}

bool RequestRegionBasePool(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error) {
  return RegionList("/RegionStock/Base", pool, from, to, nullptr, list, error);
}

bool RequestRegionBaseStock(int32_t pool, int32_t from, int32_t to, const std::string& code, TQaPoolObjects& list,
                            std::string& error) {
  // The pointer to code is used only while this call runs, so passing the address of the caller's
  // string is enough.
  return RegionList("/RegionStock/Base", pool, from, to, &code, list, error);
}

bool RequestRegionPlusPool(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error) {
  return RegionList("/RegionStock/Plus", pool, from, to, nullptr, list, error);
}

bool RequestRegionPlusStock(int32_t pool, int32_t from, int32_t to, const std::string& code, TQaPoolObjects& list,
                            std::string& error) {
  return RegionList("/RegionStock/Plus", pool, from, to, &code, list, error);
}

// Appends one page per call; a caller that wants more pages calls again with another page_index
// and the same list.
bool RequestRegionBaseProfit(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error,
                             int32_t page_size, int32_t page_index, int32_t sort_index, bool ascending) {
  return RegionProfit("/RegionStock/Base/Profit", pool, from, to, list, error, page_size, page_index, sort_index,
                      ascending);
}

bool RequestRegionPlusProfit(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error,
                             int32_t page_size, int32_t page_index, int32_t sort_index, bool ascending) {
  return RegionProfit("/RegionStock/Plus/Profit", pool, from, to, list, error, page_size, page_index, sort_index,
                      ascending);
}

bool RequestRegionBaseHistory(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error) {
  // Asks once, with page size 1000, page index 1, sort index 0 and ascending order. No further
  // page is requested, however many records come back.
  return RequestRegionBaseProfit(pool, from, to, list, error, 1000, 1, 0, true);
}

bool RequestRegionPlusHistory(int32_t pool, int32_t from, int32_t to, TQaPoolObjects& list, std::string& error) {
  // Uses the same fixed paging as the Base history, so a change to one of them usually belongs in
  // both.
  return RequestRegionPlusProfit(pool, from, to, list, error, 1000, 1, 0, true);
}

}  // namespace qa::web
