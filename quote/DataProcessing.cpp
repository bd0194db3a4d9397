/*
 * Turns the frames of the quote server into blocks and hands them to protocol handlers that decode
 * them. DeliverDataFrame is the way in: it picks a handler by frame number, builds the block the
 * handler expects and calls Process, which ends in a callback, a write to a process-wide store, or
 * both. The registry passed to it chooses the handler family: the SJCL handlers decode and report,
 * while several CLIENT ones override Store or Process to fill the stores. Handlers are cached in
 * the registry, because some keep a half-received list from one block to the next. A frame too
 * short for its fixed fields is dropped without an event.
 */
#include "quote/DataProcessing.h"

#include <algorithm>

#include "core/Log.h"
#include "core/RegionLevelSignals.h"
#include "core/TradeTime.h"
#include "core/VersionFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Coding.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/DataBlocks.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/ServerInfoList.h"
#include "quote/StockServiceThread.h"

namespace qa {
namespace {

// The payload a raw block carries (entries 0 to 3: the frame's payload).
std::span<const uint8_t> RawData(std::span<const uint8_t> block) {
  // An unreadable block gives an empty span, so the callers' reads at fixed offsets fail and they
  // return without an event. The result is a view into the block and must not outlive it.
  TBlockView v;
  return ReadBlock(block, v) ? v.data : std::span<const uint8_t>();
}

TDataBlock RawBlock(std::span<const uint8_t> payload) {
  // The whole payload becomes the block's data with an empty extension, the form RawData unwraps
  // again.
  return MakeBlock(static_cast<int32_t>(payload.size()), 1, {}, payload);
}

// Frame 246 layout.
constexpr size_t kVersionListHeader = 12;  // kind byte, 3 bytes, rows, texts
constexpr size_t kVersionListText = 255;
// A file name followed by two 16-bit values; with the 255-byte name a row takes 259 bytes.
constexpr size_t kVersionListRow = kServerFileNameSize + 2 + 2;
// Frame 243: name char[255], size, data.
constexpr size_t kSoftwareFileHeader = kServerFileNameSize + 4;
// The 6X ranking kinds.
constexpr int32_t kRankingKinds[] = {31, 60, 61, 62, 63, 64};

// The per-stock date of a day list's messages.
int DateOf(TDateTime t) { return conv::DateToYmd(t); }

// Adds a copy of the record to the day list of the channel: a list that
// holds messages of another date is cleared first and takes the record's
// date-time (as does an empty list). The stored record, or nullptr when a
// held message with its id was overwritten.
const RDataRecord_STK_XX* AddToDayList(int channel, const RDataRecord_STK_XX& record) {
  TStockMessageManage& list = GetDayMessages(channel);
  // Dates are compared as whole days and for inequality, so a record of an earlier day empties the
  // list just as one of a later day does. A different time on the same day keeps it.
  if (list.Count() > 0 && DateOf(list.ListDate()) != DateOf(record.DateTime)) list.Clear();
  // Must follow the clearing above: the count is then 0 for a fresh list and for one just emptied,
  // and both take their date here.
  if (list.Count() == 0) list.SetListDate(record.DateTime);
  TAddMessageResult r = list.AddMessage(std::make_unique<RDataRecord_STK_XX>(record));
  // Result 1 means the message was new. The pointer is to the list's own copy, not to the caller's
  // record, so it stays usable after that record is gone.
  return r.result == 1 ? list.Find(record.Id) : nullptr;
}

}  // namespace

TStockProtocol_SJCL::~TStockProtocol_SJCL() = default;
// Does nothing on purpose: the SJCL_A registry hands out this base class for FSXX, YJJBXH, GPZDJS
// and X6, so their frames are accepted and ignored unless CLIENT_A supplies a real handler.
void TStockProtocol_SJCL::Process(std::span<const uint8_t>) {}

// ---- entries 0-5 ------------------------------------------------------------------------

void TStockProtocol_SJCL_BBWJ_BB::Process(std::span<const uint8_t> block) {
  BodyReader r(RawData(block));
  uint8_t kind = 0;
  int32_t version = 0;
  // The kind is byte 0 and the version starts at byte 4; bytes 1 to 3 are skipped. Both reads must
  // succeed, so a cut frame never reports a version of 0.
  if (!r.U8At(0, kind) || !r.I32At(4, version)) return;
  RaiseEvent(kind, version);
}
void TStockProtocol_SJCL_BBWJ_BB::RaiseEvent(uint8_t kind, int32_t version) {
  if (OnVersion) OnVersion(*this, kind, version);
}

void TStockProtocol_SJCL_BBWJ_PZ::Process(std::span<const uint8_t> block) {
  BodyReader r(RawData(block));
  uint8_t kind = 0;
  // Just the kind is passed on: DeliverDataFrame has already put the file list itself into
  // GetServerVersionFileList before this handler runs.
  if (!r.U8At(0, kind)) return;
  RaiseEvent(kind);
}
void TStockProtocol_SJCL_BBWJ_PZ::RaiseEvent(uint8_t kind) {
  if (OnList) OnList(*this, kind);
}

void TStockProtocol_SJCL_GPXX_NEW::Process(std::span<const uint8_t> block) {
  BodyReader r(RawData(block));
  int32_t id = 0;
  uint8_t result = 0;
  if (!r.I32At(0, id) || !r.U8At(4, result)) return;
  RaiseEvent(id, result);
}
void TStockProtocol_SJCL_GPXX_NEW::RaiseEvent(int32_t id, uint8_t result) {
  if (OnResult) OnResult(*this, id, result);
}

void TStockProtocol_SJCL_GPBK::Process(std::span<const uint8_t> block) {
  const std::span<const uint8_t> data = RawData(block);
  BodyReader r(data);
  int32_t a = 0, b = 0;
  // These two reads also guard the subspan below, which is undefined on fewer than 8 bytes. A
  // payload of exactly 8 bytes is valid and passes on an empty span.
  if (!r.I32At(0, a) || !r.I32At(4, b)) return;
  RaiseEvent(a, b, data.subspan(8));
}
void TStockProtocol_SJCL_GPBK::RaiseEvent(int32_t a, int32_t b, std::span<const uint8_t> data) {
  // The data is a view into the block being processed; a receiver that needs it after the callback
  // must copy it.
  if (OnPlates) OnPlates(*this, a, b, data);
}

// ---- server lists -------------------------------------------------------------------------

void TStockProtocol_SJCL_FWQLB::Process(std::span<const uint8_t> block) {
  TBlockView v;
  // Records longer than the known size are accepted and their extra bytes ignored, while shorter
  // ones refuse the whole block, because the loop reads up to byte 152 (the port at 148 plus 4).
  if (!ReadBlock(block, v) || v.count < 1 || v.record_size < static_cast<int32_t>(kServerRecordSize)) return;
  const size_t n = v.RecordCount();
  // No event is raised for a list without records, so receivers never see an empty server list
  // from here.
  if (n == 0) return;
  TServerInfoList list;
  for (size_t i = 0; i < n; ++i) {
    const std::span<const uint8_t> rec = v.Record(i);
    TServer server;
    server.Name = ReadFixedField(rec.subspan(0, 20));
    server.Host = ReadFixedField(rec.subspan(20, 128));
    server.Port = DecodeInt32(rec.data() + 148);
    list.Add(server);
  }
  RaiseEvent(list);
}  // the list is freed here: receivers copied what they keep
void TStockProtocol_SJCL_FWQLB::RaiseEvent(const TServerInfoList& list) {
  if (OnList) OnList(list);
}

void TStockProtocol_SJCL_FWQLB_BB::Process(std::span<const uint8_t> block) {
  int32_t version = 0;
  // Reads the version straight behind the block header instead of going through ReadBlock; a block
  // that ends before it raises no event.
  if (!BodyReader(block).I32At(kBlockHeaderSize, version)) return;
  RaiseEvent(version);
}
void TStockProtocol_SJCL_FWQLB_BB::RaiseEvent(int32_t version) {
  if (OnVersion) OnVersion(*this, version);
}

// ---- messages ---------------------------------------------------------------------------

void TStockProtocol_SJCL_GPXX_NR::Process(std::span<const uint8_t> block) {
  TMessageBlock head;
  RDataRecord_STK_XX record;
  if (!ReadMessageBlock(block, head, record)) return;
  // Index 0 starts a new list and throws away whatever an unfinished earlier sequence left behind.
  // Blocks must therefore arrive in index order.
  if (head.index == 0) building_.clear();
  if (head.n > 0) building_.push_back(std::move(record));
  // A block with n == 0 carries no message but still ends the list, so receivers hear of an empty
  // reply. With n == 3 the first two blocks just collect, and the third delivers all three
  // messages at once.
  if (head.n == 0 || head.IsLast()) {
    delivered_ = std::move(building_);  // the list delivered before is freed
    // A moved-from vector has an unspecified content, so it is emptied explicitly before the next
    // list is built.
    building_.clear();
    RaiseEvent(delivered_);
  }
}
void TStockProtocol_SJCL_GPXX_NR::RaiseEvent(const List& list) {
  if (OnList) OnList(*this, list);
}

void TStockProtocol_SJCL_GPXX_ONE::Process(std::span<const uint8_t> block) {
  TMessageBlock head;
  RDataRecord_STK_XX record;
  if (!ReadMessageBlock(block, head, record)) return;
  // Messages are stored as they arrive, but the event comes once, after the last block or for an
  // empty reply. It carries no data: receivers read the store.
  if (head.n > 0) Store(head.mode, record);
  if (head.n == 0 || head.IsLast()) RaiseEvent();
}
void TStockProtocol_SJCL_GPXX_ONE::RaiseEvent() {
  if (OnTitles) OnTitles(*this);
}
// The block's mode serves as the channel. Unlike AddToDayList, nothing is cleared here when the
// date changes.
void TStockProtocol_CLIENT_GPXX_ONE::Store(int channel, const RDataRecord_STK_XX& record) {
  // A refused copy (the id was held: overwritten in place) is freed here.
  (void)GetStockMessages(channel).AddMessage(std::make_unique<RDataRecord_STK_XX>(record));
}

void TStockProtocol_SJCL_GPXX::Process(std::span<const uint8_t> block) {
  TMessageBlock head;
  RDataRecord_STK_XX record;
  if (!ReadMessageBlock(block, head, record)) return;
  // An empty reply is reported as nothing added, so the requester still gets its answer.
  if (head.n <= 0) {
    RaiseEvent(false);
    return;
  }
  // Every message is stored, but the flag reported is that of the last one.
  const bool added = Store(head.mode, record);
  if (head.IsLast()) RaiseEvent(added);
}
void TStockProtocol_SJCL_GPXX::RaiseEvent(bool added) {
  if (OnList) OnList(*this, added);
}
bool TStockProtocol_CLIENT_GPXX::Store(int channel, const RDataRecord_STK_XX& record) {
  // True for a new message, false when one with the same id was held and has been overwritten.
  return AddToDayList(channel, record) != nullptr;
}

void TStockProtocol_SJCL_GPXX_NEWEST::Process(std::span<const uint8_t> block) {
  TMessageBlock head;
  RDataRecord_STK_XX record;
  if (!ReadMessageBlock(block, head, record) || head.n <= 0) return;
  // Store has to run before the IsLast test, or the earlier messages of a batch would be lost. A
  // null result, such as a message held already, raises no event, so a repeated message is not
  // announced again.
  const RDataRecord_STK_XX* newest = Store(head.mode, record);
  if (newest == nullptr || !head.IsLast()) return;
  // Messages of the hint channel are announced regardless of the user's setting; those of other
  // channels need the automatic display switched on.
  if (head.mode == kMessageChannelHints || GetSysConfig().GetWLSZ().GetAutoShowMessage()) {
    RaiseEvent(*newest, head.mode);
  }
}
const RDataRecord_STK_XX* TStockProtocol_SJCL_GPXX_NEWEST::Store(int, const RDataRecord_STK_XX& record) {
  // Keeps nothing and returns the caller's own record, which lives until Process returns; a
  // receiver must copy what it wants to keep.
  return &record;
}
void TStockProtocol_SJCL_GPXX_NEWEST::RaiseEvent(const RDataRecord_STK_XX& newest, int mode) {
  if (OnNewest) OnNewest(*this, newest, mode);
}
const RDataRecord_STK_XX* TStockProtocol_CLIENT_GPXX_NEWEST::Store(int channel, const RDataRecord_STK_XX& record) {
  if (AddToDayList(channel, record) == nullptr) return nullptr;
  // Returns the last entry of the day list, after the new record has gone in.
  return GetDayMessages(channel).Last();
}

// ---- stores of CLIENT_A ------------------------------------------------------------------

void TStockProtocol_CLIENT_FSXX::Process(std::span<const uint8_t> block) {
  TBlockView v;
  // The size check comes first because the loop reads four 32-bit values, bytes 0 to 15, from each
  // record without further tests.
  if (!ReadBlock(block, v) || v.record_size < static_cast<int32_t>(kMinSignRecordSize)) return;
  TMinSign& signs = GetMinSign();
  for (size_t i = 0, n = v.RecordCount(); i < n; ++i) {
    const uint8_t* p = v.Record(i).data();
    signs.Add(DecodeInt32(p), DecodeInt32(p + 4), DecodeInt32(p + 8), DecodeInt32(p + 12));
  }
}

void TStockProtocol_CLIENT_YJJBXH::Process(std::span<const uint8_t> block) {
  TBlockView v;
  if (!ReadBlock(block, v) || v.count < 1 || v.record_size < static_cast<int32_t>(kLevelSignalRecordSize)) return;
  BodyReader ext(v.extension);
  // Both stay 0 when the extension is too short; the block then counts as an addition to the held
  // signals, with no window to tell.
  int32_t requester = 0;
  uint8_t full = 0;
  (void)ext.I32At(0, requester);
  (void)ext.U8At(4, full);
  TRegionLevelSignalManager& store = GetRegionLevelSignalManager();
  // A full reply replaces the store; any other block adds to what is held.
  if (full == 1) store.Clear();
  for (size_t i = 0, n = v.RecordCount(); i < n; ++i) {
    ByteReader r(v.Record(i));
    TRegionLevelSignal s;
    // A record that cannot be decoded ends the loop, since the ones after it are not tried.
    // Signals added before it stay, and the observers are still notified.
    if (!s.DecodeFrom(r)) break;
    s.time = NormalizeFiveMinuteTime(s.time);
    store.AddSignal(s);
  }
  GetRealTimeData().Notify();
  // Posted after the store is filled, so the requesting window finds the signals in place.
  // Additions, and replies without a requester, post nothing.
  if (full == 1 && requester > 0) PostMessage(requester, kMsgLevelSignals, 0, 0);
}

void TStockProtocol_CLIENT_GPZDJS::Process(std::span<const uint8_t> block) {
  TBlockView v;
  if (!ReadBlock(block, v) || v.extension.size() < kUpDownCountSize) return;
  ByteReader r(v.extension);
  RStockUpDownCounts counts;
  // Decoding goes into a local first, so a failure leaves the counts shown so far untouched.
  if (!counts.DecodeFrom(r)) return;
  // Shown data only, like a quote push (MessageLoop::NoteViewOnlyWork).
  if (MessageLoop* loop = MessageLoop::Current()) loop->NoteViewOnlyWork();
  GetStockUpDownCount().SetCounts(counts);
}

void TStockProtocol_CLIENT_6X::Process(std::span<const uint8_t> block) {
  TBlockView v;
  if (!ReadBlock(block, v) || v.extension.size() < 8) return;
  const int32_t kind = DecodeInt32(v.extension.data());
  const int32_t total = DecodeInt32(v.extension.data() + 4);
  // An unlisted kind is dropped before any store is looked up.
  if (std::find(std::begin(kRankingKinds), std::end(kRankingKinds), kind) == std::end(kRankingKinds)) return;
  TStockUpSortData* store = GetStockUpSortData(kind);
  if (store == nullptr) return;
  // Records too short to read count as none: the ranking is then emptied, though the total from
  // the extension is still taken.
  const size_t n = v.record_size >= static_cast<int32_t>(kRankingRecordSize) ? v.RecordCount() : 0;
  // One change bracket: observers hear of the whole ranking once.
  store->SetActive(false);
  store->total_ = total;
  // The count is set before the entries, which are then written by index from 0 to n - 1.
  store->SetCount(static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = v.Record(i).data();
    TStockData6x entry;
    entry.code = DecodeInt32(p);
    entry.row = DecodeFixed16(p + 4);
    (void)store->SetEntry(static_cast<int>(i), entry);
  }
  // Closes the bracket opened by SetActive(false). A return added between the two would leave the
  // store inactive and its observers without news.
  store->SetActive(true);
}

// ---- registries -------------------------------------------------------------------------

TStockProtocols_SJCL::~TStockProtocols_SJCL() = default;

// The first call makes the handler and later ones return the same object, so callbacks set on it
// stay in force. The handlers made by a plain lambda have one form for both registries.
TStockProtocol_SJCL_BBWJ_BB& TStockProtocols_SJCL_A::BBWJ_BB() {
  return Cached(bbwj_bb_, [] { return std::make_unique<TStockProtocol_SJCL_BBWJ_BB>(); });
}
TStockProtocol_SJCL_BBWJ_PZ& TStockProtocols_SJCL_A::BBWJ_PZ() {
  return Cached(bbwj_pz_, [] { return std::make_unique<TStockProtocol_SJCL_BBWJ_PZ>(); });
}
TStockProtocol_SJCL_GPXX_NEW& TStockProtocols_SJCL_A::GPXX_NEW() {
  return Cached(gpxx_new_, [] { return std::make_unique<TStockProtocol_SJCL_GPXX_NEW>(); });
}
TStockProtocol_SJCL_GPBK& TStockProtocols_SJCL_A::GPBK() {
  return Cached(gpbk_, [] { return std::make_unique<TStockProtocol_SJCL_GPBK>(); });
}
TStockProtocol_SJCL_RJBB& TStockProtocols_SJCL_A::RJBB() {
  return Cached(rjbb_, [] { return std::make_unique<TStockProtocol_SJCL_RJBB>(); });
}
TStockProtocol_SJCL_RJSJ& TStockProtocols_SJCL_A::RJSJ() {
  return Cached(rjsj_, [] { return std::make_unique<TStockProtocol_SJCL_RJSJ>(); });
}
// From here the making goes through a New method that CLIENT_A overrides. It runs at first use
// rather than in the constructor, where a virtual call would not yet reach the derived class.
TStockProtocol_SJCL_FWQLB& TStockProtocols_SJCL_A::FWQLB() { return Cached(fwqlb_, [this] { return NewFWQLB(); }); }
TStockProtocol_SJCL_FWQLB_BB& TStockProtocols_SJCL_A::FWQLB_BB() {
  return Cached(fwqlb_bb_, [this] { return NewFWQLB_BB(); });
}
TStockProtocol_SJCL_GPXX_NR& TStockProtocols_SJCL_A::GPXX_NR() {
  return Cached(gpxx_nr_, [this] { return NewGPXX_NR(); });
}
TStockProtocol_SJCL_GPXX_ONE& TStockProtocols_SJCL_A::GPXX_ONE() {
  return Cached(gpxx_one_, [this] { return NewGPXX_ONE(); });
}
TStockProtocol_SJCL_GPXX& TStockProtocols_SJCL_A::GPXX() { return Cached(gpxx_, [this] { return NewGPXX(); }); }
TStockProtocol_SJCL_GPXX_NEWEST& TStockProtocols_SJCL_A::GPXX_NEWEST() {
  return Cached(gpxx_newest_, [this] { return NewGPXX_NEWEST(); });
}
TStockProtocol_SJCL& TStockProtocols_SJCL_A::FSXX() { return Cached(fsxx_, [this] { return NewFSXX(); }); }
TStockProtocol_SJCL& TStockProtocols_SJCL_A::YJJBXH() { return Cached(yjjbxh_, [this] { return NewYJJBXH(); }); }
TStockProtocol_SJCL& TStockProtocols_SJCL_A::GPZDJS() { return Cached(gpzdjs_, [this] { return NewGPZDJS(); }); }
TStockProtocol_SJCL& TStockProtocols_SJCL_A::X6() { return Cached(x6_, [this] { return New6X(); }); }

std::unique_ptr<TStockProtocol_SJCL_FWQLB> TStockProtocols_SJCL_A::NewFWQLB() {
  return std::make_unique<TStockProtocol_SJCL_FWQLB>();
}
std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> TStockProtocols_SJCL_A::NewFWQLB_BB() {
  return std::make_unique<TStockProtocol_SJCL_FWQLB_BB>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX_NR> TStockProtocols_SJCL_A::NewGPXX_NR() {
  return std::make_unique<TStockProtocol_SJCL_GPXX_NR>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX_ONE> TStockProtocols_SJCL_A::NewGPXX_ONE() {
  return std::make_unique<TStockProtocol_SJCL_GPXX_ONE>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX> TStockProtocols_SJCL_A::NewGPXX() {
  return std::make_unique<TStockProtocol_SJCL_GPXX>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX_NEWEST> TStockProtocols_SJCL_A::NewGPXX_NEWEST() {
  return std::make_unique<TStockProtocol_SJCL_GPXX_NEWEST>();
}
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_SJCL_A::NewFSXX() { return std::make_unique<TStockProtocol_SJCL>(); }
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_SJCL_A::NewYJJBXH() {
  return std::make_unique<TStockProtocol_SJCL>();
}
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_SJCL_A::NewGPZDJS() {
  return std::make_unique<TStockProtocol_SJCL>();
}
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_SJCL_A::New6X() { return std::make_unique<TStockProtocol_SJCL>(); }

// These overrides alone decide what a CLIENT_A registry does differently; the accessors and
// DeliverDataFrame are shared. A new storing handler needs its override here, or the base one runs
// instead.
std::unique_ptr<TStockProtocol_SJCL_FWQLB> TStockProtocols_CLIENT_A::NewFWQLB() {
  return std::make_unique<TStockProtocol_CLIENT_FWQLB>();
}
std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> TStockProtocols_CLIENT_A::NewFWQLB_BB() {
  return std::make_unique<TStockProtocol_CLIENT_FWQLB_BB>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX_NR> TStockProtocols_CLIENT_A::NewGPXX_NR() {
  return std::make_unique<TStockProtocol_CLIENT_GPXX_NR>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX_ONE> TStockProtocols_CLIENT_A::NewGPXX_ONE() {
  return std::make_unique<TStockProtocol_CLIENT_GPXX_ONE>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX> TStockProtocols_CLIENT_A::NewGPXX() {
  return std::make_unique<TStockProtocol_CLIENT_GPXX>();
}
std::unique_ptr<TStockProtocol_SJCL_GPXX_NEWEST> TStockProtocols_CLIENT_A::NewGPXX_NEWEST() {
  return std::make_unique<TStockProtocol_CLIENT_GPXX_NEWEST>();
}
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_CLIENT_A::NewFSXX() {
  return std::make_unique<TStockProtocol_CLIENT_FSXX>();
}
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_CLIENT_A::NewYJJBXH() {
  return std::make_unique<TStockProtocol_CLIENT_YJJBXH>();
}
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_CLIENT_A::NewGPZDJS() {
  return std::make_unique<TStockProtocol_CLIENT_GPZDJS>();
}
std::unique_ptr<TStockProtocol_SJCL> TStockProtocols_CLIENT_A::New6X() {
  return std::make_unique<TStockProtocol_CLIENT_6X>();
}

// The B registries are a separate, smaller set with their own handler objects: a callback set on a
// handler of an A registry is not called by them. DeliverDataFrame takes an A registry.
TStockProtocol_SJCL_ZXS& TStockProtocols_SJCL_B::ZXS() {
  return Cached(zxs_, [] { return std::make_unique<TStockProtocol_SJCL_ZXS>(); });
}
TStockProtocol_SJCL_FWQLB& TStockProtocols_SJCL_B::FWQLB() { return Cached(fwqlb_, [this] { return NewFWQLB(); }); }
TStockProtocol_SJCL_FWQLB_BB& TStockProtocols_SJCL_B::FWQLB_BB() {
  return Cached(fwqlb_bb_, [this] { return NewFWQLB_BB(); });
}
std::unique_ptr<TStockProtocol_SJCL_FWQLB> TStockProtocols_SJCL_B::NewFWQLB() {
  return std::make_unique<TStockProtocol_SJCL_FWQLB>();
}
std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> TStockProtocols_SJCL_B::NewFWQLB_BB() {
  return std::make_unique<TStockProtocol_SJCL_FWQLB_BB>();
}
std::unique_ptr<TStockProtocol_SJCL_FWQLB> TStockProtocols_CLIENT_B::NewFWQLB() {
  return std::make_unique<TStockProtocol_CLIENT_FWQLB>();
}
std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> TStockProtocols_CLIENT_B::NewFWQLB_BB() {
  return std::make_unique<TStockProtocol_CLIENT_FWQLB_BB>();
}

// ---- delivery ---------------------------------------------------------------------------

bool FillVersionFileList(std::span<const uint8_t> payload, TVersionFileList& list) {
  const size_t length = payload.size();
  const uint8_t* p = payload.data();
  if (length < kVersionListHeader) {
    WriteLog("版本文件列表长度错误，已丢弃");
    return false;
  }
  const int32_t rows = DecodeInt32(p + 4);
  const int32_t texts = DecodeInt32(p + 8);
  // Dividing the space left avoids an overflow that multiplying the sent count could cause. With
  // 1000 bytes, (1000 - 12) / 255 gives 3, so a count of 4 texts is refused.
  if (rows < 0 || texts < 0 || static_cast<size_t>(texts) > (length - kVersionListHeader) / kVersionListText) {
    WriteLog("版本文件列表格式错误，已丢弃");
    return false;
  }
  const size_t first_row = kVersionListHeader + kVersionListText * static_cast<size_t>(texts);
  // The check above keeps first_row within the length, so the subtraction cannot wrap. With 2
  // texts the rows start at 12 + 510 = 522; a frame of 1100 bytes then holds 578 / 259 = 2 whole
  // rows, and a sent count of 5 is cut to 2.
  const size_t whole_rows = (length - first_row) / kVersionListRow;
  size_t taken = static_cast<size_t>(rows);
  if (taken > whole_rows) {
    WriteLog("版本文件列表的行数超出其数据，只读取完整的行");
    taken = whole_rows;
  }
  // Cleared after the header has passed its checks, so a refused frame leaves the earlier list as
  // it was.
  list.Clear();
  // A text that was not sent sets an empty name, so none lingers from the earlier list. Texts
  // after the second are not read, but first_row still steps over them.
  list.SetSoundFileName(texts > 0 ? ReadFixedField(payload.subspan(kVersionListHeader, kVersionListText))
                                  : std::string());
  list.SetLogPicFileName(texts > 1 ? ReadFixedField(payload.subspan(kVersionListHeader + kVersionListText,
                                                                    kVersionListText))
                                   : std::string());
  for (size_t i = 0; i < taken; ++i) {
    const std::span<const uint8_t> row = payload.subspan(first_row + i * kVersionListRow, kVersionListRow);
    TFileVersionContent entry;
    entry.file_name = ReadFixedField(row.first(kServerFileNameSize));
    // The first value is the file's version (0xFFFF: unknown); the second
    // is not used.
    entry.version = static_cast<int16_t>(DecodeFixed16(row.data() + kServerFileNameSize));
    list.Add(std::move(entry));
  }
  return true;
}

void DeliverDataFrame(TStockProtocols_SJCL_A& registry, uint8_t frame, std::span<const uint8_t> payload,
                      HWND requester) {
  TDataBlock block;
  switch (frame) {
    case 8:
      if (BuildVersionBlock(payload, block)) registry.FWQLB_BB().Process(AsBytes(block));
      return;
    case 24:
      if (BuildUpDownCountBlock(payload, block)) registry.GPZDJS().Process(AsBytes(block));
      return;
    case 26:
      if (BuildRankingBlock(payload, block)) registry.X6().Process(AsBytes(block));
      return;
    case 32:
      // The temporary block lives until Process returns, so spans handed to callbacks are valid
      // during the call and no longer.
      registry.GPBK().Process(AsBytes(RawBlock(payload)));
      return;
    case 96:
      registry.GPXX_NEW().Process(AsBytes(RawBlock(payload)));
      return;
    case 97: case 98: case 99: case 101: case 102: case 103: case 104: case 105: {
      TStockProtocol_SJCL* handler = nullptr;
      // Two frame numbers share each kind of handler, as in 97 and 102; the default takes the
      // remaining 101 and 105.
      switch (frame) {
        case 97: case 102: handler = &registry.GPXX_NEWEST(); break;
        case 98: case 103: handler = &registry.GPXX(); break;
        case 99: case 104: handler = &registry.GPXX_ONE(); break;
        default: handler = &registry.GPXX_NR(); break;
      }
      // The blocks must go to one handler in the order built: it relies on their index and on the
      // last one to start and finish a batch.
      for (const TDataBlock& b : BuildMessageBlocks(frame, payload)) handler->Process(AsBytes(b));
      return;
    }
    case 137:
      if (BuildRecordBlock(payload, kMinSignRecordSize, block)) registry.FSXX().Process(AsBytes(block));
      return;
    case 139:
    case 140:
      // Frame 140 asks the builder for a full reply and 139 for an addition; the requester travels
      // inside the block, since Process has no parameter for it.
      if (BuildLevelSignalBlock(payload, frame == 140, requester, block)) registry.YJJBXH().Process(AsBytes(block));
      return;
    case 240: {
      BodyReader r(payload);
      int32_t version = 0;
      if (r.I32At(0, version)) registry.RJBB().Fire(version);
      return;
    }
    case 243: {
      // This check makes the size field readable and keeps the subtraction below from wrapping.
      if (payload.size() < kSoftwareFileHeader) return;
      const int32_t size = DecodeInt32(payload.data() + kServerFileNameSize);
      // The size must fit behind the header. With a header of 259 bytes, a payload of 300 leaves
      // 41, so a size of 42 is refused and 41 accepted; bytes beyond a smaller size are ignored.
      if (size < 0 || static_cast<size_t>(size) > payload.size() - kSoftwareFileHeader) {
        GetDebugLog().LogValue("DeliverDataFrame", "software data file size beyond its frame");
        return;
      }
      TFileDownloadMsg file;
      file.FileName = ReadFixedField(payload.first(kServerFileNameSize));
      file.Size = size;
      file.HasData = true;
      file.Data.assign(reinterpret_cast<const char*>(payload.data() + kSoftwareFileHeader), static_cast<size_t>(size));
      registry.RJSJ().Fire(file);
      return;  // the record and its data are freed here
    }
    case 244:
      if (BuildRecordBlock(payload, kServerRecordSize, block)) registry.FWQLB().Process(AsBytes(block));
      return;
    case 245:
      registry.BBWJ_BB().Process(AsBytes(RawBlock(payload)));
      return;
    case 246:
      // The list is filled before the event, because receivers are told just the kind and have to
      // read the list themselves. A refused frame raises no event.
      if (FillVersionFileList(payload, GetServerVersionFileList())) {
        registry.BBWJ_PZ().Process(AsBytes(RawBlock(payload)));
      }
      return;
    default:
      return;
  }
}

}  // namespace qa
