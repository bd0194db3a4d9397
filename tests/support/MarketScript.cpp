/*
 * Plays the server side of a quote session from a synthetic market. A request enters OnRequest,
 * which counts it, checks its sum and the login, and hands it to a multi-frame download, the
 * subscription store or AnswerBody. The bodies then go through Wrap, which frames them and applies
 * the compression, garbage and drop options. PushRealTime later sends to the subscriptions that
 * OnRequest stored. mu_ guards the options and the per-session state and is held only for short
 * copies or updates; Wrap locks it itself, so no caller may hold it there. The market time is kept
 * apart and read without the lock.
 */
#include "tests/support/MarketScript.h"

#include <algorithm>
#include <any>
#include <iterator>
#include <map>
#include <set>

#include "core/StockCode.h"
#include "platform/Coding.h"
#include "tests/support/DywqCaseData.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/MarketStatData.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/WireBytes.h"
#include "tests/support/SyntheticSections.h"

namespace qa::test {
namespace {

constexpr int64_t kPushWaitMs = 5000;  // bound on waiting for a push to leave before a drop

// The pointer form of any_cast gives null when the state is empty or holds another type, so such a
// session counts as not logged in.
bool LoggedIn(Session& s) {
  const bool* flag = std::any_cast<bool>(&s.state());
  return flag != nullptr && *flag;
}

}  // namespace

MarketScript::MarketScript(QuoteTestServer& server, const SyntheticQuotes& market)
    : MarketScript(server, market, Options{}) {}

MarketScript::MarketScript(QuoteTestServer& server, const SyntheticQuotes& market, const Options& options)
    : server_(server), market_(market), market_time_(options.market_time) {
  // The options are in place before Install makes the handlers reachable.
  SetOptions(options);
  Install();
}

void MarketScript::Install() {
  // One handler serves all the commands and captures this, so the script must outlive any request
  // the server still hands to it.
  auto handler = [this](Session& s, const ReceivedFrame& f) { return OnRequest(s, f); };
  for (uint8_t command : {kFrameStockList, kFrameSubscribe, kFrameUnsubscribe, kFrameRealTime, kFrameTrend,
                          kFrameTicks, kFrameHistory, kFrameMarketDay, kFrameSignals, kFrameMinuteBars,
                          kFramePastTicks, kFrameNewestData, kFrameDownloadStatus, kFrameFyStatistics}) {
    server_.SetHandler(command, handler);
  }
}

MarketScript::Options MarketScript::options() const {
  std::lock_guard<std::mutex> lock(mu_);
  Options o = options_;
  // SetMarketTime moves the clock without touching options_, so the copy takes the current time
  // instead of the stored one.
  o.market_time = market_time_.load();
  return o;
}

void MarketScript::SetOptions(const Options& options) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    options_ = options;
  }
  market_time_.store(options.market_time);
  // A split_bytes of 0 leaves the server's write plan as it is.
  if (options.split_bytes > 0) server_.SetWritePlan(WritePlan{options.split_bytes, 0, false});
}

void MarketScript::SetMarketTime(int32_t hhnnss) { market_time_.store(hhnnss); }

int32_t MarketScript::MarketTime() const { return market_time_.load(); }

// A subscribe is answered with the pushed real-time command, so the first answer has the same form
// as the later pushes. Unsubscribe never gets as far as using its 0, and the newest-data and
// download-status replies carry their own commands.
uint8_t MarketScript::ReplyCommand(uint8_t request) {
  switch (request) {
    case kFrameSubscribe: return kFramePushedRealTime;
    case kFrameTrend: return kFrameTrendReply;
    case kFrameTicks: return kFrameTicksReply;
    case kFrameUnsubscribe: return 0;
    case kFrameStockList:
    case kFrameRealTime:
    case kFrameHistory:
    case kFrameMarketDay:
    case kFrameSignals:
    case kFrameMinuteBars:
    case kFramePastTicks:
    case kFrameFyStatistics: return request;
    default: return 0;
  }
}

