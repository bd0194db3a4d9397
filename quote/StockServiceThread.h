// `TStockServiceThread`: the client thread of the quote server, and
// `TUpdateThread`, its short-lived variant for the update windows.
//
// One service thread serves the whole run of the main program. Windows call
// its request methods; each builds one `TSocketCommand` and queues it, so they
// may be called from any thread (the frame is built and sent on the worker).
// On the worker each command is offered first to the reply-handler registry
// (quote/StockProtocols.h), then to this thread's own command table, then to
// the base (1224 connect, 1225 disconnect). Received frames go the same way:
// registry first, then the thread's own frame table, whose entries either
// post status messages from the worker (with owned payloads) or hand the body
// to the data-processing handlers on the GUI thread.
//
// Besides the requests, the worker sends the heartbeat (frame 255 after more
// than the idle interval without traffic, only while connected) and runs the
// daily stock-code check after each drain of the queue (while automatic
// reconnection is on and the line is up).
//
// Threads:
// - Any thread: the request methods, ClearCommandQueue, the setters.
//   SendTrendRequestIfStale, SendMinuteBarRequest, Login and RefreshStockCodes
//   read GUI-thread stores or settings and belong to the GUI thread.
// - Worker: the protected overrides.
// Lifecycle: made stopped; the owner sets host, port, default window, stop
// event and callbacks, then Start(). Destruction ends the loop first.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Conventions.h"
#include "quote/DataProcessing.h"
#include "quote/SocketBaseStockProtocol.h"
#include "quote/StockProtocol.h"

namespace qa {

class TStockProtocols_V1;

// Command codes of the service thread's own table.
inline constexpr int32_t kCmdSoftwareVersion = 1526;
inline constexpr int32_t kCmdProgramFile = 1528;
inline constexpr int32_t kCmdProgramFileAck = 1530;
inline constexpr int32_t kCmdStockCodeList = 1626;  // our own: the full code list (frame 130)
inline constexpr int32_t kCmdContinueDownload = 1627;
inline constexpr int32_t kCmdRealTime = 1628;
inline constexpr int32_t kCmdTrend = 1629;
inline constexpr int32_t kCmdTicks = 1630;
inline constexpr int32_t kCmdClearRealTime = 1631;
inline constexpr int32_t kCmd6XRanking = 1633;
inline constexpr int32_t kCmdDownloadDate = 1635;
inline constexpr int32_t kCmdNewestData = 1636;
inline constexpr int32_t kCmdPlateVersion = 1637;
inline constexpr int32_t kCmdStockPlates = 1638;
inline constexpr int32_t kCmdIntradaySignals = 1645;
inline constexpr int32_t kCmdYJJBSignals = 1649;
inline constexpr int32_t kCmdUploadMessage = 1651;
inline constexpr int32_t kCmdNewestMessages = 1652;
inline constexpr int32_t kCmdMessageTitles = 1653;
inline constexpr int32_t kCmdMessageContents = 1655;
inline constexpr int32_t kCmdServerList = 1657;
inline constexpr int32_t kCmdSoftwareDataFile = 1659;
inline constexpr int32_t kCmdProgramVersion = 1660;
inline constexpr int32_t kCmdNewestHints = 1662;
inline constexpr int32_t kCmdHintTitles = 1663;
inline constexpr int32_t kCmdHintContents = 1664;
inline constexpr int32_t kCmdIgnored = 1665;
inline constexpr int32_t kCmdVersionFileVersion = 1667;
inline constexpr int32_t kCmdVersionFileList = 1668;
inline constexpr int32_t kCmdFile = 1669;

// Messages the thread's own frame table posts.
inline constexpr uint32_t kMsgServerText = 1129;        // lParam 0; TextPayload
inline constexpr uint32_t kMsgDownloadDone = 1139;      // lParam the date
inline constexpr uint32_t kMsgDownloadStatus = 1142;    // wParam status & 0x7F, lParam the date
inline constexpr uint32_t kMsgSoftwareVersion = 1526;   // lParam the version
inline constexpr uint32_t kMsgFileDownload = 1528;      // TFileDownloadMsg; wParam 0 good, 1 bad sum
inline constexpr uint32_t kMsgPlateVersion = 1637;      // lParam the plate data version

inline constexpr uint8_t kFrameHeartbeat = 255;
inline constexpr uint8_t kFrameStockCodeList = 130;
inline constexpr size_t kProgramFileNameSize = 20;   // name field of frames 50, 51
inline constexpr size_t kServerFileNameSize = 255;   // name field of frames 242

// A file sent by the server (frames 50 and 242), posted as message 1528.
struct TFileDownloadMsg final : MessagePayload {
  // A checked relative name as the server wrote it ('\' or '/' separated;
  // ServerFileLocalPath makes the local path).
  std::string FileName;
  int32_t Size = 0;      // as the server stated it
  bool HasData = false;  // false for a program file whose sum was bad
  std::string Data;      // Size bytes when HasData
};

// One entry of a message-contents request: the first int32 is the message
// id, the second the value sent for the last entry.
struct TMessageEntry {
  int32_t Id = 0;
  int32_t Value = 0;
};

// A stock information message to upload (1651). Texts are UTF-8; they go to
// the server in GBK.
struct TMessageUpload {
  int32_t Id = 0;
  int32_t Code = 0;
  TDateTime DateTime = 0;
  int32_t Kind = 0;
  std::string Title;
  std::string Content;
  std::string Source;
};

// True when a file name sent by a server may be written under a target
// folder: not empty, relative, no drive letter, no NUL, no "." or ".."
// component, no empty component. '\' counts as a folder separator.
bool IsSafeServerFileName(std::string_view name);
// The local path of a server file name under folder: its separators become
// '/', and each part takes the spelling of an existing entry that differs
// only in letter case. Empty for an unsafe name.
std::string ServerFileLocalPath(std::string_view folder, std::string_view name);
// Writes a received file under folder (missing folders made, the file
// replaced whole). False, with a log line, for an unsafe name, a file
// without data or a failed write.
bool StoreServerFile(const TFileDownloadMsg& file, std::string_view folder);

class TStockServiceThread : public TStockProtocolThread, public TStockProtocolOwner {
 public:
  using CodeRefreshNotify = std::function<void(TStockServiceThread& sender)>;

