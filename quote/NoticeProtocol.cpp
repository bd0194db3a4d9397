/*
 * Dispatches a received notice body by the low seven bits of its mode word. Deliver first makes
 * sure the saved states are in the cache, then stores the kind byte and either posts to a window,
 * writes to a stock or passes a text body to DeliverText. The text path parses integers into a
 * record for the shared state cache and, for key 0, also for the settings that RestoreSavedStates
 * reads. Offsets count from the start of the body, header included.
 */
#include "quote/NoticeProtocol.h"

#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/ResultWindows.h"

namespace qa {
namespace {

// States in the notice cache are keyed by kind and first item.
constexpr int kStateMode = 1;
constexpr size_t kTextMinLength = 21;

// Gives 0 when the reader refuses the offset. A body that ends before its silent flag therefore
// counts as not silent, and its message is still posted.
template <class T>
T At(const BodyReader& r, size_t offset);
template <>
uint8_t At(const BodyReader& r, size_t offset) {
  uint8_t v = 0;
  return r.U8At(offset, v) ? v : 0;
}
template <>
uint16_t At(const BodyReader& r, size_t offset) {
  uint16_t v = 0;
  return r.U16At(offset, v) ? v : 0;
}
template <>
int32_t At(const BodyReader& r, size_t offset) {
  int32_t v = 0;
  return r.I32At(offset, v) ? v : 0;
}

}  // namespace

TStockProtocol_SJTZ::TStockProtocol_SJTZ(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_SJTZ", 203, static_cast<int32_t>(kMsgDataNotice)) {}

void TStockProtocol_SJTZ::RestoreSavedStates() {
  // Set here and not in Deliver, so that a direct call by the owner also stops the first notice
  // from restoring again over newer states.
  restored_ = true;
  static constexpr uint8_t kSaved[] = {'d', 'e', 'f', 'g', 'h', 'j', 's'};
  TConfigItem_JSZT& settings = GetSysConfig().GetJSZT();
  TStockData_JSZT& cache = *DataManager().GetStockData_JSZT_B();
  for (uint8_t kind : kSaved) {
    const RDataRecords_JSZT saved = settings.GetTaskState(kind);
    if (saved.value2 > 0 && saved.state != 0) cache.Put(saved, kStateMode);
  }
}

bool TStockProtocol_SJTZ::ParseStateText(uint8_t kind, std::string_view text, RDataRecords_JSZT& out) {
  std::vector<int32_t> items;
  std::string_view rest = Trim(text);
  while (true) {
    const size_t comma = rest.find(',');
    // Text that is no number becomes 0, which the final test refuses in each item but the first.
    // Without a comma, substr takes the whole rest, so empty text gives one item and fails the
    // count.
    items.push_back(conv::StrToIntDef(Trim(rest.substr(0, comma)), 0));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (items.size() < 5) return false;
  out = RDataRecords_JSZT{};
  out.kind = kind;
  out.key = items[0];
  out.value2 = items[1];
  out.value3 = 0;
  out.value4 = items[2];
  out.value5 = items[3];
  out.state = static_cast<uint8_t>(items[4]);
  // Tests the parsed integers, not the narrowed byte: a state of 258 would be stored as 2 but is
  // refused here. "0,7,3,4,2" passes with key 0 and state 2. On a refusal out may already be
  // filled, so callers must check the result.
  return items[0] >= 0 && items[1] > 0 && items[2] > 0 && items[3] > 0 && items[4] >= 1 && items[4] <= 5;
}

void TStockProtocol_SJTZ::Deliver() {
  if (!restored_) RestoreSavedStates();
  const BodyReader r(Body());
  uint16_t version = 0, mode = 0;
  if (!r.U16At(0, version) || version < kMinVersion || !r.U16At(2, mode)) return;
  const uint8_t kind = static_cast<uint8_t>(mode & 0xFF);
  // Stored before any post, since the receiving window reads it. A mode byte of 0x89 is kept as
  // 0x89 and dispatched as 9.
  last_kind_.store(kind, std::memory_order_relaxed);
  switch (kind & 0x7F) {
    case 0: {
      const uint8_t letter = At<uint8_t>(r, 10);
      HWND window = 0;
      switch (letter) {
        case '-': case '/': case '0': case '2': case '6':
          window = Owner().LastCommandWindow();
          break;
        case 'H':
          return;
        default:
          window = SignalResultWindow(letter);
      }
      if (At<uint8_t>(r, 15) == 0) Post(ResultWindowFor(window), kMsgDataNotice, At<int32_t>(r, 11), letter);
      break;
    }
    case 1: case 3: case 4: case 6:
      if (At<uint8_t>(r, 14) == 0)
        Post(ResultWindowFor(Owner().LastCommandWindow()), kMsgDataNotice, At<int32_t>(r, 10), 0);
      break;
    case 5:
      if (At<uint8_t>(r, 14) == 0) Post(ResultWindowFor(KplWindow()), kMsgDataNotice, At<int32_t>(r, 10), 0);
      break;
    case 7:
      // Packs the second value above the low 16 bits: value 3 with letter 65 gives 196673.
      // Widening first keeps values from 32768 up from overflowing an int.
      if (At<uint8_t>(r, 15) == 0)
        Post(DefaultWindow(), kMsgDataNotice, mode,
             static_cast<int64_t>(At<uint16_t>(r, 11)) * 65536 + At<uint8_t>(r, 10));
      break;
    case 8: {
      TStock* stock = GetStockManager().FindStockByIntCode(At<int32_t>(r, 10));
      if (stock == nullptr) return;
      TServerDataNotice notice;
      notice.values = {At<int32_t>(r, 14), At<int32_t>(r, 18), At<int32_t>(r, 22)};
      notice.arrived = Now();
      stock->SetServerDataNotice(notice);
      break;
    }
    case 9:
      DeliverText();
      break;
    default:
      break;
  }
}

void TStockProtocol_SJTZ::DeliverText() {
  TextBody body;
  if (!ReadTextBlock(Body(), kTextMinLength, kMinVersion, body)) return;
  int32_t flag = 0;
  if (!BodyReader(Body()).I32At(16, flag) || flag != 1 || body.extension.empty()) return;
  const uint8_t kind = body.extension[0];
  RDataRecords_JSZT record;
  if (!ParseStateText(kind, body.text(), record)) return;
  DataManager().GetStockData_JSZT_B()->Put(record, kStateMode);
  // The cache takes each parsed record, the settings just those with key 0, because they are
  // looked up by kind alone.
  if (record.key == 0) GetSysConfig().GetJSZT().SetTaskState(kind, record);
}

}  // namespace qa
