// Helpers for the tests of the data replies: body builders written here
// (independently of the client's encoders; byte fields from WireBytes.h), a
// message loop with recording windows, and a fixture that gives each test a
// fresh program folder and fresh process-wide stores.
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
#include "tests/support/WireBytes.h"

namespace qa::test {

// A 48-byte base bar.
inline std::string OrgBar(int32_t code, int32_t date, int32_t prev_close, int32_t close, int64_t volume = 1000) {
  return LeI32(code) + LeI32(date) + LeI32(prev_close) + LeI32(close) /*open*/ + LeI32(close) +
         LeI32(close + 10) /*high*/ + LeI32(close - 10) /*low*/ + LeI32(0) + LeI64(volume) + LeI64(volume * close);
}

// A message a recording window received.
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