  // Takes the socket (not null) and the data-processing registry
  // (quote/DataProcessing.h; null: a new TStockProtocols_SJCL_A, whose
  // handlers only fire events; the program gives TStockProtocols_CLIENT_A).
  explicit TStockServiceThread(std::unique_ptr<TBaseSocket> socket,
                               std::unique_ptr<TStockProtocols_SJCL_A> data_protocols = nullptr);
  // Ends the loop, then frees the data-processing registry and the
  // reply-handler registry.
  ~TStockServiceThread() override;

  TStockProtocols_V1& Protocols() const { return *protocols_; }
  // The data-processing handlers of the thread's own frames. GUI thread.
  TStockProtocols_SJCL_A& DataProtocols() const { return *data_protocols_; }

  // --- Request methods (any thread; each queues at most one command) -------
  // Also remembers the window as the receiver of the answer (frame 49).
  void RequestSoftwareVersion(HWND window);
  void ContinueDownload(HWND window, int32_t date, uint8_t status);
  // codes: one per line; nothing is queued for an empty text.
  void RequestRealTime(HWND window, std::string_view codes);
  void SendTrendRequest(HWND window, std::string_view codes);
  void RequestTicks(HWND window, std::string_view code, int32_t count);
  void ClearRealTime(HWND window);
  // Only the low 16 bits of start and count travel.
  void Request6XRanking(HWND window, int32_t kind, int32_t start, int32_t count);
  void SetDownloadDate(HWND window, int32_t date);
  void RequestNewestData(HWND window);
  void RequestPlateVersion(HWND window);
  void RequestStockPlates(HWND window);
  void RequestAllIntradaySignals(HWND window);
  // Empty codes: all stocks (frame 140), and the window is remembered as the
  // receiver of the answer; with codes frame 139.
  void RequestYJJBSignals(HWND window, std::string_view codes);
  void UploadMessage(HWND window, const TMessageUpload& message);
  void RequestNewestMessages(HWND window);
  void RequestMessageTitles(HWND window, int32_t value);
  // Nothing is queued for an empty list.
  void RequestMessageContents(HWND window, std::span<const TMessageEntry> entries);
  void RequestSoftwareDataFile(HWND window);
  void RequestProgramVersion(HWND window, int32_t value);
  void RequestNewestHints(HWND window);
  void RequestVersionFileVersion(HWND window, uint8_t kind);
  void RequestVersionFileList(HWND window, uint8_t kind);
  // The name travels in GBK, at most 255 bytes, exactly as given (a name
  // from the server's list keeps its separators).
  void RequestFile(HWND window, std::string_view name);
  // The self-update window's program file (1528) and its acknowledgement
  // (1530: 0 written, 1 bad sum, 2 old staging file not deleted, 3 file not
  // made). The name travels in a 20-byte field; a program file answer is
  // accepted only for the name asked last.
  void RequestProgramFile(HWND window, std::string_view name);
  void AcknowledgeProgramFile(HWND window, std::string_view name, int32_t status);