// Keeps the order of first mention and drops repeats and codes the market does not have: A, B, A
// with both known gives A, B.
std::vector<int32_t> MarketScript::KnownCodes(std::string_view text) const {
  std::vector<int32_t> codes;
  std::set<int32_t> seen;
  for (const std::string& item : SplitDelimited(text)) {
    const int32_t code = CodeOfText(item);
    if (market_.Find(code) != nullptr && seen.insert(code).second) codes.push_back(code);
  }
  return codes;
}

std::string MarketScript::RealTimeBody(uint16_t mode, const std::vector<int32_t>& codes) const {
  // The time is read once so that the header and the records describe the same moment even if the
  // clock is moved meanwhile.
  const int32_t now = MarketTime();
  return EncodeRealTimeBody(mode, market_.MarketDate(), now, market_.Snapshots(codes, now));
}

// Gives the first of three consecutive statuses of a kind: start, start + 1 after each day, start
// + 2 when the kind is finished. Kind 1 thus uses 6, 7 and 8. A kind without statuses gives 0.
uint8_t MarketScript::DownloadStartStatus(int32_t kind) {
  switch (kind) {
    case 1: return 6;
    case 2: return 11;
    case 3: return 16;
    case 4: return 21;
    case 5: return 26;
    case 6: return 31;
    case 8: return 39;
    case 10: return 44;
    case 11: return 49;
    default: return 0;
  }
}

// Five bytes, the date and then the status; OnRequest reads a client's status frame at the same
// offsets, 0 and 4.
std::string MarketScript::DownloadStatusBody(int32_t date, uint8_t status) {
  return LeI32(date) + std::string(1, static_cast<char>(status));
}

// Keeps the order of TradingDays. The callers rely on that being oldest first: they take front as
// the first day and trim from the beginning to keep the newest.
std::vector<int32_t> MarketScript::TradedDays(int32_t first, int32_t last) const {
  std::vector<int32_t> out;
  const int32_t now = MarketTime();
  for (const int32_t date : market_.TradingDays()) {
    // Both bounds are inclusive, and a bound of 0 or less is open.
    if ((first > 0 && date < first) || (last > 0 && date > last)) continue;
    QuoteBar bar;
    // The market date counts once its first stock has traded.
    if (date == market_.MarketDate() && !market_.DayBar(market_.Stocks().front().code, date, now, bar)) continue;
    out.push_back(date);
  }
  return out;
}

// Answers a whole-market request (code 0) with a run of frames. For kind 1 over days D1 and D2:
// status 6 for D1, bars of D1, status 7, bars of D2, status 7, status 8 for D2, then the closing
// status. An empty result means the request is not such a download, and OnRequest passes it on to
// AnswerBody.
std::vector<MarketScript::Reply> MarketScript::HistoryDownload(std::string_view request) const {
  TextBody text;
  if (!DecodeTextBody(request, text)) return {};
  const std::vector<std::string> items = SplitDelimited(text.text);
  if (items.size() < 2 || CodeOfText(items[1]) != 0) return {};
  // The default of -1 keeps an unreadable kind from turning into 0, which asks for every kind.
  const int32_t kind = ParseInt(items[0], -1);
  bool sections = false, computed = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    sections = options_.section_values;
    computed = options_.computed_sections;
  }
  std::vector<int32_t> kinds;
  if (kind == 0 || kind == 1) kinds.push_back(1);
  for (int32_t k : {2, 3, 4, 5, 6, 10, 11}) {
    // Kinds other than 1 are offered only with section_values on. With it off, a request for kind
    // 2 leaves the list empty and falls through to AnswerBody.
    if (sections && (kind == 0 || kind == k)) kinds.push_back(k);
  }
  if (kinds.empty()) return {};
  const int32_t first = items.size() > 2 ? ParseInt(items[2]) : 0;
  const int32_t last = items.size() > 3 ? ParseInt(items[3]) : 0;
  const std::vector<int32_t> days = TradedDays(first, last);
  std::vector<Reply> out;
  // A range without traded days still gets one status frame, dated with the end of the range or,
  // if that is open, with the market date.
  if (days.empty()) {
    out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(last > 0 ? last : market_.MarketDate(), kStatusNothing));
    return out;
  }
  // Each day's bars are built once and shared, since every kind is encoded from them.
  std::map<int32_t, std::vector<QuoteBar>> bars;
  for (int32_t date : days) bars[date] = market_.MarketDay(date, MarketTime());
  for (int32_t k : kinds) {
    const uint8_t start = DownloadStartStatus(k);
    out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(days.front(), start));
    for (int32_t date : days) {
      const std::vector<QuoteBar>& day = bars[date];
      out.emplace_back(kFrameMarketDay, k == 1          ? EncodeHistoryBody(text.mode, 1, day)
                                        : computed ? sections_.EncodeBody(text.mode, k, day, MarketTime())
                                                   : EncodeSectionBody(text.mode, k, day));
      out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(date, static_cast<uint8_t>(start + 1)));
    }
    out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(days.back(), static_cast<uint8_t>(start + 2)));
  }
  out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(days.back(), kStatusHistoryDone));
  return out;
}

