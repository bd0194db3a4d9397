// quote-test-server: the quote test server as a program, for manual runs
// against a client. Listens on 127.0.0.1, prints the ports it got, prints one
// line for every frame no script answers, and serves until it is killed
// (SIGINT or SIGTERM).
//
//   quote-test-server [--port N] [--udp-port N]
//                     [--market SEED [--stocks N] [--date YYYYMMDD] [--time HHNNSS]]
//                     [--compress] [--planted-tops] [--split N] [--drop-after-login N]
//                     [--update-dir DIR [--software-version V]]
//                     [--push-ms N] [--history DIR] [--push-signals MS]
//                     [--push-limit-up-ms N]
//
// Without --market it answers nothing. With --market it accepts every login
// and serves a synthetic market of the seed: the stock list (also right after
// a login whose stock-list date is older than the market date), real-time
// quotes, trend, ticks, past days' ticks, day bars (with the indicator
// sections of kinds 2-6, 10, 11), the rankings 31, 60-64 (each kind its own
// market, by change) and the stocks' news lists (ListGridScript.h),
// whole-market days, the newest-data and history downloads with their
// progress (MarketScript.h), signal values, the level statistics (version
// 1) and minute bars of the last ten trading days; its list always holds the
// program's twelve index codes (with their own names; an index's amounts in
// thousands of yuan, no company data), 600000, a STAR, a ChiNext stock and a
// B share of each market. The market date defaults to today (market time; a weekend
// falls back to Friday), the market time to 15:00:00 (a whole session).
// --planted-tops gives some stocks of the market planted tops
// (SyntheticQuotes.h), whose level statistics let the advanced high-point
// search list stocks. --compress sends every market answer in a compressed envelope; --split N
// writes everything in chunks of N bytes; --drop-after-login N closes the
// line right after each of the next N login answers. With --market it also answers the
// UDP requests of the server dialogs (ping, server list, its version, probe)
// and the stock information messages (one sample message of the first
// stock), and the login's plate-version check (34, the plate list's version
// 1: a client holding older plates asks for the list after its login) and
// version-file check (245, -1: none). It
// also answers the six- and eight-list rankings (kinds 31, 60-64 and 81-84)
// and the system-plate list (a group of 31 plates); its list holds
// the indexes of the ranking views and the index strip too. The side panels
// and chart overlays get their answers as well (OverlayScript.h): counts by
// change range, suspended stocks, minute signs, level signals, type-114
// signals with their hint texts, intraday highs and lows, and the message
// titles of a few stocks. The history-minute window's past days get their
// type-114 signal items (frame 212) for the first stocks. The newest-messages
// request also gets the day's message list (98) and four general news lists
// (179); a message upload is taken (96).
// The online searches (frames 214, 216), the limit-up counts (213), the
// opening volume-ratio list (187) and the opening volumes (186) are answered
// over the first twelve stocks (OnlineSearchScript.h); each stock search
// prints a "zxss ..." line. The life/death signal list (193) holds day,
// week and month signals of a few stocks.
// --update-dir DIR serves the in-program update from DIR (UpdateScript.h):
// the program file, the updater, the version-file list and its files, and
// signatures made with the test signing key (whose public key it prints);
// without --market it accepts every login too. --software-version V (packed
// major.minor.release.build) is the version the software-version request
// answers.
// The day bars' mid-line, short-line and up-share sections (kinds 2, 3 and
// 4) are the signal calculator's over each stock's served history.
// --history DIR (with --market) first writes the market's stock list and the
// local day history of every stock (kinds 1-5, SyntheticMarket.h) into the
// program folder DIR, as a finished download leaves it, with the per-date
// minute files (Min/) and the fang-yuan tables (SyntheticStatFiles.h), and
// prints "history N stocks DIR". With --market the server answers the
// fang-yuan statistics request (frame 112) from the same tables.
// --push-ms N (with --market) pushes the subscribed real-time records every
// N ms, the market time three seconds later each time (a live session for
// measuring the client under pushes); it prints "push N: R records to C
// connections" after each push.
// --push-signals MS (with --market) pushes, every MS ms after the first
// connection, the signals a client pops up windows for, in this order:
// signal lists of types 57 and 60 (message 1703; a client would show 57
// with [AutoShow] HXMT on, 60 only with FRCS on), the smart-horse list
// (1702), the hint lists 'C', 'D' and 'E' (1689), the market radar twice
// (1690) and a newest stock message; then it starts over. Each push prints
// "signal push N: WHAT to C connections".
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "signals/calc/CalcInstall.h"
#include "tests/support/DywqLabelData.h"
#include "tests/support/DywqOverlayData.h"
#include "tests/support/DywqResultData.h"
#include "tests/support/DywqScript.h"
#include "tests/support/InfoScript.h"
#include "tests/support/ListGridScript.h"
#include "tests/support/MarketScript.h"
#include "tests/support/OverlayScript.h"
#include "tests/support/CloudListScript.h"
#include "tests/support/PickScript.h"
#include "tests/support/StrategyPoolScript.h"
#include "tests/support/OnlineSearchScript.h"
#include "tests/support/CalcStateNotices.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"
#include "tests/support/PlateListScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/RankingScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticStatFiles.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/UpdateScript.h"