  // --- Other entry points --------------------------------------------------
  // Real-time quote, optionally the minute trend, then 25 ticks of the code.
  void SendQuoteRequests(HWND window, std::string_view code, bool with_trend);
  // The trend unless the tick store already holds 2 ticks and a positive
  // price for the stock. GUI thread.
  void SendTrendRequestIfStale(HWND window, std::string_view code);
  // History data of a kind for a code: frame 81 with the text
  // "kind,code,first,last,count" (count 0: open; refresh as the history
  // handler's), or frame 180 for the kinds 9, 12, 13 and 50; kind 0 also
  // asks frame 180 for the kinds 9, 12, 13. Callers map their own argument
  // orders onto these names.
  void RequestHistoryData(HWND window, std::string_view code, int32_t kind, int32_t first_date,
                          int32_t last_date, int32_t bar_count, bool refresh = false);
  // Minute bars of a period (minutes) for a code, from what the minute store
  // of that period already holds (see the .cpp). GUI thread.
  void SendMinuteBarRequest(HWND window, std::string_view code, bool variant, int32_t minutes);
  // The full login (frame 52) and the automatic login (frame 5); both empty
  // the command queue first. Login reads the settings: GUI thread.
  void Login(HWND window, std::string_view user_id, std::string_view password, int32_t newest_date,
             int32_t volume_low, int32_t volume_high);
  void AutoLogin(HWND window, std::string_view user_id, std::string_view password);

  // --- Daily stock-code check ---------------------------------------------
  // Asks for the full code list (no requester window) when "StockCode.dat"
  // of the program folder is missing, or was last written before 09:30 of
  // today (market time). Any thread.
  void CheckStockCodeFile();
  // CheckStockCodeFile, then AfterCodeRefresh. GUI thread.
  void RefreshStockCodes();
  void SetAfterCodeRefresh(CodeRefreshNotify callback);
  // Market time of the last check; 0 before the first pass.
  TDateTime LastCodeRefresh() const { return last_code_refresh_.load(std::memory_order_acquire); }

  // The file names the server listed (its version-file list, frame 246,
  // sets them; or its software data file); a file answer (frame 242) is
  // delivered only for a safe name on this list (ASCII case and the kind of
  // separator ignored). Names are kept as the server wrote them. Any thread.
  void SetServerFileList(std::vector<std::string> names);

  // --- TStockProtocolOwner --------------------------------------------------
  TSocketBaseStockProtocol& FrameLayer() override { return *this; }
  // Discards every command queued so far; commands queued afterwards run.
  void ClearCommandQueue() override;
  HWND LastCommandWindow() const override { return last_command_window_.load(std::memory_order_acquire); }