// Sends one day per exchange. The front of newest_days is the day sent but not yet reported done;
// the client's report of that date removes it and brings the next. For D1 and D2: the start sends
// D1, the report of D1 sends D2, and the report of D2 brings the closing status.
std::vector<MarketScript::Reply> MarketScript::NewestData(int session, bool start, int32_t date) {
  std::vector<int32_t> left;
  int32_t newest_local = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    SessionState& state = sessions_[session];
    newest_local = state.newest_local_day;
    left = state.newest_days;
  }
  if (start) {
    // The day after the client's newest need not be a real date, as dates are compared as numbers:
    // 20240131 gives 20240132, which is still below 20240201. With no local day the range is open.
    left = TradedDays(newest_local > 0 ? newest_local + 1 : 0, 0);
    // Only the newest kNewestDownloadDays are kept; older days are cut from the front.
    if (left.size() > static_cast<size_t>(kNewestDownloadDays)) left.erase(left.begin(), left.end() - kNewestDownloadDays);
  } else if (left.empty() || left.front() != date) {
    return {};  // no download of this session waits for that day
  } else {
    left.erase(left.begin());
  }
  std::vector<Reply> out;
  if (start && left.empty()) {
    out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(market_.MarketDate(), kStatusNothing));
  } else if (left.empty()) {
    out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(date, kStatusNewestDone));
  } else {
    const int32_t day = left.front();
    // The start status goes out once, ahead of the first day only.
    if (start) out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(day, DownloadStartStatus(1)));
    out.emplace_back(kFrameMarketDay, EncodeHistoryBody(kModeAnswer, 1, market_.MarketDay(day, MarketTime())));
    out.emplace_back(kFrameDownloadStatus, DownloadStatusBody(day, static_cast<uint8_t>(DownloadStartStatus(1) + 1)));
  }
  std::lock_guard<std::mutex> lock(mu_);
  // Stored only once the replies are built; a report that matches no waiting day returned earlier
  // and left the list alone. After the last day the stored list is empty, so a repeated report
  // gets no answer.
  sessions_[session].newest_days = std::move(left);
  return out;
}

// Takes two dates from the login body. The newest local day is recorded even when no frame
// follows, because NewestData starts from it; the stock list is sent only if the client's list
// date is before the market date.
std::vector<std::string> MarketScript::AfterLogin(Session& s, std::string_view login_body) {
  constexpr size_t kNewestDayAt = 46;
  constexpr size_t kListDateAt = 59;
  {
    std::lock_guard<std::mutex> lock(mu_);
    sessions_[s.id()].newest_local_day = LeI32At(login_body, kNewestDayAt);
  }
  if (LeI32At(login_body, kListDateAt) >= market_.MarketDate()) return {};
  bool close = false;
  std::vector<std::string> frames = Wrap(s.id(), kFrameStockList, EncodeStockListBody(market_.Stocks()), &close);
  if (close) s.CloseAfterSend();
  return frames;
}

