/*
 * Installs three handlers on the quote test server and builds their answers from the synthetic
 * market. The company data covers each stock that is no index, while the news is worked out from
 * the requested code, count and start time. Answers aren't stored but computed anew from the model
 * and fixed formulas, so equal requests get equal bytes while the model stays unchanged.
 */
#include "tests/support/ListGridScript.h"

#include <algorithm>
#include <cstring>

#include "core/BasicValues.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/QuoteServerCodec.h"

namespace qa::test {

namespace {

int32_t I32At(const std::string& payload, size_t at) {
  int32_t v = 0;
  if (payload.size() >= at + 4) std::memcpy(&v, payload.data() + at, 4);
  return v;
}

}  // namespace

ListGridScript::ListGridScript(QuoteTestServer& server, const SyntheticQuotes& market) : market_(market) {
  server.SetHandler(kFrameCompanyData, [this](Session&, const ReceivedFrame&) {
    return std::vector<std::string>{EncodeFrame(kFrameCompanyData, CompanyDataAnswer())};
  });
  server.SetHandler(kFrameCompanyVersion, [](Session&, const ReceivedFrame&) {
    std::string body;
    ByteWriter(body).PutI32(1);
    return std::vector<std::string>{EncodeFrame(kFrameCompanyVersion, body)};
  });
  server.SetHandler(kFrameStockNews, [this](Session&, const ReceivedFrame& f) {
    // Five 32-bit fields make 20 bytes; a shorter request gets no frame at all, since I32At would
    // turn its absent fields into zeros.
    if (f.payload.size() < 20) return std::vector<std::string>{};
    // The body's order: code, count, time, date, kind.
    return std::vector<std::string>{EncodeFrame(
        kFrameStockNews, NewsAnswer(I32At(f.payload, 0), I32At(f.payload, 4), I32At(f.payload, 12),
                                    I32At(f.payload, 8), I32At(f.payload, 16)))};
  });
}

std::string ListGridScript::CompanyDataAnswer() const {
  std::string body;
  ByteWriter w(body);
  const auto& stocks = market_.Stocks();
  int32_t n = 0;
  // The count goes out before the records, so this pass must leave out the same stocks as the loop
  // below.
  for (const TSampleStock& s : stocks) n += market_.IsIndex(s.code) ? 0 : 1;
  w.PutI32(n);
  const double report = conv::YmdToDate(20240630).value_or(0);
  for (size_t i = 0; i < stocks.size(); ++i) {
    if (market_.IsIndex(stocks[i].code)) continue;
    // Varies the figures by list position: k runs from 1 to 5 in steps of 0.25 and repeats every
    // 17 stocks. At i = 6 it is 2.5, so the total capital is 250000.
    const double k = 1.0 + static_cast<double>(i % 17) / 4;
    TBasicValues block{};
    const double total_capital = 100000 * k;  // hundreds of shares
    const double float_capital = 60000 * k;
    const float profit = static_cast<float>(50000 * k);
    std::memcpy(block.data() + kBasicTotalCapital, &total_capital, 8);
    std::memcpy(block.data() + kBasicFloatCapital, &float_capital, 8);
    std::memcpy(block.data() + kBasicProfit, &profit, 4);
    std::memcpy(block.data() + kBasicReportDate, &report, 8);
    TCompanyValues v;
    v.EarningsPerShare = 0.25 * k;
    v.NetAssetsPerShare = 3.5 * k;
    v.TotalAssets = 800000 * k;
    v.NetAssets = 350000 * k;
    v.MainIncome = 420000 * k;
    v.InvestmentIncome = 12000 * k;
    v.NetProfit = 50000 * k;
    v.ReturnOnEquity = 7.5 + k;
    WriteCompanyValues(v, block);
    w.PutI32(stocks[i].code);
    w.PutBytes(block.data(), block.size());
  }
  return body;
}

std::string ListGridScript::NewsAnswer(int32_t code, int32_t count, int32_t date, int32_t time,
                                       int32_t kind) const {
  std::string records;
  ByteWriter w(records);
  int32_t n = 0;
  const TSampleStock* stock = market_.Find(code);
  const auto market_day = conv::YmdToDate(market_.MarketDate());
  const auto after = conv::YmdToDate(date);
  // HHMMSS becomes a fraction of a day: 93015 is 9 h 30 min 15 s, or 34215 / 86400. A date that
  // can't be converted gives 0, which holds no message back.
  const double since = after ? *after + (time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100) / 86400.0 : 0;
  if (stock != nullptr && market_day && count > 0) {
    // Newest first, then written oldest first (the cache orders them).
    std::vector<int> picked;
    for (int i = kNewsPerStock; i >= 1 && static_cast<int32_t>(picked.size()) < count; --i) {
      // Message 25 falls on the market date at 10:00 and message 1 is 24 days older; the writing
      // loop below must use the same formula.
      const double when = *market_day - (kNewsPerStock - i) + 10.0 / 24;
      // Times only fall as i goes down, so the first message that is too old ends the search.
      if (date > 0 && when <= since) break;
      picked.push_back(i);
    }
    std::reverse(picked.begin(), picked.end());
    for (int i : picked) {
      const double when = *market_day - (kNewsPerStock - i) + 10.0 / 24;
      w.PutI32(code * 100 + i);
      std::string title = i % 7 == 0 ? std::string() : Utf8ToGbk(stock->name + "消息" + std::to_string(i));
      title.resize(50, '\0');
      w.PutBytes(title.data(), 50);
      w.PutDouble(when);
      w.PutI32(i % 7);  // category
      ++n;
    }
  }
  // An unknown code or a count of zero still gets this header, with n = 0 and no records.
  std::string body;
  ByteWriter b(body);
  b.PutI32(code);
  b.PutI32(kind);
  b.PutI32(n);
  body += records;
  return body;
}

}  // namespace qa::test
