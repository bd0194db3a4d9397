/*
 * Turns two kinds of news reply into record lists for the data manager's caches, and builds the
 * request for one stock's list. Each Deliver reads the head fields of its body, cuts the rest into
 * fixed-size slices and picks a cache from the list kind. DecodeAll then copies the slices into
 * records, and the cache takes them in one Update call.
 */
#include "quote/NewsProtocols.h"

#include <vector>

#include "core/RecordTypes.h"
#include "platform/Coding.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/ReplyCaches.h"

namespace qa {
namespace {

constexpr uint8_t kFrameNews = 179;
constexpr uint8_t kFrameStockNews = 178;
constexpr int32_t kCmdNews = 1677;
constexpr int32_t kCmdStockNews = 1678;

// id, 50 bytes, date-time (and 4 more bytes for a stock's news).
void DecodeNews(std::span<const uint8_t> b, RStockInfos_XWZX& r) {
  // The read results can be dropped because Deliver cut each slice to the record's kSize: 4 + 50 +
  // 8 = 62 bytes here.
  ByteReader in(b);
  int32_t id = 0;
  double t = 0;
  (void)in.GetI32(id);
  (void)in.GetBytes(r.data, sizeof r.data);
  (void)in.GetDouble(t);
  r.id = id;  // packed fields are written by value
  r.date_time = t;
}

void DecodeNews(std::span<const uint8_t> b, RStockInfos_STKZX& r) {
  ByteReader in(b);
  int32_t id = 0;
  double t = 0;
  (void)in.GetI32(id);
  (void)in.GetBytes(r.data, sizeof r.data);
  (void)in.GetDouble(t);
  (void)in.GetBytes(r.tail, sizeof r.tail);
  r.id = id;
  r.date_time = t;
}

template <class R>
std::vector<R> DecodeAll(const RecordSpan& records) {
  std::vector<R> out(records.count());
  // The type of out[i] selects the DecodeNews overload, so one loop serves both record layouts.
  for (size_t i = 0; i < records.count(); ++i) DecodeNews(records[i], out[i]);
  return out;
}

}  // namespace

TStockProtocol_XWZX::TStockProtocol_XWZX(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_XWZX", kFrameNews, kCmdNews) {}

void TStockProtocol_XWZX::Deliver() {
  BodyReader in(Body());
  int32_t kind = 0;
  size_t n = 0;
  RecordSpan records;
  // The reads must stay in wire order, and || stops at the first failure, so n is never used
  // unread.
  if (!in.GetI32(kind) || !in.GetCount32(n) || n == 0 || !in.GetRecords(n, RStockInfos_XWZX::kSize, records)) return;
  // Checked before the subtraction below, which keeps the cache index within 0 to 3: kind 5 gives
  // 3.
  if (kind < 2 || kind > 5) return;
  TStockData_XWZX* cache = DataManager().GetStockData_XWZX(kind - 2);
  if (cache == nullptr) return;
  const std::vector<RStockInfos_XWZX> list = DecodeAll<RStockInfos_XWZX>(records);
  cache->Update(list);
}

TStockProtocol_STKZX::TStockProtocol_STKZX(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_STKZX", kFrameStockNews, kCmdStockNews) {}

std::string TStockProtocol_STKZX::RequestBody(int32_t code, int32_t value2, int32_t value3, int32_t value4,
                                              int32_t value5) {
  std::string body;
  // Values 2 to 5 given as 1, 2, 3, 4 go out after the code as 1, 3, 2, 4.
  ByteWriter w(body);
  // The server reads them in this order.
  for (int32_t v : {code, value2, value4, value3, value5}) w.PutI32(v);
  return body;
}

void TStockProtocol_STKZX::Request(HWND window, int32_t code, int32_t value2, int32_t value3, int32_t value4,
                                   int32_t value5) {
  (void)SendRequest(window, RequestBody(code, value2, value3, value4, value5));
}

void TStockProtocol_STKZX::Deliver() {
  BodyReader in(Body());
  int32_t code = 0, kind = 0;
  size_t n = 0;
  RecordSpan records;
  // Unlike the general list, the stock code comes before the kind.
  if (!in.GetI32(code) || !in.GetI32(kind) || !in.GetCount32(n) || n == 0 ||
      !in.GetRecords(n, RStockInfos_STKZX::kSize, records)) {
    return;
  }
  if (kind != 3 && kind != 4) return;
  TStockData_STKZX* cache = DataManager().GetStockData_STKZX(kind - 3);
  // The user may have moved on to another stock meanwhile.
  if (cache == nullptr || cache->Code() != code) return;
  const std::vector<RStockInfos_STKZX> list = DecodeAll<RStockInfos_STKZX>(records);
  cache->Update(list);
}

}  // namespace qa