// Builds the body of a single-frame answer. An empty string means no answer at all, which differs
// from a body with a header and no records. Options are copied under short locks so that the
// market is queried without holding mu_.
std::string MarketScript::AnswerBody(uint8_t command, std::string_view request) const {
  const int32_t now = MarketTime();
  switch (command) {
    case kFrameStockList:
      return EncodeStockListBody(market_.Stocks());

    case kFrameSubscribe:
    case kFrameRealTime: {
      TextBody text;
      if (!DecodeTextBody(request, text)) return {};
      std::vector<int32_t> codes;
      // Only a real-time request in answer mode with an empty text means the whole stock list. In
      // any other case an empty text names no codes and gets no answer.
      if (command == kFrameRealTime && text.mode == kModeAnswer && text.text.empty()) {
        for (const TSampleStock& s : market_.Stocks()) codes.push_back(s.code);
      } else {
        codes = KnownCodes(text.text);
      }
      if (codes.empty()) return {};
      return RealTimeBody(command == kFrameSubscribe ? kModePushed : kModeAnswer, codes);
    }

    case kFrameTrend: {
      TextBody text;
      if (!DecodeTextBody(request, text)) return {};
      std::vector<int32_t> codes;
      for (const std::string& item : SplitDelimited(text.text)) {
        const int32_t code = CodeOfText(item);
        // A repeated code is taken once, as its trend would otherwise appear twice in the joined
        // body.
        if (market_.HasTicks(code) && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
      }
      if (codes.empty()) return {};
      std::vector<QuoteTick> ticks;
      for (int32_t code : codes) {
        std::vector<QuoteTick> trend = market_.Trend(code, now);
        // All stocks share one body, their ticks following each other in the order requested.
        ticks.insert(ticks.end(), trend.begin(), trend.end());
      }
      return EncodeTickBody(kModeAnswer, kTickKind, ticks);
    }

    case kFrameTicks: {
      TextBody text;
      if (!DecodeTextBody(request, text)) return {};
      const std::vector<std::string> items = SplitDelimited(text.text);
      if (items.empty()) return {};
      const int32_t code = CodeOfText(items[0]);
      if (!market_.HasTicks(code)) return {};
      const int32_t count = items.size() > 1 ? ParseInt(items[1]) : 0;
      std::vector<QuoteTick> ticks = market_.Ticks(code, now);
      // A positive count keeps the latest ticks: with 100 ticks and a count of 30 the first 70 are
      // erased. A missing or zero count keeps all.
      if (count > 0 && ticks.size() > static_cast<size_t>(count)) ticks.erase(ticks.begin(), ticks.end() - count);
      return EncodeTickBody(kModeAnswer, kTickKind, ticks);
    }

    case kFrameHistory:
    case kFrameMarketDay: {
      TextBody text;
      if (!DecodeTextBody(request, text)) return {};
      const std::vector<std::string> items = SplitDelimited(text.text);
      if (items.size() < 2) return {};
      // The items are kind, code, first, last and count. A missing one reads as 0, which the range
      // checks below take as an open bound.
      auto value = [&](size_t i) { return i < items.size() ? ParseInt(items[i]) : 0; };
      const int32_t kind = ParseInt(items[0], -1);
      const int32_t first = value(2), last = value(3), count = value(4);
      bool sections = false, computed = false;
      // For other kinds both flags stay false, which the later branches take as no section data.
      if (IsSectionKind(kind)) {
        std::lock_guard<std::mutex> lock(mu_);
        sections = options_.section_values;
        computed = options_.computed_sections;
      }
      if (command == kFrameHistory && (kind == 76 || kind == 77 || kind == 78)) {
        bool cases = false;
        {
          std::lock_guard<std::mutex> lock(mu_);
          cases = options_.market_statistics;
        }
        // With market_statistics on, these three kinds are worked out from the day bars of every
        // stock that is not an index. With it off they go on to the general rules below.
        if (cases) {
          std::vector<int32_t> stocks;
          for (const auto& st : market_.Stocks()) {
            if (!market_.IsIndex(st.code)) stocks.push_back(st.code);
          }
          return DywqCaseBody(text.mode, items, stocks, market_.TradingDays(),
                              [this, now](int32_t stock, int32_t last_date, int count) {
                                return market_.DayBars(stock, 0, last_date, count, now);
                              });
        }
      }
      if (bool stats = false; command == kFrameHistory) {
        {
          std::lock_guard<std::mutex> lock(mu_);
          stats = options_.market_statistics;
        }
        if (stats) {
          std::string body = MarketStatBody(text.mode, kind, items[1], market_.TradingDays());
          // An empty body means the statistics do not cover this kind, so the request goes on as
          // ordinary history.
          if (!body.empty()) return body;
        }
      }
      const int32_t code = CodeOfText(items[1]);
      if (kind == 48 && command == kFrameHistory && code > 0) {
        bool margin = false;
        {
          std::lock_guard<std::mutex> lock(mu_);
          margin = options_.section_values;
        }
        if (margin) return EncodeMarginHistoryBody(text.mode, code, market_.DayBars(code, first, last, count, now));
      }
      // A kind without data still gets an answer: kind 2 with section_values off yields a header
      // with kind byte 2 and no records.
      if (kind != 0 && kind != 1 && !sections) return EncodeHistoryBody(text.mode, static_cast<uint8_t>(kind), {});
      std::vector<QuoteBar> bars;
      if (command == kFrameMarketDay || code == 0) {
        // The newest trading day of the range that has traded.
        const std::vector<int32_t>& days = market_.TradingDays();
        // Walks from the newest day back and stops at the first with bars, so before the market
        // date has traded the previous trading day in the range is sent.
        for (size_t i = days.size(); i-- > 0;) {
          const int32_t date = days[i];
          if ((first > 0 && date < first) || (last > 0 && date > last)) continue;
          bars = market_.MarketDay(date, now);
          if (!bars.empty()) break;
        }
      } else {
        bars = market_.DayBars(code, first, last, count, now);
      }
      if (sections && computed) return sections_.EncodeBody(text.mode, kind, bars, now);
      if (sections) return EncodeSectionBody(text.mode, kind, bars);
      // Kind 0 and kind 1 both end here and are sent as kind 1 day bars.
      return EncodeHistoryBody(text.mode, 1, bars);
    }

    case kFrameSignals: {
      SignalRequest q;
      if (!DecodeSignalRequest(request, q)) return {};
      if (q.kind == 9 || q.kind == 12 || q.kind == 13) {
        return EncodeSignalBody(q.mode, q.kind, q.code, market_.Signals(q.code, q.kind, q.first, q.second, q.third, now));
      }
      if (q.kind == kMarginKind) return EncodeMarginBody(q.mode, market_.MarginCodes());
      // Any other kind is answered with its kind byte and no records, not with silence.
      return EncodeEmptySignalBody(q.mode, q.kind);
    }

    case kFrameFyStatistics: {
      // table, flag, 0, from date, to date
      BodyView body;
      // The 14 bytes are 1 + 1 + 4 + 4 + 4 for the five fields named above.
      if (!DecodeRecordBody(request, body) || body.extension.size() < 14) return {};
      ByteReader r(body.extension);
      uint8_t table = 0, flag = 0;
      int32_t zero = 0, from = 0;
      if (!r.GetU8(table) || !r.GetU8(flag) || !r.GetI32(zero) || !r.GetI32(from)) return {};
      return EncodeFyStatBody(body.mode, table, market_.TradingDays(), from);
    }

    case kFrameMinuteBars: {
      MinuteRequest q;
      if (!DecodeMinuteRequest(request, q) || q.minutes < 1 || q.code <= 0) return {};
      bool coded = false;
      {
        std::lock_guard<std::mutex> lock(mu_);
        coded = options_.coded_minute_bars;
        const std::vector<int32_t>& silent = options_.silent_minutes;
        // A minute length listed as silent gets no frame at all, not even an empty body.
        if (std::find(silent.begin(), silent.end(), q.minutes) != silent.end()) return {};
      }
      return EncodeMinuteBody(q.minutes, q.form, coded, q.code,
                              market_.MinuteBars(q.code, q.minutes, q.first, q.second, now));
    }

    case kFramePastTicks: {
      PastTickRequest q;
      if (!DecodePastTickRequest(request, q) || q.code <= 0) return {};
      const std::vector<int32_t>& days = market_.TradingDays();
      // The decrement in the condition runs before the first pass, so the last trading day is
      // skipped: with 5 days, i goes from 3 down to 0. The newest earlier day within the range
      // wins, and one answer holds one day.
      for (size_t i = days.size() - 1; i-- > 0;) {
        if (days[i] > q.last || days[i] < q.first) continue;
        return EncodePastTickBody(kModeAnswer, q.code, days[i], days[i], market_.DayTicks(q.code, days[i], now));
      }
      // With no day in the range the answer still goes out, dated with the requested last day and
      // holding no ticks.
      return EncodePastTickBody(kModeAnswer, q.code, q.last, q.last, {});
    }

    default:
      return {};
  }
}

// The request is counted before any check, so the counters include requests that get no answer.
std::vector<std::string> MarketScript::OnRequest(Session& s, const ReceivedFrame& f) {
  requests_[f.command].fetch_add(1);
  bool need_login = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    need_login = options_.require_login;
  }
  // A bad sum or a missing login is met with silence; the connection stays open.
  if (!f.sum_ok || (need_login && !LoggedIn(s))) return {};

  // The downloads answer with several frames.
  std::vector<Reply> replies;
  if (f.command == kFrameNewestData) {
    replies = NewestData(s.id(), true, 0);
  } else if (f.command == kFrameDownloadStatus) {
    constexpr uint8_t kOneDayDone = 7;
    // 7 is the per-day status of kind 1, DownloadStartStatus(1) + 1, so the client reports a
    // finished day with the status the server sent for it. Other statuses get no answer.
    if (LeU8At(f.payload, 4) == kOneDayDone) replies = NewestData(s.id(), false, LeI32At(f.payload, 0));
  } else if (f.command == kFrameHistory) {
    replies = HistoryDownload(f.payload);
  }
  // A history request without download replies goes on to AnswerBody. The other two commands end
  // here even with nothing to send, as ReplyCommand has no command for them.
  if (!replies.empty() || f.command == kFrameNewestData || f.command == kFrameDownloadStatus) {
    std::vector<std::string> frames;
    bool close = false;
    for (const Reply& r : replies) {
      if (close) break;
      std::vector<std::string> one = Wrap(s.id(), r.first, r.second, &close);
      frames.insert(frames.end(), std::make_move_iterator(one.begin()), std::make_move_iterator(one.end()));
    }
    // The frames are still to be returned to the server, so the close has to wait until they are
    // sent.
    if (close) s.CloseAfterSend();
    return frames;
  }

  std::string body;
  // A subscribe replaces the session's earlier list. Unsubscribe leaves codes empty and so clears
  // it, as does a subscribe without any known code; neither gets an answer. A text that cannot be
  // decoded returns before the store and leaves the old list in place.
  if (f.command == kFrameSubscribe || f.command == kFrameUnsubscribe) {
    std::vector<int32_t> codes;
    if (f.command == kFrameSubscribe) {
      TextBody text;
      if (!DecodeTextBody(f.payload, text)) return {};
      codes = KnownCodes(text.text);
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      sessions_[s.id()].subscription = codes;
    }
    if (codes.empty()) return {};
    body = RealTimeBody(kModePushed, codes);
  } else {
    body = AnswerBody(f.command, f.payload);
  }
  if (body.empty()) return {};
  bool close = false;
  std::vector<std::string> frames = Wrap(s.id(), ReplyCommand(f.command), body, &close);
  if (close) s.CloseAfterSend();
  return frames;
}

