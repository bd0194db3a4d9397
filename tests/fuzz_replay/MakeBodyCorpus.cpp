// Writes the seed inputs of the reply-body fuzz target (fuzz/ReplyBodyFuzz.cpp)
// into the folder named by the first argument: valid bodies of the main-road
// replies (stock list, real-time, ticks, history, one market date, minute
// bars), of the JSON replies, notices, pick lists, signals, rankings and the
// personal-data exchange, of the service thread's own frames (server lists,
// messages, the version-file list and the server's files) and of the UDP
// thread's answers, alone and in sequences that build the state a later
// body needs. Bodies come from the quote test server's own writers. Run by hand when the
// seeds need renewing (target fuzz_make_bodies); the output is checked in.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "core/StockType.h"
#include "quote/PersonalData.h"
#include "quote/StockServiceThread.h"
#include "tests/support/InfoScript.h"
#include "tests/support/ListScript.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/PickScript.h"
#include "tests/support/WireBytes.h"

namespace {

using qa::test::QuoteBar;
using qa::test::QuoteSnapshot;
using qa::test::QuoteTick;

// Selectors of the fuzz input (see the fuzz target's header comment).
enum Selector : uint8_t {
  kStockList = 0,
  kRealTime = 1,
  kRealTimeAsked = 2,
  kTicks = 3,
  kMinuteTicks = 4,
  kHistory = 5,
  kMarketDay = 6,
  kMinuteBars = 7,
};
constexpr uint8_t kViaFrame = 0x01;
constexpr uint8_t kRefreshRequest = 0x04;
constexpr uint8_t kService = 0x08;  // the selector is the frame command
constexpr uint8_t kUdp = 0x10;
constexpr uint8_t kRaw = 0x20;      // whole frames
constexpr uint8_t kUpdate = 0x40;   // with kService: the update thread

constexpr int32_t kCodeA = 600001;  // odd: counts as shown by a view
constexpr int32_t kCodeB = 2;
constexpr int32_t kDate = 20240628;

struct Input {
  std::string bytes;
  Input& Add(uint8_t selector, const std::string& body, uint8_t flags = 0) {
    bytes += static_cast<char>(selector);
    bytes += static_cast<char>(flags);
    bytes += static_cast<char>(body.size() & 0xFF);
    bytes += static_cast<char>((body.size() >> 8) & 0xFF);
    bytes += body;
    return *this;
  }
};

std::string StockList(const std::vector<int32_t>& codes) {
  std::vector<qa::TSampleStock> stocks;
  for (int32_t code : codes) stocks.push_back({code, "", "股票" + std::to_string(code % 10)});
  return qa::test::EncodeStockListBody(stocks);
}

std::vector<QuoteBar> DayBars(int32_t code, int n, bool ex_rights) {
  std::vector<QuoteBar> bars;
  int32_t close = 1000;
  for (int i = 0; i < n; ++i) {
    QuoteBar b;
    b.code = code;
    b.date = kDate - n + 1 + i;
    b.prev_close = (ex_rights && i == n - 1) ? close / 2 : close;
    b.open = close;
    close += (i % 3) - 1;
    b.close = close;
    b.high = close + 5;
    b.low = close - 5;
    b.volume = 1000 + i;
    b.amount = b.volume * close;
    bars.push_back(b);
  }
  return bars;
}

std::string RealTime(uint16_t mode, const std::vector<int32_t>& codes, bool after_hours) {
  std::vector<QuoteSnapshot> quotes;
  for (int32_t code : codes) {
    QuoteSnapshot q;
    q.code = code;
    q.name = "股票";
    q.prev_close = 1000;
    q.open = 1001;
    q.high = 1010;
    q.low = 990;
    q.last = 1005;
    for (int i = 0; i < 5; ++i) {
      q.bid[i] = {1004 - i, 100 * (i + 1)};
      q.ask[i] = {1006 + i, 100 * (i + 1)};
    }
    q.volume = 50000;
    q.amount = q.volume * 1005;
    q.inner_volume = 20000;
    q.outer_volume = 30000;
    if (after_hours) {
      q.after_volume = 300;
      q.after_amount = 300 * 1005;
    }
    quotes.push_back(q);
  }
  return qa::test::EncodeRealTimeBody(mode, kDate, 101500, quotes);
}

std::string Ticks(uint8_t kind, const std::vector<int32_t>& codes, int per_code) {
  std::vector<QuoteTick> ticks;
  for (int32_t code : codes) {
    for (int i = 0; i < per_code; ++i) {
      ticks.push_back({code, kDate, 93000 + 100 * i, 1000 + i, 100 * (i + 1), 100000 * (i + 1), 999 + i, 1001 + i});
    }
  }
  return qa::test::EncodeTickBody(qa::test::kModePushed, kind, ticks);
}

// A history body of `kind` whose records are `size` bytes: code and date
// first, the rest a simple pattern.
std::string KindBody(uint8_t kind, size_t size, const std::vector<std::pair<int32_t, int32_t>>& keys) {
  std::string records;
  for (const auto& [code, date] : keys) {
    std::string r(size, '\0');
    for (size_t i = 8; i < size; ++i) r[i] = static_cast<char>(i * 7);
    for (int b = 0; b < 4; ++b) {
      r[b] = static_cast<char>((code >> (8 * b)) & 0xFF);
      r[4 + b] = static_cast<char>((date >> (8 * b)) & 0xFF);
    }
    records += r;
  }
  return qa::test::EncodeRecordBody(qa::test::kHistoryBodyVersion, qa::test::kModeAnswer,
                                    static_cast<uint16_t>(keys.size()), static_cast<uint16_t>(size),
                                    std::string(1, static_cast<char>(kind)), records);
}

// Registry positions of the JSON handlers (the fuzz target's selectors
// from 192 on) and the flag that writes their subtype.
constexpr uint8_t kJsonLevels = 192 + 56;
constexpr uint8_t kJsonLights = 192 + 57;
constexpr uint8_t kJsonPoints = 192 + 58;
constexpr uint8_t kJsonSubtype = 0x02;

// A JSON body of a subtype (format 99; the text as given, GBK or not).
std::string JsonBody(int32_t subtype, uint16_t mode, const std::string& text) {
  std::string body;
  auto le = [&](uint32_t v, int n) {
    for (int b = 0; b < n; ++b) body += static_cast<char>((v >> (8 * b)) & 0xFF);
  };
  le(1, 2);
  le(mode, 2);
  le(static_cast<uint32_t>(text.size()), 4);
  le(1, 2);
  le(8, 2);
  le(static_cast<uint32_t>(subtype), 4);
  le(99, 4);
  return body + text;
}

std::vector<std::pair<int32_t, int32_t>> Days(int32_t code, int n) {
  std::vector<std::pair<int32_t, int32_t>> keys;
  for (int i = 0; i < n; ++i) keys.emplace_back(code, kDate - n + 1 + i);
  return keys;
}

std::vector<QuoteBar> MinuteBars(int32_t code, int n) {
  std::vector<QuoteBar> bars;
  for (int i = 0; i < n; ++i) {
    const int32_t price = 1000 + (i % 7);
    bars.push_back({code, kDate, 93500 + 500 * (i % 48), price, price, price + 3, price - 3, price + 1,
                    100 + i, (100 + i) * price});
  }
  return bars;
}

// A server file answer (frame 242): name char[255], size, data.
std::string ServerFileBody(const std::string& name, const std::string& data) {
  std::string body = name;
  body.resize(qa::kServerFileNameSize, '\0');
  return body + qa::test::LeI32(static_cast<int32_t>(data.size())) + data;
}

// Records of a size with a code first and a date behind it.
std::vector<std::string> PatternRecords(size_t size, int n) {
  std::vector<std::string> records;
  for (int i = 0; i < n; ++i) {
    std::string r = qa::test::LeI32(i % 2 == 0 ? kCodeA : kCodeB) + qa::test::LeI32(kDate);
    for (size_t k = r.size(); k < size; ++k) r += static_cast<char>('A' + (k + i) % 26);
    r.resize(size);
    records.push_back(r);
  }
  return records;
}

// A personal-data answer (frame 210, mode 1) of a kind with n records.
std::string SyncAnswer(int kind, size_t size, int n) {
  std::string records;
  for (int i = 0; i < n; ++i) {
    std::string r(size, '\0');
    for (size_t k = 0; k < size; ++k) r[k] = static_cast<char>(k < 6 ? '0' + (i + k) % 10 : 'a' + k % 26);
    records += r;
  }
  return qa::test::RecordBodyOf(1, 1, static_cast<uint16_t>(n), static_cast<uint16_t>(size),
                                std::string(1, static_cast<char>(kind)), records);
}

void AddThreadInputs(std::vector<std::pair<std::string, Input>>& inputs) {
  auto add = [&](const char* name, const Input& input) { inputs.emplace_back(name, input); };
  using qa::test::InfoScript;
  using qa::test::LeI32;

  // The update connection: the version-file list, then files it names (one
  // in a subfolder, one not listed, one climbing out), the software data
  // file and the server version.
  const std::string list =
      InfoScript::VersionListBody(1, "ding.wav", "logo.bmp", {{"Data\\GridStyle.Xml", 3}, {"QaSkin.dat", 1}});
  add("update-list-then-files",
      Input()
          .Add(246, list, kService | kUpdate)
          .Add(242, ServerFileBody("Data\\GridStyle.Xml", "<DataSet/>"), kService | kUpdate)
          .Add(242, ServerFileBody("qaskin.DAT", "skin"), kService | kUpdate)
          .Add(242, ServerFileBody("Other.dat", "x"), kService | kUpdate)
          .Add(242, ServerFileBody("..\\Data\\GridStyle.Xml", "x"), kService | kUpdate));
  add("update-software-file", Input()
                                  .Add(243, InfoScript::SoftwareFileBody("QaSoft.dat", "software data"), kService | kUpdate)
                                  .Add(53, LeI32(20240628), kService | kUpdate)
                                  .Add(245, InfoScript::ListVersionBody(1, 7), kService | kUpdate));
  add("service-version-list", Input().Add(246, list, kService).Add(240, LeI32(123), kService));

  // The service thread's own frames: server list, messages, rankings, signals.
  const std::vector<qa::test::InfoServer> servers = {{"主站一", "127.0.0.1", 7709}, {"主站二", "localhost", 7711}};
  add("service-server-list", Input().Add(244, InfoScript::ServerListBody(servers), kService).Add(8, LeI32(5), kService));
  std::vector<qa::test::InfoMessage> messages(2);
  messages[0] = {1, kCodeA, kDate, 93000, 1, "标题", "内容", "来源"};
  messages[1] = {2, kCodeB, kDate, 100000, 2, "t", "c", "s"};
  add("service-messages", Input()
                              .Add(97, InfoScript::MessagesBody(messages, false), kService)
                              .Add(98, InfoScript::MessagesBody(messages, true), kService)
                              .Add(99, InfoScript::MessagesBody(messages, false), kService)
                              .Add(101, InfoScript::MessagesBody(messages, false), kService)
                              .Add(96, LeI32(1) + std::string(1, '\0'), kService));
  add("service-rankings", Input()
                              .Add(26, InfoScript::RankingBody(31, 3, {{kCodeA, 120}, {kCodeB, -40}}), kService)
                              .Add(26, InfoScript::RankingBody(61, 1, {{kCodeB, 7}}), kService)
                              .Add(24, InfoScript::UpDownBody({10, 20, 30, 1, 2, 3}), kService));
  add("service-signals", Input()
                             .Add(137, InfoScript::MinSignBody({{kDate, 93000, 5, kCodeA}}), kService)
                             .Add(139, InfoScript::LevelSignalBody({{kDate, 93000, kCodeA, 3, 4}}), kService)
                             .Add(140, InfoScript::LevelSignalBody({{kDate, 100000, kCodeB, 1, 2}}), kService));
  add("service-news", Input()
                          .Add(179, InfoScript::NewsBody(2, {{1, 45000.5}, {2, 45001.25}}), kService)
                          .Add(178, InfoScript::StockNewsBody(kCodeA, 1, {{3, 45000.0}}), kService));

  // The UDP thread: ping, server list, its version, the probe's echo.
  add("udp-answers", Input()
                         .Add(6, LeI32(42), kUdp)
                         .Add(244, InfoScript::ServerListBody(servers), kUdp)
                         .Add(8, LeI32(9), kUdp)
                         .Add(161, "", kUdp));

  // Notices of every kind, as whole frames.
  add("notices", Input()
                     .Add(0, qa::test::NoticeFrame(0, std::string("A") + LeI32(5) + std::string(1, '\0')), kService | kRaw)
                     .Add(0, qa::test::NoticeFrame(1, LeI32(kDate) + std::string(1, '\1')), kService | kRaw)
                     .Add(0, qa::test::NoticeFrame(7, std::string("B") + qa::test::Le16(3) + std::string(1, '\0')),
                          kService | kRaw)
                     .Add(0, qa::test::NoticeFrame(8, LeI32(kCodeA) + LeI32(1) + LeI32(2) + LeI32(3)), kService | kRaw));

  // Pick lists and the radar, as the server pushes them.
  qa::test::PickScript picks;
  Input pushes;
  for (const auto& [frame, size] : std::vector<std::pair<uint8_t, size_t>>{
           {188, 9}, {193, 11}, {190, 5}, {192, 4}, {196, 15}, {199, 35}, {201, 15}}) {
    const uint8_t sub = frame == 190 ? 'd' : (frame == 192 ? 1 : 0);
    picks.SetRecords(frame, sub, kDate, PatternRecords(size, 2));
    pushes.Add(frame, picks.Push(frame, sub, kDate), kService | kRaw);
  }
  add("pick-pushes", pushes);
  picks.SetTghdText(2, "text of the list");
  picks.SetRadar(45000.5, {qa::test::ScldRecord(45000.5, 1, kCodeA)});
  picks.SetRecords(195, 0, kDate, PatternRecords(8, 2));
  add("pick-text-radar", Input()
                             .Add(189, picks.Push(189), kService | kRaw)
                             .Add(191, picks.Push(191), kService | kRaw)
                             .Add(195, picks.Push(195, 0, kDate), kService | kRaw));

  // The personal-data exchange: an answer of every kind.
  Input sync;
  for (int kind = 0; kind < qa::kSyncKindCount; ++kind) {
    sync.Add(210, SyncAnswer(kind, qa::SyncKindRecordSize(kind), 2), kService);
  }
  add("sync-answers", sync);
}

bool Write(const std::string& folder, const std::string& name, const Input& input) {
  std::ofstream f(folder + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(input.bytes.data(), static_cast<std::streamsize>(input.bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  using qa::test::kModeAnswer;
  using qa::test::kModePushed;
  std::vector<std::pair<std::string, Input>> inputs;
  auto add = [&](const char* name, const Input& input) { inputs.emplace_back(name, input); };

  // Stock list.
  add("stocklist-three", Input().Add(kStockList, StockList({kCodeA, kCodeB, 399001})));
  add("stocklist-one-frame", Input().Add(kStockList, StockList({kCodeA}), kViaFrame));
  add("stocklist-empty", Input().Add(kStockList, StockList({})));

  // Real-time records, pushed and asked for.
  add("realtime-pushed", Input().Add(kRealTime, RealTime(kModePushed, {kCodeA, kCodeB}, false)));
  add("realtime-after-hours", Input()
                                  .Add(kStockList, StockList({kCodeA, kCodeB}))
                                  .Add(kRealTime, RealTime(kModePushed, {kCodeA, kCodeB}, true)));
  add("realtime-asked-frame", Input().Add(kRealTimeAsked, RealTime(kModeAnswer, {kCodeA}, true), kViaFrame));

  // Ticks: kind 0 (global store, then the date), 1 (after-hours store), 3.
  add("ticks-kind0", Input().Add(kTicks, Ticks(0, {kCodeA, kCodeB}, 3)));
  add("ticks-kind1-frame", Input().Add(kTicks, Ticks(1, {kCodeA}, 2), kViaFrame));
  add("minute-ticks", Input().Add(kMinuteTicks, Ticks(0, {kCodeA, kCodeB}, 2)).Add(kMinuteTicks, Ticks(3, {kCodeB}, 1)));

  // History of one stock: day bars with an ex-rights day, after a stock list
  // and a real-time push (the refresh and shown-stock paths).
  add("history-day-bars",
      Input()
          .Add(kStockList, StockList({kCodeA, kCodeB}))
          .Add(kRealTime, RealTime(kModePushed, {kCodeA}, false))
          .Add(kHistory, qa::test::EncodeHistoryBody(kModeAnswer, qa::day_kind::kRx, DayBars(kCodeA, 6, true)))
          .Add(kHistory, qa::test::EncodeHistoryBody(kModeAnswer, qa::day_kind::kRx, DayBars(kCodeB, 3, false)),
               kViaFrame));
  // A refresh asked for, then its answer: the stock is reloaded.
  add("history-refresh",
      Input()
          .Add(kHistory, std::to_string(kCodeA), kRefreshRequest)
          .Add(kStockList, StockList({kCodeA}))
          .Add(kHistory, qa::test::EncodeHistoryBody(kModeAnswer, qa::day_kind::kRx, DayBars(kCodeA, 3, false))));
  add("history-bar-kinds",
      Input()
          .Add(kStockList, StockList({kCodeA, kCodeB}))
          .Add(kHistory, KindBody(qa::day_kind::kZx, qa::RDataRecords_STK_ZX_K::kSize, Days(kCodeA, 3)))
          .Add(kHistory, KindBody(qa::day_kind::kDx, qa::RDataRecords_STK_DX_K::kSize, Days(kCodeA, 3)))
          .Add(kHistory, KindBody(qa::day_kind::kFy, qa::RDataRecords_STK_RSI_K::kSize, Days(kCodeA, 2)))
          .Add(kHistory, KindBody(qa::day_kind::kYjjb, qa::RDataRecords_STK_LEVEL_K::kSize, Days(kCodeB, 2)))
          .Add(kHistory, KindBody(qa::day_kind::kGddd, qa::RDataRecords_STK_DYWQ_GDD_K::kSize, Days(kCodeA, 2)))
          .Add(kHistory, KindBody(qa::day_kind::kZjlx, qa::RDataRecords_STK_BS_K::kSize, Days(kCodeA, 2)))
          .Add(kHistory, KindBody(qa::day_kind::kGddw, qa::RDataRecords_STK_DYWQ_GDD_K::kSize + 4, Days(kCodeB, 2))));
  // Margin records start with their date; the first one carries the stock
  // code there instead.
  const std::vector<std::pair<int32_t, int32_t>> margin = {{kCodeA, 0}, {kDate - 1, 0}, {kDate, 0}};
  add("history-other-kinds",
      Input()
          .Add(kStockList, StockList({kCodeA, kCodeB}))
          .Add(kHistory, KindBody(47, qa::RStockDatas_SCRQ::kSize, Days(0, 3)))
          .Add(kHistory, KindBody(qa::day_kind::kRzrq, qa::RStockDatas_RZRQ::kSize, margin))
          .Add(kHistory, KindBody(qa::day_kind::kKpl, qa::RDataRecords_KPL::kSize, {{kCodeA, kDate}, {kCodeB, kDate}}))
          .Add(kHistory, KindBody(70, qa::RDataRecords_KDJ2_JZTJ::kSize, Days(0, 2)))
          .Add(kHistory, KindBody(qa::day_kind::kFjxx, 24, {{kCodeA, kDate}, {kCodeB, kDate}}))
          .Add(kHistory, KindBody(79, qa::RDataRecords_JHJJ::kSize, Days(kCodeA, 2)))
          .Add(kHistory, KindBody(200, 16, Days(kCodeA, 1))));

  // One date of the market (per-date files, "DownDate.txt").
  std::vector<QuoteBar> market;
  for (int32_t code : {kCodeA, kCodeB, 399001}) market.push_back(DayBars(code, 1, false).front());
  add("market-day",
      Input()
          .Add(kStockList, StockList({kCodeA, kCodeB}))
          .Add(kMarketDay, qa::test::EncodeHistoryBody(kModeAnswer, qa::day_kind::kRx, market))
          .Add(kMarketDay, KindBody(qa::day_kind::kFjxx, 24, {{kCodeA, kDate}, {kCodeB, kDate}}), kViaFrame));

  // Minute bars: one stock (44-byte bars), the whole market (48 bytes with
  // the code), and a long five-minute history that folds into the longer
  // caches.
  add("minute-bars-one-stock", Input().Add(kMinuteBars, qa::test::EncodeMinuteBody(1, 0, false, kCodeA, MinuteBars(kCodeA, 4))));
  add("minute-bars-market-frame",
      Input().Add(kMinuteBars, qa::test::EncodeMinuteBody(15, 0, true, 0, MinuteBars(kCodeB, 3)), kViaFrame));
  add("minute-bars-five-fold",
      Input().Add(kMinuteBars, qa::test::EncodeMinuteBody(5, 0, false, kCodeA, MinuteBars(kCodeA, 301))));

  // The JSON data replies: server levels, traffic lights and signal points
  // of both header styles, and a text that is cut short.
  add("json-levels",
      Input().Add(kStockList, StockList({kCodeA}))
          .Add(kJsonLevels,
               JsonBody(5, 0,
                        R"({"Field":["StockCode","ReportDate","StartDate","StartTime","StartPrice","MaxPrice",)"
                        R"("MinPrice","RegionValue","LevelValue","StarValue"],"Data":[["600001","20240628","20240601",)"
                        R"("930","1000","1100","900","1","2","3"]]})"),
               kJsonSubtype));
  add("json-lights",
      Input().Add(kJsonLights,
                  JsonBody(12, 1,
                           R"({"StockCode":"600001","Field":["ReportDate","Value1","Value2","Value3"],)"
                           R"("Data":[["20240628","1","2","3"],["20240627","4","5","6"]]})"),
                  kJsonSubtype));
  add("json-points-style0",
      Input().Add(kJsonPoints,
                  JsonBody(13, 0,
                           R"({"SignalName":"fxts","DataDate":20240628,"Field":["StockCode","DateType",)"
                           R"("ReportTime","SignalValue"],"Data":[["600001","D","93000","5"]]})"),
                  kJsonSubtype));
  add("json-points-style1",
      Input().Add(kJsonPoints,
                  JsonBody(13, 1,
                           R"({"JsonStyle":1,"DateRange":"1Z","BeginDate":20240628,"EndDate":20240628,)"
                           R"("StockCode":600001,"Field":["StockCode","DateType","ReportTime","SignalValue",)"
                           R"("ReportDate","SignalName"],"Data":[["600001","C5","93000","5","20240628","fxts"]]})"),
                  kJsonSubtype | kViaFrame));
  add("json-cut-short", Input().Add(kJsonLights, JsonBody(12, 0, R"({"StockCode":"6000)"), kJsonSubtype));

  AddThreadInputs(inputs);

  for (const auto& [name, input] : inputs) {
    if (!Write(out, name, input)) {
      std::fprintf(stderr, "cannot write %s/%s\n", out.c_str(), name.c_str());
      return 1;
    }
  }
  std::printf("%zu inputs written to %s\n", inputs.size(), out.c_str());
  return 0;
}
