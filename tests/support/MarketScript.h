// A market data script for the quote test server: answers the stock-list,
// real-time, trend, tick, history, whole-market day, signal and minute-bar
// requests from a SyntheticQuotes model, keeps one real-time subscription
// per connection and pushes real-time records on demand. Login, heartbeat
// and version answers are not its business: combine it with
// QuoteLoginScript on the same server (the two install disjoint commands).
//
// Requests and answers (bodies in MarketBodies.h):
//   130        -> 130  stock list of every stock
//   16 (codes) -> 18   subscription replaced by the known codes; their records pushed
//                      (mode 0; no frame when no code is known)
//   23         -> none subscription cleared
//   206        -> 206  real-time records of the listed codes, or of every stock when the
//                      request's mode is 1 and its text empty (mode 1)
//   17 (codes) -> 19   the minute trend of every known code, tick kind 0
//   20 "code,count" -> 21  the newest `count` ticks (all for count <= 0), tick kind 0
//                      (17 and 20 know the derived series of the listed indexes too)
//   81 "kind,code,first,last,count" -> 81  day bars (kinds 0 and 1, written as kind 1);
//                      code 0 or empty: every stock on one date, as frame 80
//   80 "kind,0,first,last,0" -> 80  every stock's day bar of the newest trading day in
//                      [first, last] (0: open ends) that has traded
//   180 (record request) -> 180  signal values (kinds 9, 12, 13) or margin codes (49)
//   136 (24 bytes) -> 136  minute bars of the code on the minute days in [first, second]
//   207 (code, first, last, days) -> 207  the ticks of one past day: the newest trading
//                      day in [first, last] before the market date (none: an empty body)
//   81 "kind,,first,last,0" or "kind,0,..." (kind 0 every kind below, or one of 1-6,
//                      10, 11 that has data) -> the whole-market history download:
//                      per kind 132 (first day, the kind's start status), then per
//                      trading day in [first, last] that has traded 80 (that day's
//                      records of the kind) and 132 (the day, one-day-done status), then
//                      132 (last day, all-days-done status); at the end 132 (last day,
//                      38); no trading day in the range: 132 (last or market date, 37)
//   134        -> the newest whole-market day bars (kind 1) on the trading days after
//                      the newest local day the login reported (the newest
//                      kNewestDownloadDays of them at most): 132 (first day, 6), 80, 132
//                      (day, 7); each 132 "day,7" the client sends back (its continue
//                      command) brings the next day's 80 and 132, and after the last day
//                      132 (last day, 36); nothing newer: 132 (market date, 37)
// After an accepted login (AfterLogin, for QuoteLoginScript::SetFollowUp) the
// script keeps the login's newest local day and sends the stock list (130)
// when the login's stock-list date is before the market date.
// Frame 132 bodies: int32 date, status byte.
// Kinds without data are answered with an empty body of that kind; a request
// whose body cannot be read, or whose sum is wrong, is recorded and not
// answered. History and signal answers carry the request's mode word.
//
// Fault knobs (Options): every reply in a compressed envelope, garbage
// before every reply frame, the connection closed after a number of reply
// frames, replies written in small chunks (the server's write plan).
//
// Threads: handlers run on the server thread. The setters, PushRealTime and
// the queries may be called from any other thread while the server runs;
// PushRealTime must not be called from a handler. The script and the model
// must outlive the server's use of the handlers: stop the server first.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"

namespace qa::test {

class MarketScript {
 public:
  static constexpr uint8_t kFrameStockList = 130;
  static constexpr uint8_t kFrameSubscribe = 16;
  static constexpr uint8_t kFrameUnsubscribe = 23;
  static constexpr uint8_t kFramePushedRealTime = 18;
  static constexpr uint8_t kFrameRealTime = 206;
  static constexpr uint8_t kFrameTrend = 17;
  static constexpr uint8_t kFrameTrendReply = 19;
  static constexpr uint8_t kFrameTicks = 20;
  static constexpr uint8_t kFrameTicksReply = 21;
  static constexpr uint8_t kFrameHistory = 81;
  static constexpr uint8_t kFrameMarketDay = 80;
  static constexpr uint8_t kFrameSignals = 180;
  static constexpr uint8_t kFrameMinuteBars = 136;
  static constexpr uint8_t kFramePastTicks = 207;
  static constexpr uint8_t kFrameFyStatistics = 112;
  static constexpr uint8_t kFrameUpDownCounts = 24;
  static constexpr uint8_t kFrameNewestData = 134;
  static constexpr uint8_t kFrameDownloadStatus = 132;
  static constexpr int kNewestDownloadDays = 5;
  // Download status bytes of frame 132 (besides the per-kind ones).
  static constexpr uint8_t kStatusNewestDone = 36;
  static constexpr uint8_t kStatusNothing = 37;
  static constexpr uint8_t kStatusHistoryDone = 38;
  // The tick kind of the trend and tick answers.
  static constexpr uint8_t kTickKind = 0;

