// Helpers for the tests of the data replies: body builders written here
// (independently of the client's encoders), a message loop with recording
// windows, and a fixture that gives each test a fresh program folder and
// fresh process-wide stores.
// Header only; link qa_quote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "platform/Coding.h"
#include "platform/Loop.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyHooks.h"
#include "quote/StockProtocols.h"
#include "tests/support/FakeProtocolHost.h"
#include "tests/support/TempDir.h"

namespace qa::test {

inline std::string Le16(uint16_t v) {
  std::string s(2, '\0');
  EncodeFixed16(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}
inline std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}
inline std::string LeI32(int32_t v) { return Le32(static_cast<uint32_t>(v)); }
inline std::string LeI64(int64_t v) {
  std::string s(8, '\0');
  EncodeFixed64(reinterpret_cast<uint8_t*>(s.data()), static_cast<uint64_t>(v));
  return s;
}
// A record body: version, mode, count, record size, extension length,
// extension, records.
inline std::string RecordBodyOf(uint16_t version, uint16_t mode, uint16_t count, uint16_t size,
                                const std::string& extension, const std::string& records) {
  return Le16(version) + Le16(mode) + Le16(count) + Le16(size) + Le16(static_cast<uint16_t>(extension.size())) +
         extension + records;
}
// A 48-byte base bar.
inline std::string OrgBar(int32_t code, int32_t date, int32_t prev_close, int32_t close, int64_t volume = 1000) {
  return LeI32(code) + LeI32(date) + LeI32(prev_close) + LeI32(close) /*open*/ + LeI32(close) +
         LeI32(close + 10) /*high*/ + LeI32(close - 10) /*low*/ + LeI32(0) + LeI64(volume) + LeI64(volume * close);
}
// A frame built here (marker 0x77, command, length, payload, byte sum).
inline std::string FrameOf(uint8_t command, const std::string& payload) {
  uint32_t sum = 0;
  for (unsigned char c : payload) sum += c;
  return std::string(1, '\x77') + static_cast<char>(command) + Le32(static_cast<uint32_t>(payload.size())) +
         payload + Le32(sum);
}

struct PostedMessage {
  HWND window;
  uint32_t msg;
  int64_t wparam;
  int64_t lparam;
};

// A fresh program folder and stores, a loop (this thread is the GUI thread),
// a main window that records its messages, and the handler registry on a
// fake service thread whose default window is the main window.
class ReplyFixture : public ::testing::Test {
 protected:
  ReplyFixture() : dir_(true) {
    main_window_ = loop_.RegisterWindow([this](Message& m) {
      posted_.push_back({m.window, m.msg, m.wparam, m.lparam});
      return int64_t{0};
    });
    host_.SetDefaultWindow(main_window_);
  }
  ~ReplyFixture() override {
    SetReplyHooks({});
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }

  TStockProtocols_V1& Registry() { return host_.registry(); }
  std::vector<PostedMessage>& Pump() {
    loop_.PumpUntilIdle();
    return posted_;
  }
  // The messages of one number received so far.
  std::vector<PostedMessage> MessagesOf(uint32_t msg) {
    std::vector<PostedMessage> out;
    for (const PostedMessage& m : Pump()) {
      if (m.msg == msg) out.push_back(m);
    }
    return out;
  }
  static std::span<const uint8_t> Bytes(const std::string& s) { return AsBytes(s); }

  TempDir dir_;
  MessageLoop loop_;
  HWND main_window_ = 0;
  std::vector<PostedMessage> posted_;
  FakeProtocolHost<TStockProtocols_V1> host_;
};

}  // namespace qa::test