// Frames one body for a session and tells through close whether the connection must end. With
// drop_after_frames 3, calls 1 and 2 leave close false, call 3 returns its frame with close true,
// and a call 4 returns nothing with close true. The caller does the closing, since it differs
// between answers and pushes.
std::vector<std::string> MarketScript::Wrap(int session, uint8_t command, std::string_view body, bool* close) {
  std::lock_guard<std::mutex> lock(mu_);
  const Options& o = options_;
  SessionState& state = sessions_[session];
  std::vector<std::string> frames;
  if (o.drop_after_frames > 0 && state.frames_sent >= o.drop_after_frames) {
    *close = true;
    return frames;
  }
  // The garbage goes ahead of the frame and is not counted in frames_sent.
  if (o.garbage_bytes > 0) frames.push_back(MakeGarbage(o.garbage_bytes));
  frames.push_back(o.compress ? EncodeEnvelopeFrame(command, body) : EncodeFrame(command, body));
  ++state.frames_sent;
  *close = o.drop_after_frames > 0 && state.frames_sent >= o.drop_after_frames;
  return frames;
}

// Sends each subscribed session its real-time records and the up and down counts. The result
// counts sessions whose push was accepted, while codes_pushed sums the codes of all targets,
// reached or not.
size_t MarketScript::PushRealTime(size_t* codes_pushed) {
  const std::vector<int> open = server_.sessions(Transport::kTcp);
  // Subscriptions are copied out first, because Wrap below locks mu_ again.
  std::vector<std::pair<int, std::vector<int32_t>>> targets;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (std::find(open.begin(), open.end(), it->first) == open.end()) {
        // erase returns the next entry, so the step forward happens only for entries that stay.
        it = sessions_.erase(it);  // the connection has ended
        continue;
      }
      if (!it->second.subscription.empty()) targets.emplace_back(it->first, it->second.subscription);
      ++it;
    }
  }
  size_t reached = 0;
  if (codes_pushed != nullptr) *codes_pushed = 0;
  for (const auto& [id, codes] : targets) {
    if (codes_pushed != nullptr) *codes_pushed += codes.size();
    bool close = false;
    std::vector<std::string> frames = Wrap(id, kFramePushedRealTime, RealTimeBody(kModePushed, codes), &close);
    // The two frames count separately towards drop_after_frames, so the limit can fall between
    // them; the counts frame is then left out.
    if (!close) {
      std::vector<std::string> counts = Wrap(id, kFrameUpDownCounts, UpDownCountBody(), &close);
      frames.insert(frames.end(), std::make_move_iterator(counts.begin()), std::make_move_iterator(counts.end()));
    }
    if (!frames.empty() && server_.Push(id, std::move(frames))) ++reached;
    // There is no Session at hand for a close after sending, so the push is given time to leave
    // and then the connection is dropped, even if the wait runs out.
    if (close) {
      (void)server_.WaitForSent(kPushWaitMs);
      server_.Drop(id);
    }
  }
  return reached;
}