  // --- Request bodies -------------------------------------------------------
  // version, mode, n, 1, 4, 1 (the extension), then the n text bytes.
  static std::string BuildTextBody(uint16_t version, uint16_t mode, std::string_view text);
  // The lines of text joined as a comma text; empty when there is no line.
  static std::string BuildListBody(uint16_t version, uint16_t mode, std::string_view text);
  // The 32 + a + b + c bytes of a message upload.
  static std::string EncodeMessageUpload(const TMessageUpload& message);

 protected:
  void ExecuteCommand(const TSocketCommand& command) override;
  // The base drain, then the daily stock-code check.
  void ProcessQueue() override;
  // Frame 255 without payload (sent only while connected).
  void Heartbeat() override;
  // A new connection counts as traffic: the first heartbeat comes one idle
  // interval after the connect, never before the login.
  void DoConnect(const TSocketCommand& command) override;
  void DeliverFrame() override;
  // The replies that come under a byte of their own: the real-time list's
  // quotes (18), the trend (19), the ticks (21), the intraday signals (137)
  // and the signal levels of a code (140, also the answer to the codes'
  // request 140).
  uint8_t RequestAnswered(uint8_t command) const override;
  // Frame 53; only the update thread gives it a body.
  virtual void HandleServerVersion() {}
  // The head frame to the registry, then to the thread's own frame table.
  void DispatchFrame(uint8_t command);
  // Queues a command; false when the queue is full.
  bool Queue(int32_t code, HWND window, int32_t param1 = 0, int32_t param2 = 0, std::string data = {});

 private:
  bool RunCommandTable(const TSocketCommand& command);
  // The thread's own frame table; true when the frame had an entry.
  bool RunFrameTable(uint8_t command);
  void RunDailyCheck();
  void ProgramFileAnswer();
  void ServerFileAnswer();
  void DownloadStatus();
  void ServerText();
  void SoftwareVersion();
  // Runs the data-processing handler of a good frame on the GUI thread.
  void HandToGui(uint8_t command, HWND requester = 0);
  // As HandToGui, with a copy of the payload and without waiting for the
  // GUI thread (TStockProtocolOwner::QueueDelivery).
  void QueueToGui(uint8_t command);
  // After frame 246: the names of the server's version-file list become the
  // server file list.
  void TakeServerFileNames();
  bool ServerFileListed(std::string_view name) const;

  std::unique_ptr<TStockProtocols_SJCL_A> data_protocols_;
  std::unique_ptr<TStockProtocols_V1> protocols_;

  std::atomic<HWND> last_command_window_{0};
  std::atomic<TDateTime> last_code_refresh_{0};

  // Commands queued before the latest ClearCommandQueue are dropped: the
  // clear queues a marker with its number, and commands run only once the
  // worker has reached the newest marker.
  std::atomic<int32_t> clear_requested_{0};
  int32_t clear_reached_ = 0;  // worker only
  std::mutex clear_mu_;        // orders the markers as the numbers

  mutable std::mutex names_mu_;
  std::vector<std::string> server_files_;
  std::string program_file_;  // asked for last (1528)

  std::mutex events_mu_;
  CodeRefreshNotify after_code_refresh_;

  // GUI thread: the date of the last gap check per (minutes, code).
  std::unordered_map<int64_t, int32_t> minute_gap_checked_;
};

// The service thread of an update window: quote pushes are ignored, and the
// server version (frame 53) answers with message 1127.
class TUpdateThread : public TStockServiceThread {
 public:
  using TStockServiceThread::TStockServiceThread;
  ~TUpdateThread() override;
  // Last value of frame 53; 0 before any.
  int32_t ServerVersion() const { return server_version_.load(std::memory_order_acquire); }

 protected:
  void DeliverFrame() override;
  void HandleServerVersion() override;

 private:
  std::atomic<int32_t> server_version_{0};
};

}  // namespace qa
