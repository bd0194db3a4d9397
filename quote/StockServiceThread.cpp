/*
 * Runs the client side of the quote connection: it turns requests into frames and received frames
 * into window messages or GUI deliveries. Request methods pack their arguments into a
 * TSocketCommand and queue it; the worker later passes it to the handler registry, then to
 * RunCommandTable, then to the base class. Received frames go the same way, registry first and
 * RunFrameTable second. File answers are taken only under a name that was requested or listed,
 * which is why the request side records names under names_mu_. TUpdateThread reuses this dispatch
 * but drops the quote pushes and reads the server version itself.
 */
#include "quote/StockServiceThread.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Log.h"
#include "core/VersionFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "quote/DataProcessing.h"
#include "quote/HqData.h"
#include "quote/LoginProtocols.h"
#include "quote/MinData.h"
#include "quote/HistoryProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocols.h"

namespace qa {
namespace {

// Marks the point of a ClearCommandQueue in the queue; Param1 its number.
// Negative, so that no handler and no table ever claims it.
constexpr int32_t kCmdClearMark = -2;

// Frames of the thread's own table.
constexpr uint8_t kFrameServerListVersion = 8;
constexpr uint8_t kFrameUpDownCount = 24;
constexpr uint8_t kFrameRanking = 26;
constexpr uint8_t kFrameStockPlates = 32;
constexpr uint8_t kFramePlateVersion = 34;
constexpr uint8_t kFrameSoftwareVersion = 49;
constexpr uint8_t kFrameProgramFile = 50;
constexpr uint8_t kFrameProgramFileAck = 51;
constexpr uint8_t kFrameServerVersion = 53;
constexpr uint8_t kFrameDownloadStatus = 132;
constexpr uint8_t kFrameServerText = 133;
constexpr uint8_t kFrameFile = 242;
constexpr uint8_t kFrameVersionFileList = 246;

// Frame 49: 24 bytes, the version big-endian in the last four.
constexpr size_t kSoftwareVersionSize = 24;
constexpr size_t kSoftwareVersionOffset = 20;
// Frame 50: name, size, data.
constexpr size_t kProgramFileHeader = kProgramFileNameSize + 4;
constexpr size_t kProgramFileMinBuffered = 30;
// Frame 242: name, size, data.
constexpr size_t kServerFileHeader = kServerFileNameSize + 4;
// The acknowledgement of a refused file: it was not created.
constexpr int32_t kServiceThreadRefusedAck = 3;
// Frame 132: date, status byte.
constexpr size_t kDownloadStatusSize = 4 + 1;
// The count SendQuoteRequests passes to RequestTicks; for code 600000 the request text becomes
// "600000,25".
constexpr int32_t kQuoteTickCount = 25;
// 9:30:00 as one number, 9 * 10000 + 30 * 100, so it compares directly with the result of
// conv::TimeToHns.
constexpr int32_t kCodeCheckTime = 93000;  // hhnnss

// Pads with zero bytes or cuts to exactly width bytes: "abc" with width 5 gives abc and two zeros.
// A text that fills the field has no terminator, so readers go through UntilNul.
std::string FixedField(std::string_view text, size_t width) {
  std::string out(width, '\0');
  std::memcpy(out.data(), text.data(), std::min(text.size(), width));
  return out;
}

// The cast keeps the bit pattern, so negative values travel unchanged; -1 becomes four 0xFF bytes.
void PutI32(std::string& out, int32_t v) {
  uint8_t b[4];
  EncodeFixed32(b, static_cast<uint32_t>(v));
  out.append(reinterpret_cast<const char*>(b), 4);
}

// The text of a zero-terminated field.
std::string_view UntilNul(std::string_view field) {
  // A field filled to its last byte has no zero and is taken whole.
  const size_t nul = field.find('\0');
  return nul == std::string_view::npos ? field : field.substr(0, nul);
}

// '\' separated names become '/' separated.
std::string Slashed(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Two server file names are one file when they differ only in ASCII letter
// case and in the kind of their separators.
bool SameServerName(std::string_view a, std::string_view b) { return SameText(Slashed(a), Slashed(b)); }

// A name as it travels: GBK, cut on a character boundary to the field.
std::string WireName(std::string_view name, size_t width) {
  // The cut must follow the conversion, since the width counts GBK bytes. Three two-byte
  // characters in a field of 5 keep two characters and one zero byte; FixedField alone would leave
  // half a character at the end.
  return FixedField(CutGbk(Utf8ToGbk(UntilNul(name)), width), width);
}

// A name from a peer as a log line shows it: control characters become '?',
// so a name cannot break or forge log lines.
std::string LoggedName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Without the unsigned cast, bytes of multi-byte characters could compare as negative where
    // char is signed and would be replaced as well.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A code text that is a positive number; 0 otherwise.
int32_t PositiveCode(std::string_view text) {
  // Callers treat 0 as "no single code". Leading zeros are lost here ("000001" gives 1), so
  // requests keep using the original text.
  const int32_t code = conv::StrToIntDef(text, 0);
  return code > 0 ? code : 0;
}

}  // namespace

// Accepts relative names made of plain parts, with either separator. "a/b.dat" passes as "a" and
// "b.dat"; "a/../b" fails at its second part, and "a/" fails because the part after the last
// separator is empty.
bool IsSafeServerFileName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // NUL, control characters and ':' (drive letters, alternate streams).
    if (static_cast<unsigned char>(c) < 0x20 || c == ':') return false;
  }
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
    // An empty part is a leading separator (absolute) or a doubled one.
    if (part.empty() || part == "." || part == "..") return false;
    // No separator is left, and the last part has passed the test above, so the whole name has
    // been checked.
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// --- Construction -----------------------------------------------------------------

TStockServiceThread::TStockServiceThread(std::unique_ptr<TBaseSocket> socket,
                                         std::unique_ptr<TStockProtocols_SJCL_A> data_protocols)
    : TStockProtocolThread(std::move(socket)), data_protocols_(std::move(data_protocols)) {
  // DeliverDataFrame is called with *data_protocols_, so a null argument is replaced by a default
  // registry. The handler registry is made in the constructor body because it takes this object as
  // its owner, and by then the base class is complete.
  if (data_protocols_ == nullptr) data_protocols_ = std::make_unique<TStockProtocols_SJCL_A>();
  protocols_ = std::make_unique<TStockProtocols_V1>(*this);
}

TStockServiceThread::~TStockServiceThread() {
  // The loop and the queued deliveries use both registries: end them before
  // they go.
  StopAndJoin();
  // This comes after the join, when the worker can no longer queue another delivery. The queued
  // calls hold this and read data_protocols_, so both must still exist while they run.
  FinishQueuedDeliveries();
  data_protocols_.reset();
  protocols_.reset();
}

// --- Request bodies ---------------------------------------------------------------

std::string TStockServiceThread::BuildTextBody(uint16_t version, uint16_t mode, std::string_view text) {
  // The fixed part is 2 + 2 + 4 + 2 + 2 + 4 = 16 bytes. The 32-bit field counts text bytes, each a
  // record of size 1, and the extension length is the size of the one integer before the text.
  // "600000" gives a count of 6 and a body of 22 bytes.
  constexpr uint16_t kTextRecordSize = 1;
  constexpr uint16_t kExtensionLength = 4;
  constexpr int32_t kExtension = 1;
  std::string out;
  out.reserve(16 + text.size());
  ByteWriter w(out);
  w.PutU16(version);
  w.PutU16(mode);
  w.PutU32(static_cast<uint32_t>(text.size()));
  w.PutU16(kTextRecordSize);
  w.PutU16(kExtensionLength);
  w.PutI32(kExtension);
  w.PutBytes(text.data(), text.size());
  return out;
}

// Joins the lines of text with commas and wraps the result as a text body: "600000" CR LF "600001"
// becomes "600000,600001". An empty line in the middle is kept, so a, an empty line and b give
// "a,,b". Empty text returns an empty string, which RunCommandTable takes as nothing to send.
std::string TStockServiceThread::BuildListBody(uint16_t version, uint16_t mode, std::string_view text) {
  // Lines end at CR, LF or CR LF; a final line break adds no empty line.
  std::string joined;
  joined.reserve(text.size());
  bool any = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(i, end - i);
    // The flag is needed because joined may still be empty after an empty first line, and the
    // separator would then be missing.
    if (any) joined += ',';
    any = true;
    // Items containing a blank, a control character, a comma or a quote are enclosed in quotes
    // with inner quotes doubled, so that the commas between items stay unambiguous: a"b is written
    // as "a""b".
    const bool quote = std::any_of(item.begin(), item.end(), [](char c) {
      return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
    });
    if (quote) {
      joined += '"';
      for (char c : item) {
        if (c == '"') joined += '"';
        joined += c;
      }
      joined += '"';
    } else {
      joined.append(item);
    }
    i = end;
    // CR is tested before LF so that CR LF counts as one break; LF followed by CR counts as two.
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  // Tests the flag and not the joined text: a lone line break is one empty line and still gives a
  // 16-byte body.
  if (!any) return {};
  return BuildTextBody(version, mode, joined);
}

// Five integers, then three texts, each preceded by its length; 5 * 4 + 3 * 4 is the 32 reserved
// beside the texts. The texts are converted first because the lengths count GBK bytes, not the
// UTF-8 bytes of the message.
std::string TStockServiceThread::EncodeMessageUpload(const TMessageUpload& m) {
  const std::string title = Utf8ToGbk(m.Title);
  const std::string content = Utf8ToGbk(m.Content);
  const std::string source = Utf8ToGbk(m.Source);
  std::string out;
  out.reserve(32 + title.size() + content.size() + source.size());
  ByteWriter w(out);
  w.PutI32(m.Id);
  w.PutI32(m.Code);
  w.PutI32(conv::DateToYmd(m.DateTime));
  w.PutI32(conv::TimeToHns(m.DateTime));
  w.PutI32(m.Kind);
  for (const std::string* text : {&title, &content, &source}) {
    w.PutI32(static_cast<int32_t>(text->size()));
    w.PutBytes(text->data(), text->size());
  }
  return out;
}

// --- Request methods --------------------------------------------------------------

bool TStockServiceThread::Queue(int32_t code, HWND window, int32_t param1, int32_t param2,
                                std::string data) {
  // The result tells whether the command found room in the queue; ClearCommandQueue relies on it
  // to take back its number.
  TSocketCommand c;
  c.Code = code;
  c.Window = window;
  c.Param1 = param1;
  c.Param2 = param2;
  c.Data = std::move(data);
  return QueueSocketCommand(std::move(c));
}

void TStockServiceThread::RequestSoftwareVersion(HWND window) {
  // Stored before the command is queued, so the window is in place when the answer arrives:
  // SoftwareVersion posts to this holder's window and not to the window of the current command.
  protocols_->RJBB().SetRequesterWindow(window);
  Queue(kCmdSoftwareVersion, window);
}

void TStockServiceThread::ContinueDownload(HWND window, int32_t date, uint8_t status) {
  Queue(kCmdContinueDownload, window, date, status);
}

// The codes are one per line here, since BuildListBody joins them when the command runs.
// SendTrendRequest and RequestTicks pass their text on as given.
void TStockServiceThread::RequestRealTime(HWND window, std::string_view codes) {
  if (codes.empty()) return;
  Queue(kCmdRealTime, window, 0, 0, std::string(codes));
}

void TStockServiceThread::SendTrendRequest(HWND window, std::string_view codes) {
  if (codes.empty()) return;
  Queue(kCmdTrend, window, 0, 0, std::string(codes));
}

void TStockServiceThread::RequestTicks(HWND window, std::string_view code, int32_t count) {
  if (code.empty()) return;
  Queue(kCmdTicks, window, count, 0, std::string(code));
}

void TStockServiceThread::ClearRealTime(HWND window) { Queue(kCmdClearRealTime, window); }

void TStockServiceThread::Request6XRanking(HWND window, int32_t kind, int32_t start, int32_t count) {
  // Two 16-bit values share Param2, and RunCommandTable splits them again. Start 100 and count 30
  // give 100 * 65536 + 30 = 6553630. Both must lie in 0..65535 to come back unchanged.
  const uint32_t packed = (static_cast<uint32_t>(start) << 16) | (static_cast<uint32_t>(count) & 0xFFFFu);
  Queue(kCmd6XRanking, window, kind, static_cast<int32_t>(packed));
}

void TStockServiceThread::SetDownloadDate(HWND window, int32_t date) {
  Queue(kCmdDownloadDate, window, 0, date);
}

void TStockServiceThread::RequestNewestData(HWND window) { Queue(kCmdNewestData, window); }
void TStockServiceThread::RequestPlateVersion(HWND window) { Queue(kCmdPlateVersion, window); }
void TStockServiceThread::RequestStockPlates(HWND window) { Queue(kCmdStockPlates, window); }
void TStockServiceThread::RequestAllIntradaySignals(HWND window) { Queue(kCmdIntradaySignals, window); }

void TStockServiceThread::RequestYJJBSignals(HWND window, std::string_view codes) {
  // Only a request without codes is remembered here. It goes out as frame 140 and one with codes
  // as frame 139, while frame 140 is the reply to either.
  if (codes.empty()) protocols_->S2().SetRequesterWindow(window);
  Queue(kCmdYJJBSignals, window, 0, 0, std::string(codes));
}

void TStockServiceThread::UploadMessage(HWND window, const TMessageUpload& message) {
  Queue(kCmdUploadMessage, window, 0, 0, EncodeMessageUpload(message));
}

void TStockServiceThread::RequestNewestMessages(HWND window) { Queue(kCmdNewestMessages, window); }

void TStockServiceThread::RequestMessageTitles(HWND window, int32_t value) {
  Queue(kCmdMessageTitles, window, 0, value);
}

// Data holds one 4-byte id per entry and Param2 their number, which RunCommandTable checks against
// each other before sending. Param1 carries the Value of the last entry only.
void TStockServiceThread::RequestMessageContents(HWND window, std::span<const TMessageEntry> entries) {
  if (entries.empty()) return;
  std::string ids;
  ids.reserve(entries.size() * 4);
  for (const TMessageEntry& e : entries) PutI32(ids, e.Id);
  Queue(kCmdMessageContents, window, entries.back().Value, static_cast<int32_t>(entries.size()),
        std::move(ids));
}

void TStockServiceThread::RequestSoftwareDataFile(HWND window) { Queue(kCmdSoftwareDataFile, window); }

void TStockServiceThread::RequestProgramVersion(HWND window, int32_t value) {
  Queue(kCmdProgramVersion, window, value);
}

void TStockServiceThread::RequestNewestHints(HWND window) { Queue(kCmdNewestHints, window); }

void TStockServiceThread::RequestVersionFileVersion(HWND window, uint8_t kind) {
  Queue(kCmdVersionFileVersion, window, kind);
}

void TStockServiceThread::RequestVersionFileList(HWND window, uint8_t kind) {
  Queue(kCmdVersionFileList, window, kind);
}

void TStockServiceThread::RequestFile(HWND window, std::string_view name) {
  Queue(kCmdFile, window, 0, 0, WireName(name, kServerFileNameSize));
}

void TStockServiceThread::RequestProgramFile(HWND window, std::string_view name) {
  // The name is remembered as it reads after conversion and cutting, because ProgramFileAnswer
  // compares it with the name in the reply; a long name kept in full would not match its cut form.
  // It is set before queueing so that the answer cannot come first. One name is held at a time,
  // the latest.
  const std::string field = WireName(name, kProgramFileNameSize);
  {
    std::lock_guard<std::mutex> guard(names_mu_);
    program_file_ = GbkToUtf8(UntilNul(field));  // the name as it travels
  }
  Queue(kCmdProgramFile, window, 0, 0, field);
}

void TStockServiceThread::AcknowledgeProgramFile(HWND window, std::string_view name, int32_t status) {
  Queue(kCmdProgramFileAck, window, status, 0, WireName(name, kProgramFileNameSize));
}

// --- Other entry points -----------------------------------------------------------

void TStockServiceThread::SendQuoteRequests(HWND window, std::string_view code, bool with_trend) {
  if (code.empty()) return;
  RequestRealTime(window, code);
  if (with_trend) SendTrendRequest(window, code);
  RequestTicks(window, code, kQuoteTickCount);
}

void TStockServiceThread::SendTrendRequestIfStale(HWND window, std::string_view code) {
  // Asks only when the store lacks usable ticks: with two or more ticks and a last price above 0
  // nothing is sent. A text that is not a single positive code is ignored altogether.
  const int32_t value = PositiveCode(code);
  if (value == 0) return;
  if (const TStockHqData* ticks = GetHqDataStore().FindByCode(value)) {
    const int n = ticks->TickCount();
    THqDataRecord last;
    if (n >= 2 && ticks->GetTick(n - 1, last) && last.price > 0) return;
  }
  SendTrendRequest(window, code);
}

void TStockServiceThread::RequestHistoryData(HWND window, std::string_view code, int32_t kind,
                                             int32_t first_date, int32_t last_date, int32_t bar_count,
                                             bool refresh) {
  // The STKDATA2 requests get the bar count as 16 bits, while STKDATA gets it in full. Kinds 9,
  // 12, 13 and 50 go to STKDATA2 alone; kind 0 goes to STKDATA and asks STKDATA2 for the signal
  // kinds as well.
  const auto count16 = static_cast<int16_t>(bar_count);
  if (kind == 9 || kind == 12 || kind == 13 || kind == 50) {
    protocols_->STKDATA2().RequestText(window, static_cast<uint8_t>(kind), code, first_date, last_date, count16);
    return;
  }
  protocols_->STKDATA().Request(window, code, kind, first_date, last_date, bar_count, refresh);
  if (kind == 0) protocols_->STKDATA2().RequestSignalKinds(window, code, first_date, last_date, count16);
}

// The store of the period holds the stock's bars from `first` to `last`;
// what is missing runs from the last held date to today. Once a day per
// stock, when bars are held and the last date lies after the first and
// before today (a hole between what is held and today), the gap is asked in
// form 3; then the bars from the last held date on are asked in form 5
// (variant) or form 0.
void TStockServiceThread::SendMinuteBarRequest(HWND window, std::string_view code, bool variant,
                                               int32_t minutes) {
  const int32_t code_value = PositiveCode(code);
  if (minutes <= 0 || code_value == 0) return;
  int32_t first = 0, last = 0;
  const int32_t today = TodayYmd();
  // The missing range starts at the last day before today the store holds:
  // today's bars may be only those the real-time quotes made, and a store
  // without an earlier day asks for all the server has (from 0).
  int32_t held = 0;
  // Without a store for this period, or without this stock in it, held stays 0 and the request
  // covers everything the server has.
  if (const TMinData* cache = GetMinDataByMinutes(minutes)) {
    (void)TMinData::GetDateRange(*cache, code_value, first, true, last);
    if (const TStockMinData* store = cache->FindByIntCode(code_value)) {
      RStockMinData bar;
      // Walks from the newest bar backwards, so the first bar dated before today gives the latest
      // earlier day.
      for (int i = store->Count(); i-- > 0;) {
        if (store->GetBar(i, bar) && bar.date < today) {
          held = bar.date;
          break;
        }
      }
    }
  }
  TStockProtocol_STKDATA_MIN& handler = protocols_->STKDATA_MIN();
  if (first > 0 && last > first && last < today) {
    // The period fills the upper 32 bits of the key and the code the lower 32, so each period of a
    // stock is tracked separately. A new entry starts at 0, which differs from any real date, so
    // the first check goes through.
    int32_t& checked = minute_gap_checked_[int64_t{minutes} << 32 | static_cast<uint32_t>(code_value)];
    if (checked != today) {
      checked = today;
      handler.RequestBarsForm3(window, code, minutes, last, today);
    }
  }
  if (variant) {
    handler.RequestBarsForm5(window, code, minutes, held, today);
  } else {
    handler.RequestBars(window, code, minutes, held, today);
  }
}

void TStockServiceThread::Login(HWND window, std::string_view user_id, std::string_view password,
                                int32_t newest_date, int32_t volume_low, int32_t volume_high) {
  protocols_->DL().Login(window, user_id, password, newest_date, volume_low, volume_high);
}

void TStockServiceThread::AutoLogin(HWND window, std::string_view user_id, std::string_view password) {
  protocols_->ZDDL().Login(window, user_id, password, 0, 0, 0);
}

void TStockServiceThread::ClearCommandQueue() {
  // Nothing is removed from the queue. The request number goes up and a marker with that number is
  // queued; ExecuteCommand skips commands until it meets the marker. With both counters at 4, a
  // clear sets the requested one to 5, older commands are skipped because 4 < 5, and marker 5 lets
  // later ones run. The lock keeps numbers and markers in the same order when two threads clear at
  // once.
  std::lock_guard<std::mutex> guard(clear_mu_);
  const int32_t number = clear_requested_.load(std::memory_order_acquire) + 1;
  // Raised before the marker is queued, so the worker stops running older commands at once and not
  // only when the marker is in place.
  clear_requested_.store(number, std::memory_order_release);
  if (!Queue(kCmdClearMark, 0, number)) {
    // No room for the marker: nothing is cleared (the queue is full, so the
    // command that follows will not fit either).
    clear_requested_.store(number - 1, std::memory_order_release);
  }
}

// --- Daily stock-code check -------------------------------------------------------

void TStockServiceThread::CheckStockCodeFile() {
  // A file written today still counts as stale when its time is before 9:30: 92959 is below 93000,
  // while 93000 itself is current. A missing date (0) is stale too.
  const TDateTime written = FileAge(ProgramPath("StockCode.dat"));
  const bool stale = written == 0 || conv::DateToYmd(written) != TodayYmd() ||
                     conv::TimeToHns(written) < kCodeCheckTime;
  if (!stale) return;
  // No window asks for this list, so the window of an earlier request must not remain as the
  // requester.
  protocols_->STKCODE().SetRequesterWindow(0);
  Queue(kCmdStockCodeList, 0);
}

void TStockServiceThread::RefreshStockCodes() {
  CheckStockCodeFile();
  // The callback is copied under the lock and called after it is released. It may therefore call
  // SetAfterCodeRefresh itself, which would otherwise block on the same mutex.
  CodeRefreshNotify callback;
  {
    std::lock_guard<std::mutex> guard(events_mu_);
    callback = after_code_refresh_;
  }
  if (callback) callback(*this);
}

void TStockServiceThread::SetAfterCodeRefresh(CodeRefreshNotify callback) {
  std::lock_guard<std::mutex> guard(events_mu_);
  after_code_refresh_ = std::move(callback);
}

void TStockServiceThread::RunDailyCheck() {
  // While offline the stored time is left alone, so a change of day or the passing of 9:30 is
  // still noticed on the first pass after the line is back.
  if (!AutoReconnect() || !IsConnected()) return;
  const TDateTime now = Now();
  const TDateTime last = last_code_refresh_.load(std::memory_order_acquire);
  // The first pass only records the time. After that a new day runs the full refresh on the GUI
  // thread, and crossing 9:30 within a day runs the file check alone. With a stored time of 92500
  // and a clock at 93001 the check runs once, since the stored time is then past 93000.
  if (last == 0) {
    last_code_refresh_.store(now, std::memory_order_release);
  } else if (conv::DateToYmd(now) != conv::DateToYmd(last)) {
    // Stored before the call, so a delivery that does not complete is not tried again on every
    // pass of the worker.
    last_code_refresh_.store(now, std::memory_order_release);
    (void)SynchronizeDelivery([this] { RefreshStockCodes(); });
  } else if (conv::TimeToHns(last) < kCodeCheckTime && conv::TimeToHns(now) >= kCodeCheckTime) {
    last_code_refresh_.store(now, std::memory_order_release);
    CheckStockCodeFile();
  }
}

void TStockServiceThread::SetServerFileList(std::vector<std::string> names) {
  std::lock_guard<std::mutex> guard(names_mu_);
  server_files_ = std::move(names);
}

// Matches through SameServerName, so "Data\A.dat" is found when the list holds "data/a.dat".
bool TStockServiceThread::ServerFileListed(std::string_view name) const {
  std::lock_guard<std::mutex> guard(names_mu_);
  return std::any_of(server_files_.begin(), server_files_.end(),
                     [&](const std::string& listed) { return SameServerName(listed, name); });
}

// --- Worker -----------------------------------------------------------------------

void TStockServiceThread::ProcessQueue() {
  // The daily check rides on the queue processing and has no timer of its own, so it runs on the
  // worker after the base class has done its part.
  TStockProtocolThread::ProcessQueue();
  RunDailyCheck();
}

void TStockServiceThread::Heartbeat() { (void)SendFrame(kFrameHeartbeat, nullptr, 0); }

void TStockServiceThread::DoConnect(const TSocketCommand& command) {
  // Read before the base class acts, so TouchTraffic runs only when this call brought the line up
  // and not for a connect command on a live line.
  const bool was_up = socket().Connected();
  TStockProtocolThread::DoConnect(command);
  if (!was_up && socket().Connected()) TouchTraffic();
}

void TStockServiceThread::ExecuteCommand(const TSocketCommand& command) {
  // The marker is handled before the skip test below; otherwise it would be skipped itself and no
  // later command would ever run.
  if (command.Code == kCmdClearMark) {
    clear_reached_ = command.Param1;
    return;
  }
  // Queued before a clear that the worker has not reached yet.
  if (clear_reached_ < clear_requested_.load(std::memory_order_acquire)) return;
  // The window is recorded before any handler runs, because handlers may read it through
  // LastCommandWindow. Skipped commands do not reach this point and leave the previous window in
  // place.
  SetCurrentWindow(command);
  last_command_window_.store(CurrentWindow(), std::memory_order_release);
  if (protocols_->HandleCommand(command)) return;
  if (RunCommandTable(command)) return;
  TStockProtocolThread::ExecuteCommand(command);
}

// Each case only picks the frame byte and fills the payload; the single SendFrame at the end does
// the sending. True means the code belongs to this table, even when nothing is sent; false passes
// the command to the base class.
bool TStockServiceThread::RunCommandTable(const TSocketCommand& c) {
  uint8_t frame = 0;
  std::string payload;
  switch (c.Code) {
    case kCmdIgnored:
      return true;
    case kCmdSoftwareVersion:
      frame = kFrameSoftwareVersion;
      payload.assign(kSoftwareVersionSize, '\0');
      break;
    case kCmdProgramFile:
      frame = kFrameProgramFile;
      payload = FixedField(c.Data, kProgramFileNameSize);
      break;
    case kCmdProgramFileAck:
      frame = kFrameProgramFileAck;
      // The name field is padded to its full width so that the status always starts at the same
      // offset.
      payload = FixedField(c.Data, kProgramFileNameSize);
      PutI32(payload, c.Param1);
      break;
    case kCmdStockCodeList:
      frame = kFrameStockCodeList;
      break;
    case kCmdContinueDownload:
      frame = kFrameDownloadStatus;
      PutI32(payload, c.Param1);
      PutI32(payload, c.Param2);
      break;
    case kCmdRealTime:
      frame = 16;
      payload = BuildListBody(4, 0, c.Data);
      if (payload.empty()) return true;
      break;
    case kCmdTrend:
      frame = 17;
      payload = BuildTextBody(4, 0, c.Data);
      break;
    case kCmdTicks:
      frame = 20;
      // The count travels as text behind the code, separated by a comma, not as a binary field.
      payload = BuildTextBody(1, 0, c.Data + "," + std::to_string(c.Param1));
      break;
    case kCmdClearRealTime:
      frame = 23;
      break;
    case kCmd6XRanking:
      frame = kFrameRanking;
      PutI32(payload, c.Param1);
      // Shifted as unsigned: a start of 32768 or more sets the top bit of Param2, and a signed
      // shift would turn it into a negative number.
      PutI32(payload, static_cast<int32_t>(static_cast<uint32_t>(c.Param2) >> 16));
      PutI32(payload, c.Param2 & 0xFFFF);
      break;
    case kCmdDownloadDate:
      frame = 56;
      PutI32(payload, c.Param2);
      break;
    case kCmdNewestData:
      frame = 134;
      break;
    case kCmdPlateVersion:
      frame = kFramePlateVersion;
      break;
    case kCmdStockPlates:
      frame = kFrameStockPlates;
      break;
    case kCmdIntradaySignals:
      frame = 138;
      break;
    case kCmdYJJBSignals:
      if (c.Data.empty()) {
        frame = 140;
      } else {
        frame = 139;
        payload = BuildTextBody(1, 0, c.Data);
      }
      break;
    case kCmdUploadMessage:
      frame = 96;
      payload = c.Data;
      break;
    case kCmdNewestMessages:
      frame = 97;
      break;
    case kCmdMessageTitles:
      frame = 99;
      PutI32(payload, c.Param2);
      break;
    case kCmdMessageContents:
    case kCmdHintContents: {
      frame = c.Code == kCmdMessageContents ? 101 : 105;
      // Param2 ids of 4 bytes each must be in Data.
      if (c.Param2 < 0 || c.Data.size() / 4 < static_cast<size_t>(c.Param2)) {
        // The length test divides instead of multiplying, so a large count cannot overflow. A
        // count of 3 with 11 bytes is refused because 11 / 4 is 2. The command still counts as
        // taken.
        GetDebugLog().LogValue("TStockServiceThread", "message id list shorter than its count");
        return true;
      }
      PutI32(payload, c.Param1);
      PutI32(payload, c.Param2);
      // Copies exactly the counted ids, so surplus bytes in Data never follow them into the frame.
      payload.append(c.Data, 0, static_cast<size_t>(c.Param2) * 4);
      break;
    }
    case kCmdServerList:
      frame = 244;
      break;
    case kCmdSoftwareDataFile:
      frame = 243;
      break;
    case kCmdProgramVersion:
      frame = 240;
      PutI32(payload, c.Param1);
      break;
    case kCmdNewestHints:
      frame = 102;
      break;
    case kCmdHintTitles:
      frame = 104;
      PutI32(payload, c.Param2);
      break;
    case kCmdVersionFileVersion:
      frame = 245;
      PutI32(payload, c.Param1);
      break;
    case kCmdVersionFileList:
      frame = kFrameVersionFileList;
      PutI32(payload, c.Param1);
      break;
    case kCmdFile:
      frame = kFrameFile;
      payload = FixedField(c.Data, kServerFileNameSize);
      break;
    default:
      return false;
  }
  // SendFrame asks IsConnected first (which may queue a reconnect) and
  // sends nothing while the line is down: the command is dropped.
  (void)SendFrame(frame, payload);
  return true;
}

// --- Frames -----------------------------------------------------------------------

void TStockServiceThread::DeliverFrame() {
  // Progress is raised before the dispatch because frames are offered while still incomplete, and
  // a long one would otherwise show nothing until its end.
  RaiseReceiveProgress();
  DispatchFrame(FrameCommand());
}

// Maps a reply byte to the byte of the request it answers, following the frames sent by
// RunCommandTable: reply 18 belongs to request 16. Reply 140 serves two requests and is credited
// to 140 while one of those is unanswered, else to 139. Other bytes answer themselves.
uint8_t TStockServiceThread::RequestAnswered(uint8_t command) const {
  switch (command) {
    case 18: return 16;
    case 19: return 17;
    case 21: return 20;
    case 137: return 138;
    case 140: return UnansweredFrames(140) > 0 ? 140 : 139;
    default: return command;
  }
}

void TStockServiceThread::DispatchFrame(uint8_t command) {
  if (protocols_->HandleFrame(command)) return;
  (void)RunFrameTable(command);
}

bool TStockServiceThread::RunFrameTable(uint8_t command) {
  // The first switch decides whether the byte belongs to this table, the second acts on it after
  // the frame check. The program file leaves early because it also accepts a bad sum. An
  // incomplete or damaged frame of the table still returns true.
  switch (command) {
    case 7:
      return true;
    case kFrameProgramFile:
      ProgramFileAnswer();
      return true;
    case kFrameServerListVersion:
    case kFrameUpDownCount:
    case kFrameRanking:
    case kFrameStockPlates:
    case kFramePlateVersion:
    case kFrameSoftwareVersion:
    case 96: case 97: case 98: case 99: case 101: case 102: case 103: case 104: case 105:
    case kFrameDownloadStatus:
    case kFrameServerText:
    case 137: case 139: case 140:
    case 240: case kFrameFile: case 243: case 244: case 245: case kFrameVersionFileList:
      break;
    default:
      return false;
  }
  // Every other entry takes only a complete frame with a good sum.
  if (CheckFrame() != kFrameGood) return true;
  switch (command) {
    case kFramePlateVersion:
      if (DefaultWindow() != 0 && PayloadLength() >= 4) {
        PostMessage(DefaultWindow(), kMsgPlateVersion, 0, DecodeInt32(Payload()));
      }
      break;
    case kFrameSoftwareVersion:
      SoftwareVersion();
      break;
    case kFrameDownloadStatus:
      DownloadStatus();
      break;
    case kFrameServerText:
      ServerText();
      break;
    case kFrameFile:
      ServerFileAnswer();
      break;
    case kFrameVersionFileList:
      // The order matters: HandToGui waits for the GUI delivery, and the names are then read from
      // the version file list. Reading them first would take the list as it was before this frame.
      HandToGui(command);
      TakeServerFileNames();
      break;
    case kFrameStockPlates:
      if (CurrentWindow() != 0) HandToGui(command);
      break;
    case kFrameUpDownCount:
      // Comes with every quote push: the reader need not wait for it.
      QueueToGui(command);
      break;
    case 140: {
      TStockProtocol_JX& holder = protocols_->S2();
      const HWND requester = holder.RequesterWindow();
      // Cleared before the delivery, so a request the GUI makes during it keeps its own window,
      // and a later reply to a request with codes does not go to this one.
      holder.SetRequesterWindow(0);
      HandToGui(command, requester);
      break;
    }
    default:
      HandToGui(command);
      break;
  }
  return true;
}

void TStockServiceThread::HandToGui(uint8_t command, HWND requester) {
  // A view into the receive buffer, not a copy. It and the captures by reference hold because
  // SynchronizeDelivery returns only after the call has ended.
  const std::span<const uint8_t> payload(Payload(), static_cast<size_t>(PayloadLength()));
  (void)SynchronizeDelivery([&] { DeliverDataFrame(*data_protocols_, command, payload, requester); });
}

void TStockServiceThread::QueueToGui(uint8_t command) {
  const uint8_t* p = Payload();
  // The call owns a copy of the payload, since the reader goes on at once and reuses the receive
  // buffer. Requester 0 is passed because nobody asked for this push.
  QueueDelivery([this, command, copy = std::vector<uint8_t>(p, p + PayloadLength())] {
    DeliverDataFrame(*data_protocols_, command, copy, 0);
  });
}

void TStockServiceThread::TakeServerFileNames() {
  // The new list is built completely before SetServerFileList swaps it in under the lock, so
  // ServerFileListed sees either the old or the new one.
  std::vector<std::string> names;
  for (TFileVersionContent& entry : GetServerVersionFileList().Snapshot()) {
    if (!entry.file_name.empty()) names.push_back(std::move(entry.file_name));
  }
  SetServerFileList(std::move(names));
}

void TStockServiceThread::SoftwareVersion() {
  const HWND window = protocols_->RJBB().RequesterWindow();
  if (window <= 0 || static_cast<size_t>(PayloadLength()) < kSoftwareVersionSize) return;
  const uint8_t* b = Payload() + kSoftwareVersionOffset;
  // Assembled by hand because this field is big-endian: bytes 0, 0, 1, 2 give 258. The bytes are
  // widened to unsigned first, so a first byte of 0x80 or more does not shift into a sign bit.
  const uint32_t version = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  PostMessage(window, kMsgSoftwareVersion, 0, static_cast<int32_t>(version));
}

void TStockServiceThread::DownloadStatus() {
  const HWND window = DefaultWindow();
  if (window == 0 || static_cast<size_t>(PayloadLength()) < kDownloadStatusSize) return;
  const int32_t date = DecodeInt32(Payload());
  const uint8_t status = Payload()[4];
  // The message numbers its states differently from the frame: status 0 is posted as 2, and 2 as
  // 0, while 1 and 3 stay. Status 5 has its own message. Other values are posted with the top bit
  // removed, so 4 and 132 both arrive as 4.
  switch (status) {
    case 0: PostMessage(window, kMsgStockListProgress, 2, date); break;
    case 1: PostMessage(window, kMsgStockListProgress, 1, date); break;
    case 2: PostMessage(window, kMsgStockListProgress, 0, date); break;
    case 3: PostMessage(window, kMsgStockListProgress, 3, date); break;
    case 5: PostMessage(window, kMsgDownloadDone, 0, date); break;
    default: PostMessage(window, kMsgDownloadStatus, status & 0x7F, date); break;
  }
}

void TStockServiceThread::ServerText() {
  const HWND window = DefaultWindow();
  const int32_t length = PayloadLength();
  if (window == 0 || length < 4) return;
  // The first four bytes are a number that goes into the message's first parameter; the text
  // follows. A payload of exactly four bytes gives an empty text and is still posted.
  const std::string_view rest(reinterpret_cast<const char*>(Payload()) + 4, static_cast<size_t>(length) - 4);
  // The receiver reads a zero-terminated text.
  PostMessage(window, kMsgServerText, DecodeInt32(Payload()), 0,
              std::make_unique<TextPayload>(GbkToUtf8(UntilNul(rest))));
}

void TStockServiceThread::ProgramFileAnswer() {
  // Delivered with a bad sum too, once it is complete.
  if (BufferedBytes() < kProgramFileMinBuffered) return;
  const int check = CheckFrame();
  // Only these two results mean the frame is complete; with any other the method waits for a later
  // pass.
  if (check != kFrameGood && check != kFrameBadSum) return;
  const int32_t length = PayloadLength();
  if (length < 0 || static_cast<size_t>(length) < kProgramFileHeader) return;
  const uint8_t* p = Payload();
  const std::string_view field(reinterpret_cast<const char*>(p), kProgramFileNameSize);
  const std::string name = GbkToUtf8(UntilNul(field));
  const int32_t size = DecodeInt32(p + kProgramFileNameSize);
  std::string asked;
  {
    // The name is copied under the lock, because request methods may replace it while this answer
    // is being handled.
    std::lock_guard<std::mutex> guard(names_mu_);
    asked = program_file_;
  }
  // Before any request asked is empty, but an empty name already fails the first test, so an
  // unrequested file is never matched by accident.
  if (!IsSafeServerFileName(name) || !SameServerName(name, asked)) {
    WriteLog("服务器发送的程序文件未被请求或名称不安全，已丢弃：" + LoggedName(name));
    // The server learns that nothing was stored.
    AcknowledgeProgramFile(CurrentWindow(), name, kServiceThreadRefusedAck);
    return;
  }
  auto msg = std::make_unique<TFileDownloadMsg>();
  msg->FileName = name;
  msg->Size = size;
  // With a bad sum the message goes out without data, and HasData stays unset so that the receiver
  // does not store it. The check result is the first message parameter and tells the two cases
  // apart.
  if (check == kFrameGood) {
    // The stated size must lie within the payload.
    if (size < 0 || static_cast<size_t>(size) > static_cast<size_t>(length) - kProgramFileHeader) {
      GetDebugLog().LogValue("TStockServiceThread", "program file size beyond its frame");
      return;
    }
    msg->HasData = true;
    // Takes only the stated number of bytes; surplus payload behind them is ignored.
    msg->Data.assign(reinterpret_cast<const char*>(p + kProgramFileHeader), static_cast<size_t>(size));
  }
  PostMessage(CurrentWindow(), kMsgFileDownload, check, 0, std::move(msg));
}

void TStockServiceThread::ServerFileAnswer() {
  const int32_t length = PayloadLength();
  // Guards the reads of name and size below and also keeps the later subtraction of the header
  // size from wrapping around.
  if (static_cast<size_t>(length) < kServerFileHeader) return;
  const uint8_t* p = Payload();
  const std::string_view field(reinterpret_cast<const char*>(p), kServerFileNameSize);
  const std::string name(Trim(GbkToUtf8(UntilNul(field))));
  const int32_t size = DecodeInt32(p + kServerFileNameSize);
  // Unlike a program file, this one is checked against the server's own file list and not against
  // the last requested name, so several requests can be open together.
  if (!IsSafeServerFileName(name) || !ServerFileListed(name)) {
    WriteLog("服务器发送的文件不在其文件列表中或名称不安全，已丢弃：" + LoggedName(name));
    AcknowledgeProgramFile(CurrentWindow(), name, kServiceThreadRefusedAck);
    return;
  }
  // The stated size must fit behind the header: a payload with 100 bytes after it allows a size of
  // 0 to 100.
  if (size < 0 || static_cast<size_t>(size) > static_cast<size_t>(length) - kServerFileHeader) {
    GetDebugLog().LogValue("TStockServiceThread", "file size beyond its frame");
    return;
  }
  auto msg = std::make_unique<TFileDownloadMsg>();
  msg->FileName = name;
  msg->Size = size;
  msg->HasData = true;
  msg->Data.assign(reinterpret_cast<const char*>(p + kServerFileHeader), static_cast<size_t>(size));
  PostMessage(CurrentWindow(), kMsgFileDownload, 0, 0, std::move(msg));
}

// Resolves the name one part at a time, so a folder inside it is matched regardless of letter case
// before the next part is looked up in it. A refused name gives an empty path, which
// StoreServerFile treats as a failure.
std::string ServerFileLocalPath(std::string_view folder, std::string_view name) {
  if (!IsSafeServerFileName(name)) return {};
  std::string path(folder);
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
    // Names from outside find an existing entry whatever its letter case.
    path = FindCaseInsensitive(path, part);
    if (end == std::string_view::npos) return path;
    start = end + 1;
  }
}