// Six int32 values, 24 bytes: up, down and unchanged for codes 600000 to 699999, then the same
// three for codes up to 399999. Indexes are left out.
std::string MarketScript::UpDownCountBody() const {
  std::vector<int32_t> codes;
  for (const TSampleStock& st : market_.Stocks()) {
    if (!market_.IsIndex(st.code)) codes.push_back(st.code);
  }
  int32_t counts[6] = {};
  for (const QuoteSnapshot& q : market_.Snapshots(codes, MarketTime())) {
    const int market = q.code >= 600000 && q.code <= 699999 ? 0 : q.code <= 399999 ? 3 : -1;
    // Other codes, and stocks without a price yet, are in none of the counts.
    if (market < 0 || q.last <= 0) continue;
    // The market gives the base and the price move the offset: code 300001 below its previous
    // close goes to 3 + 1 = 4, and code 600001 unchanged goes to 0 + 2 = 2.
    ++counts[market + (q.last > q.prev_close ? 0 : q.last < q.prev_close ? 1 : 2)];
  }
  std::string body;
  for (const int32_t c : counts) body += LeI32(c);
  return body;
}

std::vector<int32_t> MarketScript::Subscription(int session) const {
  std::lock_guard<std::mutex> lock(mu_);
  // find, unlike the index operator, adds no entry for an unknown session; that case gives an
  // empty list, the same as a session without a subscription.
  auto it = sessions_.find(session);
  return it == sessions_.end() ? std::vector<int32_t>{} : it->second.subscription;
}

}  // namespace qa::test
