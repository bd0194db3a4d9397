// The signal pick-list answers of the quote test server: intraday cloud
// picks (188), TGHD text (189), hint lists (190), the market radar (191),
// TGHD codes (192), life/death picks (193), four-kittens picks (195), XY
// picks (196), their returns (199), smart-horse picks (201) and limit-up
// boards (217), and the computation states (197). Requests with a body header are answered with the request's
// mode and extension; the records come from what the test set per list,
// sub-kind (TS letter, TGHD kind) and date. Push builds the frame the server
// sends unasked (mode 0; the radar's pushed mode 1). Bodies are built here,
// independently of the client's encoders.
//
// Threads: the setters take a lock; handlers run on the server thread. The
// script must outlive the server's use of its handlers.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

// Wire records, byte for byte.
std::string PzygRecord(uint8_t kind, uint16_t number, int32_t code);
std::string SsxhRecord(uint8_t slot, uint8_t kind, int32_t code, int32_t time);
std::string ZtbRecord(int32_t date, int32_t code);
// The same with a reason (UTF-8; sent in GBK, zero-padded to 1000 bytes).
std::string ZtbRecord(int32_t date, int32_t code, std::string_view reason);
std::string TsRecord(int32_t code, uint8_t value);
std::string CodeRecord(int32_t code);  // TGHD codes
// XY and smart-horse picks: code, two kinds, time, flag, date.
std::string XyjgRecord(int32_t code, uint8_t kind1, uint8_t kind2, int32_t time, int32_t date);
// XY returns: code, two kinds, flag, date, time, 20 bytes.
std::string XyjgSyRecord(int32_t code, int32_t date, int32_t time);
// An XY pick with its profit period, and a return with every field (prices
// in thousandths, rate in percent; sell date 0 while unsold).
std::string XyjgRecord(int32_t code, uint8_t period, uint8_t days, int32_t time, uint8_t profit_period, int32_t date);
struct XyReturnFields {
  int32_t code = 0;
  uint8_t period = 0, days = 0, profit_period = 0;
  int32_t buy_date = 0, buy_time = 0, buy_price = 0;
  int32_t sell_date = 0, sell_time = 0, sell_price = 0;
  float rate = 0;
};
std::string XyjgSyRecord(const XyReturnFields& f);
std::string SzxmRecord(int32_t code, uint8_t value);
std::string ScldRecord(double date_time, uint8_t kind, int32_t code);
// Computation state: kind, status time (hhnnss), status value (the count).
std::string JsztRecord(uint8_t kind, int32_t time, int32_t value);

class PickScript {
 public:
  PickScript() = default;
  // Installs the handlers of the twelve frames on server. Does not start it.
  explicit PickScript(QuoteTestServer& server);

  // The records of a list (by its frame), sub-kind (TS letter, TGHD_SJ
  // kind; 0 for the others) and date.
  void SetRecords(uint8_t frame, uint8_t sub, int32_t date, std::vector<std::string> records);
  void SetTghdText(uint8_t kind, std::string gbk_text);
  // The radar's date-time and records.
  void SetRadar(double date_time, std::vector<std::string> records);
  // The computation states every request of frame 197 gets.
  void SetStates(std::vector<std::string> records);

  // The reply frames to one request payload of a command.
  std::vector<std::string> Answer(uint8_t command, std::string_view payload) const;
  // The frame the server pushes for the list, sub-kind and date (TGHD: the
  // text; radar: its records).
  std::string Push(uint8_t frame, uint8_t sub = 0, int32_t date = 0) const;

 private:
  using Key = std::tuple<uint8_t, uint8_t, int32_t>;
  std::vector<std::string> RecordsOf(uint8_t frame, uint8_t sub, int32_t from, int32_t to) const;

  mutable std::mutex mu_;
  std::map<Key, std::vector<std::string>> records_;
  uint8_t tghd_kind_ = 0;
  std::string tghd_text_;
  double radar_time_ = 0;
  std::vector<std::string> radar_;
  std::vector<std::string> states_;
};

}  // namespace qa::test