namespace {

// Trading days with minute bars, so the minute periods show past days too.
constexpr int kMinuteDays = 10;

bool ParseNumber(const char* text, long min, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v < min || v > max) return false;
  out = v;
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: quote-test-server [--port N] [--udp-port N] [--market SEED [--stocks N]"
               " [--date YYYYMMDD] [--time HHNNSS]] [--compress] [--planted-tops] [--split N] [--drop-after-login N]"
               " [--update-dir DIR [--software-version V]] [--push-ms N] [--history DIR] [--also-server NAME,HOST,PORT]"
               " [--push-limit-up-ms N]\n");
  return 2;
}

// The signal pushes of --push-signals, in turn, every `ms` once a client has
// been connected for four intervals (its login is done by then).
void PushSignalsLoop(qa::test::QuoteTestServer& server, const qa::test::SyntheticQuotes& quotes,
                     qa::test::PickScript& picks, qa::test::DywqScript& dywq, long ms,
                     const std::atomic<bool>& stopping) {
  const int32_t day = quotes.TradingDays().empty() ? 0 : quotes.TradingDays().back();
  std::vector<int32_t> codes;
  for (const auto& st : quotes.Stocks()) {
    if (!quotes.IsIndex(st.code) && codes.size() < 6) codes.push_back(st.code);
  }
  if (codes.empty()) return;
  for (const uint8_t type : {uint8_t{57}, uint8_t{60}}) {
    std::vector<qa::test::DywqScript::Row> rows;
    for (size_t k = 0; k < codes.size(); k += 2) rows.push_back({codes[k], 0, 0, day, 100000, 1, 1});
    dywq.SetSignals(type, std::move(rows));
  }
  // A pushed signal list: the answer to a request of mode 0 (pushed).
  const auto dywq_push = [&](uint8_t type) {
    std::string request = qa::test::LeI32(0x00000002) + std::string(8, '\0');  // version 2, mode 0
    request += std::string(1, static_cast<char>(type)) + qa::test::LeI32(day) + qa::test::LeI32(day) +
               std::string(1, '\0') + qa::test::LeI32(0);
    return dywq.Answer(202, request);
  };
  qa::test::InfoMessage message;
  message.id = 900001;
  message.code = codes[0];
  message.date = day;
  message.time = 100500;
  message.title = "最新消息示例";
  message.content = "这是一条推送的股票信息。";
  message.source = "测试服务器";
  struct Step {
    const char* what;
    std::function<std::vector<std::string>()> frames;
  };
  const std::vector<Step> steps = {
      {"1703 type 57", [&] { return dywq_push(57); }},
      {"1703 type 60", [&] { return dywq_push(60); }},
      {"1702", [&] { return std::vector<std::string>{picks.Push(201, 0, day)}; }},
      {"1689 C", [&] { return std::vector<std::string>{picks.Push(190, 'C', day)}; }},
      {"1689 D", [&] { return std::vector<std::string>{picks.Push(190, 'D', day)}; }},
      {"1689 E", [&] { return std::vector<std::string>{picks.Push(190, 'E', day)}; }},
      {"radar", [&] { return std::vector<std::string>{picks.Push(191)}; }},
      {"radar", [&] { return std::vector<std::string>{picks.Push(191)}; }},
      {"stock message",
       [&] {
         return std::vector<std::string>{
             qa::test::EncodeFrame(97, qa::test::InfoScript::MessagesBody({message}, false))};
       }},
  };
  int connected_ticks = 0;
  size_t next = 0;
  long pushes = 0;
  while (!stopping.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (stopping.load()) break;
    if (server.sessions().empty()) {
      connected_ticks = 0;
      continue;
    }
    if (++connected_ticks <= 4) continue;
    const Step& step = steps[next];
    next = (next + 1) % steps.size();
    const size_t reached = server.PushToAll(step.frames());
    std::printf("signal push %ld: %s to %zu connections\n", ++pushes, step.what, reached);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own sections, computed as the client computes them.
  qa::signals::InstallStockCalculator();
  qa::test::QuoteTestServer::Options options;
  bool market = false;
  long seed = 1, stocks = 1200, date = 0, time = 150000, split = 0, drops = 0;
  bool compress = false;
  std::string update_dir, history_dir;
  long software_version = -1;
  long push_ms = 0;
  long push_signals_ms = 0;
  // With --market: the limit-up list of the last day pushed to every
  // connection every N ms (the client's 涨停宝 shows on such a push).
  long push_limit_up_ms = 0;
  bool planted_tops = false;
  // A further server the server list names (the update demo's update server).
  std::string also_name, also_host;
  long also_port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--compress") {
      compress = true;
      continue;
    }
    if (arg == "--planted-tops") {
      planted_tops = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    long v = 0;
    if (arg == "--port" && ParseNumber(value, 0, 65535, v)) {
      options.tcp_port = static_cast<uint16_t>(v);
    } else if (arg == "--udp-port" && ParseNumber(value, 0, 65535, v)) {
      options.udp_port = static_cast<uint16_t>(v);
    } else if (arg == "--market" && ParseNumber(value, 0, 0x7FFFFFFF, seed)) {
      market = true;
    } else if (arg == "--stocks" && ParseNumber(value, 2, 100000, stocks)) {
    } else if (arg == "--date" && ParseNumber(value, 19900101, 99991231, date)) {
    } else if (arg == "--time" && ParseNumber(value, 0, 235959, time)) {
    } else if (arg == "--split" && ParseNumber(value, 1, 1 << 20, split)) {
    } else if (arg == "--drop-after-login" && ParseNumber(value, 0, 1000000, drops)) {
    } else if (arg == "--history") {
      history_dir = value;
    } else if (arg == "--update-dir") {
      update_dir = value;
    } else if (arg == "--software-version" && ParseNumber(value, 0, 0x7FFFFFFF, software_version)) {
    } else if (arg == "--push-ms" && ParseNumber(value, 10, 3600000, push_ms)) {
    } else if (arg == "--push-signals" && ParseNumber(value, 10, 3600000, push_signals_ms)) {
    } else if (arg == "--push-limit-up-ms" && ParseNumber(value, 10, 3600000, push_limit_up_ms)) {
    } else if (arg == "--also-server") {
      const std::string text = value;
      const size_t a = text.find(','), b = text.rfind(',');
      if (a == std::string::npos || a == b || !ParseNumber(text.substr(b + 1).c_str(), 1, 65535, also_port)) {
        return Usage();
      }
      also_name = text.substr(0, a);
      also_host = text.substr(a + 1, b - a - 1);
    } else {
      return Usage();
    }
  }

  // Block the stop signals before the server thread starts, so only
  // sigwait below sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  qa::test::QuoteTestServer server(options);
  std::unique_ptr<qa::test::SyntheticQuotes> quotes;
  std::unique_ptr<qa::test::QuoteLoginScript> login;
  std::unique_ptr<qa::test::MarketScript> script;
  std::unique_ptr<qa::test::ListGridScript> lists;
  std::unique_ptr<qa::test::InfoScript> info;
  std::unique_ptr<qa::test::PickScript> picks;
  std::unique_ptr<qa::test::CloudListScript> clouds;
  std::unique_ptr<qa::test::RankingScript> rankings;
  std::unique_ptr<qa::test::PlateListScript> plates;
  std::unique_ptr<qa::test::OverlayScript> overlays;
  std::unique_ptr<qa::test::DywqScript> dywq;
  std::unique_ptr<qa::test::StrategyPoolScript> strategy_pools;
  std::unique_ptr<qa::test::OnlineSearchScript> searches;
  if (market) {
    qa::test::SyntheticQuotes::Options q;
    q.seed = static_cast<uint64_t>(seed);
    q.stock_count = static_cast<int>(stocks);
    q.last_date = date > 0 ? static_cast<int32_t>(date) : qa::TodayYmd();
    q.program_codes = true;
    q.view_index_codes = true;
    q.panel_codes = true;
    q.minute_days = kMinuteDays;
    q.planted_tops = planted_tops;
    quotes = std::make_unique<qa::test::SyntheticQuotes>(q);
    if (!history_dir.empty()) {
      const qa::test::SyntheticMarket history(q);
      const int written = history.WriteStockCodeFile(history_dir).empty() ? -1 : history.WriteDayHistory(history_dir, 5);
      if (written < 0) {
        std::fprintf(stderr, "history: cannot write into %s\n", history_dir.c_str());
        return 1;
      }
      // The statistics windows' local files: per-date minute files and the
      // fang-yuan tables as the last update left them.
      if (qa::test::WriteMinuteDateFiles(*quotes, history_dir) < 0 ||
          !qa::test::WriteFyStatFiles(qa::test::FyStatTables(*quotes), history_dir)) {
        std::fprintf(stderr, "history: cannot write the statistics files into %s\n", history_dir.c_str());
        return 1;
      }
      std::printf("history %d stocks %s\n", written, history_dir.c_str());
      std::fflush(stdout);
    }
    login = std::make_unique<qa::test::QuoteLoginScript>(server);
    login->DropAfterLogins(static_cast<int>(drops));
    qa::test::MarketScript::Options m;
    m.market_time = static_cast<int32_t>(time);
    m.compress = compress;
    m.split_bytes = static_cast<size_t>(split);
    m.section_values = true;
    m.computed_sections = true;
    m.market_statistics = true;
    script = std::make_unique<qa::test::MarketScript>(server, *quotes, m);
    // After a login: the stock list when the client's is older than the
    // market's, and the client's newest local day for the newest-data download.
    login->SetFollowUp([market_script = script.get(), q = quotes.get()](qa::test::Session& s, std::string_view body) {
      std::vector<std::string> frames = market_script->AfterLogin(s, body);
      // Then the high/low computation's state (kind 104) of every stock at
      // the market time, so the overlays know whether today's values are
      // final.
      const int32_t now = market_script->MarketTime();
      const uint8_t state = qa::test::CalcStateAt(now);
      for (const qa::TSampleStock& stock : q->Stocks()) {
        frames.push_back(qa::test::EncodeFrame(
            qa::test::kCalcStateFrame, qa::test::CalcStateNoticeBody(104, stock.code, q->MarketDate(), now, 1, state)));
      }
      return frames;
    });
    rankings = std::make_unique<qa::test::RankingScript>(server, *quotes, m.market_time);
    // The fang-yuan statistics (frame 112) come from the market script's
    // fixed tables: computing them from every stock's sections took the
    // sanitizer build 17 s before the server could say its ports.
    plates = std::make_unique<qa::test::PlateListScript>(server, 1, rankings->Rankable());
    lists = std::make_unique<qa::test::ListGridScript>(server, *quotes);
    qa::test::InfoScript::Options i;
    // The server list names this server (on a free port: the one it gets).
    i.servers = {{"本地", "127.0.0.1", options.tcp_port}};
    if (!also_name.empty()) i.servers.push_back({also_name, also_host, static_cast<int32_t>(also_port)});
    const int32_t first = quotes->Stocks().empty() ? 0 : quotes->Stocks().front().code;
    i.messages = {{1, first, static_cast<int32_t>(quotes->TradingDays().back()), 93000, 3, "示例信息", "", "测试服务器"}};
    overlays = std::make_unique<qa::test::OverlayScript>(server, *quotes, qa::test::OverlayScript::Options{m.market_time});
    for (auto& message : overlays->StockMessages(2)) i.messages.push_back(std::move(message));
    // The general news lists (kinds 2-5), two items each on the last day.
    const double news_day = qa::conv::YmdToDate(static_cast<int32_t>(quotes->TradingDays().back())).value_or(0);
    static constexpr const char* kNewsTitles[4] = {"要闻", "市场", "行业", "公司"};
    for (int32_t kind = 2; kind <= 5; ++kind) {
      std::vector<qa::test::InfoNews> items;
      for (int32_t k = 0; k < 2; ++k) {
        items.push_back({kind * 10 + k, std::string(kNewsTitles[kind - 2]) + "示例" + std::to_string(k + 1),
                         news_day + 0.4 + 0.05 * k});
      }
      i.news.emplace_back(kind, std::move(items));
    }
    info = std::make_unique<qa::test::InfoScript>(server, i);
    // Pick lists of the market's last trading day: the first stocks in turn.
    picks = std::make_unique<qa::test::PickScript>(server);
    const int32_t day = static_cast<int32_t>(quotes->TradingDays().back());
    std::vector<int32_t> codes;
    for (const auto& st : quotes->Stocks()) {
      if (codes.size() < 9) codes.push_back(st.code);
    }
    auto code = [&](size_t k) { return codes.empty() ? 600000 : codes[k % codes.size()]; };
    // The intraday cloud stocks of the five period lists (日, 2日, 3日, 周,
    // 月), some stocks in two lists or more so that resonance shows.
    picks->SetRecords(188, 0, day,
                      {qa::test::PzygRecord(0, 0, code(0)), qa::test::PzygRecord(3, 2, code(0)),
                       qa::test::PzygRecord(0, 0, code(1)), qa::test::PzygRecord(3, 3, code(2)),
                       qa::test::PzygRecord(1, 0, code(2)), qa::test::PzygRecord(2, 0, code(2)),
                       qa::test::PzygRecord(1, 0, code(3)), qa::test::PzygRecord(3, 2, code(5)),
                       qa::test::PzygRecord(2, 0, code(6))});
    picks->SetRecords(193, 0, day, {qa::test::SsxhRecord(0, 1, code(2), 93500)});
    picks->SetRecords(217, 0, day,
                      {qa::test::ZtbRecord(day, code(3), "连续放量涨停，板块龙头，封单充足"),
                       qa::test::ZtbRecord(day, code(5), "业绩预增，资金持续流入"), qa::test::ZtbRecord(day, code(8), "")});
    // Life/death signals: day, week and month slots of a few stocks, one
    // marked "+" (the record's last byte).
    {
      std::string marked = qa::test::SsxhRecord(2, 1, code(4), 140000);
      marked.back() = 1;
      picks->SetRecords(193, 0, day,
                        {qa::test::SsxhRecord(0, 1, code(2), 93500), qa::test::SsxhRecord(1, 2, code(2), 100000),
                         qa::test::SsxhRecord(0, 2, code(3), 103000), qa::test::SsxhRecord(1, 1, code(5), 110000),
                         std::move(marked)});
    }
    // The online searches, the limit-up counts and the opening volume-ratio
    // list over the first stocks; each stock search answered is logged.
    searches = std::make_unique<qa::test::OnlineSearchScript>(
        qa::test::OnlineSearchScript::CodesOf(*quotes), day, [](const std::string& line) {
          std::printf("%s\n", line.c_str());
          std::fflush(stdout);
        });
    searches->Attach(server);
    // The tips of the three letters: periods 日, 周, 月; code(4) in two lists.
    for (uint8_t letter : {'C', 'D', 'E'}) {
      picks->SetRecords(190, letter, day,
                        {qa::test::TsRecord(code(4), 0), qa::test::TsRecord(code(4), 1),
                         qa::test::TsRecord(code(letter - 'C' + 5), 0), qa::test::TsRecord(code(7), 2)});
    }
    picks->SetRecords(196, 0, day,
                      {qa::test::XyjgRecord(code(6), 1, 1, 100000, day), qa::test::XyjgRecord(code(2), 4, 0, 103000, 3, day),
                       qa::test::XyjgRecord(code(4), 3, 3, 140000, 2, day)});
    picks->SetRecords(201, 0, day, {qa::test::XyjgRecord(code(7), 1, 1, 103000, day)});
    // The four-kittens picks and the kind-4 forecast of the last five
    // trading days (three stocks a day, periods 日, 周, 月 in turn), and
    // the computation states of the first tasks.
    {
      const auto& all_days = quotes->TradingDays();
      for (size_t k = all_days.size() > 5 ? all_days.size() - 5 : 0; k < all_days.size(); ++k) {
        const int32_t d = static_cast<int32_t>(all_days[k]);
        std::vector<std::string> kittens, forecast;
        for (size_t j = 0; j < 3; ++j) {
          kittens.push_back(qa::test::SzxmRecord(code(8 + k + j), static_cast<uint8_t>((k + j) % 3)));
          forecast.push_back(qa::test::CodeRecord(code(5 + k + j)));
        }
        picks->SetRecords(195, 0, d, std::move(kittens));
        picks->SetRecords(192, 4, d, std::move(forecast));
      }
      std::vector<std::string> states;
      static constexpr int32_t kStateTimes[] = {93000, 113000, 130500, 150000, 151500, 160000};
      for (uint8_t kind = 0; kind < 6; ++kind) states.push_back(qa::test::JsztRecord(kind, kStateTimes[kind], 10 + kind));
      picks->SetStates(std::move(states));
    }
    {
      // XY returns: two sold on the last day (one bought before it), one
      // bought that day and not sold yet.
      const auto& all_days = quotes->TradingDays();
      const int32_t before = all_days.size() > 3 ? static_cast<int32_t>(all_days[all_days.size() - 4]) : day;
      picks->SetRecords(199, 0, day,
                        {qa::test::XyjgSyRecord({code(0), 0, 0, 2, before, 100000, 10230, day, 145500, 10383, 1.5f}),
                         qa::test::XyjgSyRecord({code(1), 4, 0, 3, day, 93500, 8450, day, 141000, 8281, -2.0f}),
                         qa::test::XyjgSyRecord({code(2), 3, 3, 1, day, 103000, 12000, 0, 0, 0, 0.0f})});
    }
    // The real-time meridian picks (frame 200): four stocks in several
    // periods, the day and "5日" among them; the client keeps the periods
    // its user chose.
    {
      std::string recs;
      uint16_t n = 0;
      auto pick = [&](int32_t c, uint8_t period, uint8_t days) {
        recs += qa::test::LeI32(c) + std::string(1, static_cast<char>(period)) + std::string(1, static_cast<char>(days));
        ++n;
      };
      pick(code(0), 0, 1);
      pick(code(0), 3, 5);
      pick(code(1), 0, 1);
      pick(code(2), 11, 1);
      pick(code(3), 3, 5);
      const std::string body = qa::test::RecordBodyOf(1, 0, n, 6, std::string(20, '\0'), recs);
      server.SetHandler(200, [body](qa::test::Session&, const qa::test::ReceivedFrame&) {
        return std::vector<std::string>{qa::test::EncodeFrame(200, body)};
      });
    }
    // The market radar of the last day: code(0) caught three times, others
    // once, with prices around 10 yuan and their reference prices; and the
    // cloud-search lists (after-close lists of the first code bytes, the
    // intraday picks by list title).
    {
      const double radar_day = qa::conv::YmdToDate(day).value_or(0);
      std::vector<std::string> radar;
      static constexpr int kRadarMinutes[] = {9 * 60 + 35, 10 * 60 + 5, 10 * 60 + 40};
      for (int k = 0; k < 3; ++k) {
        radar.push_back(qa::test::ScldPriceRecord(radar_day + kRadarMinutes[k] / 1440.0, 1, code(0),
                                                  10100.0f + 200 * k, 10000, 9900, 10000.0f + 150 * k));
      }
      for (size_t j = 1; j < 5; ++j) {
        radar.push_back(qa::test::ScldPriceRecord(radar_day + kRadarMinutes[j % 3] / 1440.0, 1, code(j),
                                                  9800.0f + 150 * j, 9700, 9600, 9750.0f + 30 * j));
      }
      picks->SetRadar(radar_day + kRadarMinutes[2] / 1440.0, std::move(radar));
      clouds = std::make_unique<qa::test::CloudListScript>(server);
      static constexpr uint8_t kCloudCodes[] = {17, 30, 31, 26, 27, 43, 44, 55, 56};
      for (size_t j = 0; j < std::size(kCloudCodes); ++j) {
        clouds->SetList(kCloudCodes[j], {code(j), code(j + 1), code(j + 3)});
      }
      clouds->SetPicks({{"B", code(0)}, {"B", code(2)}, {"H", code(1)}, {"M1", code(3)}, {"L", code(4)},
                        {"L1", code(5)}, {"Q", code(6)}});
    }
    // The history-minute window's type-114 signals: two a day for the
    // first stocks over the last twenty trading days.
    dywq = std::make_unique<qa::test::DywqScript>(server);
    std::vector<qa::test::DywqScript::Row> history_rows;
    const auto& days = quotes->TradingDays();
    for (size_t k = days.size() > 20 ? days.size() - 20 : 0; k < days.size(); ++k) {
      for (size_t c = 0; c < codes.size(); ++c) {
        const int32_t d = static_cast<int32_t>(days[k]);
        history_rows.push_back({codes[c], 0, 0, d, 100000, 1, static_cast<int32_t>(1 + (c + k) % 9)});
        history_rows.push_back({codes[c], 0, 0, d, 140000, 2, static_cast<int32_t>(1 + (c * 3 + k) % 9)});
      }
    }
    dywq->SetItems(114, std::move(history_rows));
    {
      std::vector<int32_t> trading_days;
      for (auto d : days) trading_days.push_back(static_cast<int32_t>(d));
      std::vector<int32_t> stock_codes(codes.begin(), codes.end());
      qa::test::AddDywqOverlayData(*dywq, stock_codes, trading_days);
      std::vector<int32_t> all_codes;
      for (const auto& st : quotes->Stocks()) {
        if (!quotes->IsIndex(st.code)) all_codes.push_back(st.code);
      }
      qa::test::AddDywqLabelData(*dywq, all_codes, trading_days);
      // The signal-record result windows' lists, after the overlay's hint
      // table (their hints join it).
      qa::test::AddDywqResultData(*dywq, stock_codes, trading_days);
    }
    // The strategy stock pools: every strategy over the market's last
    // 250 weekdays, their positions and trades in the first stocks.
    {
      std::vector<qa::test::StrategyPoolStock> pool_stocks;
      for (const auto& st : quotes->Stocks()) {
        if (pool_stocks.size() >= 9) break;
        if (quotes->IsIndex(st.code)) continue;
        pool_stocks.push_back({st.code, st.code_text, st.name});
      }
      strategy_pools = std::make_unique<qa::test::StrategyPoolScript>(day, std::move(pool_stocks));
      strategy_pools->Install(server);
    }
    // The level statistics the login's update asks for (version 1).
    dywq->SetStatistics(1, qa::test::DywqStatisticsImage(1, 12), qa::test::DywqStatisticsImage(2, 12));
  } else if (split > 0) {
    server.SetWritePlan(qa::test::WritePlan{static_cast<size_t>(split), 0, false});
  }
  if (market) {
    // The login's two version checks that no script above answers: the
    // plate version (34) is the system-plate list's, so that a client whose
    // plates are older (a new one holds version 0) asks for the list (32)
    // right after the login, as a user's first start does; the version-file
    // list's (245) is -1, no list to update from (--update-dir serves one
    // instead). A client that waits for every answer (qa-cli window main)
    // waits for none in vain.
    server.SetHandler(34, [version = plates->Version()](qa::test::Session&, const qa::test::ReceivedFrame&) {
      return std::vector<std::string>{qa::test::EncodeFrame(34, qa::test::LeI32(version))};
    });
    server.SetHandler(245, [](qa::test::Session&, const qa::test::ReceivedFrame& f) {
      const uint8_t kind = f.payload.empty() ? 0 : static_cast<uint8_t>(f.payload[0]);
      return std::vector<std::string>{qa::test::EncodeFrame(245, qa::test::InfoScript::ListVersionBody(kind, -1))};
    });
  }
  std::unique_ptr<qa::test::UpdateScript> updates;
  if (!update_dir.empty()) {
    if (!login) login = std::make_unique<qa::test::QuoteLoginScript>(server);
    if (software_version >= 0) login->SetSoftwareVersion(static_cast<uint32_t>(software_version));
    updates = std::make_unique<qa::test::UpdateScript>(server, update_dir);
  }
  server.SetDefaultHandler([](qa::test::Session& s, const qa::test::ReceivedFrame& f) {
    std::printf("%s session %d: command %u, %zu bytes, sum %s\n",
                s.transport() == qa::test::Transport::kTcp ? "tcp" : "udp", s.id(),
                static_cast<unsigned>(f.command), f.payload.size(), f.sum_ok ? "good" : "bad");
    std::fflush(stdout);
    return std::vector<std::string>{};
  });
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "quote-test-server: %s\n", error.c_str());
    return 1;
  }
  if (info) info->SetOwnPort(server.tcp_port());
  std::printf("tcp port %u\nudp port %u\n", static_cast<unsigned>(server.tcp_port()),
              static_cast<unsigned>(server.udp_port()));
  if (quotes) {
    std::printf("market seed %ld: %zu stocks, market date %d, time %06ld\n", seed, quotes->Stocks().size(),
                quotes->MarketDate(), time);
  }
  if (updates) std::printf("update dir %s, public key %s\n", update_dir.c_str(),
                           qa::test::UpdateScript::TestPublicKeyHex().c_str());
  std::fflush(stdout);

  // The pusher: one push every push_ms until a stop signal.
  std::atomic<bool> stopping{false};
  std::thread pusher;
  if (push_ms > 0 && script) {
    pusher = std::thread([&] {
      int32_t t = static_cast<int32_t>(time);
      long pushes = 0;
      while (!stopping.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(push_ms));
        if (stopping.load()) break;
        // Three seconds on, hhnnss.
        int32_t s = t / 10000 * 3600 + t / 100 % 100 * 60 + t % 100 + 3;
        if (s >= 24 * 3600) s = 0;
        t = s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
        script->SetMarketTime(t);
        size_t codes = 0;
        const size_t reached = script->PushRealTime(&codes);
        std::printf("push %ld: %zu records to %zu connections\n", ++pushes, codes, reached);
        std::fflush(stdout);
      }
    });
  }
  std::thread signal_pusher;
  if (push_signals_ms > 0 && picks && dywq && quotes) {
    signal_pusher = std::thread([&] {
      PushSignalsLoop(server, *quotes, *picks, *dywq, push_signals_ms, stopping);
    });
  }
  std::thread limit_up_pusher;
  if (push_limit_up_ms > 0 && picks && quotes) {
    limit_up_pusher = std::thread([&] {
      const int32_t day = static_cast<int32_t>(quotes->TradingDays().back());
      while (!stopping.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(push_limit_up_ms));
        if (stopping.load()) break;
        const size_t reached = server.PushToAll({picks->Push(217, 0, day)});
        std::printf("limit-up push to %zu connections\n", reached);
        std::fflush(stdout);
      }
    });
  }
  int sig = 0;
  sigwait(&stop, &sig);
  stopping.store(true);
  if (pusher.joinable()) pusher.join();
  if (signal_pusher.joinable()) signal_pusher.join();
  if (limit_up_pusher.joinable()) limit_up_pusher.join();
  server.Stop();
  return 0;
}
