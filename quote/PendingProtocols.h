// Reply handlers whose features are not built yet. Each one already owns its
// frame byte and command code in the registry, so its commands and frames are
// taken by it and by nobody else: a command is sent with the command's bytes
// as payload (while connected), a frame is taken, its body is checked for
// shape and dropped. No cache is filled and no message is posted until the
// feature lands; the feature then replaces its class here with its own.
//
// Threads: as every handler (quote/StockProtocol.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quote/BodyReader.h"
#include "quote/StockProtocol.h"
// The built handlers of the same registry, so that users of the whole set
// need this header alone.
#include "quote/DywqProtocols.h"
#include "quote/HistoryProtocols.h"
#include "quote/NewsProtocols.h"
#include "quote/PersonalDataProtocol.h"
#include "quote/PickProtocols.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockListProtocols.h"

namespace qa {

// Takes the frames of kFrame, checks the record body's shape and drops it.
template <class Base, uint8_t kFrame, int32_t kCode>
class TPendingProtocol : public Base {
 public:
  TPendingProtocol(TStockProtocolOwner& owner, const char* class_name)
      : Base(owner, class_name, kFrame, kCode) {}
  void Deliver() override {
    RecordBody body;
    (void)ParseRecordBody(this->Body(), body);
  }
};

// A JSON handler of frame 218: takes the bodies of its subtype, reads the
// text by the acceptance rule and drops it.
class TPendingJsonProtocol : public TStockProtocol_JSON {
 public:
  using TStockProtocol_JSON::TStockProtocol_JSON;
  void Deliver() override {
    std::string_view text;
    (void)ReadText(text);
  }

 protected:
  // A JSON request: header (version 1, the mode, the text's length, record
  // size 1, extension 8), the subtype, format 1, then the text.
  void SendJsonRequest(HWND window, uint16_t mode, std::string_view text) {
    std::string body;
    body.reserve(kJsonHeaderSize + text.size());
    RBodyHeaderEx{kMinVersion, mode, static_cast<uint32_t>(text.size()), 1, 8}.EncodeTo(body);
    ByteWriter w(body);
    w.PutI32(Subtype());
    w.PutI32(kJsonFormatRequest);
    body.append(text);
    (void)SendRequest(window, body);
  }
};

#define QA_PENDING(name, base, frame, code)                                      \
  class name final : public TPendingProtocol<base, frame, code> {                \
   public:                                                                       \
    explicit name(TStockProtocolOwner& owner) : TPendingProtocol(owner, #name) {} \
  }

// Searches, rankings and strategy lists.
QA_PENDING(TStockProtocol_BZT_LB, TStockProtocol_JX, 252, 1676);
QA_PENDING(TStockProtocol_YSS_LB, TStockProtocol_JX, 181, 1680);
QA_PENDING(TStockProtocol_YSS_LB_PZ, TStockProtocol_JGTJ, 184, 1683);
QA_PENDING(TStockProtocol_KPL, TStockProtocol_JX, 186, 1685);
QA_PENDING(TStockProtocol_KPL_LB, TStockProtocol_JGTJ, 187, 1686);
QA_PENDING(TStockProtocol_ZWX_XG_A, TStockProtocol_JX, 200, 1700);
QA_PENDING(TStockProtocol_TPGP, TStockProtocol_JX, 205, 1706);
QA_PENDING(TStockProtocol_SLTJ_ZDF, TStockProtocol_JX, 211, 1713);
QA_PENDING(TStockProtocol_GPZT_CS, TStockProtocol_JX, 213, 1715);
QA_PENDING(TStockProtocol_ZXSS, TStockProtocol_JX, 214, 1716);
QA_PENDING(TStockProtocol_ZWX_DLYSS, TStockProtocol_JX, 216, 1718);
// Data notices.
QA_PENDING(TStockProtocol_SJTZ, TStockProtocol_JGTJ, 203, 1704);

#undef QA_PENDING

// Strategy stock-pool lists: list kind 0 the strategies, 1 net values, 2
// holdings, 3 trades, 4 index day bars. Replies are taken and dropped until
// the strategy caches are filled from them.
class TStockProtocol_CLGPC final : public TPendingProtocol<TStockProtocol_JX, 204, 1705> {
 public:
  static constexpr uint16_t kMaxListKind = 127;
  static constexpr size_t kRequestSize = 22;
  static constexpr uint16_t kVersion = 1;
  explicit TStockProtocol_CLGPC(TStockProtocolOwner& owner) : TPendingProtocol(owner, "TStockProtocol_CLGPC") {}
  // Version 1, the list kind, three 16-bit zeros, then the three values
  // (key, from-date, to-date). A list kind above 127 sends nothing.
  bool Request(HWND window, uint16_t kind, int32_t first, int32_t second, int32_t third) {
    if (kind > kMaxListKind) return false;
    std::string body;
    body.reserve(kRequestSize);
    ByteWriter w(body);
    w.PutU16(kVersion);
    w.PutU16(kind);
    for (int i = 0; i < 3; ++i) w.PutU16(0);
    w.PutI32(first);
    w.PutI32(second);
    w.PutI32(third);
    return SendRequest(window, body);
  }
  bool RequestKind(HWND window, uint16_t kind) { return Request(window, kind, 0, 0, 0); }
  bool RequestFor(HWND window, uint16_t kind, int32_t value) { return Request(window, kind, value, 0, 0); }
};

// JSON data (frame 218, by subtype).
class TStockProtocol_YJJB_CALC final : public TPendingJsonProtocol {
 public:
  explicit TStockProtocol_YJJB_CALC(TStockProtocolOwner& owner)
      : TPendingJsonProtocol(owner, "TStockProtocol_YJJB_CALC", 1720, 5) {}
  // Keeps the text as the last request and sends it (mode 0).
  void Request(HWND window, std::string_view text) {
    last_request_.assign(text);
    SendJsonRequest(window, kBodyModePushed, text);
  }
  // Forgets a held last request and sends an empty text, with no window.
  void Cancel() {
    if (last_request_.empty()) return;
    last_request_.clear();
    SendJsonRequest(0, kBodyModePushed, {});
  }
  const std::string& LastRequest() const { return last_request_; }
  // Whether an answer was taken (not before its reading lands).
  bool HasResult() const { return false; }

 private:
  std::string last_request_;
};
class TStockProtocol_HLD final : public TPendingJsonProtocol {
 public:
  explicit TStockProtocol_HLD(TStockProtocolOwner& owner)
      : TPendingJsonProtocol(owner, "TStockProtocol_HLD", 1722, 12) {}
  // "code,first,second,third" (mode 1).
  void Request(HWND window, std::string_view code_text, int32_t first, int32_t second, int32_t third) {
    std::string text(code_text);
    text += ',' + std::to_string(first) + ',' + std::to_string(second) + ',' + std::to_string(third);
    SendJsonRequest(window, kBodyModeAnswer, text);
  }
};
class TStockProtocol_GDD_FST final : public TPendingJsonProtocol {
 public:
  explicit TStockProtocol_GDD_FST(TStockProtocolOwner& owner)
      : TPendingJsonProtocol(owner, "TStockProtocol_GDD_FST", 1723, 13) {}
};

}  // namespace qa