  struct Options {
    int32_t market_time = 150000;  // hhnnss of the market date; see SyntheticQuotes
    bool require_login = false;    // answer only sessions whose state() holds true (QuoteLoginScript)
    bool coded_minute_bars = false;  // frame 136 in the 48-byte form with codes
    bool compress = false;           // every reply frame inside a 0xFE envelope
    size_t garbage_bytes = 0;        // marker-free filler before every reply frame
    int drop_after_frames = 0;       // > 0: close a connection after that many reply frames
    size_t split_bytes = 0;          // > 0: the server writes in chunks of this size
    // Frames 81 and 80 answer kinds 2-6, 10 and 11 with the synthetic
    // sections of the day bars (SyntheticSections.h) instead of an empty body.
    bool section_values = false;
    // With section_values: kinds 2, 3 and 4 carry the signal calculator's
    // values over the stock's served history (SectionCalculator) instead of
    // the fixed ones.
    bool computed_sections = false;
    // Frame 81 answers the market statistics (kinds 47, 70, 72-74 of
    // "000000") and the call-auction volumes (79) of MarketStatData.h
    // instead of an empty body.
    bool market_statistics = false;
    // Frame 136 requests of these bar lengths (minutes) get no answer, as
    // replies that have not arrived yet.
    std::vector<int32_t> silent_minutes;
  };

  // Installs the handlers on server. Does not start it.
  MarketScript(QuoteTestServer& server, const SyntheticQuotes& market);
  MarketScript(QuoteTestServer& server, const SyntheticQuotes& market, const Options& options);
  MarketScript(const MarketScript&) = delete;
  MarketScript& operator=(const MarketScript&) = delete;

  Options options() const;
  // Replaces the options (the market time with them); split_bytes > 0
  // replaces the server's write plan, 0 leaves the plan alone.
  void SetOptions(const Options& options);
  void SetMarketTime(int32_t hhnnss);
  int32_t MarketTime() const;
  const SyntheticQuotes& market() const { return market_; }

  // Pushes frame 18 with the current records of its subscription to every
  // open connection that has one, then frame 24 with the market's rising,
  // falling and unchanged stocks; gives how many got them. `codes`, when
  // given, gets the number of records pushed (all connections together).
  size_t PushRealTime(size_t* codes = nullptr);
  // The codes a session is subscribed to (empty when none).
  std::vector<int32_t> Subscription(int session) const;
  // Requests of a command seen so far (answered or not).
  int Requests(uint8_t command) const { return requests_[command].load(); }

  // The follow-up of an accepted login (see above): frames to send after
  // the login's answer. Server thread (a QuoteLoginScript follow-up).
  std::vector<std::string> AfterLogin(Session& s, std::string_view login_body);
  // The start status of a data kind's download (1-6, 8, 10, 11); one day
  // done is one more, all days done two more. 0 for another kind.
  static uint8_t DownloadStartStatus(int32_t kind);
  // The body of a frame 132.
  static std::string DownloadStatusBody(int32_t date, uint8_t status);

  // The reply body the script would send for a request of that command, or
  // an empty string when it would not answer. Pure apart from the
  // subscription of frames 16 and 23, which it does not touch here.
  std::string AnswerBody(uint8_t command, std::string_view request) const;
  // The frame command of the answer to a request command (0: no answer).
  static uint8_t ReplyCommand(uint8_t request);
  // Frame 24's body: six int32 counts, Shanghai rising, falling, unchanged,
  // then Shenzhen's, of the market's stocks (indexes left out) at the time.
  std::string UpDownCountBody() const;

 private:
  struct SessionState {
    std::vector<int32_t> subscription;
    int frames_sent = 0;
    int32_t newest_local_day = 0;   // from the login
    std::vector<int32_t> newest_days;  // the newest-data download's days still to send
  };
  // A frame to send: its command and body.
  using Reply = std::pair<uint8_t, std::string>;

  void Install();
  std::vector<std::string> OnRequest(Session& s, const ReceivedFrame& f);
  // The frames of one reply body with the fault knobs applied; counts them
  // against the session's drop limit and sets *close when it is reached.
  std::vector<std::string> Wrap(int session, uint8_t command, std::string_view body, bool* close);
  std::string RealTimeBody(uint16_t mode, const std::vector<int32_t>& codes) const;
  // The trading days in [first, last] (0: open end) that have traded at the
  // market time, oldest first.
  std::vector<int32_t> TradedDays(int32_t first, int32_t last) const;
  // The whole-market history download of a request text; empty when the
  // text asks for one stock or for a kind the script does not download.
  std::vector<Reply> HistoryDownload(std::string_view request) const;
  // The newest-data download's next frames for a session (the first ones
  // when start is set, else those after a continuation of `date`).
  std::vector<Reply> NewestData(int session, bool start, int32_t date);
  std::vector<int32_t> KnownCodes(std::string_view text) const;

  QuoteTestServer& server_;
  const SyntheticQuotes& market_;
  SectionCalculator sections_{market_};
  std::atomic<int32_t> market_time_;
  mutable std::mutex mu_;
  Options options_;                         // guarded by mu_
  std::map<int, SessionState> sessions_;    // guarded by mu_
  std::atomic<int> requests_[256] = {};
};

}  // namespace qa::test