bool StoreServerFile(const TFileDownloadMsg& file, std::string_view folder) {
  const std::string path = ServerFileLocalPath(folder, file.FileName);
  // Data is missing when the frame arrived with a bad sum. An empty file is different: it has
  // HasData set and is stored.
  if (path.empty() || !file.HasData) {
    WriteLog("服务器文件未保存：" + LoggedName(file.FileName));
    return false;
  }
  if (!ReplaceFileAtomic(path, std::string_view(file.Data))) {
    WriteLog("服务器文件保存失败：" + path);
    return false;
  }
  return true;
}

// --- TUpdateThread ----------------------------------------------------------------

TUpdateThread::~TUpdateThread() { StopAndJoin(); }

// Quote pushes end here before any handler sees them, and the server version is read directly. All
// other frames take the same dispatch as in the service thread.
void TUpdateThread::DeliverFrame() {
  RaiseReceiveProgress();
  const uint8_t command = FrameCommand();
  switch (command) {
    // Quote pushes an update window has no use for.
    case 18: case 19: case 21: case 24: case 25: case 26: case 32: case 34:
    case 128: case 129: case 130:
      return;
    case kFrameServerVersion:
      HandleServerVersion();
      return;
    default:
      DispatchFrame(command);
  }
}

void TUpdateThread::HandleServerVersion() {
  if (CheckFrame() != kFrameGood || PayloadLength() < 4) return;
  const int32_t version = DecodeInt32(Payload());
  // Stored before the message is posted, so a window that reads the version on receiving it finds
  // the new value.
  server_version_.store(version, std::memory_order_release);
  // A version of -1 is reported as result 1 with no version; any other value is result 0 with the
  // version as second parameter.
  if (version == -1) {
    PostMessage(CurrentWindow(), kMsgLoginResult, 1, 0);
  } else {
    PostMessage(CurrentWindow(), kMsgLoginResult, 0, version);
  }
}

}  // namespace qa
